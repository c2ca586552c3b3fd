/*
 * Writes the shared opening of a PDF document into the flow the caller passes in, logo first and
 * account line last.
 */
#include "logica/reporte_comun.hpp"

#include <filesystem>

#include "plataforma/archivos.hpp"

namespace logica {

void encabezado_documento(pdf::Documento& doc, const conexion::ConfiguracionNegocio& negocio,
                          const std::string& titulo, const std::string& cuenta) {
    std::error_code error;
    const auto logo = plataforma::ruta_utf8(negocio.logo);
    // With the error code, a path that cannot be checked counts as absent instead of throwing.
    if (!negocio.logo.empty() && std::filesystem::exists(logo, error)) {
        doc.imagen(logo, 1.2 * pdf::PULGADA, 1.2 * pdf::PULGADA);
    }
    doc.titulo(negocio.nombre);
    doc.encabezado2(titulo);
    doc.parrafo("Cuenta: " + cuenta);
}

}  // namespace logica
