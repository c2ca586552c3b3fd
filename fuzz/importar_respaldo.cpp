// Fuzz target for the backup reader: any bytes go to the import of one account. The reader must
// answer true or false without crashing, and whatever it accepted must write out as a backup
// that reads back in.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "conexion/rutas.hpp"
#include "conexion/sqlite.hpp"
#include "logica/esquema.hpp"
#include "logica/respaldo.hpp"

namespace {

std::int64_t cuenta = 0;
std::filesystem::path carpeta;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The reader prints one line per refused file; the fuzzer reports on standard error.
    if (!std::freopen("/dev/null", "w", stdout)) {
        return 1;
    }
    std::string plantilla =
        (std::filesystem::exists("/dev/shm") ? std::string("/dev/shm") : std::string("/tmp")) +
        "/fondara-fuzz-XXXXXX";
    if (!::mkdtemp(plantilla.data())) {
        std::abort();
    }
    carpeta = plantilla;
    conexion::fijar_ruta_base(carpeta);
    logica::comprobar_tablas();
    auto con = conexion::conectar();
    auto cur = con->cursor();
    cur.execute("INSERT INTO cuenta (nombre, edad, contrasena) VALUES ('fuzz', 0, 'x')");
    cuenta = cur.lastrowid();
    cur.execute(
        "INSERT INTO carteras (cuenta_id, nombre, tipo) VALUES (%s, 'Efectivo', "
        "'efectivo')",
        {cuenta});
    con->commit();
    std::atexit([] {
        std::error_code ignorado;
        std::filesystem::remove_all(carpeta, ignorado);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano) {
    std::string_view texto(reinterpret_cast<const char*>(datos), tamano);
    if (!logica::_importar_respaldo(cuenta, texto)) {
        return 0;
    }
    auto ruta = carpeta / "vuelta.json";
    if (!logica::exportar_backup(cuenta, ruta)) {
        std::abort();
    }
    std::ifstream archivo(ruta, std::ios::binary);
    std::ostringstream escrito;
    escrito << archivo.rdbuf();
    if (!logica::_importar_respaldo(cuenta, escrito.str())) {
        std::abort();
    }
    return 0;
}
