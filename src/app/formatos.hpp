#pragma once
// Text forms of money, dates and months, and the small arithmetic the screens share. Pure
// functions: no window, no database.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "conexion/ini.hpp"

namespace app {

// Symbol, then the amount with thousands commas and two decimals (exact halves to even); a
// minus sign goes between symbol and digits: "$1,000.00", "$-80.00".
std::string formato_dinero(double cantidad, std::string_view simbolo);

// "5 mar 2025", or "5 mar 2025 14:07" with the time. A value that does not read as an ISO date
// (or date and time) comes back unchanged; no value gives "".
std::string _fecha_legible(const std::optional<std::string>& valor, bool incluir_hora = false);

std::string _mes_iso(std::chrono::year_month_day mes);    // "2025-03"
std::string _texto_mes(std::chrono::year_month_day mes);  // "Marzo 2025"
// The first day of the month `cantidad` months after `mes` (may be negative).
std::chrono::year_month_day _desplazar_mes(std::chrono::year_month_day mes, long long cantidad);
// The first day of the current month, by the program's clock.
std::chrono::year_month_day primer_dia_mes_actual();

// The amount typed in `valor` by the shared rule of money fields (logica::leer_monto_escrito:
// a point or a comma as the decimal mark, at most two decimals, above zero, up to the
// ceiling). No value otherwise; shows nothing.
std::optional<double> _monto_ingresado(std::string_view valor);
// An amount as a form shows it for editing, so that saving it unchanged passes the rule:
// "12" for whole amounts, "12.5" for cents, every digit otherwise.
std::string texto_cantidad(double cantidad);

// Width in pixels of a progress bar's fill on a track `ancho` pixels wide.
int ancho_relleno(int ancho, double porcentaje);
// Units the content scrolls for a wheel event of `delta` (negative = up).
int unidades_rueda(int delta);

// The text without blanks around it.
using conexion::recortar;
// Characters (not bytes) of UTF-8 text.
std::size_t contar_caracteres(std::string_view texto);

}  // namespace app
