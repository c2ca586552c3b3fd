#pragma once
// Text bounds that let an index on `fecha` narrow a filter made with SQLite's date functions.
//
// The date functions read more than the program's own "YYYY-MM-DD HH:MM:SS": a time-zone suffix
// moves the moment by up to a day, and depending on SQLite's version an impossible day
// ("2024-02-31") or "24:00:00" rolls on by up to three days. Every such text still sorts within a
// few days of the key it reads as, so the bounds below are widened by those days and the exact
// date-function test is kept beside them: the pair gives the same rows as the test alone, for every
// date written as text.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace logica {

struct RangoTexto {
    std::string desde;  // inclusive
    std::string hasta;  // exclusive
};

// Bounds for the texts that can read as a day of the month `mes`.
RangoTexto rango_de_mes(std::chrono::year_month mes);
// Bounds for the texts that can read as a day from `desde` to `hasta`, both included.
RangoTexto rango_de_dias(std::chrono::sys_days desde, std::chrono::sys_days hasta);

// A day key as SQLite's date function writes it, "YYYY-MM-DD", also with an impossible day
// (older SQLite versions keep "2024-02-30" as it is), as the day it falls on.
std::optional<std::chrono::sys_days> dia_de_clave(std::string_view clave);

// The key of the day ("YYYY-MM-DD", `largo` 10) or month ("YYYY-MM", `largo` 7) of a fecha in
// the program's own form, "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS" with a real date and time; no
// value for any other text, whose key only SQLite's date functions can tell.
std::optional<std::string_view> clave_directa(std::string_view fecha, size_t largo);
// Whether what follows the date in such a text is nothing or a real " HH:MM:SS": with a date
// already known to be real, the text then reads as that date.
bool hora_directa(std::string_view fecha);

}  // namespace logica
