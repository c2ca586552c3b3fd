#include "inicio_windows/autostart.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string_view>
#include <system_error>

#include "inicio_windows/archivo.hpp"
#include "inicio_windows/preferencias.hpp"

namespace inicio_windows {
namespace {

constexpr std::string_view ARGUMENTO_MINIMIZADA = "--start-minimized";
constexpr std::string_view PREFIJO_EXEC = "Exec=";
const char* TEXTO_CAMBIO = "No se pudo cambiar el inicio con Windows: ";

std::optional<std::filesystem::path>& carpeta_fijada() {
    static std::optional<std::filesystem::path> carpeta;
    return carpeta;
}

// The GUI thread (start-up) and the tray thread (its toggle) both rewrite the entry.
std::mutex& cerrojo_entrada() {
    static std::mutex cerrojo;
    return cerrojo;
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
    std::error_code error;
    auto ruta = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path("fondara") : ruta;
}

std::string citar_desktop(std::string_view argumento) {
    constexpr std::string_view reservados = " \t\n\"'\\><~|&;$*?#()`";
    std::string citado;
    bool entre_comillas =
        argumento.empty() || argumento.find_first_of(reservados) != std::string_view::npos;
    if (entre_comillas) {
        citado += '"';
    }
    for (char c : argumento) {
        if (entre_comillas && (c == '"' || c == '`' || c == '$' || c == '\\')) {
            citado += '\\';
        }
        citado += c;
        if (c == '%') {
            citado += '%';
        }
    }
    if (entre_comillas) {
        citado += '"';
    }
    return citado;
}

// The escapes of a Desktop Entry string value, applied over the quoting.
std::string escapar_valor(std::string_view valor) {
    std::string escapado;
    for (char c : valor) {
        switch (c) {
            case '\\':
                escapado += "\\\\";
                break;
            case '\n':
                escapado += "\\n";
                break;
            case '\t':
                escapado += "\\t";
                break;
            case '\r':
                escapado += "\\r";
                break;
            default:
                escapado += c;
        }
    }
    return escapado;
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

// The Exec value of the entry's [Desktop Entry] group, or no value when there is no entry.
std::optional<std::string> exec_de_la_entrada() {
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

}  // namespace

std::string unir_argumentos_windows(const std::vector<std::string>& argumentos) {
    std::string linea;
    for (const std::string& argumento : argumentos) {
        if (!linea.empty()) {
            linea += ' ';
        }
        bool comillas = argumento.empty() || argumento.find_first_of(" \t") != std::string::npos;
        if (comillas) {
            linea += '"';
        }
        std::size_t barras = 0;
        for (char c : argumento) {
            if (c == '\\') {
                ++barras;
                continue;
            }
            if (c == '"') {
                linea.append(barras * 2 + 1, '\\');
            } else {
                linea.append(barras, '\\');
            }
            barras = 0;
            linea += c;
        }
        linea.append(comillas ? barras * 2 : barras, '\\');
        if (comillas) {
            linea += '"';
        }
    }
    return linea;
}

std::string unir_argumentos_desktop(const std::vector<std::string>& argumentos) {
    std::string linea;
    for (const std::string& argumento : argumentos) {
        if (!linea.empty()) {
            linea += ' ';
        }
        linea += citar_desktop(argumento);
    }
    return escapar_valor(linea);
}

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

bool estado_inicio_windows() {
    auto exec = exec_de_la_entrada();
    return exec && *exec == crear_comando_inicio();
}

void configurar_inicio_windows(bool habilitado) {
    {
        std::lock_guard<std::mutex> cerrado(cerrojo_entrada());
        try {
            if (habilitado) {
                reemplazar_archivo(RUTA_AUTOSTART(), texto_entrada(crear_comando_inicio()));
            } else {
                std::filesystem::remove(RUTA_AUTOSTART());
            }
        } catch (const std::system_error& error) {
            throw ErrorSistema(TEXTO_CAMBIO + error.code().message());
        }
    }
    try {
        guardar_preferencias({{"inicio_windows", habilitado}});
    } catch (const ErrorSistema& error) {
        throw ErrorSistema(TEXTO_CAMBIO + std::string(error.what()));
    }
}

bool preparar_inicio_windows() {
    Preferencias preferencias = leer_preferencias();
    auto valor = preferencias.find("inicio_windows");
    bool habilitado = true;
    if (valor != preferencias.end()) {
        if (!valor->is_boolean()) {
            throw ErrorDatos("La preferencia de inicio con Windows no es valida.");
        }
        habilitado = valor->get<bool>();
    }
    configurar_inicio_windows(habilitado);
    return habilitado;
}

}  // namespace inicio_windows
