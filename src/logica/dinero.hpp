#pragma once
// The money text shared by the screens, the reports and the reminders.

#include <string>
#include <string_view>

namespace logica {

// Symbol, then the amount with thousands commas and two decimals (exact halves to even); a
// minus sign goes between symbol and digits: "$1,000.00", "$-80.00".
std::string texto_dinero(double cantidad, std::string_view simbolo);

}  // namespace logica
