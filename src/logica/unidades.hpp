#pragma once
// Units of a product and the conversion between units of the same kind.
//
// A product is kept in one of five units. Mass and volume units convert within their kind
// through a factor to a common base; "pieza" has a base of its own, so it converts to nothing
// else.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace logica {

struct FactorUnidad {
    std::string_view unidad;
    std::string_view base;
    double factor;  // to the base unit
};

inline constexpr std::array<std::string_view, 5> UNIDADES = {"pieza", "g", "kg", "ml", "l"};

inline constexpr std::array<FactorUnidad, 3> UNIDADES_MASA = {{
    {"g", "kg", 0.001},
    {"kg", "kg", 1.0},
    {"pieza", "pieza", 1.0},
}};

inline constexpr std::array<FactorUnidad, 2> UNIDADES_VOLUMEN = {{
    {"ml", "l", 0.001},
    {"l", "l", 1.0},
}};

inline constexpr const char* MENSAJE_UNIDADES_INCOMPATIBLES = "Las unidades no son compatibles.";

// Quantity rules shared by the stock operations; both refuse NaN and infinity.
bool _cantidad_positiva(double cantidad);
bool _cantidad_no_negativa(double cantidad);

// The unit trimmed and with A to Z in lower case; no value when it is not one of UNIDADES.
std::optional<std::string> normalizar_unidad(std::string_view unidad);

// `cantidad` given in `unidad_origen`, expressed in `unidad_producto`. Both names are trimmed and
// lower-cased first; equal names give the quantity unchanged, whatever the unit. Throws
// std::invalid_argument with MENSAJE_UNIDADES_INCOMPATIBLES when the units are of different
// kinds or unknown.
double convertir_cantidad(double cantidad, std::string_view unidad_origen,
                          std::string_view unidad_producto);

// For the operations that convert inside their transaction: the converted quantity, or no value
// after printing "Error al {accion}: Las unidades no son compatibles.".
std::optional<double> _convertir_o_informar(std::string_view accion, double cantidad,
                                            std::string_view unidad_origen,
                                            std::string_view unidad_producto);

}  // namespace logica
