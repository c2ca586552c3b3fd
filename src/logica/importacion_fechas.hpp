#pragma once
// Dates as statements write them. A date is first split into its numbers; which of two small
// numbers is the day is decided afterwards, from every date of the file together.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logica/importacion_lectores.hpp"

namespace logica::importacion {

// A date split into its numbers. When day and month are known (the numeric year-first forms
// "2024-12-31" and "20241231", or any form with the month as a word) `primero` is the month and
// `segundo` the day; otherwise they are the two numbers before the year, in the file's order.
struct FechaPartida {
    bool anio_primero = false;   // numeric, year first: the ISO-like forms
    bool mes_en_letras = false;  // the month written as a word ("05/ENE/2024")
    int anio = 0;
    int primero = 0;
    int segundo = 0;
    bool orden_conocido() const { return anio_primero || mes_en_letras; }
};

// Three groups of digits separated by "/", "-", "." or blanks, the year first (four digits) or
// last (four digits, or two: 70-99 are 19xx, the rest 20xx, and always 20xx after the QIF
// apostrophe, "12/31'24"), or eight digits as YYYYMMDD. The month may instead be a Spanish or
// English three-letter abbreviation in any case, before or after the day ("05/ENE/2024",
// "05-Jan-24", "Jan 05 2024", "2024-ene-05"). A time after a blank or "T" is ignored. Nothing
// when the text has no such shape, or is no real date in either order ("13/13/2024",
// "31/02/2024", "20241345").
std::optional<FechaPartida> partir_fecha(std::string_view texto);

// The order the dates show: `dia_mes` when some first number is above 12, `mes_dia` when some
// second number is, `detectar` when none is (the order cannot be told, unless it does not
// matter because every day equals its month: then `dia_mes`). Nothing when both happen.
std::optional<OrdenFecha> detectar_orden(const std::vector<FechaPartida>& fechas);

// "YYYY-MM-DD" of a real calendar date in the given order (`detectar` counts as `dia_mes`),
// or nothing ("31/02/2024", "20241345").
std::optional<std::string> fecha_iso(const FechaPartida& fecha, OrdenFecha orden);

// The order to read `fechas` in: the user's `elegida`, else the one they show. Nothing when
// they show none or contradict each other; `lectura` then holds the refusal (and asks for the
// order in the first case).
std::optional<OrdenFecha> resolver_orden(const std::vector<FechaPartida>& fechas,
                                         OrdenFecha elegida, LecturaImportacion& lectura);

}  // namespace logica::importacion
