// Xlib reads the locale's compose table, a text file of some 6,000 sequences, each time a
// program opens its input method: a fifth of the processor time of a start. It keeps a compiled
// copy when it has a cache folder: the one XCOMPOSECACHE names, or ~/.compose-cache only when
// that already exists, and none at all for root. The program gives it a folder in its own part of
// the user's cache.

#include "app/composicion.hpp"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

#include "app/linux/composicion.hpp"

namespace app {
namespace {

std::filesystem::path carpeta_cache_usuario() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/') {
        return xdg;
    }
    const char* casa = std::getenv("HOME");
    return casa && casa[0] == '/' ? std::filesystem::path(casa) / ".cache"
                                  : std::filesystem::path();
}

}  // namespace

bool preparar_cache_composicion(const std::filesystem::path& carpeta) {
    if (std::getenv("XCOMPOSECACHE") != nullptr) {
        return false;  // the user's choice
    }
    // "DIR=NAME" in the variable names a file too: a folder with '=' cannot be given.
    if (carpeta.empty() || carpeta.native().find('=') != std::string::npos) {
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(carpeta, error);
    if (error) {
        return false;
    }
    std::filesystem::permissions(carpeta, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, error);
    return !error && setenv("XCOMPOSECACHE", carpeta.c_str(), 0) == 0;
}

void preparar_cache_composicion() {
    if (geteuid() == 0) {
        return;  // Xlib keeps no copy for root
    }
    std::filesystem::path cache = carpeta_cache_usuario();
    if (!cache.empty()) {
        preparar_cache_composicion(cache / "fondara" / "composicion");
    }
}

}  // namespace app
