#pragma once
// The savings goals screen: goals with a target and an optional date, contributions and
// withdrawals recorded against them, a card per goal with its progress and an estimate of when
// it will be reached, and a paged history window to correct or delete what was recorded.
// Goal movements are a savings record only; they change no balance.

#include <chrono>
#include <string>

#include "logica/metas_ahorro.hpp"

namespace app {

// Clears the content area and builds the screen.
void metas_ahorro();

// The estimate line of a goal's card on day `hoy`: completed, its target date (passed or not),
// the month it will be reached at the pace since the first contribution, or an invitation to
// record contributions.
std::string texto_estimacion(const logica::MetaAhorro& meta, std::chrono::year_month_day hoy);

}  // namespace app
