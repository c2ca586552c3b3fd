#include "logica/reporte_comun.hpp"

#include <filesystem>

namespace logica {

void encabezado_documento(pdf::Documento& doc, const conexion::ConfiguracionNegocio& negocio,
                          const std::string& titulo, const std::string& cuenta) {
    std::error_code error;
    if (!negocio.logo.empty() && std::filesystem::exists(negocio.logo, error)) {
        doc.imagen(negocio.logo, 1.2 * pdf::PULGADA, 1.2 * pdf::PULGADA);
    }
    doc.titulo(negocio.nombre);
    doc.encabezado2(titulo);
    doc.parrafo("Cuenta: " + cuenta);
}

}  // namespace logica
