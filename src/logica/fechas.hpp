#pragma once
// Text forms of dates: "YYYY-MM-DD", "YYYY-MM" and "YYYY-MM-DD HH:MM:SS". Made and read here only.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "logica/reloj.hpp"

namespace logica {

std::string texto_fecha(std::chrono::year_month_day fecha);
std::string texto_mes(std::chrono::year_month mes);
std::string texto_fecha_hora(reloj::Instante instante);

// Strict readers: exactly the digits and dashes of the form, and a real calendar date.
std::optional<std::chrono::year_month_day> leer_fecha(std::string_view texto);
std::optional<std::chrono::year_month> leer_mes(std::string_view texto);

// Local "now" and "today" as text.
std::string ahora_texto();
std::string hoy_texto();

}  // namespace logica
