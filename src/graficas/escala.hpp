#pragma once
// The arithmetic of axes: value ranges, round tick steps, tick texts and which category labels
// fit. Pure functions of numbers.

#include <cstddef>
#include <string>
#include <vector>

namespace graficas {

struct Rango {
    double min = 0.0;
    double max = 1.0;
};

// The value range of the vertical axis: zero always inside, non-finite values ignored, 5 % of
// room beyond the data on each side away from zero. Never empty.
Rango rango_valores(const std::vector<const std::vector<double>*>& series);

// Ticks at multiples of a round step (1, 2, 2.5 or 5 times a power of ten) inside `r`, about
// `cuantas` of them.
std::vector<double> marcas(Rango r, int cuantas = 6);

// The tick text of `valor` on an axis whose ticks are `paso` apart: thousands commas and only
// the decimals the step needs ("1,000,000", "0.25", "-200").
std::string texto_marca(double valor, double paso);

// Which of `n` evenly spaced category labels to show when each label needs `necesario` pixels
// between its tick and the next shown one and ticks are `separacion` pixels apart: evenly
// spaced indices, the first and the last always among them, neighbours never closer than
// `necesario`.
std::vector<std::size_t> indices_visibles(std::size_t n, double separacion, double necesario);

}  // namespace graficas
