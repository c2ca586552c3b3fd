#pragma once
// The XDG autostart entry that stands for the Run value on Linux:
// $XDG_CONFIG_HOME/autostart/fondara-personales.desktop (~/.config when unset).

#include <filesystem>
#include <optional>

namespace inicio_windows {

std::filesystem::path RUTA_AUTOSTART();
// Test seam: the folder that holds "autostart"; no value returns to the environment's.
void fijar_carpeta_autostart(std::optional<std::filesystem::path> carpeta);

}  // namespace inicio_windows
