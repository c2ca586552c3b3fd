/*
 * Records single sales and tickets of several lines against a test inventory, then reads the
 * stock, the lots, the inventory movements and the ledger back with SQL. A sale takes its quantity
 * out of lots, so the cases create a product and its lot before selling. Rejected sales are
 * checked by comparing a snapshot of the data taken beforehand with one taken afterwards, so all
 * setup that writes has to come before the snapshot. The last test covers the short decimal form
 * of quantities by itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "inventario_entorno.hpp"
#include "logica/lotes.hpp"
#include "logica/productos.hpp"
#include "logica/ventas.hpp"

namespace {

using logica::LineaTicket;
using prueba::Inventario;

class Ventas : public Inventario {
  protected:
    // The one ledger movement: name, comment, amount, kind, category name, ticket.
    conexion::Fila asiento() {
        auto con = abrir();
        // The inner join leaves out a movement without a category, so such a row would fail the
        // count below. The seventh column, after the six named above, is the wallet.
        auto filas = con->cursor()
                         .execute(
                             "SELECT m.nombre, m.comentario, m.cantidad, m.tipo, c.nombre, "
                             "m.ticket_id, m.cartera_id FROM movimientos m "
                             "JOIN categorias c ON c.id = m.categoria_id")
                         .fetchall();
        // An EXPECT, because gtest's ASSERT macros return without a value and don't compile in a
        // function that returns one. The seven blank fields match the seven selected columns, so
        // callers can still index a[0] to a[6] when no row was found.
        EXPECT_EQ(filas.size(), 1u);
        return filas.empty() ? conexion::Fila(7) : filas[0];
    }
};

TEST_F(Ventas, VentaConDescuentoYCostoRealDeLosLotes) {
    std::int64_t p = producto("Leche", 20, 12);
    lote(p, 2, "2025-01-01", 9.0);
    lote(p, 5, std::nullopt);  // no cost: counts at the product's 12
    // Three units at 20 make 60, and 10 % off leaves 54. The dated lot goes first: two units at 9
    // and then one from the undated lot at 12, a real cost of 30.
    ASSERT_TRUE(logica::registrar_venta_producto(p, 3, cuenta_, "Mostrador", 10));

    // Stock is checked next to the sum of the lots throughout, because the two must agree after a
    // sale: 7 - 3 = 4 in both.
    EXPECT_DOUBLE_EQ(stock(p), 4);
    EXPECT_DOUBLE_EQ(suma_lotes(p), 4);
    auto m = consultar_uno("SELECT total FROM movimientos_inventario").real();
    EXPECT_DOUBLE_EQ(m, 54);
    EXPECT_DOUBLE_EQ(consultar_uno("SELECT costo_real FROM movimientos_inventario").real(),
                     2 * 9 + 1 * 12);
    EXPECT_DOUBLE_EQ(consultar_uno("SELECT descuento FROM movimientos_inventario").real(), 10);
    // A single sale carries no ticket id, neither in the inventory movement nor in the ledger row.
    EXPECT_TRUE(consultar_uno("SELECT ticket_id FROM movimientos_inventario").nulo());

    auto a = asiento();
    EXPECT_EQ(a[0].texto(), "Venta: Leche");
    EXPECT_EQ(a[1].texto(), "Mostrador");
    EXPECT_DOUBLE_EQ(a[2].real(), 54);
    EXPECT_EQ(a[3].texto(), "ingreso");
    EXPECT_EQ(a[4].texto(), "Venta");
    EXPECT_TRUE(a[5].nulo());
    EXPECT_EQ(a[6].entero_opt(), cartera_principal(cuenta_));
}

TEST_F(Ventas, DescuentoDesdeCeroHastaAntesDeCien) {
    std::int64_t p = producto("Pan", 10, 2);
    lote(p, 10);
    // The range is 0 up to but not including 100. NaN needs its own case: it compares false with
    // both limits, so a check for "below 0 or at least 100" would let it pass.
    const std::pair<double, bool> casos[] = {{100, false},          {150, false}, {-1, false},
                                             {std::nan(""), false}, {0, true},    {99.5, true}};
    for (const auto& [descuento, aceptado] : casos) {
        EXPECT_EQ(logica::registrar_venta_producto(p, 1, cuenta_, "", descuento), aceptado)
            << descuento;
    }
    // The two accepted sales give 10 and 0.05. A row left behind by the 150 or the -1 case would
    // shift the sum.
    EXPECT_DOUBLE_EQ(consultar_uno("SELECT SUM(total) FROM movimientos_inventario").real(),
                     10 + 10 * 0.005);
}

TEST_F(Ventas, GramosDeUnProductoPorKilo) {
    std::int64_t p = producto("Queso", 100, 60, "kg");
    lote(p, 1);
    // The quantity is converted to the product's unit before it is priced: 250 g become 0.25 kg,
    // which at 100 per kilo cost 25 and leave 0.75 kg.
    ASSERT_TRUE(logica::registrar_venta_producto(p, 250, cuenta_, "", 0, "g"));
    EXPECT_DOUBLE_EQ(stock(p), 0.75);
    EXPECT_DOUBLE_EQ(suma_lotes(p), 0.75);
    auto con = abrir();
    auto venta = con->cursor()
                     .execute("SELECT cantidad, unidad, total FROM movimientos_inventario")
                     .fetchone();
    ASSERT_TRUE(venta);
    EXPECT_DOUBLE_EQ((*venta)[0].real(), 0.25);
    EXPECT_EQ((*venta)[1].texto(), "kg");  // the unit of the stored quantity
    EXPECT_DOUBLE_EQ((*venta)[2].real(), 25);
}

TEST_F(Ventas, VentaRechazadaNoCambiaNada) {
    std::int64_t kilos = producto("Jamon", 100, 60, "kg");
    lote(kilos, 1, "2025-01-01", 50.0);
    std::int64_t borrado = producto("Viejo");
    lote(borrado, 5);
    ASSERT_TRUE(logica::eliminar_producto(borrado, cuenta_));
    // Created before the snapshot, so that whatever the new account writes is part of both sides
    // of the comparison.
    std::int64_t otra = nueva_cuenta("otra");
    std::string antes = instantanea();

    std::string silencio = salida_de([&] {
        EXPECT_FALSE(logica::registrar_venta_producto(kilos, 1.5, cuenta_, "", 0, "kg"));
        // Exceeds the stock only once converted: 1500 g are 1.5 kg and the lot holds 1 kg.
        // Compared without conversion it would be wrong for another reason, so both units are
        // tried.
        EXPECT_FALSE(logica::registrar_venta_producto(kilos, 1500, cuenta_, "", 0, "g"));
        EXPECT_FALSE(logica::registrar_venta_producto(kilos, 0, cuenta_, "", 0, "kg"));
        EXPECT_FALSE(logica::registrar_venta_producto(kilos, -1, cuenta_, "", 0, "kg"));
        EXPECT_FALSE(logica::registrar_venta_producto(kilos, 0.5, otra, "", 0, "kg"));
        EXPECT_FALSE(logica::registrar_venta_producto(borrado, 1, cuenta_));
    });
    EXPECT_EQ(silencio, "");
    // Leaving the unit out doesn't mean "the product's own": the default doesn't go with kg. This
    // rejection prints a message, while the ones above are silent.
    EXPECT_EQ(salida_de([&] { EXPECT_FALSE(logica::registrar_venta_producto(kilos, 1, cuenta_)); }),
              "Error al registrar venta: Las unidades no son compatibles.\n");
    EXPECT_EQ(instantanea(), antes);
}

TEST_F(Ventas, TicketRedondeaCadaLineaYGuardaSuId) {
    std::int64_t leche = producto("Leche", 6.172, 4);
    std::int64_t queso = producto("Queso", 9.992, 50, "kg");
    lote(leche, 5, std::nullopt, 3.0);
    lote(queso, 2, "2025-02-01", 45.0);
    // Each line total is rounded to cents before it is stored: 12.344 becomes 12.34 and 4.996
    // becomes 5.00, and the ledger gets their sum, 17.34. The first line names no unit and is
    // recorded as "pieza".
    auto id = logica::registrar_venta_ticket(
        {{leche, 2, "Leche", 6.172, 12.344}, {queso, 0.5, "Queso", 9.992, 4.996, "kg", 5}},
        cuenta_);
    ASSERT_TRUE(id);
    EXPECT_EQ(id->size(), 12u);
    EXPECT_EQ(id->find_first_not_of("0123456789abcdef"), std::string::npos) << *id;

    auto a = asiento();
    EXPECT_EQ(a[0].texto(), "Venta (ticket)");
    EXPECT_EQ(a[1].texto(), "Leche 2pieza, Queso 0.5kg");
    EXPECT_DOUBLE_EQ(a[2].real(), 17.34);
    EXPECT_EQ(a[3].texto(), "ingreso");
    EXPECT_EQ(a[4].texto(), "Venta");
    EXPECT_EQ(a[5].texto(), *id);

    auto detalle = logica::leer_detalle_ticket(*id, cuenta_);
    ASSERT_EQ(detalle.size(), 2u);
    EXPECT_EQ(detalle[0].producto, "Leche");
    EXPECT_DOUBLE_EQ(detalle[0].total, 12.34);
    EXPECT_EQ(detalle[0].unidad, "pieza");
    EXPECT_EQ(detalle[1].producto, "Queso");
    EXPECT_DOUBLE_EQ(detalle[1].cantidad, 0.5);
    EXPECT_DOUBLE_EQ(detalle[1].precio_unitario, 9.992);
    EXPECT_DOUBLE_EQ(detalle[1].total, 5.0);
    // The line's discount is stored as given and not taken off its total again: a further 5 % off
    // 4.996 would have left 4.75 instead of 5.00.
    EXPECT_DOUBLE_EQ(detalle[1].descuento, 5);
    EXPECT_EQ(detalle[1].unidad, "kg");
    // The right id isn't enough to read a ticket; the account has to match too.
    EXPECT_TRUE(logica::leer_detalle_ticket(*id, nueva_cuenta("otra")).empty());

    EXPECT_DOUBLE_EQ(stock(leche), 3);
    EXPECT_DOUBLE_EQ(suma_lotes(queso), 1.5);
    // The cost comes from the lots, 6 + 22.5 = 28.5, and not from the products' own costs of 4 and
    // 50, which would give 33.
    EXPECT_DOUBLE_EQ(consultar_uno("SELECT SUM(costo_real) FROM movimientos_inventario").real(),
                     2 * 3 + 0.5 * 45);
}

TEST_F(Ventas, TicketSinStockEnUnaLineaNoDejaNada) {
    std::int64_t pan = producto("Pan");
    std::int64_t cafe = producto("Cafe");
    lote(pan, 5);
    lote(cafe, 1);
    std::string antes = instantanea();
    // Every ticket starts with a line that could be sold alone, so its effect has to be undone
    // when the second line fails. In the middle one, 3 + 3 exceeds the 5 in stock although neither
    // line does.
    const std::vector<std::vector<LineaTicket>> tickets = {
        {{pan, 2, "Pan", 20, 40}, {cafe, 2, "Cafe molido", 20, 40}},
        {{pan, 3, "Pan", 20, 60}, {pan, 3, "Pan otra vez", 20, 60}},  // second sees the first
        {{pan, 1, "Pan", 20, 20}, {999, 1, "Fantasma", 20, 20}},
    };
    // Paired with the tickets by index. The message takes the name written on the line, so "Cafe
    // molido" appears although the product is called "Cafe".
    const char* faltan[] = {"Cafe molido", "Pan otra vez", "Fantasma"};
    for (size_t i = 0; i < tickets.size(); ++i) {
        std::string salida =
            salida_de([&] { EXPECT_FALSE(logica::registrar_venta_ticket(tickets[i], cuenta_)); });
        EXPECT_EQ(salida, std::string("Error al registrar ticket: Stock insuficiente para ") +
                              faltan[i] + "\n");
        EXPECT_EQ(instantanea(), antes);
    }
    // Another account's product is out of reach like a missing one.
    std::int64_t ajeno = producto("Ajeno", 1, 1, "pieza", std::nullopt, nueva_cuenta("otra"));
    lote(ajeno, 10);
    // Taken again because the new account, product and lot have changed the data since the first
    // snapshot.
    antes = instantanea();
    EXPECT_FALSE(logica::registrar_venta_ticket({{ajeno, 1, "Ajeno", 1, 1}}, cuenta_));
    EXPECT_EQ(instantanea(), antes);
}

TEST_F(Ventas, TicketConLineaInvalidaSeRechazaEntero) {
    std::int64_t pan = producto("Pan");
    lote(pan, 5);
    const LineaTicket buena{pan, 1, "Pan", 20, 20};
    // One broken rule per entry: a quantity of zero, below zero or NaN, a negative total, and a
    // line discount of 100 or below 0. Each is sent after a good line, which must not be sold
    // either.
    std::vector<LineaTicket> malas = {
        {pan, 0, "Pan", 20, 0},
        {pan, -2, "Pan", 20, -40},
        {pan, std::nan(""), "Pan", 20, 20},
        {pan, 1, "Pan", 20, -0.01},
        {pan, 1, "Pan", 20, 20, "pieza", 100},
        {pan, 1, "Pan", 20, 20, "pieza", -5},
    };
    std::string antes = instantanea();
    for (const auto& mala : malas) {
        EXPECT_EQ(salida_de([&] {
                      EXPECT_FALSE(logica::registrar_venta_ticket({buena, mala}, cuenta_));
                  }),
                  "");
    }
    for (double global : {100.0, -1.0}) {
        EXPECT_FALSE(logica::registrar_venta_ticket({buena}, cuenta_, global)) << global;
    }
    EXPECT_EQ(instantanea(), antes);
}

TEST_F(Ventas, TicketDeProductoBorradoYTicketVacio) {
    std::int64_t p = producto("Retirado");
    lote(p, 2);
    ASSERT_TRUE(logica::eliminar_producto(p, cuenta_));
    // A ticket may still sell a deleted product, whereas registrar_venta_producto refuses one.
    ASSERT_TRUE(logica::registrar_venta_ticket({{p, 2, "Retirado", 5, 10}}, cuenta_));
    EXPECT_DOUBLE_EQ(stock(p), 0);

    // The sale above left a ledger row, and asiento() expects exactly one.
    ejecutar("DELETE FROM movimientos");
    // A ticket without lines is accepted: it gets an id and a ledger row of zero with an empty
    // comment.
    auto vacio = logica::registrar_venta_ticket({}, cuenta_);
    ASSERT_TRUE(vacio);
    auto a = asiento();
    EXPECT_EQ(a[0].texto(), "Venta (ticket)");
    EXPECT_EQ(a[1].texto(), "");
    EXPECT_DOUBLE_EQ(a[2].real(), 0);
}

TEST_F(Ventas, DescuentoGlobalBajaCadaLineaAlCentesimo) {
    std::int64_t p = producto("Te");
    lote(p, 10);
    // The ticket's discount is applied and rounded line by line, and the ledger adds the rounded
    // lines: 9.00 + 4.51 = 13.51.
    auto id = logica::registrar_venta_ticket({{p, 1, "Te", 10, 10}, {p, 1, "Te", 5.01, 5.01}},
                                             cuenta_, 10);
    ASSERT_TRUE(id);
    auto detalle = logica::leer_detalle_ticket(*id, cuenta_);
    ASSERT_EQ(detalle.size(), 2u);
    EXPECT_DOUBLE_EQ(detalle[0].total, 9.0);
    EXPECT_DOUBLE_EQ(detalle[1].total, 4.51);  // 4.509
    EXPECT_DOUBLE_EQ(asiento()[2].real(), 13.51);
}

TEST_F(Ventas, CadaTicketTieneSuPropioId) {
    std::int64_t p = producto("Chicle", 1, 0.5);
    lote(p, 50);
    // A set drops repeats, so twenty entries mean twenty different ids even though the tickets are
    // identical.
    std::set<std::string> ids;
    for (int i = 0; i < 20; ++i) {
        auto id = logica::registrar_venta_ticket({{p, 1, "Chicle", 1, 1}}, cuenta_);
        ASSERT_TRUE(id);
        ids.insert(*id);
    }
    EXPECT_EQ(ids.size(), 20u);
}

TEST_F(Ventas, LoQueSeVeIgualAlcanzaYNoDejaMigajas) {
    // 700 ml are 0.7000000000000001 l.
    std::int64_t aceite = producto("Aceite", 50, 30, "l");
    std::int64_t lote_aceite = lote(aceite, 0.7, "2025-06-01");
    // The tolerance that lets 0.7000000000000001 l out of a stock of 0.7 must stay well below one
    // millilitre, so 701 ml is still refused.
    EXPECT_FALSE(logica::registrar_venta_producto(aceite, 701, cuenta_, "", 0, "ml"));
    ASSERT_TRUE(logica::registrar_venta_producto(aceite, 700, cuenta_, "", 0, "ml"));
    // Must be zero itself, not a remainder around 1e-16, or the lot would still count as holding
    // something.
    EXPECT_EQ(stock(aceite), 0.0);
    EXPECT_EQ(cantidad_lote(lote_aceite), 0.0);

    // A ticket line the same way, and a lot of 0.1 + 0.2 kg (0.30000000000000004) sold as 0.3:
    // a crumb left in it would keep its expiry date on the product.
    std::int64_t harina = producto("Harina", 10, 5, "kg");
    std::int64_t miga = lote(harina, 0.1 + 0.2, "2025-06-01");
    lote(harina, 1, "2025-07-01");
    std::int64_t vinagre = producto("Vinagre", 20, 8, "l");
    lote(vinagre, 0.7);
    ASSERT_TRUE(logica::registrar_venta_ticket(
        {{harina, 0.3, "Harina", 10, 3}, {vinagre, 700 * 0.001, "Vinagre", 20, 14}}, cuenta_));
    EXPECT_EQ(cantidad_lote(miga), 0.0);
    // With the June lot emptied to zero, the product's expiry date moves on to the July lot.
    EXPECT_EQ(logica::obtener_producto(harina, cuenta_)->fecha_caducidad, "2025-07-01");
    EXPECT_DOUBLE_EQ(stock(harina), 1.0);
    EXPECT_EQ(stock(vinagre), 0.0);
    EXPECT_EQ(suma_lotes(vinagre), 0.0);
    // The tolerance doesn't create stock: a millionth of a litre out of an empty product is
    // refused.
    EXPECT_FALSE(logica::registrar_venta_ticket({{vinagre, 0.000001, "Vinagre", 20, 0}}, cuenta_));
}

TEST(CantidadCorta, FormaDecimalMasCorta) {
    // The digits are the fewest that stand for the value, and small numbers are written out: 1e-7
    // gives "0.0000001", not an exponent.
    const std::pair<double, const char*> casos[] = {
        {2, "2"}, {0.5, "0.5"}, {0.1, "0.1"}, {1.25, "1.25"}, {1500, "1500"}, {1e-7, "0.0000001"}};
    for (const auto& [cantidad, texto] : casos) {
        EXPECT_EQ(logica::_cantidad_corta(cantidad), texto);
    }
}

}  // namespace
