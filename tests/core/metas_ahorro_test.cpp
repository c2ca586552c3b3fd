/*
 * Checks savings goals and their contributions and withdrawals. The fixture creates one account
 * with one goal; tests add entries through aporte and read the resulting total through ahorrado.
 * The rule behind most refusals is that no addition, correction or deletion may leave the total
 * below zero, and a refused call must change nothing. Tests that depend on dates set the clock
 * before each step, since entries take their time from it.
 */
#include "logica/metas_ahorro.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "entorno.hpp"

namespace {

class Metas : public prueba::Entorno {
  protected:
    void SetUp() override {
        Entorno::SetUp();
        cuenta_ = nueva_cuenta();
        // value() throws if the goal is refused, so no test runs without it.
        meta_ = logica::crear_meta_ahorro(cuenta_, "Viaje", 15000.0).value();
    }
    // Takes the total from the goal list, as there the sum is already worked out. If the goal is
    // missing it records a failure and returns -1, which no test expects as a total.
    double ahorrado() {
        for (const auto& meta : logica::leer_metas_ahorro(cuenta_)) {
            if (meta.id == meta_) {
                return meta.ahorrado;
            }
        }
        ADD_FAILURE() << "meta no listada";
        return -1;
    }
    // For entries that must succeed: a refusal makes value() throw. Tests that expect a refusal
    // call logica directly.
    std::int64_t aporte(double cantidad, const char* tipo = "aporte") {
        return logica::agregar_aporte_meta(cuenta_, meta_, cantidad, tipo).value();
    }

    std::int64_t cuenta_ = 0, meta_ = 0;
};

TEST_F(Metas, RetiroHastaElTotalAhorrado) {
    aporte(100);
    aporte(50);
    EXPECT_EQ(ahorrado(), 150.0);
    // The amount may also come as text. Withdrawing exactly the total is allowed; one cent more,
    // just below, is not.
    EXPECT_TRUE(logica::agregar_aporte_meta(cuenta_, meta_, std::string("150"), "retiro"));
    EXPECT_EQ(ahorrado(), 0.0);
    EXPECT_FALSE(logica::agregar_aporte_meta(cuenta_, meta_, 0.01, "retiro"));
    // A contribution beyond the target is fine.
    aporte(20000);
    EXPECT_EQ(ahorrado(), 20000.0);
}

TEST_F(Metas, CorreccionesYBorradosQueDejarianElTotalNegativo) {
    auto cien = aporte(100);
    aporte(50);
    auto retiro = aporte(120, "retiro");
    // The total is 100 + 50 - 120 = 30. Raising the withdrawal to 160 would give -10, lowering the
    // 100 to 60 would also give -10, and deleting it would give -70.
    EXPECT_FALSE(logica::editar_aporte_meta(cuenta_, retiro, 160.0));
    EXPECT_FALSE(logica::editar_aporte_meta(cuenta_, cien, 60.0));
    EXPECT_FALSE(logica::eliminar_aporte_meta(cuenta_, cien));
    EXPECT_EQ(ahorrado(), 30.0);
    // The lowest correction that still fits: 70 + 50 - 120 = 0.
    EXPECT_TRUE(logica::editar_aporte_meta(cuenta_, cien, 70.0));
    EXPECT_EQ(ahorrado(), 0.0);
    // Removing the withdrawal gives its money back: 70 + 50 = 120.
    EXPECT_TRUE(logica::eliminar_aporte_meta(cuenta_, retiro));
    EXPECT_EQ(ahorrado(), 120.0);
    // Another account cannot touch the rows, and a refused amount changes nothing.
    auto otra = nueva_cuenta("otra");
    EXPECT_FALSE(logica::editar_aporte_meta(otra, cien, 1.0));
    EXPECT_FALSE(logica::eliminar_aporte_meta(otra, cien));
    EXPECT_FALSE(logica::agregar_aporte_meta(otra, meta_, 1.0));
    // A decimal comma is refused, and the entry type must match in case.
    EXPECT_FALSE(logica::editar_aporte_meta(cuenta_, cien, std::string("1,5")));
    EXPECT_FALSE(logica::agregar_aporte_meta(cuenta_, meta_, 1.0, "Aporte"));
    EXPECT_EQ(ahorrado(), 120.0);
}

TEST_F(Metas, CentavosQueSeVenIgualesSonIguales) {
    aporte(0.30);
    aporte(0.10, "retiro");
    // What is left sums to 0.19999999999999998; the user sees 0.20 and may take it all.
    auto retiro = aporte(0.20, "retiro");
    EXPECT_EQ(ahorrado(), 0.0);
    // -0.0 compares equal to 0.0, so the sign needs a check of its own.
    EXPECT_FALSE(std::signbit(ahorrado()));
    EXPECT_FALSE(logica::agregar_aporte_meta(cuenta_, meta_, 0.000001, "retiro"));

    // Corrections and deletions compare the same way.
    ASSERT_TRUE(logica::eliminar_aporte_meta(cuenta_, retiro));
    retiro = aporte(0.05, "retiro");
    // With 0.20 available, a millionth more is a real excess and not a rounding residue, so it is
    // refused.
    EXPECT_FALSE(logica::editar_aporte_meta(cuenta_, retiro, 0.200001));
    EXPECT_TRUE(logica::editar_aporte_meta(cuenta_, retiro, 0.20));
    EXPECT_EQ(ahorrado(), 0.0);
    auto extra = aporte(5.0);
    // Without the 5.0, the plain binary sum is about -2.8e-17. Taken as negative, it would block
    // this deletion.
    EXPECT_TRUE(logica::eliminar_aporte_meta(cuenta_, extra));
    EXPECT_EQ(ahorrado(), 0.0);
}

TEST_F(Metas, FechaObjetivo) {
    // The fixture's clock says 2024-03-15.
    EXPECT_FALSE(logica::crear_meta_ahorro(cuenta_, "A", 10.0, std::string("2024-03-14")));
    // The day does not exist in February; the next date lacks the two-digit month.
    EXPECT_FALSE(logica::crear_meta_ahorro(cuenta_, "A", 10.0, std::string("2024-02-30")));
    EXPECT_FALSE(logica::crear_meta_ahorro(cuenta_, "A", 10.0, std::string("2024-3-20")));
    EXPECT_FALSE(logica::crear_meta_ahorro(cuenta_, "  ", 10.0));
    EXPECT_FALSE(logica::crear_meta_ahorro(cuenta_, "A", 0.0));
    // Today still counts as a valid target date.
    auto hoy = logica::crear_meta_ahorro(cuenta_, " A ", 10.0, std::string("2024-03-15"));
    ASSERT_TRUE(hoy);
    EXPECT_TRUE(logica::crear_meta_ahorro(cuenta_, "B", 10.0, std::string("")));

    // Once the date has passed, the goal is saved only with a new date or none.
    fijar_hora(2024, 4, 1);
    EXPECT_FALSE(logica::editar_meta_ahorro(cuenta_, *hoy, "A", 10.0, std::string("2024-03-15")));
    EXPECT_TRUE(logica::editar_meta_ahorro(cuenta_, *hoy, "A2", 12.0, std::nullopt));
    EXPECT_FALSE(logica::editar_meta_ahorro(nueva_cuenta("otra"), *hoy, "A3", 12.0));
    auto metas = logica::leer_metas_ahorro(cuenta_);
    // Searched by id because the list also holds the fixture's goal and "B".
    auto editada = std::find_if(metas.begin(), metas.end(), [&](auto& m) { return m.id == *hoy; });
    ASSERT_NE(editada, metas.end());
    EXPECT_EQ(editada->nombre, "A2");
    EXPECT_EQ(editada->fecha_objetivo, std::nullopt);
}

TEST_F(Metas, ListaPorCreacionYNombreConPrimerAporte) {
    auto b = logica::crear_meta_ahorro(cuenta_, "bici", 10.0).value();
    auto a = logica::crear_meta_ahorro(cuenta_, "Auto", 10.0).value();
    // Equal creation dates, earlier than the fixture goal's, leave the name to decide: "Auto" goes
    // before "bici" although it was created later.
    ejecutar("UPDATE metas_ahorro SET creada = '2024-01-01' WHERE id IN (%s, %s)", {a, b});
    // The later contribution is stored first, so primer_aporte has to be the earliest date and not
    // the first row.
    fijar_hora(2024, 3, 16, 9);
    logica::agregar_aporte_meta(cuenta_, a, 5.0);
    fijar_hora(2024, 3, 15, 9);
    logica::agregar_aporte_meta(cuenta_, a, 5.0);
    logica::agregar_aporte_meta(cuenta_, a, 1.0, "retiro");

    auto metas = logica::leer_metas_ahorro(cuenta_);
    ASSERT_EQ(metas.size(), 3u);
    EXPECT_EQ(metas[0].id, a);
    // 5 + 5 - 1 = 9: the withdrawal is subtracted.
    EXPECT_EQ(metas[0].ahorrado, 9.0);
    EXPECT_EQ(metas[0].primer_aporte, "2024-03-15 09:00:00");
    EXPECT_EQ(metas[1].id, b);
    EXPECT_EQ(metas[1].primer_aporte, std::nullopt);
    EXPECT_EQ(metas[2].id, meta_);
}

TEST_F(Metas, PaginasDeAportes) {
    fijar_hora(2024, 3, 1);
    auto viejo = aporte(1);
    fijar_hora(2024, 3, 2);
    auto x = aporte(2);
    auto y = aporte(3);  // same second as x: the higher id comes first
    fijar_hora(2024, 3, 3);
    auto z = aporte(4);
    auto pagina = logica::leer_aportes_meta(cuenta_, meta_, 3);
    ASSERT_EQ(pagina.size(), 3u);
    EXPECT_EQ(pagina[0].id, z);
    EXPECT_EQ(pagina[1].id, y);
    EXPECT_EQ(pagina[2].id, x);
    // Skips the three newest entries and leaves only the oldest for the second page.
    auto resto = logica::leer_aportes_meta(cuenta_, meta_, 3, 3);
    ASSERT_EQ(resto.size(), 1u);
    EXPECT_EQ(resto[0].id, viejo);
    EXPECT_EQ(resto[0].tipo, "aporte");
    // Without a limit, a negative offset is ignored and all four entries come back; with a limit
    // it is an error, as the next test shows.
    EXPECT_EQ(logica::leer_aportes_meta(cuenta_, meta_, std::nullopt, -5).size(), 4u);
    EXPECT_EQ(logica::contar_aportes_meta(cuenta_, meta_), 4);
}

TEST_F(Metas, PaginaInvalidaFallaAntesDeAbrirLaBase) {
    // The database file is removed first, so its absence at the end shows that the arguments were
    // checked before anything opened it.
    quitar_datos_db();
    struct Caso {
        std::optional<std::int64_t> limite;
        std::int64_t desplazamiento;
        const char* mensaje;
    };
    const Caso casos[] = {{0, 0, "El limite de movimientos de ahorro debe ser positivo."},
                          {-3, 0, "El limite de movimientos de ahorro debe ser positivo."},
                          {3, -1, "El desplazamiento no puede ser negativo."}};
    for (const auto& c : casos) {
        // Caught by hand to compare the message; an exception of another type escapes and fails
        // the test.
        try {
            logica::leer_aportes_meta(cuenta_, meta_, c.limite, c.desplazamiento);
            ADD_FAILURE() << "sin error";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.mensaje);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(base_ / "datos.db"));
}

TEST_F(Metas, EliminarMetaBorraSusAportes) {
    aporte(10);
    aporte(5, "retiro");
    auto otra = nueva_cuenta("otra");
    EXPECT_FALSE(logica::eliminar_meta_ahorro(otra, meta_));
    // The refused deletion from the other account has left both entries in place.
    EXPECT_EQ(logica::contar_aportes_meta(cuenta_, meta_), 2);
    EXPECT_TRUE(logica::eliminar_meta_ahorro(cuenta_, meta_));
    EXPECT_EQ(logica::contar_aportes_meta(cuenta_, meta_), 0);
    // Counts the whole table directly, because a count by goal could be 0 with orphaned rows still
    // stored.
    EXPECT_EQ(consultar_uno("SELECT COUNT(*) FROM aportes_meta").entero(), 0);
    EXPECT_FALSE(logica::eliminar_meta_ahorro(cuenta_, meta_));
}

}  // namespace
