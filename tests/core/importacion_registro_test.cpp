/*
 * Exercises the import of bank statement rows against a real store: a preview sorts proposed rows
 * into certain duplicates, possible duplicates and new ones, and the import then writes the chosen
 * rows. Certain duplicates are recognised by stored reference, possible ones by type, amount and a
 * nearby date. Most tests run preview and import in sequence through a fixture helper, and then
 * count rows in the movements and references tables, which are the state both steps share. Tests
 * that loop over several cases empty those tables between passes. Description keys, suggested
 * categories and remembered CSV mappings are covered at the end.
 */
#include "logica/importacion_registro.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "entorno.hpp"
#include "logica/carteras.hpp"
#include "logica/importacion_duplicados.hpp"
#include "logica/importacion_lectores.hpp"
#include "logica/movimientos.hpp"

namespace {

using logica::MovimientoAImportar;
using logica::MovimientoPropuesto;
using prueba::Entorno;

// By default the row has no reference and no file account, like a line from a plain CSV, so a test
// names these only when they matter.
MovimientoPropuesto egreso(std::string fecha, double cantidad, std::string descripcion = "Pago",
                           std::optional<std::string> referencia = std::nullopt,
                           std::string cuenta = "") {
    return {std::move(fecha), std::move(descripcion), cantidad,
            "egreso",         std::move(referencia),  std::move(cuenta)};
}

// A statement of `dias` expenses of 10 + day, one per day of March 2024 from `desde`.
std::vector<MovimientoPropuesto> extracto(int desde, int dias, bool con_referencias) {
    // The amount grows with the day, so two different days never match each other as duplicates.
    // For example, extracto(6, 10, true) gives days 6 to 15, amounts 16 to 25 and references FIT6
    // to FIT15.
    std::vector<MovimientoPropuesto> filas;
    for (int d = desde; d < desde + dias; ++d) {
        char fecha[24];  // room for any int, so no output can be cut
        std::snprintf(fecha, sizeof fecha, "2024-03-%02d", d);
        filas.push_back(
            egreso(fecha, 10.0 + d, "Compra " + std::to_string(d),
                   con_referencias ? std::optional("FIT" + std::to_string(d)) : std::nullopt));
    }
    return filas;
}

class ImportacionRegistro : public Entorno {
  protected:
    // Previews `propuestas` and imports the rows the preview leaves ticked, as the screen does
    // when the user changes nothing.
    logica::ResultadoImportacion importar_como_propone(std::int64_t cuenta,
                                                       const std::vector<MovimientoPropuesto>& p) {
        auto vista = logica::previsualizar_importacion(cuenta, p);
        EXPECT_TRUE(vista.has_value());
        std::vector<MovimientoAImportar> marcadas;
        // Certain duplicates are already missing from the preview's rows and come only as a count.
        // The total of omitted rows starts there, and the loop adds the possible duplicates that
        // were left unticked.
        std::size_t omitidos = vista->duplicados_seguros;
        for (const auto& fila : vista->filas) {
            if (fila.marcada) {
                marcadas.push_back({fila.propuesta, fila.categoria_id});
            } else if (fila.posible_duplicado) {
                ++omitidos;
            }
        }
        // The omitted count is handed over because the import sees only the ticked rows and could
        // not report the others in its summary.
        return logica::importar_movimientos(cuenta, std::nullopt, marcadas, omitidos);
    }

    // Counts one account's rows only, so movements that a test gives to a second account do not
    // disturb the figure.
    std::int64_t contar(std::int64_t cuenta) {
        return consultar_uno("SELECT COUNT(*) FROM movimientos WHERE cuenta_id = %s", {cuenta})
            .entero();
    }
};

TEST_F(ImportacionRegistro, ElMismoArchivoDosVecesNoImportaNadaLaSegunda) {
    auto cuenta = nueva_cuenta();
    for (bool con_referencias : {true, false}) {
        SCOPED_TRACE(con_referencias);
        // References outlive the movements they created, so emptying the movements alone would
        // leave the identifiers of an earlier pass known.
        ejecutar("DELETE FROM movimientos");
        ejecutar("DELETE FROM referencias_importadas");
        auto archivo = extracto(1, 5, con_referencias);
        auto primera = importar_como_propone(cuenta, archivo);
        EXPECT_TRUE(primera.exito);
        EXPECT_EQ(logica::resumen_importacion(primera),
                  "5 movimientos importados, 0 duplicados omitidos");
        auto segunda = importar_como_propone(cuenta, archivo);
        // Both passes must give the same summary by different routes: with references the five
        // rows are certain duplicates, without them they are possible duplicates that the preview
        // leaves unticked.
        EXPECT_EQ(logica::resumen_importacion(segunda),
                  "0 movimientos importados, 5 duplicados omitidos");
        EXPECT_EQ(contar(cuenta), 5);
    }
    // Recording the same referenced rows again without a preview still adds nothing.
    auto filas = std::vector<MovimientoAImportar>{{egreso("2024-03-01", 11, "x", "FIT1"), {}}};
    // The last pass of the loop stored no references, so FIT1 is still free here and the next
    // import can bring its row in.
    ejecutar("DELETE FROM movimientos");
    ASSERT_EQ(importar_como_propone(cuenta, extracto(1, 1, true)).importados, 1u);
    // The description differs from the stored row ("x" against "Compra 1"), so the reference alone
    // makes the import skip it. Skipping every row still counts as success.
    auto directa = logica::importar_movimientos(cuenta, std::nullopt, filas);
    EXPECT_TRUE(directa.exito);
    EXPECT_EQ(directa.importados, 0u);
    EXPECT_EQ(directa.omitidos, 1u);
    EXPECT_EQ(contar(cuenta), 1);
}

TEST_F(ImportacionRegistro, ReferenciaRepetidaEnElArchivoCuentaUnaVez) {
    auto cuenta = nueva_cuenta();
    std::vector<MovimientoPropuesto> archivo = {egreso("2024-03-01", 5, "a", "R1"),
                                                egreso("2024-03-02", 6, "b", "R1"),
                                                egreso("2024-03-02", 6, "b", "R2")};
    auto vista = logica::previsualizar_importacion(cuenta, archivo);
    ASSERT_TRUE(vista);
    EXPECT_EQ(vista->duplicados_seguros, 1u);
    ASSERT_EQ(vista->filas.size(), 2u);
    // The index is the row's place in the file, not in the preview. The second R1 was dropped from
    // position 1, so the R2 row comes second in the preview but keeps index 2.
    EXPECT_EQ(vista->filas[1].indice, 2u);
    // All three rows are passed without regard to the preview, to show that the import itself also
    // notices a reference repeated within one batch.
    auto r = logica::importar_movimientos(cuenta, std::nullopt,
                                          {{archivo[0], {}}, {archivo[1], {}}, {archivo[2], {}}});
    EXPECT_EQ(r.importados, 2u);
    EXPECT_EQ(r.omitidos, 1u);
}

TEST_F(ImportacionRegistro, DebitosSemanalesIgualesSeImportanAmbos) {
    auto cuenta = nueva_cuenta();
    // Two equal debits in one file, a week apart and also two days apart: all are new.
    std::vector<MovimientoPropuesto> archivo = {egreso("2024-03-01", 50, "Gimnasio"),
                                                egreso("2024-03-08", 50, "Gimnasio"),
                                                egreso("2024-03-10", 50, "Gimnasio")};
    auto r = importar_como_propone(cuenta, archivo);
    // Rows of one file are compared with the ledger and not with each other, so the pair two days
    // apart is not taken for a repeat.
    EXPECT_EQ(r.importados, 3u);
    // The ledger holding one of two equal debits claims one row only; the other stays new.
    ejecutar("DELETE FROM movimientos");
    ASSERT_TRUE(logica::egreso1(50, cuenta, "Gimnasio", "", std::nullopt));
    // 03-09 is eight days from the first row and one day from each of the other two, so only those
    // two compete for it.
    ejecutar("UPDATE movimientos SET fecha = '2024-03-09 08:00:00'");
    auto vista = logica::previsualizar_importacion(cuenta, archivo);
    ASSERT_TRUE(vista);
    ASSERT_EQ(vista->filas.size(), 3u);
    // The closest date wins: 03-10 and 03-08 are one day off, the earlier in the file claims it.
    EXPECT_TRUE(vista->filas[0].marcada);
    EXPECT_FALSE(vista->filas[1].marcada);
    ASSERT_TRUE(vista->filas[1].posible_duplicado);
    EXPECT_EQ(vista->filas[1].posible_duplicado->fecha, "2024-03-09 08:00:00");
    // The only stored movement is already claimed by the row before, so this one has nothing left
    // to repeat and stays ticked.
    EXPECT_TRUE(vista->filas[2].marcada);
}

TEST_F(ImportacionRegistro, ExtractoSolapadoSoloImportaLasFilasNuevas) {
    auto cuenta = nueva_cuenta();
    for (bool con_referencias : {true, false}) {
        SCOPED_TRACE(con_referencias);
        ejecutar("DELETE FROM movimientos");
        ejecutar("DELETE FROM referencias_importadas");
        ASSERT_EQ(importar_como_propone(cuenta, extracto(1, 10, con_referencias)).importados, 10u);
        // The second statement covers days 6 to 15. Days 6 to 10 are already stored, and days 11
        // to 15 are the five new ones.
        auto segunda = importar_como_propone(cuenta, extracto(6, 10, con_referencias));
        EXPECT_EQ(logica::resumen_importacion(segunda),
                  "5 movimientos importados, 5 duplicados omitidos");
        EXPECT_EQ(contar(cuenta), 15);
    }
}

TEST_F(ImportacionRegistro, PosibleDuplicadoMarcadoPorElUsuarioSeImporta) {
    auto cuenta = nueva_cuenta();
    ASSERT_TRUE(logica::egreso1(30, cuenta, "Cena", "a mano", std::nullopt));
    // This puts the movement three days after the first row, which still counts as near. The
    // second row is only one day away, but its amount is 31 and not 30, so it does not match.
    ejecutar("UPDATE movimientos SET fecha = '2024-03-04 21:00:00'");
    auto archivo = std::vector<MovimientoPropuesto>{egreso("2024-03-01", 30, "CENA"),
                                                    egreso("2024-03-05", 31, "Otra")};
    auto vista = logica::previsualizar_importacion(cuenta, archivo);
    ASSERT_TRUE(vista);
    ASSERT_TRUE(vista->filas[0].posible_duplicado);
    EXPECT_EQ(vista->filas[0].posible_duplicado->comentario, "a mano");
    EXPECT_FALSE(vista->filas[1].posible_duplicado);
    // An income of the same amount and a date four days off are no duplicates.
    auto otros = logica::previsualizar_importacion(
        cuenta,
        {MovimientoPropuesto{"2024-03-04", "x", 30, "ingreso", {}}, egreso("2024-03-08", 30)});
    ASSERT_TRUE(otros);
    EXPECT_FALSE(otros->filas[0].posible_duplicado);
    EXPECT_FALSE(otros->filas[1].posible_duplicado);

    // The import does not look for possible duplicates again. Once the row is handed over it is
    // written, which is how the user's tick overrides the preview.
    auto r = logica::importar_movimientos(cuenta, std::nullopt, {{archivo[0], {}}});
    EXPECT_EQ(r.importados, 1u);
    EXPECT_EQ(contar(cuenta), 2);
}

TEST_F(ImportacionRegistro, ReferenciasDistintasNoSonPosiblesDuplicados) {
    auto cuenta = nueva_cuenta();
    // January's statement brought one fuel charge; February's repeats it and adds a second one
    // of the same amount the next day, with its own bank id.
    ASSERT_EQ(
        importar_como_propone(cuenta, {egreso("2024-01-04", 45, "Gasolina", "F0204")}).importados,
        1u);
    auto febrero = std::vector<MovimientoPropuesto>{egreso("2024-01-04", 45, "Gasolina", "F0204"),
                                                    egreso("2024-01-05", 45, "Gasolina", "F0205")};
    auto vista = logica::previsualizar_importacion(cuenta, febrero);
    ASSERT_TRUE(vista);
    // F0204 is certain because its reference is stored. F0205 has the same amount one day later
    // and would be a possible duplicate, but the movement beside it carries another reference,
    // which proves them different.
    EXPECT_EQ(vista->duplicados_seguros, 1u);
    ASSERT_EQ(vista->filas.size(), 1u);
    EXPECT_FALSE(vista->filas[0].posible_duplicado);
    EXPECT_TRUE(vista->filas[0].marcada);
    EXPECT_EQ(importar_como_propone(cuenta, febrero).importados, 1u);
    EXPECT_EQ(contar(cuenta), 2);

    // A movement typed by hand carries no reference: a referenced row may still repeat it, and
    // a row without a reference (CSV) may still repeat an imported one.
    ASSERT_TRUE(logica::egreso1(60, cuenta, "Taller", "", std::nullopt));
    // The filter on the name keeps the two fuel charges on their own dates, which the second row
    // of the next preview relies on.
    ejecutar("UPDATE movimientos SET fecha = '2024-01-10 09:00:00' WHERE nombre = 'Taller'");
    auto otra = logica::previsualizar_importacion(
        cuenta, {egreso("2024-01-11", 60, "TALLER", "F0211"), egreso("2024-01-05", 45, "GAS")});
    ASSERT_TRUE(otra);
    ASSERT_EQ(otra->filas.size(), 2u);
    // Equal descriptions are not needed for a possible duplicate: "GAS" is held against "Gasolina"
    // on amount and date alone.
    EXPECT_TRUE(otra->filas[0].posible_duplicado);
    EXPECT_TRUE(otra->filas[1].posible_duplicado);
}

// One download with a checking account and a card that both number their movements "1", "2".
std::vector<MovimientoPropuesto> dos_cuentas() {
    // The order matters to the tests that use this: the first two rows are the checking account's
    // and the last two the card's, and they are picked out by position.
    return {egreso("2024-04-02", 10, "Luz", "1", "0001234"),
            egreso("2024-04-03", 20, "Agua", "2", "0001234"),
            egreso("2024-04-05", 30, "Cine", "1", "4111 **** 1111"),
            egreso("2024-04-06", 40, "Cena", "2", "4111 **** 1111")};
}

TEST_F(ImportacionRegistro, ReferenciasUnicasPorCuentaDelArchivo) {
    auto cuenta = nueva_cuenta();
    // The new wallet's id is given to single rows below, so one import can spread over two
    // wallets.
    auto tarjeta = logica::crear_cartera(cuenta, "Tarjeta", "credito");
    ASSERT_TRUE(tarjeta);
    auto archivo = dos_cuentas();
    auto vista = logica::previsualizar_importacion(cuenta, archivo);
    ASSERT_TRUE(vista);
    EXPECT_EQ(vista->duplicados_seguros, 0u);
    ASSERT_EQ(vista->filas.size(), 4u);
    // The checking account into the first wallet, the card into its own: one import.
    std::vector<MovimientoAImportar> filas;
    for (std::size_t i = 0; i < archivo.size(); ++i) {
        // A wallet set on the row wins over the one given for the whole import. Neither is set for
        // the first two rows, so they fall to the default wallet.
        filas.push_back({archivo[i], {}, i < 2 ? std::nullopt : tarjeta});
    }
    auto r = logica::importar_movimientos(cuenta, std::nullopt, filas);
    EXPECT_EQ(logica::resumen_importacion(r), "4 movimientos importados, 0 duplicados omitidos");
    EXPECT_EQ(consultar_uno("SELECT COUNT(*) FROM movimientos WHERE cartera_id = %s", {*tarjeta})
                  .entero(),
              2);
    // The stored reference is the file account, the separator 0x1f and the identifier. The literal
    // is split in two because a hex escape takes every hex digit that follows, and "\x1f1" would
    // be read as a single escape.
    EXPECT_EQ(consultar_uno("SELECT COUNT(*) FROM referencias_importadas WHERE referencia = %s",
                            {std::string("4111 **** 1111\x1f"
                                         "1")})
                  .entero(),
              1);
    // Again: every row of both accounts is known, also to an import without a preview.
    EXPECT_EQ(logica::resumen_importacion(importar_como_propone(cuenta, archivo)),
              "0 movimientos importados, 4 duplicados omitidos");
    // The same rows are sent with their wallets and without a preview; the count of four comes
    // from the import's own check of references.
    EXPECT_EQ(logica::importar_movimientos(cuenta, std::nullopt, filas).omitidos, 4u);
    // A download of the card alone finds its rows too.
    std::vector<MovimientoPropuesto> sola(archivo.begin() + 2, archivo.end());
    // Rows are recognised by their own account and identifier, so the result does not depend on
    // the checking account being in the file.
    EXPECT_EQ(logica::previsualizar_importacion(cuenta, sola)->duplicados_seguros, 2u);
    EXPECT_EQ(contar(cuenta), 4);
}

// References stored before accounts were told apart are the bare identifiers.
TEST_F(ImportacionRegistro, ReferenciasGuardadasSinCuentaSiguenValiendo) {
    auto cuenta = nueva_cuenta();
    auto archivo = dos_cuentas();
    std::vector<MovimientoPropuesto> corriente(archivo.begin(), archivo.begin() + 2);
    // Each case starts from the same two bare references and previews a different file. The flag
    // for deleted movements removes the dates that would otherwise tell which account a bare
    // reference belongs to.
    struct Caso {
        const char* nombre;
        std::vector<MovimientoPropuesto> archivo;
        bool borrar_movimientos;
        std::vector<bool> seguros;  // per row of the file
    } casos[] = {
        // The same single-account file again: both rows known, as before.
        {"misma cuenta", corriente, false, {true, true}},
        // With the card in the same download, the bare "1" and "2" belong to the rows dated as
        // the movements they created: the checking account's.
        {"con la tarjeta", archivo, false, {true, true, false, false}},
        // Those movements deleted, nothing tells the accounts apart: none is brought back.
        {"movimientos borrados", archivo, true, {true, true, true, true}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        ejecutar("DELETE FROM movimientos");
        ejecutar("DELETE FROM referencias_importadas");
        std::vector<MovimientoAImportar> antiguas;
        // The row is taken by value so that clearing its account leaves the original list intact
        // for the cases that use it.
        for (auto p : corriente) {
            p.cuenta_archivo.clear();  // as the earlier reader gave them
            antiguas.push_back({p, {}});
        }
        ASSERT_EQ(logica::importar_movimientos(cuenta, std::nullopt, antiguas).importados, 2u);
        // Confirms the starting point: without a file account the identifier is stored bare, with
        // no separator in front.
        ASSERT_EQ(consultar_uno("SELECT COUNT(*) FROM referencias_importadas WHERE referencia IN "
                                "('1', '2')")
                      .entero(),
                  2);
        // Only the movements go; the references stay behind and must still block their rows.
        if (caso.borrar_movimientos) {
            ejecutar("DELETE FROM movimientos");
        }
        auto vista = logica::previsualizar_importacion(cuenta, caso.archivo);
        ASSERT_TRUE(vista);
        // The preview does not list certain duplicates, so they are found by elimination: every
        // row starts as certain and those that appear in the preview are cleared by their index.
        std::vector<bool> seguros(caso.archivo.size(), true);
        for (const auto& fila : vista->filas) {
            seguros[fila.indice] = false;
            EXPECT_TRUE(fila.marcada);
            EXPECT_FALSE(fila.posible_duplicado);
        }
        EXPECT_EQ(seguros, caso.seguros);
        // What the preview leaves goes in; after it the whole file is known.
        importar_como_propone(cuenta, caso.archivo);
        // Checks that rows newly imported beside the old bare references are recognised next time.
        // In the last case nothing was left to import, and the file is still fully known.
        EXPECT_EQ(logica::previsualizar_importacion(cuenta, caso.archivo)->duplicados_seguros,
                  caso.archivo.size());
    }
}

TEST_F(ImportacionRegistro, GuardaFechaDelArchivoCarteraYCategoriaEnOrdenDeFecha) {
    auto cuenta = nueva_cuenta();
    auto otra = nueva_cuenta("beto");
    auto banco = logica::crear_cartera(cuenta, "Banco", "banco");
    ASSERT_TRUE(banco);
    auto salud = categoria(cuenta, "Salud");
    auto ajena = categoria(otra, "Salud");
    // The rows are given latest first, to show that they are stored by date: 03-02 must come out
    // before 03-09. The second row also has an empty description and a category of another
    // account.
    std::vector<MovimientoAImportar> filas = {
        {egreso("2024-03-09", 0.1, "Farmacia", "U1"), salud},
        {MovimientoPropuesto{"2024-03-02", "", 1e6, "ingreso", {}}, ajena},
    };
    auto r = logica::importar_movimientos(cuenta, banco, filas);
    ASSERT_TRUE(r.exito) << r.mensaje;
    auto guardados = logica::leer_movimientos(cuenta);
    ASSERT_EQ(guardados.size(), 2u);
    EXPECT_EQ(guardados[0].fecha, "2024-03-02 00:00:00");
    // An empty description is replaced by a fixed text, so the movement is not left without a
    // name.
    EXPECT_EQ(guardados[0].nombre, logica::DESCRIPCION_SIN_TEXTO);
    EXPECT_EQ(guardados[0].tipo, "ingreso");
    // A category of another account is dropped and the row is still imported, unlike a wallet of
    // another account, which rejects the whole import.
    EXPECT_EQ(guardados[0].categoria_id, std::nullopt);
    EXPECT_EQ(guardados[1].fecha, "2024-03-09 00:00:00");
    EXPECT_EQ(guardados[1].cantidad, 0.1);
    EXPECT_EQ(guardados[1].categoria_id, salud);
    EXPECT_EQ(guardados[1].cartera_id, banco);
    // The reference must point at the movement created from its own row, even though storing by
    // date changed the order of the rows.
    EXPECT_EQ(consultar_uno("SELECT movimiento_id FROM referencias_importadas WHERE referencia = "
                            "'U1'")
                  .entero(),
              guardados[1].id);
}

TEST_F(ImportacionRegistro, CadaRechazoDejaLaCuentaIgual) {
    auto cuenta = nueva_cuenta();
    auto otra = nueva_cuenta("beto");
    // One earlier movement gives a baseline of 1, so the counts below show both that nothing was
    // added and that nothing was lost.
    ASSERT_TRUE(logica::egreso1(5, cuenta, "previo", "", std::nullopt));
    auto valida = MovimientoAImportar{egreso("2024-03-01", 10, "bien", "OK1"), {}};
    // Puts a valid row with a reference ahead of the bad one. If rows were written before all of
    // them had been checked, OK1 would remain as a second movement and a stored reference.
    auto con = [&](MovimientoPropuesto p) {
        return std::vector<MovimientoAImportar>{valida, {std::move(p), {}}};
    };
    // NaN needs a case of its own because every ordered comparison with it is false, so a check
    // such as "amount <= 0" would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The message is matched as a fragment, since the full text may say more. Among the dates,
    // 2024-02-30 has the right shape but is no calendar day, and a date followed by a time is
    // refused as well.
    struct Caso {
        const char* nombre;
        std::optional<std::int64_t> cartera;
        std::vector<MovimientoAImportar> filas;
        const char* mensaje;
    } casos[] = {
        {"cartera ajena", cartera_principal(otra), {valida}, "La cartera elegida no es valida."},
        {"cartera inexistente", 9999, {valida}, "La cartera elegida no es valida."},
        {"cartera ajena de una fila",
         {},
         {valida, {egreso("2024-03-02", 1), {}, cartera_principal(otra)}},
         "La cartera elegida no es valida."},
        {"cantidad cero", {}, con(egreso("2024-03-02", 0)), "no tiene una cantidad valida."},
        {"cantidad negativa", {}, con(egreso("2024-03-02", -3)), "no tiene una cantidad valida."},
        {"cantidad NaN", {}, con(egreso("2024-03-02", nan)), "no tiene una cantidad valida."},
        {"cantidad infinita", {}, con(egreso("2024-03-02", inf)), "no tiene una cantidad valida."},
        {"tipo", {}, con({"2024-03-02", "t", 1, "transferencia", {}}), "no es un ingreso"},
        {"fecha", {}, con(egreso("2024-02-30", 1)), "no tiene una fecha valida."},
        {"fecha con hora", {}, con(egreso("2024-03-02 10:00:00", 1)), "no tiene una fecha"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        auto r = logica::importar_movimientos(cuenta, caso.cartera, caso.filas);
        EXPECT_FALSE(r.exito);
        EXPECT_NE(r.mensaje.find(caso.mensaje), std::string::npos) << r.mensaje;
        EXPECT_EQ(contar(cuenta), 1);
        EXPECT_EQ(consultar_uno("SELECT COUNT(*) FROM referencias_importadas").entero(), 0);
    }
    // The store failing half-way through keeps nothing of what was already written.
    ejecutar(
        "CREATE TRIGGER falla BEFORE INSERT ON referencias_importadas WHEN NEW.referencia = 'MAL' "
        "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
    // OK1 comes before MAL both in the list and by date, so it is already written when the trigger
    // aborts, and the whole batch has to be undone. The store's own error goes to the output,
    // while the result carries a general message for the user.
    testing::internal::CaptureStdout();
    auto r = logica::importar_movimientos(cuenta, std::nullopt,
                                          con(egreso("2024-03-05", 7, "ultimo", "MAL")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error al importar movimientos: disco lleno\n");
    EXPECT_FALSE(r.exito);
    EXPECT_EQ(r.mensaje, "No se pudieron importar los movimientos.");
    EXPECT_EQ(contar(cuenta), 1);
    EXPECT_EQ(consultar_uno("SELECT COUNT(*) FROM referencias_importadas").entero(), 0);
}

TEST_F(ImportacionRegistro, ProgresoLlegaAlTotal) {
    auto cuenta = nueva_cuenta();
    std::vector<MovimientoAImportar> filas;
    // Twenty days repeated thirty times make 600 rows. They have no references, so the identical
    // copies are all written and none is skipped.
    for (const auto& p : extracto(1, 20, false)) {
        for (int i = 0; i < 30; ++i) {
            filas.push_back({p, {}});
        }
    }
    std::vector<std::size_t> avisos;
    auto r = logica::importar_movimientos(cuenta, std::nullopt, filas, 0,
                                          [&](std::size_t hechos, std::size_t total) {
                                              EXPECT_EQ(total, 600u);
                                              avisos.push_back(hechos);
                                          });
    EXPECT_EQ(r.importados, 600u);
    // Progress is reported after every 250 rows and once more at the end, so the last, shorter
    // batch of 100 still brings the count to the total.
    EXPECT_EQ(avisos, (std::vector<std::size_t>{250, 500, 600}));
}

// The key is what lets differently typed descriptions meet: case, accents, spaces and punctuation
// are removed, while digits stay, and "ß" becomes two letters. A text with no letters or digits
// gives an empty key.
TEST(ClaveDescripcion, SoloLetrasYDigitosSinAcentosNiMayusculas) {
    struct Caso {
        const char* texto;
        const char* clave;
    } casos[] = {
        {"Café Ñandú #12", "cafenandu12"},
        {"CAFE  NANDU-12", "cafenandu12"},
        {"  Oxxo Sucursal 123 ", "oxxosucursal123"},
        {"ÁÉÍÓÚÜ àèìòù", "aeiouuaeiou"},
        {"Straße", "strasse"},
        {"---", ""},
        {"\xff\xfe Pago 7", "pago7"},  // not UTF-8: its ASCII part
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(logica::clave_descripcion(caso.texto), caso.clave) << caso.texto;
    }
}

TEST_F(ImportacionRegistro, CategoriaSugeridaEsLaMasUsadaParaLaMismaDescripcion) {
    auto cuenta = nueva_cuenta();
    auto otra = nueva_cuenta("beto");
    auto comida = categoria(cuenta, "Alimentacion");
    auto ocio = categoria(cuenta, "Entretenimiento");
    auto salud = categoria(cuenta, "Salud");
    // Sets the date right after recording, because the suggestion depends on it. The highest id is
    // the movement just added, so the update touches no other.
    auto registrar = [&](std::int64_t c, const char* nombre, std::int64_t cat, const char* fecha) {
        ASSERT_TRUE(logica::egreso1(1, c, nombre, "", cat));
        ejecutar("UPDATE movimientos SET fecha = %s WHERE id = (SELECT MAX(id) FROM movimientos)",
                 {fecha});
    };
    // The three spellings share the key "cafenandu". Food has two uses against one for leisure,
    // and it wins although leisure is the more recent: the count comes before the date.
    registrar(cuenta, "Café Ñandú", comida, "2024-01-01 10:00:00");
    registrar(cuenta, "cafe nandu", comida, "2024-01-02 10:00:00");
    registrar(cuenta, "CAFÉ ÑANDÚ", ocio, "2024-02-01 10:00:00");
    // A tie goes to the category used last.
    registrar(cuenta, "Farmacia", ocio, "2024-01-01 10:00:00");
    // The exclamation mark disappears from the key, so both pharmacy rows count together, one use
    // for each category. 01-05 is later than 01-01, so health is suggested.
    registrar(cuenta, "farmacia!", salud, "2024-01-05 10:00:00");
    // Another account's habits are not this one's.
    registrar(otra, "Cine", categoria(otra, "Entretenimiento"), "2024-01-01 10:00:00");

    auto vista = logica::previsualizar_importacion(
        cuenta, {egreso("2024-03-01", 9, "CAFE NANDU"), egreso("2024-03-01", 9, "FARMACIA"),
                 egreso("2024-03-01", 9, "Cine"), egreso("2024-03-01", 9, "")});
    ASSERT_TRUE(vista);
    ASSERT_EQ(vista->filas.size(), 4u);
    EXPECT_EQ(vista->filas[0].categoria_id, comida);
    EXPECT_EQ(vista->filas[0].categoria_nombre, "Alimentacion");
    EXPECT_EQ(vista->filas[1].categoria_id, salud);
    EXPECT_EQ(vista->filas[2].categoria_id, std::nullopt);
    // Without a suggestion the id is unset and the name is empty, so the two fields agree.
    EXPECT_EQ(vista->filas[2].categoria_nombre, "");
    // An empty description gets no suggestion.
    EXPECT_EQ(vista->filas[3].categoria_id, std::nullopt);
}

TEST_F(ImportacionRegistro, MapeoCsvSeRecuerdaPorCuentaYCabecera) {
    auto cuenta = nueva_cuenta();
    auto otra = nueva_cuenta("beto");
    EXPECT_EQ(logica::mapeo_csv_recordado(cuenta, "fecha;concepto;importe"), std::nullopt);
    ASSERT_TRUE(logica::recordar_mapeo_csv(cuenta, "fecha;concepto;importe", "{\"a\":1}"));
    // Saving again under the same account and header replaces the earlier mapping, so the next
    // read returns the second value.
    ASSERT_TRUE(logica::recordar_mapeo_csv(cuenta, "fecha;concepto;importe", "{\"a\":2}"));
    EXPECT_EQ(logica::mapeo_csv_recordado(cuenta, "fecha;concepto;importe"), "{\"a\":2}");
    // The header is the same, but the mapping belongs to the account that saved it and does not
    // reach another one.
    EXPECT_EQ(logica::mapeo_csv_recordado(otra, "fecha;concepto;importe"), std::nullopt);
}

}  // namespace
