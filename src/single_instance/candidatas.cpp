#include "single_instance/candidatas.hpp"

#include <algorithm>

#include "plataforma/archivos.hpp"
#include "single_instance/plegado.hpp"

namespace single_instance {

namespace {

// The last part of a path by the system's own rules ("\\" separates too on Windows).
std::string nombre_de_archivo(std::string_view ruta) {
    return plataforma::texto_ruta(plataforma::ruta_utf8(ruta).filename());
}

}  // namespace

bool mismo_ejecutable(std::string_view ruta, std::string_view nombre) {
    return plegar(nombre_de_archivo(ruta)) == plegar(nombre_de_archivo(nombre));
}

void ordenar_candidatas(std::vector<Candidata>& candidatas, std::string_view titulo_preferido) {
    const std::string preferido = plegar(titulo_preferido);
    std::stable_partition(candidatas.begin(), candidatas.end(),
                          [&](const Candidata& c) { return plegar(c.titulo) == preferido; });
}

}  // namespace single_instance
