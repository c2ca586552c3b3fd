#pragma once
// Amounts as statements write them, read exactly: the digits are put in the C form and converted
// with std::from_chars, so neither the locale nor a stray letter can change the value.

#include <optional>
#include <string_view>
#include <vector>

namespace logica::importacion {

// The decimal mark a whole column of amounts shows: the last mark of "1.234,56", the mark a
// value uses twice is the other one ("1.234.567"), a lone mark before anything but three digits
// is decimal ("12,5"). A column that shows nothing but lone marks before three digits writes
// thousands, and its decimal mark is the other one. Nothing when the values contradict each
// other.
std::optional<char> detectar_decimal(const std::vector<std::string_view>& valores);

// Reads a signed amount with `decimal` as the decimal mark. With `con_miles`, the other mark,
// blanks and apostrophes may group thousands (three digits after each); a leading or trailing
// "-", a leading "+", parentheses and a "$" or "€" around the number are understood. Nothing
// when the text is not such an amount or its value is not a finite number.
std::optional<double> leer_importe(std::string_view texto, char decimal, bool con_miles);

}  // namespace logica::importacion
