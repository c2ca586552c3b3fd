/*
 * Checks the profit figures drawn from inventory movements, per product and over a range of days.
 * The tests set up lots with and without a cost, sell from them, and then alter rows in SQL to
 * create sales without a recorded cost or on chosen dates. Revenue comes from the sale totals and
 * cost from what each sale recorded, with the product's current cost filling in where nothing was
 * recorded.
 */
#include <gtest/gtest.h>

#include "inventario_entorno.hpp"
#include "logica/productos.hpp"
#include "logica/rentabilidad.hpp"
#include "logica/ventas.hpp"

namespace {

using logica::VentasPeriodo;
using prueba::Inventario;

class Rentabilidad : public Inventario {};

TEST_F(Rentabilidad, PorProductoConYSinCostoReal) {
    std::int64_t leche = producto("Leche", 20, 12);
    std::int64_t pan = producto("Pan", 5, 2);
    lote(leche, 10, "2025-01-01", 9.0);
    lote(pan, 10);
    ASSERT_TRUE(logica::registrar_venta_producto(leche, 3, cuenta_));  // 60, cost 27
    ASSERT_TRUE(logica::registrar_venta_producto(pan, 4, cuenta_));    // 20, cost 8
    // The line total is 18 for a unit price of 20, and revenue follows the total: 60 + 18 = 78,
    // less a cost of 27 + 9 = 36, leaves 42.
    ASSERT_TRUE(logica::registrar_venta_ticket({{leche, 1, "Leche", 20, 18}}, cuenta_));  // 18, 9
    // A sale recorded before costs were known counts at the product's current cost.
    ejecutar(
        "INSERT INTO movimientos_inventario (producto_id, tipo, cantidad, precio_unitario, "
        "total, cuenta_id) VALUES (%s, 'venta', 2, 5, 10, %s)",
        {pan, cuenta_});
    // Raised after the sales. The 4 sold earlier keep the 2 each recorded at the time, 8 in all,
    // while the sale without a cost takes 2 * 3 = 6.
    ejecutar("UPDATE productos SET costo = 3 WHERE id = %s", {pan});
    ASSERT_TRUE(logica::eliminar_producto(pan, cuenta_));  // still counted

    auto filas = logica::obtener_rentabilidad(cuenta_);
    ASSERT_EQ(filas.size(), 2u);
    EXPECT_EQ(filas[0].producto, "Leche");
    EXPECT_DOUBLE_EQ(filas[0].cantidad, 4);
    EXPECT_DOUBLE_EQ(filas[0].ingresos, 78);
    EXPECT_DOUBLE_EQ(filas[0].costo, 36);
    EXPECT_DOUBLE_EQ(filas[0].ganancia, 42);
    EXPECT_EQ(filas[1].producto, "Pan");
    EXPECT_DOUBLE_EQ(filas[1].cantidad, 6);
    EXPECT_DOUBLE_EQ(filas[1].ingresos, 30);
    EXPECT_DOUBLE_EQ(filas[1].costo, 8 + 2 * 3);
    EXPECT_DOUBLE_EQ(filas[1].ganancia, 30 - 14);

    EXPECT_TRUE(logica::obtener_rentabilidad(nueva_cuenta("otra")).empty());
}

TEST_F(Rentabilidad, VentasDeUnPeriodoConAmbosExtremos) {
    std::int64_t p = producto("Te", 10, 4);
    lote(p, 20, std::nullopt, 4.0);
    // Each sale has its own quantity, which the CASE below uses to tell the rows apart.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(logica::registrar_venta_producto(p, i + 1, cuenta_));
    }
    // Quantities 1..4 on the last day before, both ends, and the day after.
    ejecutar(
        "UPDATE movimientos_inventario SET fecha = CASE cantidad "
        "WHEN 1 THEN '2024-02-29 23:59:59' WHEN 2 THEN '2024-03-01 00:00:00' "
        "WHEN 3 THEN '2024-03-31 23:59:59' ELSE '2024-04-01 00:00:00' END");
    // Must come after the update, which rewrites the date of every row: the 10 units removed here
    // would otherwise be moved to April and prove nothing.
    ASSERT_TRUE(logica::ajustar_stock_producto(p, 0, cuenta_));  // not a sale

    // Quantities 2 and 3 fall inside: 5 units, 50 of revenue, and 50 - 20 = 30 of profit at a lot
    // cost of 4.
    EXPECT_EQ(logica::obtener_ventas_periodo(cuenta_, "2024-03-01", "2024-03-31"),
              (VentasPeriodo{5, 50, 50 - 20}));
    EXPECT_EQ(logica::obtener_ventas_periodo(cuenta_, "2023-01-01", "2023-12-31"), VentasPeriodo{});
    EXPECT_EQ(logica::obtener_ventas_periodo(nueva_cuenta("otra"), "2024-01-01", "2024-12-31"),
              VentasPeriodo{});
}

}  // namespace
