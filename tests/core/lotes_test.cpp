/*
 * Checks how lots are consumed, listed, edited and deleted, and that the product's stock follows.
 * Each test makes a product, places lots with chosen expiry, cost and entry time, runs the
 * operation and reads the quantities back through the fixture. Consumption goes by nearest expiry,
 * then earliest entry, with undated lots last, and whatever lacks a cost of its own is charged at
 * the product's.
 */
#include <gtest/gtest.h>

#include <vector>

#include "inventario_entorno.hpp"
#include "logica/lotes.hpp"
#include "logica/productos.hpp"

namespace {

using prueba::Inventario;

class Lotes : public Inventario {
  protected:
    // Commits before returning, so that quantities read afterwards include the consumption. The
    // result is the total cost of what was taken, not a quantity.
    double descontar(std::int64_t producto_id, double cantidad) {
        auto con = abrir();
        auto cur = con->cursor();
        double costo = logica::_descontar_lotes_fefo(cur, producto_id, cantidad, cuenta_);
        con->commit();
        return costo;
    }
};

// A lot without costo is charged at the product's cost when consumed.
struct LoteDado {
    double cantidad;
    std::optional<std::string> caducidad;
    std::optional<double> costo;
    std::string ingreso;
};

// costo_real is the total for the whole consumo, not a unit cost.
struct CasoFefo {
    const char* nombre;
    std::vector<LoteDado> lotes;
    double consumo;
    double costo_real;
    std::vector<double> quedan;  // per lot, in the order given
};

TEST_F(Lotes, ConsumoPorCaducidadMasProximaYLuegoPorIngreso) {
    // In the first case, consuming 6 takes 2 at the product's 12 from the April lot, 3 at 10 from
    // the May lot and 1 at 8 from the undated one: 24 + 30 + 8 = 62, leaving 0, 4 and 0 in the
    // order given.
    const CasoFefo casos[] = {
        {"con y sin caducidad, lote sin costo al costo del producto",
         {{3, "2025-05-01", 10.0, "2024-01-01 08:00:00"},
          {5, std::nullopt, 8.0, "2024-01-01 08:00:00"},
          {2, "2025-04-15", std::nullopt, "2024-01-01 08:00:00"}},
         6,
         2 * 12 + 3 * 10 + 1 * 8,
         {0, 4, 0}},
        {"misma caducidad: primero el que entro antes",
         {{2, "2025-05-01", 1.0, "2024-02-01 10:00:00"},
          {2, "2025-05-01", 2.0, "2024-02-01 09:00:00"}},
         3,
         2 * 2 + 1 * 1,
         {1, 0}},
        {"misma caducidad y mismo ingreso: en el orden guardado",
         {{2, "2025-05-01", 1.0, "2024-02-01 10:00:00"},
          {2, "2025-05-01", 2.0, "2024-02-01 10:00:00"}},
         3,
         2 * 1 + 1 * 2,
         {0, 1}},
        {"sin caducidades: por ingreso",
         {{4, std::nullopt, 3.0, "2024-02-02 00:00:00"},
          {4, std::nullopt, 5.0, "2024-02-01 00:00:00"}},
         5,
         4 * 5 + 1 * 3,
         {3, 0}},
        {"mas de lo que hay: el faltante al costo del producto",
         {{3, "2025-01-01", 5.0, "2024-01-01 00:00:00"},
          {4, std::nullopt, 5.0, "2024-01-01 00:00:00"}},
         10,
         7 * 5 + 3 * 12,
         {0, 0}},
        {"sin lotes: todo al costo del producto", {}, 2, 2 * 12, {}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // A product per case keeps one case's lots out of the next; its cost of 12 is the one used
        // in costo_real.
        std::int64_t p = producto(caso.nombre, 20, 12);
        std::vector<std::int64_t> ids;
        for (const auto& l : caso.lotes) {
            ids.push_back(lote(p, l.cantidad, l.caducidad, l.costo, l.ingreso));
        }
        EXPECT_DOUBLE_EQ(descontar(p, caso.consumo), caso.costo_real);
        // ids follows the order of caso.lotes, so quedan needs one entry per lot.
        for (size_t i = 0; i < ids.size(); ++i) {
            EXPECT_DOUBLE_EQ(cantidad_lote(ids[i]), caso.quedan[i]) << "lote " << i;
        }
    }
}

TEST_F(Lotes, ListaSoloLotesConCantidadEnOrdenDeConsumo) {
    std::int64_t p = producto("Leche");
    // Placed first but expected last, so the order cannot come from the ids.
    std::int64_t sin_fecha = lote(p, 1, std::nullopt, 4.0);
    std::int64_t tarde = lote(p, 1, "2025-06-01");
    lote(p, 0, "2025-01-01");  // spent: not listed
    std::int64_t pronto = lote(p, 1, "2025-02-01");
    std::vector<std::int64_t> orden;
    for (const auto& l : logica::leer_lotes_producto(p, cuenta_)) {
        orden.push_back(l.id);
    }
    EXPECT_EQ(orden, (std::vector<std::int64_t>{pronto, tarde, sin_fecha}));
    // The product exists, but another account sees none of its lots.
    EXPECT_TRUE(logica::leer_lotes_producto(p, nueva_cuenta("otra")).empty());
}

TEST_F(Lotes, EditarYEliminarMuevenElStock) {
    std::int64_t p = producto("Queso");
    std::int64_t l = lote(p, 5, "2025-01-01", 9.0);
    lote(p, 2);

    // Going from 5 to 3 lowers the stock by the same 2, from 7 to 5. The lot ends with neither
    // expiry date nor cost.
    ASSERT_TRUE(logica::editar_lote(l, 3, "", cuenta_));  // no cost given: clears the lot's own
    EXPECT_DOUBLE_EQ(stock(p), 5);
    auto editado = logica::obtener_lote(l, cuenta_);
    ASSERT_TRUE(editado);
    EXPECT_DOUBLE_EQ(editado->cantidad, 3);
    EXPECT_EQ(editado->fecha_caducidad, std::nullopt);
    EXPECT_EQ(editado->costo, std::nullopt);

    std::int64_t otra = nueva_cuenta("otra");
    // A negative quantity and every call from the other account must be refused without touching a
    // row.
    std::string antes = instantanea();
    EXPECT_FALSE(logica::editar_lote(l, -1, std::nullopt, cuenta_));
    EXPECT_FALSE(logica::editar_lote(l, 9, std::nullopt, otra));
    EXPECT_FALSE(logica::eliminar_lote(l, otra));
    EXPECT_FALSE(logica::obtener_lote(l, otra));
    EXPECT_EQ(instantanea(), antes);

    // Takes the lot's remaining 3 out of the stock, 5 - 3 = 2, which is just the other lot.
    ASSERT_TRUE(logica::eliminar_lote(l, cuenta_));
    EXPECT_DOUBLE_EQ(stock(p), 2);
    EXPECT_DOUBLE_EQ(suma_lotes(p), 2);
    EXPECT_FALSE(logica::obtener_lote(l, cuenta_));
    EXPECT_FALSE(logica::eliminar_lote(l, cuenta_));
}

// Decimal quantities leave binary residues (0.1 + 0.2 - 0.2 - 0.1 is 2.8e-17): taking every lot
// away must leave the stock at exactly 0, and an adjustment to what is there changes nothing.
TEST_F(Lotes, StockSinResiduosAlEditarEliminarYAjustar) {
    std::int64_t p = producto("Harina", 20, 3, "kg");
    std::int64_t a = lote(p, 0.1, "2025-01-01");
    std::int64_t b = lote(p, 0.2, "2025-02-01");
    // Zero is a valid quantity: the edit empties the lot.
    ASSERT_TRUE(logica::editar_lote(b, 0, "2025-02-01", cuenta_));
    ASSERT_TRUE(logica::eliminar_lote(a, cuenta_));
    // Compared exactly, so the slightest residue fails.
    EXPECT_EQ(stock(p), 0.0);

    std::int64_t c = lote(p, 0.1);
    std::int64_t d = lote(p, 0.2);
    auto movimientos = logica::leer_movimientos_inventario(cuenta_).size();
    // The sum is 0.30000000000000004, not 0.3; treating that as a difference would record a
    // movement and alter a lot.
    ASSERT_TRUE(logica::ajustar_stock_producto(p, 0.3, cuenta_));  // stock holds 0.1 + 0.2
    EXPECT_EQ(logica::leer_movimientos_inventario(cuenta_).size(), movimientos);
    EXPECT_EQ(cantidad_lote(c), 0.1);
    ASSERT_TRUE(logica::eliminar_lote(d, cuenta_));
    ASSERT_TRUE(logica::editar_lote(c, 0, std::nullopt, cuenta_));
    EXPECT_EQ(stock(p), 0.0);
}

}  // namespace
