#pragma once
// Accounts, passwords, sign-in and the master-key reset.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace logica {

struct DatosCuenta {
    std::string nombre;
    std::int64_t edad;
    std::string contrasena;
};

enum class ResultadoRestablecer { restablecida, clave_invalida, cuenta_no_encontrada, fallo };

// Text of the last failed account creation, or "".
extern std::string ULTIMO_ERROR;
std::string obtener_ultimo_error();

// Runs the schema check, then creates the account with its "Efectivo" wallet and the default
// categories in one transaction. On failure ULTIMO_ERROR holds the reason.
bool crear_cuenta(const std::string& nombre, std::int64_t edad, const std::string& contrasena);

// The id of the first account (by id) named exactly `nombre` whose bcrypt hash matches.
std::optional<std::int64_t> buscar(const std::string& nombre, const std::string& contrasena);

// Replaces every plain-text password with its bcrypt hash.
bool migrar_contrasenas_existentes();

// Zero or one row (nombre, edad, contrasena).
std::vector<DatosCuenta> obtenerDatos(std::int64_t cuenta_id);

// Sets name, age and a fresh hash of the plain-text password; true whenever the statement ran.
bool editarCuenta(const std::string& nombre, std::int64_t edad, const std::string& contrasena,
                  std::int64_t id_cuenta);

ResultadoRestablecer restablecer_contrasena_admin(const std::string& nombre,
                                                  const std::string& nueva_contrasena,
                                                  const std::string& clave_maestra);

// The stored sign-in of older versions, which keeps nothing.
bool guardarSesion(std::optional<std::int64_t> cuenta_id);
bool cerrarSesion(std::optional<std::int64_t> cuenta_id);
std::optional<std::int64_t> obtener_sesion_activa();
struct FilaSesion {
    std::string nombre;
    std::string contrasena;
};
std::vector<FilaSesion> checar_sesion(std::int64_t cuenta_id);

}  // namespace logica
