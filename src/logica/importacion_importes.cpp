/*
 * Finds the decimal mark of a group of amounts and reads single amounts under a given mark. The
 * two steps are separate because "1.234" alone may be 1234 or 1.234, and only its neighbours can
 * tell: detectar_decimal looks at all the values, and its answer serves as the `decimal` of
 * leer_importe. Neither keeps state, and both return nothing rather than guess on contradictory or
 * malformed input.
 */
#include "logica/importacion_importes.hpp"

#include <charconv>
#include <cmath>
#include <string>

#include "logica/importacion_texto.hpp"

namespace logica::importacion {
namespace {

bool digito(char c) {
    return c >= '0' && c <= '9';
}

// Drops a currency sign at either end: "$", "€" (UTF-8) and the blanks beside them.
std::string_view sin_moneda(std::string_view t) {
    static constexpr std::string_view kSignos[] = {"$", "\xE2\x82\xAC"};
    for (auto signo : kSignos) {
        if (t.starts_with(signo)) {
            t = recortar(t.substr(signo.size()));
        }
        if (t.ends_with(signo)) {
            t = recortar(t.substr(0, t.size() - signo.size()));
        }
    }
    return t;
}

}  // namespace

std::optional<char> detectar_decimal(const std::vector<std::string_view>& valores) {
    bool punto = false, coma = false, lone_punto = false, lone_coma = false;
    for (auto v : valores) {
        auto p = v.rfind('.'), c = v.rfind(',');
        char marca = 0;
        if (p != v.npos && c != v.npos) {
            marca = p > c ? '.' : ',';
        } else if (p != v.npos || c != v.npos) {
            char sola = p != v.npos ? '.' : ',';
            auto pos = p != v.npos ? p : c;
            std::size_t tras = 0;
            // Counts only the digits right after the mark, so a trailing sign or currency does not
            // alter the count: "12,50-" gives 2.
            while (pos + 1 + tras < v.size() && digito(v[pos + 1 + tras])) {
                ++tras;
            }
            if (v.find(sola) != pos) {  // used twice: it groups thousands
                marca = sola == '.' ? ',' : '.';
            } else if (tras != 3) {
                marca = sola;
            } else {
                (sola == '.' ? lone_punto : lone_coma) = true;
            }
        }
        if (marca == '.') {
            punto = true;
        } else if (marca == ',') {
            coma = true;
        }
    }
    if (punto && coma) {
        return std::nullopt;
    }
    // Firm evidence outranks lone marks: beside "12,50", a value "1.234" is read with decimal ","
    // and means 1234.
    if (punto || coma) {
        return punto ? '.' : ',';
    }
    // Without firm evidence, lone dots are taken as thousands. Lone commas, or no marks at all,
    // give ".".
    return lone_punto ? ',' : '.';
}

std::optional<double> leer_importe(std::string_view texto, char decimal, bool con_miles) {
    std::string_view t = sin_moneda(recortar(texto));
    bool negativo = false;
    // Signs combine by toggling: "(5)" is -5 and "(-5)" is 5. The currency is stripped again after
    // each step, so "$(5)", "-$5" and "5 €-" are all understood.
    if (t.size() >= 2 && t.front() == '(' && t.back() == ')') {
        negativo = true;
        t = sin_moneda(recortar(t.substr(1, t.size() - 2)));
    }
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        negativo = negativo != (t.front() == '-');
        t = sin_moneda(recortar(t.substr(1)));
    } else if (!t.empty() && t.back() == '-') {
        negativo = !negativo;
        t = sin_moneda(recortar(t.substr(0, t.size() - 1)));
    }
    const char miles = decimal == '.' ? ',' : '.';
    std::string c;  // the C form: digits, then "." and the fraction's digits
    c.reserve(t.size() + 1);
    if (negativo) {
        c += '-';
    }
    // `grupo` counts digits since the last mark, and `agrupado` tells that a thousands mark was
    // seen.
    std::size_t enteros = 0, grupo = 0, fraccion = 0;
    bool agrupado = false, en_fraccion = false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        char ch = t[i];
        if (digito(ch)) {
            c += ch;
            (en_fraccion ? fraccion : enteros) += 1;
            ++grupo;
            continue;
        }
        bool separa_miles = con_miles && !en_fraccion &&
                            (ch == miles || ch == ' ' || ch == '\'' ||
                             t.substr(i).starts_with("\xC2\xA0"));  // no-break space
        if (separa_miles) {
            // The first group may be shorter than three digits, but later ones may not: "1,23,456"
            // fails at its second comma.
            if (enteros == 0 || (agrupado && grupo != 3)) {
                return std::nullopt;
            }
            agrupado = true;
            grupo = 0;
            // The no-break space takes two bytes; this skips the second, which would otherwise be
            // refused as a stray character.
            i += ch == '\xC2' ? 1 : 0;
        } else if (ch == decimal && !en_fraccion) {
            if (agrupado && grupo != 3) {
                return std::nullopt;
            }
            en_fraccion = true;
            c += '.';
        } else {
            return std::nullopt;
        }
    }
    // With a fraction, the last thousands group was already checked at the decimal mark, and
    // `grupo` has since counted fraction digits. Without one it is checked here: "1.23" with
    // decimal "," is refused.
    if (enteros + fraccion == 0 || (agrupado && !en_fraccion && grupo != 3)) {
        return std::nullopt;
    }
    double valor = 0;
    auto [fin, ec] = std::from_chars(c.data(), c.data() + c.size(), valor);
    // The conversion must use the whole text; a value out of range for a double gives nothing.
    if (ec != std::errc() || fin != c.data() + c.size() || !std::isfinite(valor)) {
        return std::nullopt;
    }
    return valor;
}

}  // namespace logica::importacion
