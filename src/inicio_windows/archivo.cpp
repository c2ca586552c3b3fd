/*
 * Makes sure the target's folder exists, then replaces the file whole; a failure of either step
 * reaches the caller.
 */
#include "inicio_windows/archivo.hpp"

#include "plataforma/archivo_destino.hpp"

namespace inicio_windows {

void reemplazar_archivo(const std::filesystem::path& ruta, const std::string& texto) {
    std::filesystem::create_directories(ruta.parent_path());
    plataforma::escribir_archivo_completo(ruta, texto);
}

}  // namespace inicio_windows
