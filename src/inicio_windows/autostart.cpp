/*
 * Turns start at login on or off and builds the command lines it stores. preparar_inicio_windows
 * reads the stored preference and passes it to configurar_inicio_windows, which writes or removes
 * the entry under a lock and only then saves the preference. The two joining functions quote an
 * argument list, one by the Windows rules and one by the Desktop Entry rules, for the
 * crear_comando_inicio of each system.
 */
#include "inicio_windows/autostart.hpp"

#include <mutex>
#include <string_view>
#include <system_error>

#include "inicio_windows/entrada_inicio.hpp"
#include "inicio_windows/preferencias.hpp"

namespace inicio_windows {
namespace {

const char* TEXTO_CAMBIO = "No se pudo cambiar el inicio con Windows: ";

// The GUI thread (start-up) and the tray thread (its toggle) both rewrite the entry.
std::mutex& cerrojo_entrada() {
    static std::mutex cerrojo;
    return cerrojo;
}

// The characters escaped here are also in `reservados`, so their presence already forces the
// quotes. A percent sign is not, so 50% becomes 50%% without quotes.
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
        // Backslashes are counted, not written, until the next character shows whether they need
        // doubling: one backslash before a quote becomes three, two for itself and one for the
        // quote.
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
    // Quoting comes first and the value escapes second, because a reader undoes them in reverse. A
    // $ becomes \$ inside the quotes and \\$ in the file; one backslash ends up as four.
    return escapar_valor(linea);
}

bool estado_inicio_windows() {
    auto guardado = leer_entrada_inicio();
    // A program that has since moved builds a different command, so its old entry counts as off.
    return guardado && *guardado == crear_comando_inicio();
}

void configurar_inicio_windows(bool habilitado) {
    {
        // Held for the entry alone; guardar_preferencias takes its own lock afterwards.
        std::lock_guard<std::mutex> cerrado(cerrojo_entrada());
        try {
            escribir_entrada_inicio(habilitado ? std::optional<std::string>(crear_comando_inicio())
                                               : std::nullopt);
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
    // With no stored choice, start at login is turned on and the call below stores that.
    bool habilitado = true;
    if (valor != preferencias.end()) {
        if (!valor->is_boolean()) {
            throw ErrorDatos("La preferencia de inicio con Windows no es valida.");
        }
        habilitado = valor->get<bool>();
    }
    // Runs even when the choice has not changed, which refreshes an entry holding an outdated
    // program path.
    configurar_inicio_windows(habilitado);
    return habilitado;
}

}  // namespace inicio_windows
