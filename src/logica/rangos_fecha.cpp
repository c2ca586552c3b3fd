/*
 * Turns months and day spans into text bounds wider than the dates asked for, and reads day keys
 * back into calendar days. The range builders share the two margins below. The key readers check
 * length, separators and digits before doing arithmetic, and clave_directa relies on hora_directa
 * to settle the length first.
 */
#include "logica/rangos_fecha.hpp"

#include "logica/fechas.hpp"

namespace logica {
namespace {

using namespace std::chrono;

// An impossible day rolls at most three days on ("2023-02-31" reads as 2023-03-03); a time of
// 24:00 or a time-zone suffix moves a day at most one day either way.
constexpr days kAntes{4};
// One day for the time-zone shift and one more because the upper bound is exclusive.
constexpr days kDespues{2};

bool digitos(std::string_view t, size_t desde, size_t hasta) {
    for (size_t i = desde; i < hasta; ++i) {
        if (t[i] < '0' || t[i] > '9') {
            return false;
        }
    }
    return true;
}

// Reads two characters as a number, so callers run digitos over them first.
int numero(std::string_view t, size_t pos) {
    return (t[pos] - '0') * 10 + (t[pos + 1] - '0');
}

}  // namespace

RangoTexto rango_de_mes(year_month mes) {
    sys_days primero{mes / day{1}};
    sys_days siguiente{(mes + months{1}) / day{1}};
    // March 2024 gives 2024-02-26 and 2024-04-02, so texts dated April 1 still fall inside.
    return {texto_fecha(year_month_day{primero - kAntes}),
            texto_fecha(year_month_day{siguiente + kDespues - days{1}})};
}

RangoTexto rango_de_dias(sys_days desde, sys_days hasta) {
    return {texto_fecha(year_month_day{desde - kAntes}),
            texto_fecha(year_month_day{hasta + kDespues})};
}

std::optional<sys_days> dia_de_clave(std::string_view clave) {
    if (clave.size() != 10 || clave[4] != '-' || clave[7] != '-' || !digitos(clave, 0, 4) ||
        !digitos(clave, 5, 7) || !digitos(clave, 8, 10)) {
        return std::nullopt;
    }
    year_month mes{year{numero(clave, 0) * 100 + numero(clave, 2)},
                   month{static_cast<unsigned>(numero(clave, 5))}};
    int dia = numero(clave, 8);
    if (!mes.ok() || dia == 0) {
        return std::nullopt;
    }
    // Counting from the first of the month lets an impossible day roll on: "2023-02-31" is
    // February 1 plus 30 days, 2023-03-03.
    return sys_days{mes / day{1}} + days{dia - 1};
}

bool hora_directa(std::string_view fecha) {
    if (fecha.size() == 10) {
        return true;
    }
    return fecha.size() == 19 && fecha[10] == ' ' && fecha[13] == ':' && fecha[16] == ':' &&
           digitos(fecha, 11, 13) && digitos(fecha, 14, 16) && digitos(fecha, 17, 19) &&
           numero(fecha, 11) <= 23 && numero(fecha, 14) <= 59 && numero(fecha, 17) <= 59;
}

std::optional<std::string_view> clave_directa(std::string_view fecha, size_t largo) {
    if (!hora_directa(fecha) || !leer_fecha(fecha.substr(0, 10))) {
        return std::nullopt;
    }
    // The view points into the caller's text and is valid only as long as that text.
    return fecha.substr(0, largo);
}

}  // namespace logica
