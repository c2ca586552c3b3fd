// The references of imported statements travel in the backup file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "entorno.hpp"
#include "logica/importacion_registro.hpp"
#include "logica/movimientos.hpp"
#include "logica/respaldo.hpp"

namespace {

using json = nlohmann::ordered_json;
using logica::MovimientoPropuesto;

// The tests compare by position, so these two stay in date order: UUID-A is the first stored row
// and UUID-B the second.
const std::vector<MovimientoPropuesto> kFacturas = {
    {"2024-05-02", "Papeleria Sol", 116.0, "egreso", "UUID-A"},
    {"2024-05-03", "Abarrotes Luna", 58.5, "egreso", "UUID-B"},
};

class ImportacionRespaldo : public prueba::Entorno {
  protected:
    // A failed ASSERT here leaves only this helper, not the test that called it, so the test would
    // go on with an empty account.
    void importar(std::int64_t cuenta) {
        std::vector<logica::MovimientoAImportar> filas;
        for (const auto& p : kFacturas) {
            filas.push_back({p, std::nullopt});
        }
        ASSERT_TRUE(logica::importar_movimientos(cuenta, std::nullopt, filas).exito);
    }
    // Checks with EXPECT because a function that returns a value cannot use ASSERT. The ordered
    // json type keeps the members as they stand in the file, which is what lets a test ask which
    // one was written last.
    json exportar(std::int64_t cuenta) {
        auto ruta = logica::exportar_backup(cuenta, base_ / "r.json");
        EXPECT_TRUE(ruta);
        std::ifstream archivo(*ruta);
        return json::parse(archivo);
    }
    // Reads the stored references straight from the database, so the checks after a restore do not
    // depend on the export or the preview.
    std::vector<logica::ReferenciaImportada> referencias(std::int64_t cuenta) {
        auto con = abrir();
        auto cur = con->cursor();
        return logica::_leer_referencias(cur, cuenta);
    }
};

TEST_F(ImportacionRespaldo, IdaYVueltaConservaLasReferenciasYSuMovimiento) {
    auto origen = nueva_cuenta();
    auto destino = nueva_cuenta("beto");
    // A movement without a reference goes in first and takes index 0. UUID-A therefore belongs to
    // movimientos[1], and a reference linked by its own position would point at the wrong
    // movement.
    ASSERT_TRUE(logica::egreso1(1, origen, "a mano", "", std::nullopt));
    importar(origen);
    json archivo = exportar(origen);
    ASSERT_TRUE(archivo.contains("referencias_importadas"));
    EXPECT_EQ(archivo.back(), archivo["referencias_importadas"]);  // written last
    auto movimientos = logica::leer_movimientos(origen);
    EXPECT_EQ(archivo["referencias_importadas"][0],
              (json{{"referencia", "UUID-A"}, {"movimiento_id", movimientos[1].id}}));

    // The backup goes into a second account while the first keeps its rows, so the expected ids
    // are read back from the destination and not taken from the file.
    ASSERT_TRUE(logica::_importar_respaldo(destino, archivo.dump()));
    auto restaurados = logica::leer_movimientos(destino);
    auto refs = referencias(destino);
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(refs[0].referencia, "UUID-A");
    EXPECT_EQ(refs[0].movimiento_id, restaurados[1].id);
    EXPECT_EQ(refs[1].movimiento_id, restaurados[2].id);
    // Detection works in the restored account: the same invoices are certain duplicates.
    auto vista = logica::previsualizar_importacion(destino, kFacturas);
    ASSERT_TRUE(vista);
    EXPECT_EQ(vista->duplicados_seguros, 2u);
    EXPECT_TRUE(vista->filas.empty());
}

// References that name the file's account come back whole: the restored account still knows
// every row of a download that held a checking account and a card numbered alike.
TEST_F(ImportacionRespaldo, ReferenciasConLaCuentaDelArchivoVuelvenEnteras) {
    auto origen = nueva_cuenta();
    auto destino = nueva_cuenta("beto");
    std::vector<MovimientoPropuesto> archivo;
    // Two accounts by two identifiers give four rows. Rows with the same fitid also share date,
    // amount and description, so only the account tells them apart.
    for (const char* cuenta : {"0001234", "4111 **** 1111"}) {
        for (const char* fitid : {"1", "2"}) {
            archivo.push_back(
                {"2024-05-0" + std::string(fitid), "Pago", 10, "egreso", fitid, cuenta});
        }
    }
    std::vector<logica::MovimientoAImportar> filas;
    for (const auto& p : archivo) {
        filas.push_back({p, std::nullopt});
    }
    ASSERT_EQ(logica::importar_movimientos(origen, std::nullopt, filas).importados, 4u);
    auto ruta = logica::exportar_backup(origen, base_ / "r.json");
    ASSERT_TRUE(ruta);
    std::ifstream leido(*ruta, std::ios::binary);
    // The text is passed on exactly as it was written, without a parse and dump by the test in
    // between.
    std::string texto{std::istreambuf_iterator<char>(leido), std::istreambuf_iterator<char>()};
    ASSERT_TRUE(logica::_importar_respaldo(destino, texto));
    auto vista = logica::previsualizar_importacion(destino, archivo);
    ASSERT_TRUE(vista);
    EXPECT_EQ(vista->duplicados_seguros, 4u);
}

TEST_F(ImportacionRespaldo, SinReferenciasElRespaldoNoLlevaElMiembro) {
    auto cuenta = nueva_cuenta();
    ASSERT_TRUE(logica::egreso1(1, cuenta, "a mano", "", std::nullopt));
    // With nothing to list the member is absent, not an empty array.
    EXPECT_FALSE(exportar(cuenta).contains("referencias_importadas"));
}

TEST_F(ImportacionRespaldo, RespaldoAntiguoSinElMiembroSeImportaYNoPierdeDuplicados) {
    auto cuenta = nueva_cuenta();
    importar(cuenta);
    json archivo = exportar(cuenta);
    archivo.erase("referencias_importadas");
    // The account still holds both references at this point. Finding none afterwards shows that a
    // restore replaces the stored references and does not add to them.
    ASSERT_TRUE(logica::_importar_respaldo(cuenta, archivo.dump()));
    EXPECT_TRUE(referencias(cuenta).empty());
    // The restored rows still stand in the way of the same invoices, as possible duplicates.
    auto vista = logica::previsualizar_importacion(cuenta, kFacturas);
    ASSERT_TRUE(vista);
    ASSERT_EQ(vista->filas.size(), 2u);
    EXPECT_TRUE(vista->filas[0].posible_duplicado);
    EXPECT_FALSE(vista->filas[1].marcada);
}

TEST_F(ImportacionRespaldo, MiembroInvalidoNoCambiaNada) {
    auto cuenta = nueva_cuenta();
    importar(cuenta);
    json bueno = exportar(cuenta);
    // The cases are an object in place of the array, a missing reference, an empty one, a numeric
    // one, and a movement id given as text.
    struct Caso {
        json valor;
        const char* mensaje;
    } casos[] = {
        {json::object(), "Las referencias importadas del respaldo no son validas."},
        {json::array({json{{"movimiento_id", 1}}}),
         "El respaldo contiene una referencia importada invalida."},
        {json::array({json{{"referencia", ""}}}),
         "El respaldo contiene una referencia importada invalida."},
        {json::array({json{{"referencia", 5}}}),
         "El respaldo contiene una referencia importada invalida."},
        {json::array({json{{"referencia", "X"}, {"movimiento_id", "1"}}}),
         "El respaldo contiene una referencia importada invalida."},
    };
    for (const auto& caso : casos) {
        json archivo = bueno;
        // The extra copy makes the file hold three movements against two in the account, so a
        // restore that wrote movements before rejecting the references would show up in the final
        // count.
        archivo["movimientos"].push_back(archivo["movimientos"][0]);
        archivo["referencias_importadas"] = caso.valor;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(logica::_importar_respaldo(cuenta, archivo.dump()));
        // The whole output is compared, so each case must print its own error once and nothing
        // else.
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  std::string("Error al importar respaldo: ") + caso.mensaje + "\n");
        EXPECT_EQ(referencias(cuenta).size(), 2u);
        EXPECT_EQ(logica::leer_movimientos(cuenta).size(), 2u);
    }
}

}  // namespace
