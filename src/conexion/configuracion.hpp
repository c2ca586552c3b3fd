#pragma once
// The business settings kept in config.ini. Every reader reads the file afresh.

#include <optional>
#include <string>

namespace conexion {

struct ConfiguracionNegocio {
    std::string nombre;   // "Fondara" when missing or blank
    std::string moneda;   // upper-cased; "MXN" when missing or blank
    std::string simbolo;  // "$" when missing or blank
    std::string logo;     // path of the logo image, "" for none
};

ConfiguracionNegocio obtener_configuracion_negocio();

// Rewrites config.ini keeping every other section and key in place (comments are dropped).
// Throws std::invalid_argument, writing nothing, when a value holds a line break or a NUL
// inside it, and std::system_error when the file cannot be written.
void guardar_configuracion_negocio(const std::string& nombre, const std::string& moneda = "MXN",
                                   const std::string& simbolo = "$", const std::string& logo = "");

// The trimmed master key of [admin], or no value when none is configured.
std::optional<std::string> obtener_clave_admin();

// [inventario] dias_aviso_caducidad: 3 when missing or not a whole number, 0 when negative.
int obtener_dias_aviso_caducidad();
// Writes max(0, dias). Throws std::invalid_argument when dias is not a whole number and
// std::system_error when the file cannot be written.
void guardar_dias_aviso_caducidad(const std::string& dias);
void guardar_dias_aviso_caducidad(long long dias);

// Reads a whole number in decimal digits with an optional sign and blanks around it.
std::optional<long long> leer_entero(const std::string& texto);

}  // namespace conexion
