/*
 * Turns the raw text of config.ini into settings with defaults, and back. Each reader loads the
 * file into a fresh model; each writer loads it, changes its own keys and writes the whole model
 * out, so other settings survive. Names and symbols pass through one helper in both directions, so
 * a blank is replaced by its default on saving as well as on reading.
 */
#include "conexion/configuracion.hpp"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "conexion/ini.hpp"
#include "conexion/rutas.hpp"

namespace conexion {
namespace {

constexpr int kDiasAvisoPorDefecto = 3;

// Absent and blank count alike: no value or "  " gives `defecto`, " Ana " gives "Ana".
std::string o_por_defecto(const std::optional<std::string>& valor, const std::string& defecto) {
    std::string limpio = recortar(valor.value_or(""));
    return limpio.empty() ? defecto : limpio;
}

}  // namespace

std::optional<long long> leer_entero(const std::string& texto) {
    std::string limpio = recortar(texto);
    std::string_view digitos = limpio;
    // from_chars takes a leading minus but no plus, so the plus is dropped here. A minus right
    // after it must then be refused by hand, or "+-5" would read as -5.
    if (!digitos.empty() && digitos.front() == '+') {
        digitos.remove_prefix(1);
        if (!digitos.empty() && digitos.front() == '-') {
            return std::nullopt;
        }
    }
    long long valor = 0;
    auto [fin, error] = std::from_chars(digitos.data(), digitos.data() + digitos.size(), valor);
    // The parse must use up the text: "3 dias" and "3.5" stop early and give no value, as does a
    // number too big for long long.
    if (digitos.empty() || error != std::errc{} || fin != digitos.data() + digitos.size()) {
        return std::nullopt;
    }
    return valor;
}

ConfiguracionNegocio obtener_configuracion_negocio() {
    ModeloIni ini = ModeloIni::leer(RUTA_CONFIG());
    return ConfiguracionNegocio{
        .nombre = o_por_defecto(ini.valor("negocio", "nombre"), "Fondara"),
        .moneda = mayusculas_ascii(o_por_defecto(ini.valor("negocio", "moneda"), "MXN")),
        .simbolo = o_por_defecto(ini.valor("negocio", "simbolo"), "$"),
        .logo = recortar(ini.valor("negocio", "logo").value_or("")),
    };
}

void guardar_configuracion_negocio(const std::string& nombre, const std::string& moneda,
                                   const std::string& simbolo, const std::string& logo) {
    ModeloIni ini = ModeloIni::leer(RUTA_CONFIG());
    ini.fijar("negocio", "nombre", o_por_defecto(nombre, "Fondara"));
    ini.fijar("negocio", "moneda", mayusculas_ascii(o_por_defecto(moneda, "MXN")));
    ini.fijar("negocio", "simbolo", o_por_defecto(simbolo, "$"));
    ini.fijar("negocio", "logo", recortar(logo));
    ini.escribir(RUTA_CONFIG());
}

std::optional<std::string> obtener_clave_admin() {
    std::string clave =
        recortar(ModeloIni::leer(RUTA_CONFIG()).valor("admin", "master_key").value_or(""));
    if (clave.empty()) {
        return std::nullopt;
    }
    return clave;
}

int obtener_dias_aviso_caducidad() {
    auto texto = ModeloIni::leer(RUTA_CONFIG()).valor("inventario", "dias_aviso_caducidad");
    if (!texto) {
        return kDiasAvisoPorDefecto;
    }
    auto dias = leer_entero(*texto);
    // Guards the narrowing to int: 3000000000 gives 3. Negatives need no check here, since the
    // clamp below lifts them to 0.
    if (!dias || *dias > std::numeric_limits<int>::max()) {
        return kDiasAvisoPorDefecto;
    }
    return static_cast<int>(std::max(0LL, *dias));
}

void guardar_dias_aviso_caducidad(long long dias) {
    ModeloIni ini = ModeloIni::leer(RUTA_CONFIG());
    ini.fijar("inventario", "dias_aviso_caducidad", std::to_string(std::max(0LL, dias)));
    ini.escribir(RUTA_CONFIG());
}

void guardar_dias_aviso_caducidad(const std::string& dias) {
    // Parsed before the file is touched, so bad text throws with nothing written. "-4" is a valid
    // number and is stored as 0.
    auto numero = leer_entero(dias);
    if (!numero) {
        throw std::invalid_argument("dias_aviso_caducidad debe ser un numero entero");
    }
    guardar_dias_aviso_caducidad(*numero);
}

}  // namespace conexion
