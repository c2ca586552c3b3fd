// The balance rule, kept while its queries are tuned for large ledgers.
#include <gtest/gtest.h>

#include "entorno.hpp"
#include "logica/carteras.hpp"
#include "logica/movimientos.hpp"

namespace {

// Inserts one fixed set of movements straight into the table, then checks that the account totals,
// the figures per wallet and the balances in the wallet list all follow from those same rows.
class Saldos : public prueba::Entorno {};

TEST_F(Saldos, GeneralYPorCartera) {
    auto cuenta = nueva_cuenta();
    auto a = cartera_principal(cuenta);
    auto b = logica::crear_cartera(cuenta, "Banco", "banco").value();
    auto otra = nueva_cuenta("otra");
    auto mov = [&](const char* tipo, double cantidad, conexion::Valor origen,
                   conexion::Valor destino, std::int64_t de = 0) {
        // A `de` of 0 stands for `cuenta`, so only a call that names another account writes
        // outside it.
        ejecutar(
            "INSERT INTO movimientos (nombre, cantidad, tipo, cuenta_id, fecha, cartera_id, "
            "cartera_destino_id) VALUES ('m', %s, %s, %s, '2024-03-01 10:00:00', %s, %s)",
            {cantidad, tipo, de ? de : cuenta, origen, destino});
    };
    mov("ingreso", 100, a, nullptr);
    mov("egreso", 30, a, nullptr);
    mov("egreso", 5, nullptr, nullptr);  // no wallet: only the overall figures
    mov("transferencia", 150, a, b);
    mov("transferencia", 7, a, a);  // to itself: no change
    mov("otro", 1000, a, b);        // an unknown kind enters nothing
    mov("ingreso", 20, b, nullptr);
    mov("ingreso", 999, a, nullptr, otra);

    // The order is balance, expenses, income: 100 + 20 comes in, 30 + 5 goes out, leaving 85.
    // Transfers cancel out across the account.
    EXPECT_EQ(logica::obtener_saldo(cuenta), (logica::Saldo{85, 35, 120}));
    // 100 - 30 - 150 = -80: the transfer lowers the balance but does not count as an expense, and
    // a balance may go negative.
    EXPECT_EQ(logica::obtener_saldo(cuenta, a), (logica::Saldo{-80, 30, 100}));
    EXPECT_EQ(logica::obtener_saldo(cuenta, b), (logica::Saldo{170, 0, 20}));
    // A wallet id with no movements yields zeros, not an error.
    EXPECT_EQ(logica::obtener_saldo(cuenta, 424242), (logica::Saldo{0, 0, 0}));
    auto carteras = logica::leer_carteras(cuenta);
    ASSERT_EQ(carteras.size(), 2u);
    EXPECT_EQ(carteras[0].saldo, -80);
    EXPECT_EQ(carteras[1].saldo, 170);
}

}  // namespace
