#pragma once
// Starting with the user's session.
//
// On Windows this is the value "Fondara Personales" under HKCU\RUTA_RUN, holding the running
// executable and "--start-minimized" quoted by the Windows rules. On Linux it is the XDG
// autostart entry fondara-personales.desktop (see linux/entrada_desktop.hpp), whose Exec line
// holds the same two arguments quoted by the Desktop Entry rules. Start at login is on exactly
// while the value (or the entry) exists.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "inicio_windows/errores.hpp"

namespace inicio_windows {

inline constexpr const char* NOMBRE_REGISTRO = "Fondara Personales";
inline constexpr const char* RUTA_RUN = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Windows command-line quoting: quotes around an argument with a blank or a tab, or an empty
// one; a quote as \" with the backslashes before it doubled; trailing backslashes of a quoted
// argument doubled.
std::string unir_argumentos_windows(const std::vector<std::string>& argumentos);

// An Exec value as the Desktop Entry rules read it: an argument with a reserved character is
// quoted with ", `, $ and \ escaped inside, % is written %%, and the line then takes the escapes
// of a string value (\\, \n, \t, \r).
std::string unir_argumentos_desktop(const std::vector<std::string>& argumentos);

// The start command for `ejecutable` (the running program by default), in the system's quoting.
std::string crear_comando_inicio(std::optional<std::filesystem::path> ejecutable = std::nullopt);

// True when the entry exists and its Exec line is the command built now. Throws ErrorSistema
// when the entry cannot be read.
bool estado_inicio_windows();

// Writes (or removes) the entry, then stores `inicio_windows` in the preferences. Throws
// ErrorSistema "No se pudo cambiar el inicio con Windows: {detalle}" for a file failure (the
// preferences' write failure wrapped once more), and the preferences' read failures unchanged.
// The entry's change stays when the preferences fail.
void configurar_inicio_windows(bool habilitado);

// Applies the stored `inicio_windows` (true when missing) and answers it. Throws ErrorDatos
// "La preferencia de inicio con Windows no es valida." when it is not a boolean, changing
// nothing, and what configurar_inicio_windows throws.
bool preparar_inicio_windows();

}  // namespace inicio_windows
