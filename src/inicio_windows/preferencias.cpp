/*
 * Reads and rewrites the small JSON file of user preferences. A read goes through leer_archivo,
 * which fetches the text within a size limit, and interpretar, which parses it and insists on an
 * object. guardar_preferencias does that same read, overlays the changes and replaces the file,
 * all under the write lock. Plain readers take no lock and rely on the file being replaced whole.
 */
#include "inicio_windows/preferencias.hpp"

#include <limits>
#include <mutex>
#include <string>
#include <system_error>

#include "inicio_windows/archivo.hpp"
#include "plataforma/archivos.hpp"

namespace inicio_windows {
namespace {

constexpr const char* CARPETA = "Fondara Personales";
constexpr const char* ARCHIVO = "preferencias.json";
// Two keys live in the file; anything near this size is not a preferences file.
constexpr std::size_t TAMANO_MAXIMO = 1 << 20;
// Deeper nesting than this under an unknown key is refused rather than walked.
constexpr int PROFUNDIDAD_MAXIMA = 64;

const char* TEXTO_NO_OBJETO = "El archivo de preferencias debe contener un objeto JSON.";
const char* TEXTO_ID_INVALIDO = "El identificador de cuenta debe ser un entero positivo.";

std::mutex& cerrojo_escritura() {
    static std::mutex cerrojo;
    return cerrojo;
}

std::optional<std::filesystem::path>& carpeta_fijada() {
    static std::optional<std::filesystem::path> carpeta;
    return carpeta;
}

[[noreturn]] void fallo_lectura(const std::string& detalle) {
    throw ErrorDatos("No se pudieron leer las preferencias: " + detalle);
}

// The whole file, or no value when there is none. Anything but a regular file (a FIFO, a
// device) is refused without waiting on it.
std::optional<std::string> leer_archivo(const std::filesystem::path& ruta) {
    try {
        return plataforma::leer_archivo_regular(ruta, TAMANO_MAXIMO);
    } catch (const std::system_error& error) {
        // Comparing with std::errc goes by error condition, so a system-specific code that maps to
        // the condition matches too.
        if (error.code() == std::errc::file_too_large) {
            fallo_lectura("el archivo ocupa mas de 1 MB");
        }
        if (error.code() == std::errc::invalid_argument) {
            fallo_lectura("no es un archivo regular");
        }
        fallo_lectura(error.code().message());
    }
}

// Unrelated to the library's exceptions, so the depth limit gets its own catch and message.
struct DemasiadoProfundo {};

Preferencias interpretar(const std::string& texto) {
    Preferencias documento;
    try {
        documento = Preferencias::parse(
            texto, [](int profundidad, Preferencias::parse_event_t, Preferencias&) {
                // Throwing stops the parse at once, while returning true keeps every value that
                // was read.
                if (profundidad > PROFUNDIDAD_MAXIMA) {
                    throw DemasiadoProfundo{};
                }
                return true;
            });
    } catch (const Preferencias::exception& error) {
        fallo_lectura(error.what());
    } catch (const DemasiadoProfundo&) {
        fallo_lectura("el JSON anida mas de 64 niveles");
    }
    // Valid JSON such as [1] or 3 gets this far; it is refused because the callers look up and set
    // keys.
    if (!documento.is_object()) {
        throw ErrorDatos(TEXTO_NO_OBJETO);
    }
    return documento;
}

}  // namespace

std::filesystem::path RUTA_PREFERENCIAS() {
    // Checked before the cached path, so a fixed folder takes effect even when the static below is
    // already set.
    if (carpeta_fijada()) {
        return *carpeta_fijada() / CARPETA / ARCHIVO;
    }
    static const std::filesystem::path ruta =
        plataforma::carpeta_configuracion_usuario() / CARPETA / ARCHIVO;
    return ruta;
}

// No lock guards the folder, so this must not run while another thread asks for the path.
void fijar_carpeta_preferencias(std::optional<std::filesystem::path> carpeta) {
    carpeta_fijada() = std::move(carpeta);
}

Preferencias leer_preferencias() {
    auto texto = leer_archivo(RUTA_PREFERENCIAS());
    return texto ? interpretar(*texto) : Preferencias::object();
}

void guardar_preferencias(const Preferencias& cambios) {
    // The lock must cover the read as well: two threads starting from the same old file would each
    // write it back without the other's change. leer_preferencias does not take this mutex, which
    // could not be locked twice by one thread.
    std::lock_guard<std::mutex> cerrado(cerrojo_escritura());
    Preferencias preferencias = leer_preferencias();
    for (const auto& [clave, valor] : cambios.items()) {
        // Replaces the value whole; a nested object is not merged.
        preferencias[clave] = valor;
    }
    try {
        reemplazar_archivo(RUTA_PREFERENCIAS(), texto_preferencias(preferencias));
    } catch (const std::system_error& error) {
        throw ErrorSistema("No se pudieron guardar las preferencias: " + error.code().message());
    }
}

std::optional<std::int64_t> obtener_cuenta_recordatorios() {
    Preferencias preferencias = leer_preferencias();
    auto valor = preferencias.find("cuenta_recordatorios_id");
    if (valor == preferencias.end()) {
        return std::nullopt;
    }
    if (valor->is_number_unsigned()) {
        auto id = valor->get<std::uint64_t>();
        // The parser holds non-negative integers as unsigned, so a usable id from the file takes
        // this branch. 9223372036854775808, one above the int64 maximum, would not survive the
        // cast and gives no value instead.
        if (id > 0 && id <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return static_cast<std::int64_t>(id);
        }
        return std::nullopt;
    }
    if (valor->is_number_integer() && valor->get<std::int64_t>() > 0) {
        return valor->get<std::int64_t>();
    }
    // A number written as 1.0 is a float to the parser, so it ends here like a string or null.
    return std::nullopt;
}

void guardar_cuenta_recordatorios(std::int64_t cuenta_id) {
    if (cuenta_id <= 0) {
        throw ErrorDatos(TEXTO_ID_INVALIDO);
    }
    // A list of pairs that each start with a text becomes an object: id 7 gives
    // {"cuenta_recordatorios_id": 7}, not an array.
    guardar_preferencias({{"cuenta_recordatorios_id", cuenta_id}});
}

std::string texto_preferencias(const Preferencias& preferencias) {
    return preferencias.dump(2, ' ', false);
}

}  // namespace inicio_windows
