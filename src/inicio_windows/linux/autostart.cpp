// Start at login on a Linux desktop: the XDG autostart entry fondara-personales.desktop, which
// exists exactly while start at login is on; its Exec line is the start command.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>
#include <system_error>

#include "inicio_windows/autostart.hpp"
#include "inicio_windows/entrada_inicio.hpp"
#include "inicio_windows/linux/entrada_desktop.hpp"
#include "inicio_windows/archivo.hpp"
#include "plataforma/archivos.hpp"

namespace inicio_windows {
namespace {

constexpr std::string_view ARGUMENTO_MINIMIZADA = "--start-minimized";
constexpr std::string_view PREFIJO_EXEC = "Exec=";

std::optional<std::filesystem::path>& carpeta_fijada() {
    static std::optional<std::filesystem::path> carpeta;
    return carpeta;
}

std::filesystem::path carpeta_del_entorno() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') {
        return xdg;
    }
    const char* casa = std::getenv("HOME");
    return std::filesystem::path(casa ? casa : "") / ".config";
}

std::filesystem::path ejecutable_actual() {
    auto ruta = plataforma::ruta_ejecutable();
    return ruta.empty() ? std::filesystem::path("fondara") : ruta;
}

std::string texto_entrada(const std::string& comando) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Fondara Personales\n"
           "Comment=Finanzas personales\n"
           "Exec=" +
           comando +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

}  // namespace

std::string crear_comando_inicio(std::optional<std::filesystem::path> ejecutable) {
    std::string programa = ejecutable.value_or(ejecutable_actual()).string();
    std::string minimizada(ARGUMENTO_MINIMIZADA);
    // GLib, which most desktops start entries with, looks for the program named by the Exec
    // line before it turns "%%" back into "%", so it would never find a program whose path
    // holds a "%". The shell then starts it, the path being a plain argument.
    if (programa.find('%') != std::string::npos) {
        return unir_argumentos_desktop(
            {"/bin/sh", "-c", "exec \"$0\" \"$@\"", programa, minimizada});
    }
    return unir_argumentos_desktop({programa, minimizada});
}

std::filesystem::path RUTA_AUTOSTART() {
    return carpeta_fijada().value_or(carpeta_del_entorno()) / "autostart" /
           "fondara-personales.desktop";
}

void fijar_carpeta_autostart(std::optional<std::filesystem::path> carpeta) {
    carpeta_fijada() = std::move(carpeta);
}

std::optional<std::string> leer_entrada_inicio() {
    std::error_code error;
    bool existe = std::filesystem::exists(RUTA_AUTOSTART(), error);
    if (error) {
        throw ErrorSistema(error.message());
    }
    if (!existe) {
        return std::nullopt;
    }
    std::ifstream archivo(RUTA_AUTOSTART(), std::ios::binary);
    if (!archivo) {
        throw ErrorSistema(std::strerror(errno));
    }
    std::string linea;
    bool en_grupo = false;
    while (std::getline(archivo, linea)) {
        if (!linea.empty() && linea.front() == '[') {
            en_grupo = linea == "[Desktop Entry]";
        } else if (en_grupo && linea.starts_with(PREFIJO_EXEC)) {
            return linea.substr(PREFIJO_EXEC.size());
        }
    }
    return std::string();
}

void escribir_entrada_inicio(const std::optional<std::string>& comando) {
    if (comando) {
        reemplazar_archivo(RUTA_AUTOSTART(), texto_entrada(*comando));
    } else {
        std::filesystem::remove(RUTA_AUTOSTART());
    }
}

}  // namespace inicio_windows
