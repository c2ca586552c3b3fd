#pragma once

#include <filesystem>

namespace app {

// Makes `carpeta` (private to the user, as Xlib demands of a cache folder) and names it in
// XCOMPOSECACHE, when that is not set already. Answers whether the variable now names it.
bool preparar_cache_composicion(const std::filesystem::path& carpeta);

}  // namespace app
