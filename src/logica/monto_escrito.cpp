/*
 * Turns typed money into a double by cutting the text at its first point or comma, checking both
 * halves as text and converting only what passed.
 */
#include "logica/monto_escrito.hpp"

#include <charconv>
#include <string>

#include "conexion/ini.hpp"

namespace logica {

MontoEscrito leer_monto_escrito(std::string_view texto) {
    std::string limpio = conexion::recortar(texto);
    std::string_view resto = limpio;
    bool negativo = false;
    if (!resto.empty() && (resto.front() == '+' || resto.front() == '-')) {
        negativo = resto.front() == '-';
        resto.remove_prefix(1);
    }
    std::size_t marca = resto.find_first_of(".,");
    std::string_view enteros = resto.substr(0, marca);
    std::string_view decimales =
        marca == std::string_view::npos ? std::string_view() : resto.substr(marca + 1);
    auto solo_digitos = [](std::string_view s) {
        return s.find_first_not_of("0123456789") == std::string_view::npos;
    };
    // A second mark stays in the decimals and fails the digit test, so "1,234.50" is not a number,
    // while "5." passes with no decimals.
    if (enteros.size() + decimales.size() == 0 || !solo_digitos(enteros) ||
        !solo_digitos(decimales)) {
        return {.fallo = FalloMonto::no_es_numero};
    }
    bool cero =
        (std::string(enteros) + std::string(decimales)).find_first_not_of('0') == std::string::npos;
    // Tested before the number of decimals, so "0.000" is reported as not positive.
    if (negativo || cero) {
        return {.fallo = FalloMonto::no_es_positivo};
    }
    if (decimales.size() > 2) {
        return {.fallo = FalloMonto::demasiados_decimales};
    }
    // Leading zeros do not count towards the limit: "000123" has 3 digits and ".5" has 0. Counting
    // digits as text refuses a long figure before it is converted.
    std::size_t primero = enteros.find_first_not_of('0');
    std::size_t cifras = primero == std::string_view::npos ? 0 : enteros.size() - primero;
    if (cifras > DIGITOS_ENTEROS_MAXIMOS) {
        return {.fallo = FalloMonto::demasiado_grande};
    }
    // from_chars ignores the process locale: "12.5" reads the same under a decimal-comma locale.
    std::string numero = std::string(enteros.empty() ? "0" : enteros) + "." +
                         std::string(decimales.empty() ? "0" : decimales);
    double valor = 0.0;
    std::from_chars(numero.data(), numero.data() + numero.size(), valor);
    return {.valor = valor, .fallo = std::nullopt};
}

}  // namespace logica
