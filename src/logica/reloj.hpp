#pragma once
// The one clock of the program: "now" and "today" in local time. Tests set it to fixed days.

#include <chrono>
#include <optional>

namespace logica::reloj {

using Instante = std::chrono::local_seconds;

// Local wall-clock time to the second (the set time while one is set).
Instante ahora();
// Today's local date.
std::chrono::year_month_day hoy();

// Test seam: fixes "now" to a moment; no value returns to the system clock.
void fijar(std::optional<Instante> instante);

}  // namespace logica::reloj
