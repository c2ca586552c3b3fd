#pragma once
// Where the start command is kept, one implementation per system: the value "Fondara
// Personales" of the current user's Run key on Windows, the XDG autostart entry on Linux.

#include <optional>
#include <string>

namespace inicio_windows {

// The stored start command, or no value when start at login is off. Throws ErrorSistema when it
// cannot be read.
std::optional<std::string> leer_entrada_inicio();

// Stores `comando`, or removes the entry when there is none (a missing entry is no failure).
// Throws std::system_error.
void escribir_entrada_inicio(const std::optional<std::string>& comando);

}  // namespace inicio_windows
