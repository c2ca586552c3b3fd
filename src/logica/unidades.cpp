/*
 * Cleans unit names, checks quantities and converts them between units. A conversion compares the
 * cleaned names first, and only when they differ looks for both at once in the mass table and then
 * in the volume table. Callers that do not want the exception use the variant that prints the
 * message and answers no value.
 */
#include "logica/unidades.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "conexion/ini.hpp"
#include "logica/llamada.hpp"

namespace logica {
namespace {

std::string limpiar(std::string_view unidad) {
    return conexion::minusculas_ascii(conexion::recortar(unidad));
}

// Answers a pointer into the table itself, so the table must outlive it, as the constexpr tables
// do.
template <std::size_t N>
const FactorUnidad* buscar(const std::array<FactorUnidad, N>& tabla, std::string_view unidad) {
    auto it = std::find_if(tabla.begin(), tabla.end(),
                           [&](const FactorUnidad& f) { return f.unidad == unidad; });
    return it == tabla.end() ? nullptr : &*it;
}

// In what en_tabla answers, either both pointers are set or both are null, so testing origen is
// enough.
struct Par {
    const FactorUnidad* origen = nullptr;
    const FactorUnidad* destino = nullptr;
};

// Both units' entries in `tabla`, or an empty pair when the table lacks either.
template <std::size_t N>
Par en_tabla(const std::array<FactorUnidad, N>& tabla, std::string_view origen,
             std::string_view destino) {
    Par par{buscar(tabla, origen), buscar(tabla, destino)};
    return par.origen != nullptr && par.destino != nullptr ? par : Par{};
}

}  // namespace

bool _cantidad_positiva(double cantidad) {
    return cantidad > 0.0 && std::isfinite(cantidad);
}
bool _cantidad_no_negativa(double cantidad) {
    return cantidad >= 0.0 && std::isfinite(cantidad);
}

std::optional<std::string> normalizar_unidad(std::string_view unidad) {
    std::string limpia = limpiar(unidad);
    if (std::find(UNIDADES.begin(), UNIDADES.end(), limpia) == UNIDADES.end()) {
        return std::nullopt;
    }
    return limpia;
}

double convertir_cantidad(double cantidad, std::string_view unidad_origen,
                          std::string_view unidad_producto) {
    std::string origen = limpiar(unidad_origen);
    std::string destino = limpiar(unidad_producto);
    if (origen == destino) {
        return cantidad;
    }
    Par par = en_tabla(UNIDADES_MASA, origen, destino);
    if (par.origen == nullptr) {
        par = en_tabla(UNIDADES_VOLUMEN, origen, destino);
    }
    // The base check is for pieza, which shares the mass table: pieza to kg finds both entries,
    // but their bases differ, so it is refused.
    if (par.origen == nullptr || par.origen->base != par.destino->base) {
        throw std::invalid_argument(MENSAJE_UNIDADES_INCOMPATIBLES);
    }
    // To the base and out again: 500 g to kg is 500 × 0.001 / 1 = 0.5.
    return cantidad * par.origen->factor / par.destino->factor;
}

std::optional<double> _convertir_o_informar(std::string_view accion, double cantidad,
                                            std::string_view unidad_origen,
                                            std::string_view unidad_producto) {
    try {
        return convertir_cantidad(cantidad, unidad_origen, unidad_producto);
    } catch (const std::invalid_argument& error) {
        imprimir_error(accion, error.what());
        return std::nullopt;
    }
}

}  // namespace logica
