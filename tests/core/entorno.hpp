#pragma once
// Test fixture: a fresh base folder per test (config.ini and datos.db live there) and a clock
// that stands still unless a test moves it.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "conexion/sqlite.hpp"
#include "logica/reloj.hpp"

namespace prueba {

class Entorno : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the schema, then an account the fast way: a cost-4 hash of "clave123",
    // the "Efectivo" wallet and the default categories, as crear_cuenta leaves them.
    std::int64_t nueva_cuenta(const std::string& nombre = "ana");
    // The id of the account's first wallet.
    std::int64_t cartera_principal(std::int64_t cuenta_id);
    // The id of the account's category of that name.
    std::int64_t categoria(std::int64_t cuenta_id, const std::string& nombre);

    // A direct connection for arranging and inspecting rows.
    std::unique_ptr<conexion::ConexionSQLite> abrir();
    conexion::Valor consultar_uno(const std::string& sql, const conexion::Parametros& p = {});
    void ejecutar(const std::string& sql, const conexion::Parametros& p = {});

    void fijar_hora(int anio, unsigned mes, unsigned dia, int h = 12, int m = 0, int s = 0);
    // Takes datos.db away as another program would: between bursts of work, when no connection
    // of ours holds it (Windows refuses to remove an open file).
    void quitar_datos_db();

    std::filesystem::path base_;
};

// A bcrypt hash of `clave` at cost 4, quick to make and to check in tests.
std::string hash_rapido(const std::string& clave);

}  // namespace prueba
