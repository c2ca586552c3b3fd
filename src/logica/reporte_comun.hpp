#pragma once
// The opening of every PDF document the program writes.

#include <string>

#include "conexion/configuracion.hpp"
#include "logica/pdf_flujo.hpp"

namespace logica {

// The logo (when one is configured and the file exists; an unreadable one throws), the
// business name as title, the document's heading and "Cuenta: {cuenta}".
void encabezado_documento(pdf::Documento& doc, const conexion::ConfiguracionNegocio& negocio,
                          const std::string& titulo, const std::string& cuenta);

}  // namespace logica
