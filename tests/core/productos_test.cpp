/*
 * Checks products from creation to deletion, along with their stock, lots and inventory movements,
 * and the expense recorded for buying stock. Stock is held twice, as a figure on the product and
 * as quantities in its lots; entries, sales and adjustments move goods through the lots and log a
 * movement, and the tests compare the two sides. Operations that must change nothing are framed by
 * instantanea(), taken after all the set-up and compared once the calls are done. Deleted products
 * leave the listings while their history stays readable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "inventario_entorno.hpp"
#include "logica/compras.hpp"
#include "logica/lotes.hpp"
#include "logica/productos.hpp"
#include "logica/ventas.hpp"

namespace {

using prueba::Inventario;

// Adds nothing to the base fixture; the class gives these tests their own suite name.
class Productos : public Inventario {};

// Keeps the order of the listing, so one comparison checks both which products are there and how
// they are sorted.
std::vector<std::string> nombres(const std::vector<logica::Producto>& productos) {
    std::vector<std::string> salida;
    for (const auto& p : productos) {
        salida.push_back(p.nombre);
    }
    return salida;
}

TEST_F(Productos, CrearNormalizaUnidadYRecortaTextos) {
    ASSERT_TRUE(logica::crear_producto("  Queso ", " Q1 ", 90, 60, 2, "  KG ", "2025-12-31",
                                       " Lacteos Sur ", cuenta_));
    auto productos = logica::leer_productos(cuenta_);
    ASSERT_EQ(productos.size(), 1u);
    const auto& p = productos[0];
    EXPECT_EQ(p.nombre, "Queso");
    EXPECT_EQ(p.codigo, "Q1");
    EXPECT_EQ(p.proveedor, "Lacteos Sur");
    EXPECT_EQ(p.unidad, "kg");
    // A new product has no stock and no lots. With no lot to take a date from, the expiry shown is
    // the product's own.
    EXPECT_DOUBLE_EQ(p.stock, 0);
    EXPECT_EQ(p.fecha_caducidad, "2025-12-31");
    EXPECT_EQ(suma_lotes(p.id), 0);

    // Units outside the accepted set, "lb" on creation and "onza" on editing, are refused whole:
    // the snapshot shows that the other fields of the edit were not saved either.
    std::string antes = instantanea();
    EXPECT_FALSE(logica::crear_producto("Harina", "", 10, 5, 0, "lb", std::nullopt, "", cuenta_));
    EXPECT_FALSE(logica::editar_producto(p.id, "Queso", "", 90, 60, 0, "onza", "", cuenta_));
    EXPECT_EQ(instantanea(), antes);
}

TEST_F(Productos, ListaPorCodigoDeCaracterYSoloActivosDeLaCuenta) {
    for (const char* nombre : {"zeta", "Beta", "alfa", "Zorro"}) {
        producto(nombre);
    }
    // "Aaa" would sort first, so if the deleted product were still listed it would be plain to
    // see.
    std::int64_t borrado = producto("Aaa");
    producto("Ajeno", 1, 1, "pieza", std::nullopt, nueva_cuenta("otra"));
    ASSERT_TRUE(logica::eliminar_producto(borrado, cuenta_));

    // Sorted by character code, where capitals come before small letters: "Zorro" precedes "alfa".
    EXPECT_EQ(nombres(logica::leer_productos(cuenta_)),
              (std::vector<std::string>{"Beta", "Zorro", "alfa", "zeta"}));
    EXPECT_FALSE(logica::obtener_producto(borrado, cuenta_));
}

TEST_F(Productos, LaCaducidadEfectivaEsLaDelLoteMasProximoConExistencia) {
    std::int64_t p = producto("Yogur", 20, 12, "pieza", "2025-12-31");
    // Two lots of 2 with dates earlier than the product's own. Sales draw from the lot that
    // expires first, so two sales of 2 empty June and then July.
    ASSERT_TRUE(logica::registrar_entrada_producto(p, 2, cuenta_, "", "pieza", "2025-06-01"));
    ASSERT_TRUE(logica::registrar_entrada_producto(p, 2, cuenta_, "", "pieza", "2025-07-01"));
    EXPECT_EQ(logica::obtener_producto(p, cuenta_)->fecha_caducidad, "2025-06-01");

    ASSERT_TRUE(logica::registrar_venta_producto(p, 2, cuenta_));  // empties the June lot
    EXPECT_EQ(logica::obtener_producto(p, cuenta_)->fecha_caducidad, "2025-07-01");
    ASSERT_TRUE(logica::registrar_venta_producto(p, 2, cuenta_));
    // With no lot left in stock, the date stored on the product counts again.
    EXPECT_EQ(logica::obtener_producto(p, cuenta_)->fecha_caducidad, "2025-12-31");
}

TEST_F(Productos, EditarCambiaLaFichaPeroNoElStockNiLaCaducidad) {
    std::int64_t p = producto("Arroz", 20, 12, "kg", "2025-12-31");
    lote(p, 4, "2025-03-01");
    ASSERT_TRUE(
        logica::editar_producto(p, " Arroz largo ", " A2 ", 25, 14, 1, " G ", " Molino ", cuenta_));
    auto editado = logica::obtener_producto(p, cuenta_);
    ASSERT_TRUE(editado);
    EXPECT_EQ(editado->nombre, "Arroz largo");
    EXPECT_EQ(editado->codigo, "A2");
    EXPECT_EQ(editado->unidad, "g");  // nothing converted
    EXPECT_DOUBLE_EQ(editado->stock, 4);
    EXPECT_DOUBLE_EQ(editado->precio_venta, 25);
    EXPECT_EQ(editado->proveedor, "Molino");
    // Read from the table because obtener_producto reports the expiry of the nearest lot in stock,
    // here 2025-03-01, and would hide a change to the stored date.
    EXPECT_EQ(consultar_uno("SELECT fecha_caducidad FROM productos WHERE id = %s", {p}).texto(),
              "2025-12-31");

    // Another account's id, or a deleted product: accepted by the store, nothing changes.
    EXPECT_TRUE(logica::editar_producto(p, "X", "", 1, 1, 0, "kg", "", nueva_cuenta("otra")));
    EXPECT_EQ(logica::obtener_producto(p, cuenta_)->nombre, "Arroz largo");
    ASSERT_TRUE(logica::eliminar_producto(p, cuenta_));
    // Taken after the deletion, so it isolates the edit that follows.
    std::string antes = instantanea();
    EXPECT_TRUE(logica::editar_producto(p, "X", "", 1, 1, 0, "kg", "", cuenta_));
    EXPECT_EQ(instantanea(), antes);
}

// One step of the adjustment test: the stock to set and the movement expected from it. The
// quantity is the size of the change and is positive both ways; the type carries the direction.
struct Ajuste {
    double nuevo;
    const char* tipo;  // nullptr: nothing written
    double cantidad;
};

TEST_F(Productos, AjustarStockSeguidoDeLotes) {
    std::int64_t p = producto("Pan", 20, 3);
    // The later lot is entered first, so taking lots by expiry gives a different result from
    // taking them in order of entry.
    std::int64_t tardio = lote(p, 6, "2025-09-01", 2.0);
    std::int64_t pronto = lote(p, 4, "2025-05-01", 2.0);
    // The lots start at 6 + 4 = 10. Setting 10 changes nothing, going to 4 removes 6, and going to
    // 9 adds 5.
    const Ajuste pasos[] = {{10, nullptr, 0}, {4, "ajuste_salida", 6}, {9, "ajuste_entrada", 5}};
    for (const auto& paso : pasos) {
        SCOPED_TRACE(paso.nuevo);
        // Counted again on each pass, so a step must add exactly one movement or none.
        auto movimientos_antes = logica::leer_movimientos_inventario(cuenta_).size();
        ASSERT_TRUE(logica::ajustar_stock_producto(p, paso.nuevo, cuenta_, "Conteo", "2025-08-01"));
        // The product's figure and the sum of its lots must agree after every step.
        EXPECT_DOUBLE_EQ(stock(p), paso.nuevo);
        EXPECT_DOUBLE_EQ(suma_lotes(p), paso.nuevo);
        auto movimientos = logica::leer_movimientos_inventario(cuenta_);
        // Leaves the pass before the checks below, which would read a movement this step did not
        // write and compare its type with a null pointer.
        if (paso.tipo == nullptr) {
            EXPECT_EQ(movimientos.size(), movimientos_antes);
            continue;
        }
        ASSERT_EQ(movimientos.size(), movimientos_antes + 1);
        // The listing runs from newest to oldest, so the movement just written is at the front.
        const auto& m = movimientos.front();
        EXPECT_EQ(m.tipo, paso.tipo);
        EXPECT_DOUBLE_EQ(m.cantidad, paso.cantidad);
        // The adjustment is valued at the product's cost of 3, not at the 2.0 paid for the lots:
        // removing 6 gives a total of 18.
        EXPECT_DOUBLE_EQ(m.precio_unitario, 3);
        EXPECT_DOUBLE_EQ(m.total, paso.cantidad * 3);
        EXPECT_EQ(m.comentario, "Conteo");
    }
    // The fall took the May lot whole and 2 of September's; the rise is a new lot without cost.
    EXPECT_DOUBLE_EQ(cantidad_lote(pronto), 0);
    EXPECT_DOUBLE_EQ(cantidad_lote(tardio), 4);
    // The rise from 4 to 9 becomes a lot of 5 that carries the date passed to the adjustment.
    auto nuevo = logica::leer_lotes_producto(p, cuenta_).front();
    EXPECT_DOUBLE_EQ(nuevo.cantidad, 5);
    EXPECT_EQ(nuevo.fecha_caducidad, "2025-08-01");
    EXPECT_EQ(nuevo.costo, std::nullopt);
    EXPECT_EQ(consultar_uno("SELECT COUNT(*) FROM movimientos").entero(), 0);  // no ledger side
}

TEST_F(Productos, AjusteRechazadoNoCambiaNada) {
    std::int64_t p = producto("Sal");
    lote(p, 3);
    std::int64_t borrado = producto("Viejo");
    ASSERT_TRUE(logica::eliminar_producto(borrado, cuenta_));
    std::int64_t otra = nueva_cuenta("otra");
    // Taken after the other account and the deletion, since both of those write to the store.
    std::string antes = instantanea();
    std::string salida = salida_de([&] {
        EXPECT_FALSE(logica::ajustar_stock_producto(p, -1, cuenta_));
        // NaN compares false with everything, so a plain "less than zero" check would let it
        // through.
        EXPECT_FALSE(logica::ajustar_stock_producto(p, std::nan(""), cuenta_));
        EXPECT_FALSE(logica::ajustar_stock_producto(p, 5, otra));
        // A deleted product and an id that was never used are refused alike.
        EXPECT_FALSE(logica::ajustar_stock_producto(borrado, 5, cuenta_));
        EXPECT_FALSE(logica::ajustar_stock_producto(999, 5, cuenta_));
    });
    EXPECT_EQ(salida, "");
    EXPECT_EQ(instantanea(), antes);
}

TEST_F(Productos, ElBorradoSaleDeLaListaPeroSusMovimientosQuedan) {
    std::int64_t p = producto("Cafe");
    ASSERT_TRUE(logica::registrar_entrada_producto(p, 5, cuenta_));
    ASSERT_TRUE(logica::eliminar_producto(p, cuenta_));
    EXPECT_TRUE(logica::leer_productos(cuenta_).empty());

    // From here on the product is deleted: adjusting, receiving and selling must all fail without
    // writing.
    std::string antes = instantanea();
    EXPECT_FALSE(logica::ajustar_stock_producto(p, 1, cuenta_));
    EXPECT_FALSE(logica::registrar_entrada_producto(p, 1, cuenta_));
    EXPECT_FALSE(logica::registrar_venta_producto(p, 1, cuenta_));
    EXPECT_EQ(instantanea(), antes);

    auto movimientos = logica::leer_movimientos_inventario(cuenta_);
    // Just the entry made before the deletion. Deleting logs no movement of its own, and the
    // movement still shows the product's name.
    ASSERT_EQ(movimientos.size(), 1u);
    EXPECT_EQ(movimientos[0].producto, "Cafe");
    EXPECT_EQ(movimientos[0].tipo, "entrada");
}

TEST_F(Productos, MovimientosDeInventarioDelMasRecienteAlMasAntiguo) {
    std::int64_t p = producto("Te");
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(logica::registrar_entrada_producto(p, i + 1, cuenta_));
    }
    // Quantity 1, the first one entered, gets the latest date, and the other two share an earlier
    // one. Sorting by entry alone would put 1 last, so the expected 1, 3, 2 proves that the date
    // decides first.
    ejecutar("UPDATE movimientos_inventario SET fecha = '2024-01-02 00:00:00' WHERE cantidad = 1");
    ejecutar("UPDATE movimientos_inventario SET fecha = '2024-01-01 00:00:00' WHERE cantidad > 1");
    std::vector<double> orden;
    for (const auto& m : logica::leer_movimientos_inventario(cuenta_)) {
        orden.push_back(m.cantidad);
    }
    EXPECT_EQ(orden, (std::vector<double>{1, 3, 2}));  // same time: the later one first
    EXPECT_TRUE(logica::leer_movimientos_inventario(nueva_cuenta("otra")).empty());
}

TEST_F(Productos, EgresoDeStockEnLaCategoriaDeComprasDeCadaCuenta) {
    std::int64_t otra = nueva_cuenta("otra");
    // The other account buys first and with a different amount, so a category or wallet picked
    // without regard to the account would show.
    ASSERT_TRUE(logica::egreso_stock(150, otra));
    ASSERT_TRUE(logica::egreso_stock(80.5, cuenta_));
    for (std::int64_t cuenta : {cuenta_, otra}) {
        // The join brings in the owner of the category, which exposes a movement filed under
        // another account's category of the same name.
        auto fila =
            abrir()
                ->cursor()
                .execute(
                    "SELECT m.nombre, m.comentario, m.tipo, m.cartera_id, c.cuenta_id, c.nombre "
                    "FROM movimientos m JOIN categorias c ON c.id = m.categoria_id WHERE "
                    "m.cuenta_id = %s",
                    {cuenta})
                .fetchall();
        ASSERT_EQ(fila.size(), 1u);
        EXPECT_EQ(fila[0][0].texto(), "Mercancia");
        EXPECT_EQ(fila[0][1].texto(), "compra de stock");
        EXPECT_EQ(fila[0][2].texto(), "egreso");
        // Read as an optional because the wallet column may be empty; an empty one fails the
        // comparison.
        EXPECT_EQ(fila[0][3].entero_opt(), cartera_principal(cuenta));
        EXPECT_EQ(fila[0][4].entero(), cuenta);
        EXPECT_EQ(fila[0][5].texto(), "Compra a proveedor");
    }
    std::string antes = instantanea();
    // Zero, negative, NaN and infinite amounts are refused, and the snapshot shows that none of
    // them left a movement.
    for (double monto : {0.0, -5.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(logica::egreso_stock(monto, cuenta_)) << monto;
    }
    EXPECT_EQ(instantanea(), antes);
}

}  // namespace
