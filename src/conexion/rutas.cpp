/*
 * Derives the shared files' paths from one base folder, looked up on each call so an override
 * reaches every path built afterwards.
 */
#include "conexion/rutas.hpp"

#include "conexion/sqlite.hpp"
#include "plataforma/archivos.hpp"

namespace conexion {
namespace {

std::optional<std::filesystem::path>& ruta_fijada() {
    static std::optional<std::filesystem::path> ruta;
    return ruta;
}

std::filesystem::path carpeta_del_ejecutable() {
    auto ejecutable = plataforma::ruta_ejecutable();
    // With an empty executable path, the working directory stands in.
    return ejecutable.empty() ? std::filesystem::current_path() : ejecutable.parent_path();
}

}  // namespace

std::filesystem::path RUTA_BASE() {
    if (ruta_fijada()) {
        return *ruta_fijada();
    }
    // Computed once, on the first call without an override, so later working-directory changes
    // cannot move the base.
    static const std::filesystem::path carpeta = carpeta_del_ejecutable();
    return carpeta;
}

std::filesystem::path RUTA_CONFIG() {
    return RUTA_BASE() / "config.ini";
}

std::filesystem::path RUTA_BASE_DATOS() {
    return RUTA_BASE() / "datos.db";
}

// Drops only the calling thread's kept connection; conectar() discards another thread's when its
// path differs.
void fijar_ruta_base(std::optional<std::filesystem::path> ruta) {
    // The connection kept for the next call is of the old folder's file.
    soltar_conexion_guardada();
    ruta_fijada() = std::move(ruta);
}

}  // namespace conexion
