/*
 * Gives each test its own folder, database and fixed clock, and offers shortcuts to arrange and
 * read rows. SetUp points the program's base path at the new folder before anything opens a
 * connection, so the code under test and the helpers share one datos.db. Helpers that write commit
 * before returning, which lets the code under test see their rows.
 */
#include "entorno.hpp"

#include <crypt.h>

#include <memory>

#include "conexion/rutas.hpp"
#include "conexion/sqlite.hpp"
#include "logica/categorias.hpp"
#include "logica/esquema.hpp"
#include "plataforma/archivos.hpp"

namespace prueba {

std::string hash_rapido(const std::string& clave) {
    char ajuste[CRYPT_GENSALT_OUTPUT_SIZE];
    // With no random bytes supplied, the library draws the salt itself, so two hashes of one
    // password differ.
    crypt_gensalt_rn("$2b$", 4, nullptr, 0, ajuste, sizeof ajuste);
    auto datos = std::make_unique<crypt_data>();
    return crypt_rn(clave.c_str(), ajuste, datos.get(), sizeof(crypt_data));
}

void Entorno::quitar_datos_db() {
    // The kept connection has to go first, or it would still hold the file being removed.
    conexion::soltar_conexion_guardada();
    std::filesystem::remove(base_ / "datos.db");
}

void Entorno::SetUp() {
    base_ = std::filesystem::temp_directory_path() / ("fondara-" + plataforma::sufijo_aleatorio());
    // create_directory returns false if the folder already exists, so a test never starts in
    // another's leftovers.
    ASSERT_TRUE(std::filesystem::create_directory(base_));
    conexion::fijar_ruta_base(base_);
    fijar_hora(2024, 3, 15, 10, 30, 0);
}

void Entorno::TearDown() {
    conexion::fijar_ruta_base(std::nullopt);
    logica::reloj::fijar(std::nullopt);
    std::error_code ignorado;
    // The error code form does not throw, so a folder that cannot be removed does not fail the
    // test.
    std::filesystem::remove_all(base_, ignorado);
}

void Entorno::fijar_hora(int anio, unsigned mes, unsigned dia, int h, int m, int s) {
    using namespace std::chrono;
    logica::reloj::fijar(local_days{year{anio} / month{mes} / day{dia}} + hours{h} + minutes{m} +
                         seconds{s});
}

std::unique_ptr<conexion::ConexionSQLite> Entorno::abrir() {
    return conexion::conectar();
}

conexion::Valor Entorno::consultar_uno(const std::string& sql, const conexion::Parametros& p) {
    auto con = abrir();
    auto cur = con->cursor();
    auto fila = cur.execute(sql, p).fetchone();
    // Gives the first column of the first row, or a default Valor when the query finds nothing.
    return fila && !fila->empty() ? (*fila)[0] : conexion::Valor();
}

void Entorno::ejecutar(const std::string& sql, const conexion::Parametros& p) {
    auto con = abrir();
    auto cur = con->cursor();
    cur.execute(sql, p);
    con->commit();
}

std::int64_t Entorno::nueva_cuenta(const std::string& nombre) {
    logica::comprobar_tablas();
    auto con = abrir();
    auto cur = con->cursor();
    cur.execute("INSERT INTO cuenta (nombre, edad, contrasena) VALUES (%s, 0, %s)",
                {nombre, hash_rapido("clave123")});
    // Read before the wallet is inserted, because that insert would replace the last row id.
    std::int64_t id = cur.lastrowid();
    cur.execute(
        "INSERT INTO carteras (cuenta_id, nombre, tipo) VALUES (%s, 'Efectivo', 'efectivo')", {id});
    logica::_crear_categorias_por_defecto(cur, id);
    con->commit();
    return id;
}

std::int64_t Entorno::cartera_principal(std::int64_t cuenta_id) {
    return consultar_uno("SELECT MIN(id) FROM carteras WHERE cuenta_id = %s", {cuenta_id}).entero();
}

std::int64_t Entorno::categoria(std::int64_t cuenta_id, const std::string& nombre) {
    return consultar_uno("SELECT id FROM categorias WHERE cuenta_id = %s AND nombre = %s",
                         {cuenta_id, nombre})
        .entero();
}

}  // namespace prueba
