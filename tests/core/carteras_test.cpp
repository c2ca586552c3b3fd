/*
 * Checks which amounts are accepted, how wallets are created, and how balances respond to income,
 * expenses and transfers. The fixture tests go through the logica calls on accounts made for the
 * test and use direct SQL for states such as an inactive wallet or a row with no wallet. Balances
 * are read per account and per wallet, because a transfer must shift the wallets while the account
 * stays the same. Refusals are checked through the return value and, in several tests, through
 * captured output and the number of stored movements.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "entorno.hpp"
#include "logica/carteras.hpp"
#include "logica/movimientos.hpp"

namespace {

using logica::MontoEntrada;
using prueba::Entorno;

class Carteras : public Entorno {
  protected:
    // Gives only the net figure. The optional is dereferenced untested, so the account and wallet
    // must be a pair that obtener_saldo answers for.
    double saldo(std::int64_t cuenta, std::int64_t cartera) {
        return logica::obtener_saldo(cuenta, cartera)->saldo;
    }
    // Counts the whole table, whatever the account, so zero proves that a refused call left no row
    // under another account either.
    std::int64_t contar_movimientos() {
        return consultar_uno("SELECT COUNT(*) FROM movimientos").entero();
    }
};

// An amount may come as a number, as text or as nothing at all (monostate). Text is trimmed and
// must be a complete decimal number: "1e" lacks its exponent digits, "12,50" uses a comma, and
// "1e999" overflows a double. "inf", "nan" and "0x10" are refused too, although C's strtod would
// read them.
TEST(ReglaDeMonto, AceptaNumerosFinitosPositivosSinRedondear) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Caso {
        MontoEntrada entrada;
        // Empty means that the amount must be refused.
        std::optional<double> esperado;
    };
    for (const auto& [entrada, esperado] : std::vector<Caso>{
             {12.5, 12.5},
             {0.001, 0.001},
             {1e15, 1e15},
             {std::string(" 12.50 "), 12.5},
             {std::string("+3"), 3.0},
             {std::string(".5"), 0.5},
             {std::string("5."), 5.0},
             {std::string("1e3"), 1000.0},
             {std::string("2.5E-1"), 0.25},
             {0.0, std::nullopt},
             {-5.0, std::nullopt},
             {inf, std::nullopt},
             {std::nan(""), std::nullopt},
             {std::string("12,50"), std::nullopt},
             {std::string(""), std::nullopt},
             {std::string("  "), std::nullopt},
             {std::string("abc"), std::nullopt},
             {std::string("1e"), std::nullopt},
             {std::string("inf"), std::nullopt},
             {std::string("nan"), std::nullopt},
             {std::string("1e999"), std::nullopt},
             {std::string("0x10"), std::nullopt},
             {std::string("-1"), std::nullopt},
             {std::monostate{}, std::nullopt},
         }) {
        // The comparison is exact, so 0.001 has to come back as it went in, not rounded to cents.
        EXPECT_EQ(logica::_validar_monto_financiero(entrada), esperado);
    }
}

// The name is trimmed and compared with its case, so "banco" can stand beside "Banco". The type
// has to match exactly: "Banco" and "crédito" are refused as types. These refusals print nothing,
// while a duplicate name gets as far as the table's UNIQUE constraint and its error is printed.
TEST_F(Carteras, CrearCarteraRecortaYRechazaSinImprimir) {
    auto cuenta = nueva_cuenta();
    testing::internal::CaptureStdout();
    auto banco = logica::crear_cartera(cuenta, "  Banco  ", "banco");
    ASSERT_TRUE(banco);
    EXPECT_TRUE(logica::crear_cartera(cuenta, "banco", "banco"));
    EXPECT_FALSE(logica::crear_cartera(cuenta, "Otra", "Banco"));
    EXPECT_FALSE(logica::crear_cartera(cuenta, "Otra", "crédito"));
    EXPECT_FALSE(logica::crear_cartera(cuenta, "   ", "banco"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    testing::internal::CaptureStdout();
    // Collides with the first wallet, which was stored without its outer blanks. The constraint
    // covers account and name, so a different type does not help.
    EXPECT_FALSE(logica::crear_cartera(cuenta, "Banco", "ahorro"));
    EXPECT_EQ(
        testing::internal::GetCapturedStdout(),
        "Error al crear cartera: UNIQUE constraint failed: carteras.cuenta_id, carteras.nombre\n");
    auto lista = logica::leer_carteras(cuenta);
    // The account's initial wallet comes first, followed by the two created here.
    ASSERT_EQ(lista.size(), 3u);
    EXPECT_EQ(lista[1].nombre, "Banco");
    EXPECT_EQ(lista[1].id, *banco);
}

TEST_F(Carteras, SaldosPorCarteraYTransferencias) {
    auto cuenta = nueva_cuenta();
    auto a = cartera_principal(cuenta);
    auto b = *logica::crear_cartera(cuenta, "B", "credito");
    ASSERT_TRUE(logica::ingreso1(100, "sueldo", "", std::nullopt, cuenta, a));
    ASSERT_TRUE(logica::egreso1(30, cuenta, "cafe", "", std::nullopt, b));
    // The three figures are net, expenses and income: 100 - 30 = 70 for the account, split into
    // 100 in a and -30 in b.
    EXPECT_EQ(*logica::obtener_saldo(cuenta), (logica::Saldo{70, 30, 100}));
    EXPECT_EQ(*logica::obtener_saldo(cuenta, a), (logica::Saldo{100, 0, 100}));
    EXPECT_EQ(*logica::obtener_saldo(cuenta, b), (logica::Saldo{-30, 30, 0}));

    // Fixes the clock so that the date stored with the transfer can be compared to the second
    // below.
    fijar_hora(2024, 3, 15, 18, 5, 9);
    auto transferencia =
        logica::transferir_entre_carteras(cuenta, a, b, std::string(" 20 "), "  pago  ");
    ASSERT_TRUE(transferencia);
    // Moving 20 changes only the net figures: a goes from 100 to 80 and b from -30 to -10. Expense
    // and income totals stay put, so a transfer is never counted as either.
    EXPECT_EQ(*logica::obtener_saldo(cuenta, a), (logica::Saldo{80, 0, 100}));
    EXPECT_EQ(*logica::obtener_saldo(cuenta, b), (logica::Saldo{-10, 30, 0}));
    EXPECT_EQ(*logica::obtener_saldo(cuenta), (logica::Saldo{70, 30, 100}));
    auto lista = logica::leer_carteras(cuenta);
    EXPECT_EQ(lista[0].saldo, 80);
    EXPECT_EQ(lista[1].saldo, -10);

    auto fila = logica::leer_un_movimiento(*transferencia, cuenta).at(0);
    EXPECT_EQ(fila.nombre, "Transferencia");
    EXPECT_EQ(fila.comentario, "pago");
    EXPECT_EQ(fila.tipo, "transferencia");
    EXPECT_EQ(fila.categoria_id, std::nullopt);
    EXPECT_EQ(fila.fecha, "2024-03-15 18:05:09");
    EXPECT_EQ(fila.cartera_id, a);
    EXPECT_EQ(fila.cartera_destino_id, b);

    // A transfer beyond the balance is allowed; deleting it restores both wallets.
    auto grande = logica::transferir_entre_carteras(cuenta, a, b, 150.0);
    ASSERT_TRUE(grande);
    // 80 - 150 = -70.
    EXPECT_EQ(saldo(cuenta, a), -70);
    ASSERT_TRUE(logica::eliminar(*grande, cuenta));
    EXPECT_EQ(saldo(cuenta, a), 80);
    EXPECT_EQ(saldo(cuenta, b), -10);
}

TEST_F(Carteras, TransferenciasRechazadasNoGuardanNada) {
    auto cuenta = nueva_cuenta();
    auto otra = nueva_cuenta("otra");
    auto a = cartera_principal(cuenta);
    auto b = *logica::crear_cartera(cuenta, "B", "banco");
    auto ajena = cartera_principal(otra);
    // Deactivated by SQL before c is created, which leaves a and c as the active pair. The amount
    // loop below uses those two, so only the amount can be the reason for a refusal.
    ejecutar("UPDATE carteras SET activa = 0 WHERE id = %s", {b});
    auto c = *logica::crear_cartera(cuenta, "C", "banco");

    testing::internal::CaptureStdout();
    for (const MontoEntrada& monto :
         {MontoEntrada{0.0}, MontoEntrada{-5.0}, MontoEntrada{std::string("12,50")},
          MontoEntrada{std::string("")}}) {
        EXPECT_FALSE(logica::transferir_entre_carteras(cuenta, a, c, monto));
    }
    // Valid amounts from here on; the wallets are at fault: the same one twice, one of another
    // account, an id that does not exist, and an inactive source.
    EXPECT_FALSE(logica::transferir_entre_carteras(cuenta, a, a, 10.0));
    EXPECT_FALSE(logica::transferir_entre_carteras(cuenta, a, ajena, 10.0));
    EXPECT_FALSE(logica::transferir_entre_carteras(cuenta, a, 9999, 10.0));
    EXPECT_FALSE(logica::transferir_entre_carteras(cuenta, b, c, 10.0));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(contar_movimientos(), 0);
    // Inactive wallets are neither listed nor used.
    EXPECT_EQ(logica::leer_carteras(cuenta).size(), 2u);
    // Naming an inactive wallet explicitly is refused; the expense does not fall back to the
    // default one.
    EXPECT_FALSE(logica::egreso1(5, cuenta, "x", "", std::nullopt, b));
}

TEST_F(Carteras, SinCarterasActivasNoSeRegistraNada) {
    auto cuenta = nueva_cuenta();
    ejecutar("UPDATE carteras SET activa = 0");
    auto con = abrir();
    auto cur = con->cursor();
    // With no active wallet there is no default to fall back on, so an income that names none must
    // fail instead of being stored without a wallet.
    EXPECT_EQ(logica::_obtener_cartera_id(cur, cuenta), std::nullopt);
    EXPECT_FALSE(logica::ingreso1(5, "x", "", std::nullopt, cuenta));
    EXPECT_EQ(contar_movimientos(), 0);
}

TEST_F(Carteras, MovimientosSinCarteraOTipoRaroSoloCuentanEnLoQueDebe) {
    auto cuenta = nueva_cuenta();
    auto a = cartera_principal(cuenta);
    // Inserted by SQL to get rows with a null wallet and with a type that is neither income,
    // expense nor transfer.
    ejecutar(
        "INSERT INTO movimientos (nombre, cantidad, tipo, cuenta_id, cartera_id) VALUES "
        "('sin cartera', 10, 'ingreso', %s, NULL), ('raro', 99, 'ajuste', %s, %s)",
        {cuenta, cuenta, a});
    // The row without a wallet counts for the account (10) but for no wallet, and the 99 of type
    // 'ajuste' counts in neither balance.
    EXPECT_EQ(*logica::obtener_saldo(cuenta), (logica::Saldo{10, 0, 10}));
    EXPECT_EQ(*logica::obtener_saldo(cuenta, a), (logica::Saldo{0, 0, 0}));
}

}  // namespace
