#include "single_instance/candidatas.hpp"

#include <algorithm>

#include "single_instance/plegado.hpp"

namespace single_instance {

namespace {

std::string_view nombre_de_archivo(std::string_view ruta) {
    const auto barra = ruta.find_last_of('/');
    return barra == std::string_view::npos ? ruta : ruta.substr(barra + 1);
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
