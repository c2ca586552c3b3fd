/*
 * Turns chrono dates, months and instants into fixed-width text, and reads the date and month
 * forms back. The readers check length and dashes, take the numbers through digitos, and let
 * chrono decide whether the result exists; a failure at any step gives no value. The functions for
 * the present moment pass what reloj answers to the same formatters.
 */
#include "logica/fechas.hpp"

#include <cstdio>

namespace logica {
namespace {

// Reads exactly `n` decimal digits at `pos`.
std::optional<int> digitos(std::string_view texto, size_t pos, size_t n) {
    if (pos + n > texto.size()) {
        return std::nullopt;
    }
    int valor = 0;
    for (size_t i = pos; i < pos + n; ++i) {
        char c = texto[i];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        valor = valor * 10 + (c - '0');
    }
    return valor;
}

}  // namespace

std::string texto_fecha(std::chrono::year_month_day fecha) {
    char buffer[16];
    // Zero padding makes texts with four-digit years sort in date order.
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(fecha.year()),
                  static_cast<unsigned>(fecha.month()), static_cast<unsigned>(fecha.day()));
    return buffer;
}

std::string texto_mes(std::chrono::year_month mes) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u", static_cast<int>(mes.year()),
                  static_cast<unsigned>(mes.month()));
    return buffer;
}

std::string texto_fecha_hora(reloj::Instante instante) {
    using namespace std::chrono;
    // floor rounds towards the past, even before 1970, so the remainder is a time of day and not a
    // negative one. The blank that opens the buffer's format separates it from the date.
    auto dia = floor<days>(instante);
    hh_mm_ss<seconds> hora{instante - dia};
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, " %02d:%02d:%02d", static_cast<int>(hora.hours().count()),
                  static_cast<int>(hora.minutes().count()),
                  static_cast<int>(hora.seconds().count()));
    return texto_fecha(year_month_day{dia}) + buffer;
}

std::optional<std::chrono::year_month_day> leer_fecha(std::string_view texto) {
    // The length is tested first, so that positions 4 and 7 exist when they are read.
    if (texto.size() != 10 || texto[4] != '-' || texto[7] != '-') {
        return std::nullopt;
    }
    auto anio = digitos(texto, 0, 4);
    auto mes = digitos(texto, 5, 2);
    auto dia = digitos(texto, 8, 2);
    if (!anio || !mes || !dia) {
        return std::nullopt;
    }
    std::chrono::year_month_day fecha{std::chrono::year{*anio},
                                      std::chrono::month{static_cast<unsigned>(*mes)},
                                      std::chrono::day{static_cast<unsigned>(*dia)}};
    // Digits alone would let 2026-02-30 or a month 13 through.
    if (!fecha.ok()) {
        return std::nullopt;
    }
    return fecha;
}

std::optional<std::chrono::year_month> leer_mes(std::string_view texto) {
    if (texto.size() != 7 || texto[4] != '-') {
        return std::nullopt;
    }
    auto anio = digitos(texto, 0, 4);
    auto mes = digitos(texto, 5, 2);
    if (!anio || !mes) {
        return std::nullopt;
    }
    std::chrono::year_month resultado{std::chrono::year{*anio},
                                      std::chrono::month{static_cast<unsigned>(*mes)}};
    // The two digits may still be 00 or 13 and above, which are no month.
    if (!resultado.ok()) {
        return std::nullopt;
    }
    return resultado;
}

std::string ahora_texto() {
    return texto_fecha_hora(reloj::ahora());
}

std::string hoy_texto() {
    return texto_fecha(reloj::hoy());
}

}  // namespace logica
