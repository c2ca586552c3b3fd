#pragma once
// Money as a person types it in a form: the one rule every money field of the screens reads
// with (entries, editing, transfers, budgets, savings goals, recurring payments).

#include <optional>
#include <string_view>

namespace logica {

// The largest amount a form accepts: twelve whole digits and two decimals. Larger figures are
// typing slips, and beyond some fifteen digits a double no longer holds every cent.
inline constexpr int DIGITOS_ENTEROS_MAXIMOS = 12;
inline constexpr double MONTO_MAXIMO = 999'999'999'999.99;
inline constexpr std::string_view TEXTO_MONTO_MAXIMO = "999,999,999,999.99";

enum class FalloMonto {
    no_es_numero,          // empty, letters, thousands separators, an exponent, two marks
    no_es_positivo,        // zero or a minus sign
    demasiados_decimales,  // three or more digits after the decimal mark
    demasiado_grande,      // above MONTO_MAXIMO
};

struct MontoEscrito {
    double valor = 0.0;
    std::optional<FalloMonto> fallo;  // no value: `valor` holds the amount
};

// Reads `texto`: blanks around it, an optional sign, digits, and at most one decimal mark,
// a point or a comma, followed by at most two digits ("12", "12.5", "12,50", ".5"). The amount
// must be above zero and at most MONTO_MAXIMO. A refusal names its first reason in the order of
// FalloMonto.
MontoEscrito leer_monto_escrito(std::string_view texto);

}  // namespace logica
