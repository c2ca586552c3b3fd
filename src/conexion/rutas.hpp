#pragma once
// Where the installation keeps its shared files.
//
// The base folder is the folder of the running executable (a portable layout), so config.ini,
// datos.db and app_error.log sit beside the program. Tests move it to a temporary folder with
// fijar_ruta_base(); nothing else changes it.

#include <filesystem>
#include <optional>

namespace conexion {

// The base folder: the one set by fijar_ruta_base(), else the folder of the executable.
std::filesystem::path RUTA_BASE();
// config.ini inside the base folder.
std::filesystem::path RUTA_CONFIG();
// datos.db inside the base folder.
std::filesystem::path RUTA_BASE_DATOS();

// Test seam: points the base folder elsewhere; no value goes back to the executable's folder.
void fijar_ruta_base(std::optional<std::filesystem::path> ruta);

}  // namespace conexion
