#pragma once
// The one rule for comparing money and quantities.
//
// Amounts and stock are doubles, and sums and unit conversions leave residues far below anything
// a person can see: 0.30 saved and 0.10 taken out sum to 0.19999999999999998, and 700 ml are
// 0.7000000000000001 l. Every test of "is there enough" goes through `alcanza`, and every
// remainder that is written back or reported goes through `restar` or `sin_residuo`, so what the
// user sees as equal is equal and the margin never leaves a negative total or stock behind.

#include <cmath>

namespace logica {

inline constexpr double TOLERANCIA = 1e-9;

// True when `pedido` does not exceed `disponible` by more than the margin.
inline bool alcanza(double disponible, double pedido) {
    return pedido <= disponible + TOLERANCIA;
}

// A total with a residue within the margin of zero, on either side, as exactly 0.
inline double sin_residuo(double valor) {
    return std::abs(valor) <= TOLERANCIA ? 0.0 : valor;
}

// What remains of `disponible` after taking `pedido`, for a `pedido` that `alcanza`: never below
// 0, and exactly 0 when the two are equal within the margin.
inline double restar(double disponible, double pedido) {
    double resto = disponible - pedido;
    return resto <= TOLERANCIA ? 0.0 : resto;
}

}  // namespace logica
