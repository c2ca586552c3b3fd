/*
 * Checks the date arithmetic of recurring payments and their life in the database. The first test
 * steps dates with _sumar_frecuencia alone; the Pagos fixture then creates payments, confirms them
 * under a controlled clock, and looks at the resulting movement and at the stored next due date.
 * Confirming ties the two tables together: it adds one movement and moves siguiente_fecha forward.
 * Several tests rely on the fixture's starting date, 2024-03-15, and others set the clock before
 * they confirm.
 */
#include "logica/pagos_recurrentes.hpp"

#include <gtest/gtest.h>

#include "entorno.hpp"
#include "logica/categorias.hpp"
#include "logica/fechas.hpp"

namespace {

using namespace std::chrono;
using logica::MontoEntrada;

// value() throws on a text that is not a valid date, so a mistyped date in a test stops it instead
// of passing unnoticed.
year_month_day fecha(const char* texto) {
    return logica::leer_fecha(texto).value();
}

TEST(SumarFrecuencia, SeriesDeFechas) {
    struct Caso {
        const char* desde;
        const char* frecuencia;
        std::optional<int> ancla;
        const char* esperado;
    };
    const Caso casos[] = {
        // The anchor brings a monthly series back to its day after short months.
        {"2024-01-31", "mensual", 31, "2024-02-29"},
        {"2024-02-29", "mensual", 31, "2024-03-31"},
        {"2024-03-31", "mensual", 31, "2024-04-30"},
        {"2024-04-30", "mensual", 31, "2024-05-31"},
        {"2025-01-31", "mensual", 31, "2025-02-28"},
        // Without an anchor (or with 0) the day drifts.
        {"2024-01-31", "mensual", std::nullopt, "2024-02-29"},
        {"2024-02-29", "mensual", std::nullopt, "2024-03-29"},
        {"2024-02-29", "mensual", 0, "2024-03-29"},
        {"2024-12-15", "mensual", 15, "2025-01-15"},
        // Weekly and fortnightly steps ignore the anchor and cross the year end.
        {"2024-12-28", "semanal", 31, "2025-01-04"},
        {"2024-02-20", "quincenal", std::nullopt, "2024-03-05"},
        {"2024-12-25", "quincenal", 25, "2025-01-08"},
        {"2024-02-26", "semanal", std::nullopt, "2024-03-04"},
    };
    for (const auto& c : casos) {
        // Dates are compared as text so that a failure prints them readably. A week adds 7 days
        // and a quincena 14, not 15: 2024-02-20 leads to 2024-03-05 across the leap day.
        EXPECT_EQ(
            logica::texto_fecha(logica::_sumar_frecuencia(fecha(c.desde), c.frecuencia, c.ancla)),
            c.esperado)
            << c.desde << " " << c.frecuencia;
    }
}

class Pagos : public prueba::Entorno {
  protected:
    // The base SetUp must run first, since the account and the category are created in the
    // environment it prepares.
    void SetUp() override {
        Entorno::SetUp();
        cuenta_ = nueva_cuenta();
        renta_ = categoria(cuenta_, "Vivienda");
    }
    // Creates an expense in the fixture's account and category without naming a wallet, so the
    // default one applies. The result is empty when the payment is refused.
    std::optional<std::int64_t> crear(const std::string& frecuencia, const std::string& primera,
                                      const std::string& nombre = "Renta",
                                      MontoEntrada cantidad = 800.0) {
        return logica::crear_pago_recurrente(cuenta_, renta_, nombre, cantidad, "egreso",
                                             frecuencia, primera);
    }
    // Reads the column directly, so the check also works for payments that the listing functions
    // leave out.
    std::string siguiente(std::int64_t pago) {
        return consultar_uno("SELECT siguiente_fecha FROM pagos_recurrentes WHERE id = %s", {pago})
            .texto();
    }
    // Counts the movements of all accounts, so a row written to the wrong account is noticed too.
    std::int64_t movimientos() {
        return consultar_uno("SELECT COUNT(*) FROM movimientos").entero();
    }

    std::int64_t cuenta_ = 0, renta_ = 0;
};

TEST_F(Pagos, CrearGuardaAnclaYCarteraPorDefecto) {
    auto id = crear("mensual", "2024-01-31", "  Renta  ");
    ASSERT_TRUE(id);
    auto pagos = logica::leer_pagos_recurrentes(cuenta_);
    ASSERT_EQ(pagos.size(), 1u);
    EXPECT_EQ(pagos[0].nombre, "Renta");
    EXPECT_EQ(pagos[0].categoria, "Vivienda");
    EXPECT_EQ(pagos[0].cartera, "Efectivo");
    EXPECT_EQ(pagos[0].cartera_id, cartera_principal(cuenta_));
    // The anchor is the day of the first due date, kept apart from siguiente_fecha so that later
    // short months cannot wear it down.
    EXPECT_EQ(consultar_uno("SELECT dia_anclaje FROM pagos_recurrentes").entero(), 31);
}

TEST_F(Pagos, CrearRechazaSinImprimirNiGuardar) {
    auto otra = nueva_cuenta("otra");
    struct Caso {
        std::int64_t categoria_id;
        std::string nombre;
        MontoEntrada cantidad;
        std::string tipo, frecuencia, primera;
        std::optional<std::int64_t> cartera;
    };
    // Each row spoils one thing in an otherwise valid payment: an impossible or unpadded date, an
    // unknown frequency (a trailing blank is enough), a zero or comma-written amount, a blank
    // name, a type that cannot recur, and a category or wallet of another account.
    const Caso casos[] = {
        {renta_, "Renta", 10.0, "egreso", "mensual", "2024-02-30", {}},
        {renta_, "Renta", 10.0, "egreso", "mensual", "2024-2-5", {}},
        {renta_, "Renta", 10.0, "egreso", "mensual ", "2024-03-01", {}},
        {renta_, "Renta", 10.0, "egreso", "diaria", "2024-03-01", {}},
        {renta_, "Renta", 0.0, "egreso", "mensual", "2024-03-01", {}},
        {renta_, "Renta", std::string("12,50"), "egreso", "mensual", "2024-03-01", {}},
        {renta_, "   ", 10.0, "egreso", "mensual", "2024-03-01", {}},
        {renta_, "Renta", 10.0, "transferencia", "mensual", "2024-03-01", {}},
        {categoria(otra, "Vivienda"), "Renta", 10.0, "egreso", "mensual", "2024-03-01", {}},
        {renta_, "Renta", 10.0, "egreso", "mensual", "2024-03-01", cartera_principal(otra)},
    };
    for (const auto& c : casos) {
        // Refused input is not a database error, so nothing may be printed; capturing inside the
        // loop shows which row did it.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(logica::crear_pago_recurrente(cuenta_, c.categoria_id, c.nombre, c.cantidad,
                                                   c.tipo, c.frecuencia, c.primera, c.cartera))
            << c.frecuencia << "|" << c.primera;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
    EXPECT_EQ(consultar_uno("SELECT COUNT(*) FROM pagos_recurrentes").entero(), 0);
}

TEST_F(Pagos, ConfirmarDespuesDeVariosPeriodosRegistraUnSoloMovimiento) {
    auto pago = crear("mensual", "2024-01-31").value();
    // By April 10 the due dates January 31, February 29 and March 31 have all passed.
    fijar_hora(2024, 4, 10, 18, 5, 9);
    auto movimiento = logica::confirmar_pago_recurrente(cuenta_, pago);
    ASSERT_TRUE(movimiento);
    EXPECT_EQ(movimientos(), 1);
    auto con = abrir();
    auto fila = con->cursor()
                    .execute(
                        "SELECT nombre, comentario, cantidad, tipo, categoria_id, fecha, "
                        "cartera_id FROM movimientos WHERE id = %s",
                        {*movimiento})
                    .fetchone()
                    .value();
    EXPECT_EQ(fila[0].texto(), "Renta");
    // The comment keeps the due date being settled, while fecha below holds the moment of
    // confirmation.
    EXPECT_EQ(fila[1].texto(), "Pago recurrente · vencimiento 2024-01-31");
    EXPECT_EQ(fila[2].real(), 800.0);
    EXPECT_EQ(fila[3].texto(), "egreso");
    EXPECT_EQ(fila[4].entero(), renta_);
    EXPECT_EQ(fila[5].texto(), "2024-04-10 18:05:09");
    EXPECT_EQ(fila[6].entero(), cartera_principal(cuenta_));
    // The missed periods are skipped, not recorded: the date advances from January 31 until it is
    // past April 10, which gives April 30, since the anchor 31 is cut to the month's length.
    EXPECT_EQ(siguiente(pago), "2024-04-30");

    // A second confirmation the same day finds the payment not due.
    EXPECT_FALSE(logica::confirmar_pago_recurrente(cuenta_, pago));
    EXPECT_EQ(movimientos(), 1);
}

TEST_F(Pagos, ConfirmarCadaVencimientoMantieneElDiaAncla) {
    auto pago = crear("mensual", "2024-01-31").value();
    const char* esperados[] = {"2024-02-29", "2024-03-31", "2024-04-30", "2024-05-31"};
    for (const char* esperado : esperados) {
        // Sets the clock to the very day the payment falls due, so each confirmation advances one
        // period. The dates depend on each other: every round starts from the date the previous
        // one stored.
        auto hoy = fecha(siguiente(pago).c_str());
        fijar_hora(int(hoy.year()), unsigned(hoy.month()), unsigned(hoy.day()));
        ASSERT_TRUE(logica::confirmar_pago_recurrente(cuenta_, pago));
        EXPECT_EQ(siguiente(pago), esperado);
    }
}

TEST_F(Pagos, ConfirmarSemanalYQuincenal) {
    fijar_hora(2024, 3, 4);
    auto semanal = crear("semanal", "2024-03-04").value();
    auto quincenal = crear("quincenal", "2024-03-20").value();
    fijar_hora(2024, 3, 20);
    ASSERT_TRUE(logica::confirmar_pago_recurrente(cuenta_, semanal));
    // From March 4 the weekly steps are 11, 18 and 25; March 25 is the first one past March 20.
    EXPECT_EQ(siguiente(semanal), "2024-03-25");
    ASSERT_TRUE(logica::confirmar_pago_recurrente(cuenta_, quincenal));
    // Due on the day itself, it still moves one full step of 14 days, from March 20 to April 3.
    EXPECT_EQ(siguiente(quincenal), "2024-04-03");
}

TEST_F(Pagos, NoSeConfirmaAntesDeVencerNiAjenoNiDetenido) {
    // Due one day after the fixture's date, so it is refused for being early.
    auto manana = crear("mensual", "2024-03-16").value();
    EXPECT_FALSE(logica::confirmar_pago_recurrente(cuenta_, manana));
    auto otra = nueva_cuenta("otra");
    EXPECT_FALSE(logica::confirmar_pago_recurrente(otra, manana));
    // Due today, so being paused is the only thing that can stop this one.
    auto hoy = crear("mensual", "2024-03-15").value();
    ASSERT_TRUE(logica::pausar_pago_recurrente(cuenta_, hoy));
    EXPECT_FALSE(logica::confirmar_pago_recurrente(cuenta_, hoy));
    EXPECT_EQ(movimientos(), 0);
    EXPECT_EQ(siguiente(manana), "2024-03-16");
}

TEST_F(Pagos, FechaGuardadaInvalidaImprimeYNoCambiaNada) {
    auto pago = crear("mensual", "2024-03-01").value();
    // Written straight into the table because crear_pago_recurrente refuses dates without zero
    // padding.
    ejecutar("UPDATE pagos_recurrentes SET siguiente_fecha = '2024-3-1'");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(logica::confirmar_pago_recurrente(cuenta_, pago));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error al confirmar pago recurrente: fecha de vencimiento invalida: 2024-3-1\n");
    // The failed confirmation must not leave a movement behind without a matching advance of the
    // due date.
    EXPECT_EQ(movimientos(), 0);
}

TEST_F(Pagos, ListasYPendientes) {
    auto otra_cat = categoria(cuenta_, "Servicios");
    auto b = crear("mensual", "2024-03-20", "beta").value();
    auto a = crear("mensual", "2024-03-20", "Alfa").value();
    auto vencido = crear("semanal", "2024-03-01", "zeta").value();
    auto sin_cat = logica::crear_pago_recurrente(cuenta_, otra_cat, "Luz", 5.0, "egreso", "mensual",
                                                 "2024-03-02")
                       .value();
    // Deleting the category also takes its payment out of the lists, which is why three of the
    // four created remain.
    ASSERT_TRUE(logica::eliminar_categoria(otra_cat, cuenta_));

    auto todos = logica::leer_pagos_recurrentes(cuenta_);
    ASSERT_EQ(todos.size(), 3u);
    EXPECT_EQ(todos[0].id, vencido);
    // Both are due on March 20; the tie is settled by name, as beta was created before Alfa.
    EXPECT_EQ(todos[1].id, a);
    EXPECT_EQ(todos[2].id, b);
    EXPECT_NE(todos[0].id, sin_cat);

    // Without a date the limit is today, March 15, and only the payment of March 1 has fallen due.
    auto pendientes = logica::leer_pagos_recurrentes_pendientes(cuenta_);
    ASSERT_EQ(pendientes.size(), 1u);
    EXPECT_EQ(pendientes[0].id, vencido);
    // The limit is inclusive: the two payments due on March 20 itself are counted.
    EXPECT_EQ(logica::leer_pagos_recurrentes_pendientes(cuenta_, "2024-03-20").size(), 3u);
    EXPECT_TRUE(logica::leer_pagos_recurrentes_pendientes(cuenta_, "2024-13-01").empty());
    // A malformed limit gives an empty list. Compared as plain text, "2024-3-20" would sort after
    // every stored date and return all three payments.
    EXPECT_TRUE(logica::leer_pagos_recurrentes_pendientes(cuenta_, "2024-3-20").empty());

    EXPECT_TRUE(logica::pausar_pago_recurrente(cuenta_, vencido));
    // Pausing an already paused payment returns false, so the result tells whether anything
    // changed.
    EXPECT_FALSE(logica::pausar_pago_recurrente(cuenta_, vencido));
    EXPECT_TRUE(logica::leer_pagos_recurrentes_pendientes(cuenta_).empty());
    EXPECT_EQ(logica::leer_pagos_recurrentes(cuenta_).size(), 2u);
}

TEST_F(Pagos, ContarEgresosDeHoy) {
    auto insertar = [&](const char* tipo, const char* fecha_texto) {
        ejecutar(
            "INSERT INTO movimientos (nombre, cantidad, tipo, cuenta_id, fecha) "
            "VALUES ('m', 1, %s, %s, %s)",
            {tipo, cuenta_, fecha_texto});
    };
    // The first and last second of March 15 count, while the seconds just outside, on March 14 and
    // 16, do not. Incomes and transfers of the same day are left out as well, which leaves 2.
    insertar("egreso", "2024-03-15 00:00:00");
    insertar("egreso", "2024-03-15 23:59:59");
    insertar("egreso", "2024-03-14 23:59:59");
    insertar("ingreso", "2024-03-15 09:00:00");
    insertar("transferencia", "2024-03-15 09:00:00");
    insertar("egreso", "2024-03-16 00:00:00");
    EXPECT_EQ(logica::contar_egresos_hoy(cuenta_), 2);
    EXPECT_EQ(logica::contar_egresos_hoy(nueva_cuenta("otra")), 0);
}

}  // namespace
