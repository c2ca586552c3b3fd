/*
 * Checks that one purchase call updates everything it touches: stock, a lot, an inventory entry
 * and an expense in the ledger. Quantities are converted to the product's unit before costs are
 * worked out, and the expense is filed under a single category for purchases. A refused purchase
 * must leave no trace, which is tested by comparing a snapshot of the data before and after.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "inventario_entorno.hpp"
#include "logica/categorias.hpp"
#include "logica/compras.hpp"
#include "logica/lotes.hpp"
#include "logica/productos.hpp"

namespace {

using prueba::Inventario;

class Compras : public Inventario {};

// 750 g become 0.75 in the product's kilos, and the cost of 40 is per kilo, so the total is 0.75 *
// 40 = 30. The unit " G " shows that blanks and case are ignored.
TEST_F(Compras, GramosEnUnProductoPorKiloConSuLoteEntradaYEgreso) {
    std::int64_t p = producto("Queso", 90, 55, "kg");
    ASSERT_TRUE(logica::registrar_entrada_producto(p, 750, cuenta_, "Proveedor norte", " G ",
                                                   "2025-04-01", 40.0));
    EXPECT_DOUBLE_EQ(stock(p), 0.75);
    auto lotes = logica::leer_lotes_producto(p, cuenta_);
    ASSERT_EQ(lotes.size(), 1u);
    EXPECT_DOUBLE_EQ(lotes[0].cantidad, 0.75);
    EXPECT_EQ(lotes[0].costo, 40.0);
    EXPECT_EQ(lotes[0].fecha_caducidad, "2025-04-01");

    auto entrada = logica::leer_movimientos_inventario(cuenta_).at(0);
    EXPECT_EQ(entrada.tipo, "entrada");
    EXPECT_DOUBLE_EQ(entrada.cantidad, 0.75);
    EXPECT_DOUBLE_EQ(entrada.precio_unitario, 40);
    EXPECT_DOUBLE_EQ(entrada.total, 30);
    EXPECT_EQ(entrada.comentario, "Proveedor norte");

    auto con = abrir();
    // The inner join drops an expense that has no category, so finding one row also proves that
    // the category was set.
    auto gasto = con->cursor()
                     .execute(
                         "SELECT m.nombre, m.comentario, m.cantidad, m.tipo, m.cartera_id, "
                         "c.nombre, c.cuenta_id FROM movimientos m "
                         "JOIN categorias c ON c.id = m.categoria_id")
                     .fetchall();
    ASSERT_EQ(gasto.size(), 1u);
    EXPECT_EQ(gasto[0][0].texto(), "Compra: Queso");
    EXPECT_EQ(gasto[0][1].texto(), "Proveedor norte");
    EXPECT_DOUBLE_EQ(gasto[0][2].real(), 30);
    EXPECT_EQ(gasto[0][3].texto(), "egreso");
    EXPECT_EQ(gasto[0][4].entero_opt(), cartera_principal(cuenta_));
    EXPECT_EQ(gasto[0][5].texto(), "Compra a proveedor");
    EXPECT_EQ(gasto[0][6].entero(), cuenta_);
    // The price paid belongs to the lot; it does not replace the product's own cost.
    EXPECT_DOUBLE_EQ(logica::obtener_producto(p, cuenta_)->costo, 55);  // unchanged
}

TEST_F(Compras, SinCostoElLoteTomaElDelProducto) {
    std::int64_t p = producto("Jugo", 30, 11);
    ASSERT_TRUE(logica::registrar_entrada_producto(p, 3, cuenta_));
    EXPECT_EQ(logica::leer_lotes_producto(p, cuenta_).at(0).costo, 11.0);
    // 3 units at the product's cost of 11 make 33. The query needs no filter because this purchase
    // wrote the only movement.
    EXPECT_DOUBLE_EQ(consultar_uno("SELECT cantidad FROM movimientos").real(), 33);
}

TEST_F(Compras, UnaSolaCategoriaDeComprasAunqueCambieDeMayusculas) {
    std::int64_t p = producto("Aceite");
    ASSERT_TRUE(logica::registrar_entrada_producto(p, 1, cuenta_));
    std::int64_t categoria_id = categoria(cuenta_, "Compra a proveedor");
    // Changes only the case of the name. The next purchase has to find this row again instead of
    // creating a second category beside it.
    ASSERT_TRUE(logica::editar_categoria(categoria_id, "COMPRA A PROVEEDOR", cuenta_));
    ASSERT_TRUE(logica::registrar_entrada_producto(p, 1, cuenta_));
    EXPECT_EQ(consultar_uno("SELECT COUNT(*) FROM categorias WHERE lower(nombre) = "
                            "'compra a proveedor'")
                  .entero(),
              1);
    // Both expenses point to the same category id, so the second one did not end up elsewhere.
    EXPECT_EQ(consultar_uno("SELECT COUNT(DISTINCT categoria_id) FROM movimientos").entero(), 1);
}

TEST_F(Compras, CompraRechazadaNoCambiaNada) {
    std::int64_t kilos = producto("Harina", 20, 10, "kg");
    // Gives the product stock and a lot, so that a partial change by a refused purchase would show
    // in the snapshot.
    lote(kilos, 2);
    std::int64_t borrado = producto("Viejo");
    ASSERT_TRUE(logica::eliminar_producto(borrado, cuenta_));
    std::int64_t otra = nueva_cuenta("otra");
    // Taken after the setup; whatever differs from it at the end was written by a refused call.
    std::string antes = instantanea();

    std::string silencio = salida_de([&] {
        // No unit is given here either, yet nothing is printed, unlike the purchase of 2 below:
        // the quantity is refused before units are compared.
        EXPECT_FALSE(logica::registrar_entrada_producto(kilos, 0, cuenta_));
        EXPECT_FALSE(logica::registrar_entrada_producto(kilos, -1, cuenta_, "", "kg"));
        // NaN compares false with everything, so a test for "zero or less" alone would let it
        // through.
        EXPECT_FALSE(logica::registrar_entrada_producto(kilos, std::nan(""), cuenta_, "", "kg"));
        EXPECT_FALSE(logica::registrar_entrada_producto(kilos, 1, otra, "", "kg"));
        EXPECT_FALSE(logica::registrar_entrada_producto(borrado, 1, cuenta_));
    });
    EXPECT_EQ(silencio, "");
    // Without a unit the call falls back on one that cannot be converted to kilos. This refusal is
    // reported on the output, unlike the ones above.
    EXPECT_EQ(
        salida_de([&] { EXPECT_FALSE(logica::registrar_entrada_producto(kilos, 2, cuenta_)); }),
        "Error al registrar entrada: Las unidades no son compatibles.\n");
    EXPECT_FALSE(logica::registrar_entrada_producto(kilos, 2, cuenta_, "", "lb"));
    EXPECT_EQ(instantanea(), antes);
}

}  // namespace
