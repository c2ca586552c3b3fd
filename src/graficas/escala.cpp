/*
 * Takes an axis from raw data to labels: a value range, round ticks inside it, the text of a tick,
 * and the category indices that have room. The functions share no state; the caller carries a
 * range or a step from one to the next. Comparisons allow slack of about a billionth of a step, so
 * that rounding errors neither drop a tick nor add a decimal.
 */
#include "graficas/escala.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace graficas {

// Both ends start at zero and only move outwards, which keeps zero inside.
Rango rango_valores(const std::vector<const std::vector<double>*>& series) {
    double lo = 0.0;
    double hi = 0.0;
    for (const std::vector<double>* serie : series) {
        for (double v : *serie) {
            if (std::isfinite(v)) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
    }
    double span = hi - lo;
    // Written as a negation so that NaN fails too. No data, or all zeros, gives 0 to 1.
    if (!(span > 0.0) || !std::isfinite(span)) {
        return {0.0, 1.0};
    }
    // An end still at zero gets no margin. Data from -100 to 300 spans 400 and gives -120 to 320.
    if (lo < 0.0) {
        lo -= 0.05 * span;
    }
    if (hi > 0.0) {
        hi += 0.05 * span;
    }
    return {lo, hi};
}

namespace {

// Rounds the raw step up to the next round one: 1000 over 6 is 166.7, its power of ten is 100, and
// 2 × 100 is the first candidate to reach it.
double paso_redondo(double span, int cuantas) {
    double crudo = span / std::max(1, cuantas);
    double potencia = std::pow(10.0, std::floor(std::log10(crudo)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (m * potencia >= crudo * (1 - 1e-9)) {
            return m * potencia;
        }
    }
    return 10.0 * potencia;
}

}  // namespace

std::vector<double> marcas(Rango r, int cuantas) {
    double span = r.max - r.min;
    if (!(span > 0.0) || !std::isfinite(span)) {
        return {};
    }
    double paso = paso_redondo(span, cuantas);
    std::vector<double> resultado;
    double tolerancia = paso * 1e-9;
    // Each tick is a product, not a running sum, so errors do not build up along the axis.
    for (double k = std::ceil(r.min / paso - 1e-9); k * paso <= r.max + tolerancia; k += 1.0) {
        double v = k * paso;
        // Also turns a negative zero into plain zero.
        resultado.push_back(std::abs(v) < tolerancia ? 0.0 : v);
    }
    return resultado;
}

std::string texto_marca(double valor, double paso) {
    int decimales = 0;
    if (paso > 0.0 && paso < 1.0) {
        // For 0.25 this gives 1; 0.25 × 10 is 2.5, not whole, so the check below makes it 2.
        decimales = std::clamp(static_cast<int>(std::ceil(-std::log10(paso) - 1e-9)), 0, 10);
        // A step of 2.5 × 10^-k needs one decimal more than its power of ten.
        double escalado = paso * std::pow(10.0, decimales);
        if (std::abs(escalado - std::round(escalado)) > 1e-6) {
            ++decimales;
        }
    } else if (paso > 0.0 && std::abs(paso - std::round(paso)) > 1e-9) {
        decimales = 1;
    }
    char cifras[64];
    std::snprintf(cifras, sizeof cifras, "%.*f", decimales, std::abs(valor));
    std::string entero = cifras;
    std::string fraccion;
    if (auto punto = entero.find('.'); punto != std::string::npos) {
        fraccion = entero.substr(punto);
        entero.resize(punto);
    }
    std::string agrupado;
    for (std::size_t i = 0; i < entero.size(); ++i) {
        // A comma goes in wherever the digits left form whole groups of three.
        if (i > 0 && (entero.size() - i) % 3 == 0) {
            agrupado += ',';
        }
        agrupado += entero[i];
    }
    // Judged on the rounded digits, so -0.04 at one decimal reads "0.0", not "-0.0".
    bool negativo =
        valor < 0.0 && (agrupado + fraccion).find_first_not_of("0.,") != std::string::npos;
    return (negativo ? "-" : "") + agrupado + fraccion;
}

std::vector<std::size_t> indices_visibles(std::size_t n, double separacion, double necesario) {
    if (n == 0) {
        return {};
    }
    if (n == 1) {
        return {0};
    }
    std::size_t ultimo = n - 1;
    // The smallest whole number of categories between shown labels that leaves them room.
    std::size_t paso = 1;
    if (separacion <= 0.0) {
        paso = ultimo;
    } else if (necesario > separacion) {
        // Compared as a double before the cast, so a huge quotient is never converted.
        double categorias = std::ceil(necesario / separacion - 1e-9);
        paso = categorias >= static_cast<double>(ultimo) ? ultimo
                                                         : static_cast<std::size_t>(categorias);
    }
    // With 12 labels, 20 pixels apart and needing 50, `paso` is 3 and 11 / 3 gives 3 intervals:
    // indices 0, 3, 7 and 11.
    std::size_t intervalos = std::max<std::size_t>(1, ultimo / paso);
    std::vector<std::size_t> indices;
    indices.reserve(intervalos + 1);
    for (std::size_t i = 0; i <= intervalos; ++i) {
        // Rounded down, so gaps are floor(ultimo / intervalos) or one more, and never under
        // `paso`.
        indices.push_back(i * ultimo / intervalos);
    }
    return indices;
}

}  // namespace graficas
