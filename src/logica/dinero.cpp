#include "logica/dinero.hpp"

#include <cstdio>

namespace logica {

std::string texto_dinero(double cantidad, std::string_view simbolo) {
    // printf rounds the exact binary value, ties to even, as the money text asks.
    char crudo[400];
    std::snprintf(crudo, sizeof crudo, "%.2f", cantidad);
    std::string_view texto = crudo;
    std::size_t inicio = texto[0] == '-' ? 1 : 0;
    std::size_t punto = texto.find('.');
    if (punto == std::string_view::npos) {
        return std::string(simbolo) + std::string(texto);  // inf, nan
    }
    std::string resultado(simbolo);
    resultado += texto.substr(0, inicio);
    for (std::size_t i = inicio; i < punto; ++i) {
        if (i > inicio && (punto - i) % 3 == 0) {
            resultado += ',';
        }
        resultado += texto[i];
    }
    resultado += texto.substr(punto);
    return resultado;
}

}  // namespace logica
