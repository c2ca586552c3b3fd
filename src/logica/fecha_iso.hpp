#pragma once
// Reading dates that come from outside the program (backup files) in the ISO 8601 forms.
//
// The program itself writes only "YYYY-MM-DD"; an outside file may carry the other forms of
// the standard, which are told apart so that the caller can say which rule was broken.

#include <chrono>
#include <string>
#include <string_view>
#include <variant>

namespace logica {

// What a text turned out to be.
struct FechaExtendida {  // "YYYY-MM-DD", a real calendar date
    std::chrono::year_month_day fecha;
};
struct FechaOtraForma {  // a real date in another ISO form: "YYYYMMDD", "YYYY-Www-D", ...
    std::chrono::year_month_day fecha;
};
struct FechaInvalida {  // no ISO 8601 date; `detalle` says why, in Spanish
    std::string detalle;
};
using LecturaFecha = std::variant<FechaExtendida, FechaOtraForma, FechaInvalida>;

LecturaFecha leer_fecha_iso(std::string_view texto);

// A date, or a date and time ("T" or a blank between them; hours with optional minutes,
// seconds, fraction and zone). Answers the reason in Spanish when it is not one; "" when it is.
std::string validar_fecha_hora_iso(std::string_view texto);

}  // namespace logica
