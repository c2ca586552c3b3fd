/*
 * Rows are written straight into the movements table, and the statistics of the logica namespace
 * are then compared with literal results or with SQLite's own answer to a plain query. The fixture
 * makes one account with two categories before each test, and its helpers open a connection of
 * their own for every insert and every reference query. The tests share no rows: each one starts
 * from an account without movements and adds what it needs. The last test replaces the database
 * with something that cannot be opened and checks the printed errors.
 */
#include "logica/estadisticas.hpp"
#include "logica/fechas.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "entorno.hpp"

namespace {

using logica::Totales;

class Estadisticas : public prueba::Entorno {
  protected:
    // The base class prepares the environment first. The account must then exist before the
    // categories, because each one is created under cuenta_.
    void SetUp() override {
        Entorno::SetUp();
        cuenta_ = nueva_cuenta();
        comida_ = categoria(cuenta_, "Alimentacion");
        renta_ = categoria(cuenta_, "Vivienda");
    }
    // Stores one movement as given, without the program's own validation, so that odd or
    // unreadable dates reach the table. A cuenta of 0 stands for the fixture's account, and an
    // empty categoria_id is stored as a missing category. Returns the id of the new row, which a
    // test can keep to recognise it later.
    std::int64_t mov(const char* tipo, double cantidad, std::optional<std::int64_t> categoria_id,
                     const conexion::Valor& fecha, std::int64_t cuenta = 0) {
        auto con = abrir();
        auto cur = con->cursor();
        cur.execute(
            "INSERT INTO movimientos (nombre, comentario, cantidad, tipo, categoria_id, "
            "cuenta_id, fecha, ticket_id) VALUES ('m', 'c', %s, %s, %s, %s, %s, 't')",
            {cantidad, tipo, categoria_id, cuenta ? cuenta : cuenta_, fecha});
        // Without the commit the row would be lost with this connection, and the functions under
        // test, working through another one, would not see it.
        con->commit();
        return cur.lastrowid();
    }
    // The straightforward statements with SQLite's date functions: what the program must match.
    std::vector<conexion::Fila> referencia(const std::string& sql) {
        // The SQL must hold a single %s placeholder, which receives cuenta_. The rest, filters
        // included, is joined in as text from literals of the tests.
        auto con = abrir();
        auto cur = con->cursor();
        return cur.execute(sql, {cuenta_}).fetchall();
    }

    std::int64_t cuenta_ = 0, comida_ = 0, renta_ = 0;
};

// Two kinds of emptiness are fixed here: the functions that return lists give no element at all,
// while those that return totals give zeros.
TEST_F(Estadisticas, CuentaSinMovimientos) {
    EXPECT_TRUE(logica::obtener_movimientos_por_fecha(cuenta_).empty());
    EXPECT_TRUE(logica::obtener_gastos_por_categoria(cuenta_).empty());
    EXPECT_TRUE(logica::obtener_totales_por_mes(cuenta_).empty());
    EXPECT_EQ(logica::obtener_resumen_mes(cuenta_, "2024-03"), Totales{});
    EXPECT_TRUE(logica::obtener_gastos_categoria_mes(cuenta_, "2024-03").empty());
    EXPECT_TRUE(logica::obtener_movimientos_categoria_mes(cuenta_, comida_, "2024-03").empty());
    EXPECT_EQ(logica::obtener_totales_anio(cuenta_, 2024), Totales{});
    EXPECT_EQ(logica::obtener_totales_periodo(cuenta_, "2024-01-01", "2024-12-31"), Totales{});
    EXPECT_TRUE(logica::obtener_movimientos_periodo(cuenta_, "2024-01-01", "2024-12-31").empty());
}

TEST_F(Estadisticas, TransferenciasYCategoriasEliminadas) {
    // An income with a category: it counts in the day, month and year totals, yet "Vivienda" must
    // not show up among the expenses by category.
    mov("ingreso", 100, renta_, "2024-03-05 08:00:00");
    mov("egreso", 40, comida_, "2024-03-05 20:00:00");
    auto transferencia = mov("transferencia", 500, std::nullopt, "2024-03-05 09:00:00");
    // The last second of March, paired with the first second of April in the next row, checks that
    // a month's limits neither lose nor share a movement.
    mov("egreso", 10, comida_, "2024-03-31 23:59:59");
    mov("egreso", 5, std::nullopt, "2024-04-01 00:00:00");
    mov("egreso", 7, 99999, "2024-04-02 10:00:00");  // a category that no longer exists
    mov("transferencia", 3, std::nullopt, "2024-05-09 10:00:00");
    // This row belongs to another account. If any query forgot to filter by account, its 1000
    // would stand out in the March figures.
    mov("egreso", 1000, comida_, "2024-03-06 10:00:00", nueva_cuenta("otra"));

    using logica::TotalDia;
    // Income and expense are added without sign: 100 + 40 = 140 on 5 March. The transfer of 500 is
    // left out, and 9 May, which has only a transfer, gives no day.
    EXPECT_EQ(logica::obtener_movimientos_por_fecha(cuenta_),
              (std::vector<TotalDia>{
                  {"2024-03-05", 140}, {"2024-03-31", 10}, {"2024-04-01", 5}, {"2024-04-02", 7}}));
    using logica::TotalCategoria;
    // The 12 joins the expense without a category (5) and the one whose category id does not exist
    // (7).
    EXPECT_EQ(logica::obtener_gastos_por_categoria(cuenta_),
              (std::vector<TotalCategoria>{{"Alimentacion", 50}, {"Sin categoria", 12}}));
    using logica::TotalesMes;
    EXPECT_EQ(
        logica::obtener_totales_por_mes(cuenta_),
        (std::vector<TotalesMes>{{"2024-03", 100, 50}, {"2024-04", 0, 12}, {"2024-05", 0, 0}}));
    // A span of months gathers every kind of movement, as the whole history does: a month of
    // transfers alone is there, with nothing earned or spent.
    using std::chrono::month;
    using std::chrono::year;
    EXPECT_EQ(
        logica::obtener_totales_por_mes(cuenta_, year{2024} / month{3}, year{2024} / month{3}),
        (std::vector<TotalesMes>{{"2024-03", 100, 50}}));
    // The span reaches June, which has no movements and so gets no entry: months are not filled
    // in.
    EXPECT_EQ(
        logica::obtener_totales_por_mes(cuenta_, year{2024} / month{4}, year{2024} / month{6}),
        (std::vector<TotalesMes>{{"2024-04", 0, 12}, {"2024-05", 0, 0}}));
    EXPECT_EQ(logica::obtener_resumen_mes(cuenta_, "2024-03"), (Totales{100, 50}));
    // A month must be written with two digits; other text gives zeros instead of being
    // interpreted.
    EXPECT_EQ(logica::obtener_resumen_mes(cuenta_, "2024-3"), Totales{});
    using logica::TotalCategoriaId;
    EXPECT_EQ(logica::obtener_gastos_categoria_mes(cuenta_, "2024-04"),
              (std::vector<TotalCategoriaId>{{std::nullopt, "Sin categoria", 12}}));
    EXPECT_EQ(logica::obtener_gastos_categoria_mes(cuenta_, "2024-03"),
              (std::vector<TotalCategoriaId>{{comida_, "Alimentacion", 50}}));

    // Without a category id, only the expenses whose category is empty.
    auto sin = logica::obtener_movimientos_categoria_mes(cuenta_, std::nullopt, "2024-04");
    // Only the 5 is here. The 7 with the vanished category is counted under "Sin categoria" in the
    // totals above, but its id is not empty, so this filter does not return it. The size is
    // asserted because the next line indexes the result.
    ASSERT_EQ(sin.size(), 1u);
    EXPECT_EQ(sin[0].cantidad, 5);
    auto comida = logica::obtener_movimientos_categoria_mes(cuenta_, comida_, "2024-03");
    ASSERT_EQ(comida.size(), 2u);
    // This list runs from newest to oldest, the reverse of the period list checked further down.
    EXPECT_EQ(comida[0].fecha, "2024-03-31 23:59:59");
    EXPECT_EQ(comida[1].fecha, "2024-03-05 20:00:00");
    EXPECT_EQ(comida[1].comentario, "c");
    EXPECT_EQ(comida[1].ticket_id, "t");

    // Expenses are 50 in March plus 12 in April. The year is accepted as a number or as text, and
    // text such as "24" gives zeros.
    EXPECT_EQ(logica::obtener_totales_anio(cuenta_, 2024), (Totales{100, 62}));
    EXPECT_EQ(logica::obtener_totales_anio(cuenta_, "2024"), (Totales{100, 62}));
    EXPECT_EQ(logica::obtener_totales_anio(cuenta_, "24"), Totales{});

    // Equal bounds cover the whole day, whatever time they carry.
    EXPECT_EQ(logica::obtener_totales_periodo(cuenta_, "2024-03-05 18:00:00", "2024-03-05"),
              (Totales{100, 40}));
    // Reversed bounds are not swapped, and a bound that is not a date makes the whole period
    // empty.
    EXPECT_EQ(logica::obtener_totales_periodo(cuenta_, "2024-03-06", "2024-03-05"), Totales{});
    EXPECT_EQ(logica::obtener_totales_periodo(cuenta_, "ayer", "2024-03-05"), Totales{});
    auto periodo = logica::obtener_movimientos_periodo(cuenta_, "2024-03-05", "2024-03-05");
    // The listing includes the transfer that the totals of the same day leave out: 08:00 income,
    // 09:00 transfer, 20:00 expense, oldest first.
    ASSERT_EQ(periodo.size(), 3u);
    EXPECT_EQ(periodo[0].fecha, "2024-03-05 08:00:00");
    EXPECT_EQ(periodo[1].id, transferencia);
    EXPECT_EQ(periodo[1].categoria_id, std::nullopt);
    EXPECT_EQ(periodo[2].tipo, "egreso");
}

// Dates SQLite reads differently from their first characters, or not at all, must still land
// where SQLite's date functions put them.
TEST_F(Estadisticas, ClavesComoLasDeSQLite) {
    const conexion::Valor fechas[] = {
        "2024-02-30 10:00:00",        // an impossible day: 2024-03-01
        "2023-02-31",                 // 2023-03-03
        "2024-03-31 24:00:00",        // midnight at the end of the day: 2024-04-01
        "2024-04-01 02:00:00+05:00",  // a zone suffix: 2024-03-31 in UTC
        "2024-03-10T10:00",           // other layouts SQLite reads
        "2024-03-10 10:00:00.250",
        "basura",  // no key at all
        "",
        "2460385.5",  // a Julian day number: 2024-03-15
        "2024-03-10 10:00:00",
    };
    // Amounts double from one date to the next, so a sum reveals exactly which rows went into it.
    // Incomes are a hundred times the expense. All are whole numbers small enough for a double to
    // hold exactly, which is why the sums can be compared with plain equality.
    double cantidad = 1;
    for (const auto& fecha : fechas) {
        mov("egreso", cantidad, comida_, fecha);
        mov("ingreso", cantidad * 100, comida_, fecha);
        cantidad *= 2;
    }
    // Unreadable dates have a null key, which SQLite groups together and sorts first. The function
    // must return that group too, since keys are compared as optional text.
    auto dias = referencia(
        "SELECT date(fecha), SUM(cantidad) FROM movimientos WHERE cuenta_id = %s "
        "AND tipo IN ('ingreso', 'egreso') GROUP BY date(fecha) ORDER BY date(fecha)");
    auto por_fecha = logica::obtener_movimientos_por_fecha(cuenta_);
    // Both lists are indexed in step below, so a difference in size has to stop the test here.
    ASSERT_EQ(por_fecha.size(), dias.size());
    for (size_t i = 0; i < dias.size(); ++i) {
        EXPECT_EQ(por_fecha[i].dia, dias[i][0].texto_opt());
        EXPECT_EQ(por_fecha[i].total, dias[i][1].real());
    }
    // TOTAL gives 0.0 where SUM would give null, so a month without incomes or without expenses
    // compares equal to the zero the program returns.
    auto meses = referencia(
        "SELECT strftime('%Y-%m', fecha), TOTAL(CASE WHEN tipo = 'ingreso' THEN cantidad END), "
        "TOTAL(CASE WHEN tipo = 'egreso' THEN cantidad END) FROM movimientos WHERE cuenta_id = %s "
        "GROUP BY 1 ORDER BY 1");
    auto por_mes = logica::obtener_totales_por_mes(cuenta_);
    ASSERT_EQ(por_mes.size(), meses.size());
    for (size_t i = 0; i < meses.size(); ++i) {
        EXPECT_EQ(por_mes[i].mes, meses[i][0].texto_opt());
        EXPECT_EQ(por_mes[i].ingresos, meses[i][1].real());
        EXPECT_EQ(por_mes[i].egresos, meses[i][2].real());
    }
    // The month, year and period filters narrow by text bounds for speed; they must agree with
    // the date functions on every fecha written as a date (a Julian day number is the one
    // documented exception).
    auto totales = [&](const std::string& filtro) {
        // The GLOB keeps only dates that begin with four digits and a hyphen, which leaves the
        // Julian day number out of the expected sums.
        auto fila = referencia(
            "SELECT TOTAL(CASE WHEN tipo = 'ingreso' THEN cantidad END), "
            "TOTAL(CASE WHEN tipo = 'egreso' THEN cantidad END) FROM movimientos "
            "WHERE cuenta_id = %s AND fecha GLOB '[0-9][0-9][0-9][0-9]-*' AND " +
            filtro)[0];
        return Totales{fila[0].real(), fila[1].real()};
    };
    // In March 2024 the expenses are 1 + 8 + 16 + 32 + 512 = 569: the impossible 30 February moves
    // in, and so does the 1 April row once its zone is applied. The 4 written as 31 March at 24:00
    // moves out to April.
    for (std::string mes : {"2023-02", "2023-03", "2024-02", "2024-03", "2024-04"}) {
        EXPECT_EQ(logica::obtener_resumen_mes(cuenta_, mes),
                  totales("strftime('%Y-%m', fecha) = '" + mes + "'"))
            << mes;
    }
    using std::chrono::month;
    using std::chrono::year;
    // The first span starts in a month whose only row, by its text, really falls in March. The
    // last covers a year without movements, where both lists must be empty.
    const std::pair<std::chrono::year_month, std::chrono::year_month> tramos[] = {
        {year{2023} / month{2}, year{2023} / month{3}},
        {year{2024} / month{3}, year{2024} / month{3}},
        {year{2024} / month{2}, year{2024} / month{4}},
        {year{2022} / month{1}, year{2022} / month{12}},
    };
    for (const auto& [desde, hasta] : tramos) {
        // Keys of the form YYYY-MM sort as text in calendar order, so BETWEEN works on them
        // directly.
        std::string primero = logica::texto_mes(desde), ultimo = logica::texto_mes(hasta);
        auto esperados = referencia(
            "SELECT strftime('%Y-%m', fecha), TOTAL(CASE WHEN tipo = 'ingreso' THEN cantidad "
            "END), TOTAL(CASE WHEN tipo = 'egreso' THEN cantidad END) FROM movimientos "
            "WHERE cuenta_id = %s AND fecha GLOB '[0-9][0-9][0-9][0-9]-*' AND "
            "strftime('%Y-%m', fecha) BETWEEN '" +
            primero + "' AND '" + ultimo + "' GROUP BY 1 ORDER BY 1");
        auto tramo = logica::obtener_totales_por_mes(cuenta_, desde, hasta);
        ASSERT_EQ(tramo.size(), esperados.size()) << primero << " " << ultimo;
        for (size_t i = 0; i < tramo.size(); ++i) {
            EXPECT_EQ(tramo[i].mes, esperados[i][0].texto_opt());
            EXPECT_EQ(tramo[i].ingresos, esperados[i][1].real());
            EXPECT_EQ(tramo[i].egresos, esperados[i][2].real());
        }
    }
    // A span whose first month is after its last gives nothing, as reversed days do.
    EXPECT_TRUE(
        logica::obtener_totales_por_mes(cuenta_, year{2024} / month{4}, year{2024} / month{3})
            .empty());
    EXPECT_EQ(logica::obtener_totales_anio(cuenta_, 2023),
              totales("strftime('%Y', fecha) = '2023'"));
    // Bounds are normalised like the stored dates: 2024-02-30 as a bound means 1 March, so the
    // first two periods must both find the row with amount 1. The last pair carries times, which
    // must not cut off part of either day.
    const std::pair<const char*, const char*> periodos[] = {
        {"2024-02-30", "2024-02-30"},
        {"2024-03-01", "2024-03-01"},
        {"2024-03-31", "2024-04-01"},
        {"2023-02-28", "2023-03-03"},
        {"2024-02-29 23:00:00", "2024-03-10T08:00"}};
    for (const auto& [desde, hasta] : periodos) {
        EXPECT_EQ(logica::obtener_totales_periodo(cuenta_, desde, hasta),
                  totales(std::string("date(fecha) BETWEEN date('") + desde + "') AND date('" +
                          hasta + "')"))
            << desde << " " << hasta;
    }
    // A literal check besides the reference query: the row with the zone suffix (8) falls on 31
    // March and the 24:00 one (4) on 1 April.
    EXPECT_EQ(logica::obtener_totales_periodo(cuenta_, "2024-03-31", "2024-04-01"),
              (Totales{(4 + 8) * 100, 4 + 8}));
}

TEST_F(Estadisticas, BaseQueNoAbreImprimeYDaVacio) {
    // The name has to be free before a directory can be created there. SQLite cannot open a
    // directory as a database, so every query fails at the connection.
    quitar_datos_db();
    std::filesystem::create_directory(base_ / "datos.db");
    testing::internal::CaptureStdout();
    EXPECT_EQ(logica::obtener_resumen_mes(cuenta_, "2024-03"), Totales{});
    EXPECT_TRUE(logica::obtener_movimientos_por_fecha(cuenta_).empty());
    auto salida = testing::internal::GetCapturedStdout();
    // rfind with position 0 only matches at the start, so nothing may be printed before the first
    // error. The line break in the next search shows that the second message starts on its own
    // line.
    EXPECT_EQ(salida.rfind("Error al obtener resumen mensual: ", 0), 0u) << salida;
    EXPECT_NE(salida.find("\nError al obtener movimientos por fecha: "), std::string::npos);
}

}  // namespace
