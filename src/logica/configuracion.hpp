#pragma once
// The domain's view of the business settings in config.ini.

#include <string>

#include "conexion/configuracion.hpp"

namespace logica {

conexion::ConfiguracionNegocio obtener_configuracion();

// False without writing when nombre, moneda or simbolo is blank, or when any field holds a line
// break or a NUL inside it; false with its printed line when the file cannot be written.
bool guardar_configuracion(const std::string& nombre, const std::string& moneda,
                           const std::string& simbolo, const std::string& logo = "");

struct ConfiguracionInventario {
    int dias_aviso_caducidad;
};
ConfiguracionInventario obtener_configuracion_inventario();

// False (nothing printed) when dias is not a whole number, is negative, or cannot be written.
bool guardar_configuracion_inventario(const std::string& dias);

}  // namespace logica
