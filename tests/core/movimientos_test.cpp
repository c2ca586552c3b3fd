/*
 * Exercises the movement functions against a real database file: registering, paging, searching,
 * editing, deleting and adding up balances. Each test makes its own account through the Entorno
 * fixture, calls the logic functions, and then reads the result back through them. The last two
 * tests force database failures, by a held lock and by a dropped table, and check both the
 * returned failure value and the line printed to standard output.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "entorno.hpp"
#include "logica/carteras.hpp"
#include "logica/movimientos.hpp"

namespace {

using prueba::Entorno;

class Movimientos : public Entorno {
  protected:
    // `n` expenses dated one per minute from 2024-01-01 00:00, ids increasing with the date,
    // then the same number of rows again whose dates run backwards.
    void sembrar(std::int64_t cuenta, int n) {
        // Uses its own connection and one transaction for all the rows; they become visible to the
        // functions under test only at the commit.
        auto con = abrir();
        auto cur = con->cursor();
        for (int i = 0; i < n; ++i) {
            char fecha[32];
            // Turns the index into day, hour and minute: i = 449 gives 2024-01-01 07:29:00, and i
            // = 1440 rolls over to 2024-01-02 00:00:00. The day stays within January while i is
            // below 44640. Zero padding keeps text order equal to date order.
            std::snprintf(fecha, sizeof fecha, "2024-01-%02d %02d:%02d:00", 1 + i / 1440,
                          i / 60 % 24, i % 60);
            cur.execute(
                "INSERT INTO movimientos (nombre, cantidad, tipo, cuenta_id, fecha) "
                "VALUES (%s, 1, 'egreso', %s, %s)",
                {"m" + std::to_string(i), cuenta, std::string(fecha)});
        }
        con->commit();
    }
};

TEST_F(Movimientos, RegistrarGuardaTextosExactosFechaLocalYCarteraPrimera) {
    auto cuenta = nueva_cuenta();
    // The clock must be set before the row is made, because the stored date is compared to the
    // second further down.
    fijar_hora(2024, 2, 29, 23, 59, 58);
    // Quotes, a percent sign, a backslash, braces and multibyte characters must come back byte for
    // byte, so the text has to travel as a bound parameter and not as part of the statement.
    const std::string hostil = "[exit 1] $env(HOME) {\"'%_\\;} ñ 🙂";
    auto cat = categoria(cuenta, "Salud");
    // The two functions take their arguments in different orders: the account comes second in
    // egreso1 and last in ingreso1.
    ASSERT_TRUE(logica::egreso1(250, cuenta, hostil, hostil + "!", cat));
    ASSERT_TRUE(logica::ingreso1(0.1, "i", "", std::nullopt, cuenta));
    auto lista = logica::leer_movimientos(cuenta);
    ASSERT_EQ(lista.size(), 2u);
    const auto& m = lista[0];
    EXPECT_EQ(m.nombre, hostil);
    EXPECT_EQ(m.comentario, hostil + "!");
    EXPECT_EQ(m.cantidad, 250);
    EXPECT_EQ(m.tipo, "egreso");
    EXPECT_EQ(m.categoria_id, cat);
    EXPECT_EQ(m.cuenta_id, cuenta);
    EXPECT_EQ(m.fecha, "2024-02-29 23:59:58");
    EXPECT_EQ(m.ticket_id, std::nullopt);
    // No wallet was passed to egreso1, so the account's main one is filled in.
    EXPECT_EQ(m.cartera_id, cartera_principal(cuenta));
    EXPECT_EQ(m.cartera_destino_id, std::nullopt);
    EXPECT_EQ(lista[1].tipo, "ingreso");
    // Compared exactly, not approximately: the double must survive storage without rounding.
    EXPECT_EQ(lista[1].cantidad, 0.1);
}

TEST_F(Movimientos, PaginasPorFechaDescendenteYSinPaginaPorOrdenDeGuardado) {
    auto cuenta = nueva_cuenta();
    sembrar(cuenta, 450);
    // Two rows sharing one date: the higher id comes first.
    ejecutar(
        "INSERT INTO movimientos (nombre, cantidad, tipo, cuenta_id, fecha) VALUES "
        "('empate1', 1, 'egreso', %s, '2024-01-01 00:00:00'), ('viejo', 1, 'egreso', %s, "
        "'2000-01-01')",
        {cuenta, cuenta});

    // With a page size the newest date comes first, so index 0 is m449 and index 199 is m250.
    auto primera = logica::leer_movimientos(cuenta, 200, 0);
    ASSERT_EQ(primera.size(), 200u);
    EXPECT_EQ(primera[0].nombre, "m449");
    EXPECT_EQ(primera[199].nombre, "m250");
    // 452 rows less an offset of 400 leave 52. m449 down to m1 take overall positions 0 to 448,
    // which puts empate1 at 449, index 49 of this page, followed by m0 and viejo.
    auto tercera = logica::leer_movimientos(cuenta, 200, 400);
    ASSERT_EQ(tercera.size(), 52u);
    EXPECT_EQ(tercera[49].nombre, "empate1");
    EXPECT_EQ(tercera[50].nombre, "m0");
    EXPECT_EQ(tercera[51].nombre, "viejo");

    // Without a page size the rows come in the order they were saved: viejo is last although its
    // date is the oldest.
    auto todos = logica::leer_movimientos(cuenta);
    ASSERT_EQ(todos.size(), 452u);
    EXPECT_EQ(todos.front().nombre, "m0");
    EXPECT_EQ(todos.back().nombre, "viejo");
    // Without a page size the offset is not looked at.
    EXPECT_EQ(logica::leer_movimientos(cuenta, std::nullopt, -5).size(), 452u);
}

TEST_F(Movimientos, PaginaInvalidaLanzaAntesDeAbrirLaBase) {
    struct Caso {
        std::optional<std::int64_t> limite;
        std::int64_t desplazamiento;
        const char* mensaje;
    };
    for (auto [limite, desplazamiento, mensaje] : {
             Caso{0, 0, "El limite de movimientos debe ser un entero positivo."},
             Caso{-1, 0, "El limite de movimientos debe ser un entero positivo."},
             Caso{10, -1, "El desplazamiento de movimientos no puede ser negativo."},
         }) {
        // Reading and searching share the same argument rules and messages, so each case runs
        // through both.
        for (bool buscar : {false, true}) {
            try {
                buscar ? logica::buscar_movimientos(1, "x", limite, desplazamiento)
                       : logica::leer_movimientos(1, limite, desplazamiento);
                ADD_FAILURE() << "no lanzo";
            } catch (const std::invalid_argument& e) {
                EXPECT_STREQ(e.what(), mensaje);
            }
        }
    }
    // No account is created in this test, so the file can stay absent as long as the arguments are
    // checked before the database is opened.
    EXPECT_FALSE(std::filesystem::exists(base_ / "datos.db"));
}

TEST_F(Movimientos, BusquedaLikeEnNombreComentarioTipoYCategoria) {
    auto cuenta = nueva_cuenta();
    auto otra = nueva_cuenta("otra");
    auto a = cartera_principal(cuenta);
    auto b = *logica::crear_cartera(cuenta, "B", "banco");
    logica::egreso1(10, cuenta, "Tacos", "con amigos", categoria(cuenta, "Alimentacion"));
    logica::ingreso1(500, "Nomina", "50% bono", categoria(cuenta, "Sueldo"), cuenta);
    logica::transferir_entre_carteras(cuenta, a, b, 5.0);
    logica::egreso1(1, otra, "Tacos", "", std::nullopt);

    struct Caso {
        const char* texto;
        size_t encontrados;
    };
    // The account holds three rows, since a transfer is a single movement; the other account's
    // Tacos must not be counted. The text is trimmed and % and _ act as wildcards, so "t_cos"
    // finds Tacos. SQLite's LIKE ignores case for ASCII letters only and does not fold accents:
    // "ALIM" finds Alimentacion, while "alimentación" does not.
    for (auto [texto, encontrados] : {
             Caso{"ALIM", 1},
             Caso{"alimentación", 0},
             Caso{"%", 3},
             Caso{"  tacos ", 1},
             Caso{"egreso", 1},
             Caso{"transf", 1},
             Caso{"50%", 1},
             Caso{"t_cos", 1},
             Caso{"AMIGOS", 1},
             Caso{"nada", 0},
         }) {
        EXPECT_EQ(logica::buscar_movimientos(cuenta, texto).size(), encontrados) << texto;
    }
    // Paging applies to searches too: skipping one of the three movements leaves two.
    EXPECT_EQ(logica::buscar_movimientos(cuenta, "", 2, 1).size(), 2u);
}

TEST_F(Movimientos, EditarYEliminarSoloTocanLaCuentaPropia) {
    auto cuenta = nueva_cuenta();
    auto otra = nueva_cuenta("otra");
    logica::egreso1(10, otra, "ajeno", "", std::nullopt);
    auto ajeno = logica::leer_movimientos(otra).at(0).id;
    // Both calls return true although no row changes. True means that the statement ran, not that
    // the movement was found.
    EXPECT_TRUE(logica::editarMovimiento("x", "y", 1, "ingreso", std::nullopt, ajeno, cuenta));
    EXPECT_TRUE(logica::eliminar(ajeno, cuenta));
    EXPECT_TRUE(logica::leer_un_movimiento(ajeno, cuenta).empty());
    EXPECT_EQ(logica::leer_un_movimiento(ajeno, otra).at(0).nombre, "ajeno");

    // Editing keeps the date and wallets; a transfer edited to income counts in its source.
    auto a = cartera_principal(cuenta);
    auto b = *logica::crear_cartera(cuenta, "B", "banco");
    auto id = *logica::transferir_entre_carteras(cuenta, a, b, 20.0);
    auto antes = logica::leer_un_movimiento(id, cuenta).at(0);
    // Moves the clock far ahead so that an edit which rewrote the date would show up in the
    // comparison.
    fijar_hora(2030, 1, 1);
    ASSERT_TRUE(logica::editarMovimiento("Regalo", "tia", 20, "ingreso",
                                         categoria(cuenta, "Sueldo"), id, cuenta));
    auto despues = logica::leer_un_movimiento(id, cuenta).at(0);
    EXPECT_EQ(despues.nombre, "Regalo");
    EXPECT_EQ(despues.tipo, "ingreso");
    EXPECT_EQ(despues.fecha, antes.fecha);
    // The row still names b as its destination, but an income does not credit that wallet, hence
    // the zeros for b below.
    EXPECT_EQ(despues.cartera_destino_id, b);
    EXPECT_EQ(*logica::obtener_saldo(cuenta, a), (logica::Saldo{20, 0, 20}));
    EXPECT_EQ(*logica::obtener_saldo(cuenta, b), (logica::Saldo{0, 0, 0}));
}

TEST_F(Movimientos, SaldoDeCuentaSinMovimientosEsCero) {
    auto cuenta = nueva_cuenta();
    // An account without movements yields a real balance of zeros; the empty optional is the
    // answer to a database error.
    EXPECT_EQ(*logica::obtener_saldo(cuenta), (logica::Saldo{0, 0, 0}));
}

TEST_F(Movimientos, BaseBloqueadaEsperaFallaImprimeYNoCambiaNada) {
    auto cuenta = nueva_cuenta();
    auto bloqueo = abrir();
    auto cur = bloqueo->cursor();
    // BEGIN IMMEDIATE takes SQLite's write lock at once. A plain BEGIN would wait for the first
    // write, and the expense below would succeed.
    cur.execute("BEGIN IMMEDIATE");
    testing::internal::CaptureStdout();
    auto inicio = std::chrono::steady_clock::now();
    EXPECT_FALSE(logica::egreso1(10, cuenta, "x", "", std::nullopt));
    auto espera = std::chrono::steady_clock::now() - inicio;
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error al registrar egreso: database is locked\n");
    // The call has to keep retrying before it gives up, so this test takes at least 4.5 seconds.
    EXPECT_GE(espera, std::chrono::milliseconds(4500));
    // Releases the lock. This transaction wrote nothing, so the empty list that follows speaks for
    // the refused expense alone.
    bloqueo->rollback();
    EXPECT_TRUE(logica::leer_movimientos(cuenta).empty());
}

TEST_F(Movimientos, ErrorDeBaseDaElResultadoDeFalloConSuLinea) {
    auto cuenta = nueva_cuenta();
    ejecutar("DROP TABLE movimientos");
    // Each llamada returns true when the function gave its failure value: an empty list, an empty
    // optional or false.
    struct Caso {
        std::function<bool()> llamada;
        const char* linea;
    };
    for (const auto& [llamada, linea] : std::vector<Caso>{
             {[&] { return logica::leer_movimientos(cuenta).empty(); },
              "Error al leer movimientos: "},
             {[&] { return logica::buscar_movimientos(cuenta, "x").empty(); },
              "Error al buscar movimientos: "},
             {[&] { return logica::leer_un_movimiento(1, cuenta).empty(); },
              "Error al leer movimiento: "},
             {[&] { return !logica::ingreso1(1, "x", "", std::nullopt, cuenta); },
              "Error al registrar ingreso: "},
             {[&] {
                  return !logica::editarMovimiento("x", "", 1, "egreso", std::nullopt, 1, cuenta);
              },
              "Error al editar movimiento: "},
             {[&] { return !logica::eliminar(1, cuenta); }, "Error al eliminar movimiento: "},
             {[&] { return !logica::obtener_saldo(cuenta); }, "Error al obtener saldo: "},
         }) {
        // Captured call by call, so that each error line is matched with the function that printed
        // it.
        testing::internal::CaptureStdout();
        EXPECT_TRUE(llamada()) << linea;
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  std::string(linea) + "no such table: movimientos\n");
    }
}

}  // namespace
