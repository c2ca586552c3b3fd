/*
 * Passes settings between the rest of the program and the conexion functions that store them,
 * turning refusals and write errors into a plain false. Required fields and the number of days are
 * checked before the storage function is called, so input refused by those checks never reaches
 * it.
 */
#include "logica/configuracion.hpp"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "conexion/ini.hpp"
#include "logica/llamada.hpp"

namespace logica {

conexion::ConfiguracionNegocio obtener_configuracion() {
    return conexion::obtener_configuracion_negocio();
}

bool guardar_configuracion(const std::string& nombre, const std::string& moneda,
                           const std::string& simbolo, const std::string& logo) {
    // Trimming serves only this test; the fields are handed over below as they were given. The
    // logo is not tested because it may be blank.
    if (conexion::recortar(nombre).empty() || conexion::recortar(moneda).empty() ||
        conexion::recortar(simbolo).empty()) {
        return false;
    }
    try {
        conexion::guardar_configuracion_negocio(nombre, moneda, simbolo, logo);
        return true;
    } catch (const std::invalid_argument&) {
        // Bad input ends here without a printed line, unlike the system error below, which the
        // user could not tell from a refused field otherwise.
        return false;  // a line break inside a field: refused like a blank one, file untouched
    } catch (const std::system_error& error) {
        imprimir_error("guardar configuracion", error.what());
        return false;
    }
}

ConfiguracionInventario obtener_configuracion_inventario() {
    return {conexion::obtener_dias_aviso_caducidad()};
}

bool guardar_configuracion_inventario(const std::string& dias) {
    // Zero is a valid number of days. A text that is not a whole number gives no value, which must
    // be tested before the number is read.
    auto numero = conexion::leer_entero(dias);
    if (!numero || *numero < 0) {
        return false;
    }
    try {
        conexion::guardar_dias_aviso_caducidad(*numero);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace logica
