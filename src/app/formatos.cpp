/*
 * Turns amounts, dates and months into the text the screens show, reads typed amounts, and does
 * small pixel and scroll arithmetic, keeping no state between calls. Dates go through leer_iso,
 * which steps one position along the text with digitos and sigue and rejects the whole value at
 * the first mismatch. _desplazar_mes and primer_dia_mes_actual return months as their first day,
 * which _mes_iso and _texto_mes can then write out.
 */
#include "app/formatos.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>

#include <charconv>

#include "logica/dinero.hpp"
#include "logica/fechas.hpp"
#include "logica/monto_escrito.hpp"
#include "logica/reloj.hpp"

namespace app {
namespace {

using namespace std::chrono;

constexpr std::array<const char*, 12> ABREVIATURAS = {"ene", "feb", "mar", "abr", "may", "jun",
                                                      "jul", "ago", "sep", "oct", "nov", "dic"};
constexpr std::array<const char*, 12> MESES = {"Enero",      "Febrero", "Marzo",     "Abril",
                                               "Mayo",       "Junio",   "Julio",     "Agosto",
                                               "Septiembre", "Octubre", "Noviembre", "Diciembre"};

// Reads exactly `n` digits at `pos`, moving past them.
std::optional<int> digitos(std::string_view texto, std::size_t& pos, std::size_t n) {
    if (pos + n > texto.size()) {
        return std::nullopt;
    }
    int valor = 0;
    for (std::size_t i = 0; i < n; ++i) {
        char c = texto[pos + i];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        valor = valor * 10 + (c - '0');
    }
    // The position moves once all n digits have been read, so a failed read leaves it where it
    // was.
    pos += n;
    return valor;
}

bool sigue(std::string_view texto, std::size_t& pos, char c) {
    if (pos < texto.size() && texto[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

struct FechaHora {
    year_month_day fecha;
    int hora = 0;
    int minuto = 0;
};

// YYYY-MM-DD, optionally followed by a blank or "T" and HH:MM[:SS[.fraction]].
std::optional<FechaHora> leer_iso(std::string_view t) {
    auto fecha = logica::leer_fecha(t.substr(0, 10));
    if (!fecha) {
        return std::nullopt;
    }
    FechaHora r{*fecha};
    std::size_t pos = 10;
    if (pos == t.size()) {
        return r;
    }
    // sigue advances on a match alone, so after the blank fails the "T" is tried against the same
    // character.
    if (!sigue(t, pos, ' ') && !sigue(t, pos, 'T')) {
        return std::nullopt;
    }
    auto h = digitos(t, pos, 2);
    if (!h || !sigue(t, pos, ':')) {
        return std::nullopt;
    }
    auto mi = digitos(t, pos, 2);
    if (!mi || *h > 23 || *mi > 59) {
        return std::nullopt;
    }
    // Seconds and fraction are checked but not kept: "2025-03-05 14:07:59.5" gives 14:07, while a
    // point with no digit after it rejects the value.
    if (sigue(t, pos, ':')) {
        auto s = digitos(t, pos, 2);
        if (!s || *s > 59) {
            return std::nullopt;
        }
        if (sigue(t, pos, '.')) {
            std::size_t inicio = pos;
            while (pos < t.size() && std::isdigit(static_cast<unsigned char>(t[pos]))) {
                ++pos;
            }
            if (pos == inicio) {
                return std::nullopt;
            }
        }
    }
    // Leftover text, such as a time zone suffix, rejects the value, and _fecha_legible then
    // returns it as it came.
    if (pos != t.size()) {
        return std::nullopt;
    }
    r.hora = *h;
    r.minuto = *mi;
    return r;
}

}  // namespace

std::string formato_dinero(double cantidad, std::string_view simbolo) {
    return logica::texto_dinero(cantidad, simbolo);
}

std::string _fecha_legible(const std::optional<std::string>& valor, bool incluir_hora) {
    if (!valor) {
        return "";
    }
    auto leida = leer_iso(*valor);
    if (!leida) {
        return *valor;
    }
    char texto[64];
    const year_month_day& f = leida->fecha;
    int n = std::snprintf(texto, sizeof texto, "%u %s %04d", static_cast<unsigned>(f.day()),
                          ABREVIATURAS[static_cast<unsigned>(f.month()) - 1],
                          static_cast<int>(f.year()));
    // A date without a time keeps the zeros of FechaHora, so "2025-03-05" becomes "5 mar 2025
    // 00:00" here.
    if (incluir_hora) {
        std::snprintf(texto + n, sizeof texto - static_cast<std::size_t>(n), " %02d:%02d",
                      leida->hora, leida->minuto);
    }
    return texto;
}

std::string _mes_iso(year_month_day mes) {
    return logica::texto_mes(mes.year() / mes.month());
}

std::string _texto_mes(year_month_day mes) {
    return std::string(MESES[static_cast<unsigned>(mes.month()) - 1]) + " " +
           std::to_string(static_cast<int>(mes.year()));
}

year_month_day _desplazar_mes(year_month_day mes, long long cantidad) {
    // Months are counted from year zero, so crossing a year needs no special case: January 2025
    // moved by -1 gives 24300 - 1 = 24299, which is year 2024 with remainder 11, December.
    long long indice = static_cast<long long>(static_cast<int>(mes.year())) * 12 +
                       (static_cast<unsigned>(mes.month()) - 1) + cantidad;
    // Integer division truncates towards zero, so negative counts are rounded down by hand to keep
    // the remainder between 0 and 11: an index of -1 gives year -1 and remainder 11.
    long long anio = indice >= 0 ? indice / 12 : -((-indice + 11) / 12);
    long long resto = indice - anio * 12;
    return year{static_cast<int>(anio)} / month{static_cast<unsigned>(resto + 1)} / day{1};
}

year_month_day primer_dia_mes_actual() {
    year_month_day hoy = logica::reloj::hoy();
    return hoy.year() / hoy.month() / day{1};
}

std::optional<double> _monto_ingresado(std::string_view valor) {
    logica::MontoEscrito monto = logica::leer_monto_escrito(valor);
    if (monto.fallo) {
        return std::nullopt;
    }
    return monto.valor;
}

std::string texto_cantidad(double cantidad) {
    char buf[64];
    // Whole amounts that a long long holds exactly are written as whole numbers.
    if (std::isfinite(cantidad) && cantidad == std::trunc(cantidad) && std::fabs(cantidad) < 9e15) {
        // The floating-point overload picks the shorter of fixed and scientific notation and would
        // write 100000 as "1e+05"; the integer overload writes plain digits.
        auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(cantidad));
        return std::string(buf, r.ptr);
    }
    auto r = std::to_chars(buf, buf + sizeof buf, cantidad);
    return std::string(buf, r.ptr);
}

int ancho_relleno(int ancho, double porcentaje) {
    double p = std::clamp(porcentaje, 0.0, 100.0);
    if (p == 0) {
        return 0;
    }
    // nearbyint rounds ties to even in the default rounding mode.
    double relleno = std::max(3.0, std::nearbyint(ancho * p / 100.0));
    // A share above zero gets at least 3 pixels, but no more than the track has: on 200 pixels,
    // 0.5 % comes to 1 and is raised to 3, while on a 2-pixel track the result is 2.
    return std::min(ancho, static_cast<int>(relleno));
}

int unidades_rueda(int delta) {
    // One wheel notch of 120 scrolls one unit, with the sign turned round: 240 gives -2. The
    // division drops fractions, so a delta of 60 gives 0.
    return -delta / 120;
}

std::size_t contar_caracteres(std::string_view texto) {
    return static_cast<std::size_t>(std::count_if(texto.begin(), texto.end(), [](char c) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, leaving one counted
        // byte per character: "año" is 4 bytes and counts 3.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

}  // namespace app
