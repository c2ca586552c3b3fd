/*
 * Sorts an ISO 8601 date text into three outcomes: the dashed calendar form, a real date in
 * another form, or a refusal with its reason. leer_fecha_iso picks the form by length, dashes and
 * the letter W, then hands the numbers to calendario or semana, which check them and build the
 * date. validar_fecha_hora_iso cuts the text at the first T or blank, passes the date part to
 * leer_fecha_iso, and then checks the zone, hours, minutes, seconds and fraction itself. No state
 * is kept between calls.
 */
#include "logica/fecha_iso.hpp"

#include <optional>

namespace logica {
namespace {

using namespace std::chrono;

// Gives no value when the text is too short or holds anything but digits, signs and blanks
// included. The callers rely on this to try one form after another.
std::optional<int> numero(std::string_view texto, std::size_t pos, std::size_t n) {
    if (pos + n > texto.size()) {
        return std::nullopt;
    }
    int valor = 0;
    for (std::size_t i = pos; i < pos + n; ++i) {
        if (texto[i] < '0' || texto[i] > '9') {
            return std::nullopt;
        }
        valor = valor * 10 + (texto[i] - '0');
    }
    return valor;
}

std::string formato_invalido(std::string_view texto) {
    return "Fecha en formato ISO no valida: '" + std::string(texto) + "'";
}

// Year, month and day read from digits: a real date, or why not.
LecturaFecha calendario(std::string_view texto, int anio, int mes, int dia, bool extendida) {
    if (anio < 1) {
        return FechaInvalida{"El anio esta fuera de rango: '" + std::string(texto) + "'"};
    }
    if (mes < 1 || mes > 12) {
        return FechaInvalida{"El mes debe estar entre 1 y 12: '" + std::string(texto) + "'"};
    }
    year_month_day fecha{year{anio}, month{static_cast<unsigned>(mes)},
                         day{static_cast<unsigned>(dia)}};
    // The month is already known to be valid, so a failure here is the day's: 2026-02-29 is
    // refused because 2026 is not a leap year.
    if (dia < 1 || !fecha.ok()) {
        return FechaInvalida{"El dia esta fuera del rango del mes: '" + std::string(texto) + "'"};
    }
    if (extendida) {
        return FechaExtendida{fecha};
    }
    return FechaOtraForma{fecha};
}

// ISO week dates: week 1 holds the year's first Thursday.
LecturaFecha semana(std::string_view texto, int anio, int num_semana, int dia_semana) {
    if (anio < 1 || num_semana < 1 || num_semana > 53 || dia_semana < 1 || dia_semana > 7) {
        return FechaInvalida{formato_invalido(texto)};
    }
    // 4 January falls in week 1 of every ISO year, so its Monday is the start of that year,
    // possibly in the previous calendar year: 4 January 2026 is a Sunday, so 2026-W01-1 is
    // 2025-12-29.
    sys_days cuatro_enero{year{anio} / January / 4};
    weekday wd{cuatro_enero};
    sys_days lunes_semana1 = cuatro_enero - days{(wd.iso_encoding() - 1)};
    sys_days dia_fecha = lunes_semana1 + days{(num_semana - 1) * 7 + (dia_semana - 1)};
    // Only some years have a week 53. For 2025 it would start on 2025-12-29, already week 1 of
    // 2026, so it is refused; for 2026 it starts on 2026-12-28, before 2027-01-04, and stands.
    if (num_semana == 53) {
        sys_days cuatro_enero_sig{year{anio + 1} / January / 4};
        sys_days lunes_sig =
            cuatro_enero_sig - days{(weekday{cuatro_enero_sig}.iso_encoding() - 1)};
        if (dia_fecha >= lunes_sig) {
            return FechaInvalida{"La semana esta fuera de rango: '" + std::string(texto) + "'"};
        }
    }
    return FechaOtraForma{year_month_day{dia_fecha}};
}

}  // namespace

LecturaFecha leer_fecha_iso(std::string_view t) {
    auto anio = numero(t, 0, 4);
    if (!anio) {
        return FechaInvalida{formato_invalido(t)};
    }
    if (t.size() == 10 && t[4] == '-' && t[7] == '-') {
        auto mes = numero(t, 5, 2);
        auto dia = numero(t, 8, 2);
        if (mes && dia) {
            return calendario(t, *anio, *mes, *dia, true);
        }
    }
    // "2026-W10" also has eight characters; its "-W" does not read as a month, so it goes on to
    // the week forms.
    if (t.size() == 8) {
        auto mes = numero(t, 4, 2);
        auto dia = numero(t, 6, 2);
        if (mes && dia) {
            return calendario(t, *anio, *mes, *dia, false);
        }
    }
    // Week forms: YYYY-Www, YYYY-Www-D, YYYYWww, YYYYWwwD.
    bool guion = t.size() > 4 && t[4] == '-';
    std::size_t w = guion ? 5 : 4;
    if (t.size() > w && t[w] == 'W') {
        auto num = numero(t, w + 1, 2);
        std::size_t resto = w + 3;
        if (num && t.size() == resto) {
            // A week without a weekday stands for its Monday.
            return semana(t, *anio, *num, 1);
        }
        if (num && guion && t.size() == resto + 2 && t[resto] == '-') {
            if (auto d = numero(t, resto + 1, 1)) {
                return semana(t, *anio, *num, *d);
            }
        }
        if (num && !guion && t.size() == resto + 1) {
            if (auto d = numero(t, resto, 1)) {
                return semana(t, *anio, *num, *d);
            }
        }
    }
    return FechaInvalida{formato_invalido(t)};
}

std::string validar_fecha_hora_iso(std::string_view t) {
    std::size_t corte = t.find_first_of("T ");
    std::string_view fecha = t.substr(0, corte);
    auto lectura = leer_fecha_iso(fecha);
    if (auto* mala = std::get_if<FechaInvalida>(&lectura)) {
        return mala->detalle;
    }
    if (corte == std::string_view::npos) {
        return "";
    }
    std::string_view hora = t.substr(corte + 1);
    // Zone: "Z" or "+HH:MM" / "-HH:MM" at the end.
    if (!hora.empty() && hora.back() == 'Z') {
        hora.remove_suffix(1);
    } else if (hora.size() > 6 && (hora[hora.size() - 6] == '+' || hora[hora.size() - 6] == '-')) {
        auto zh = numero(hora, hora.size() - 5, 2);
        auto zm = numero(hora, hora.size() - 2, 2);
        if (!zh || !zm || hora[hora.size() - 3] != ':' || *zh > 23 || *zm > 59) {
            return formato_invalido(t);
        }
        // With the zone cut off, the rest is checked the same way whether or not there was one.
        hora.remove_suffix(6);
    }
    auto h = numero(hora, 0, 2);
    bool bien = h && *h <= 23;
    std::size_t pos = 2;
    // Each pass reads a colon and two digits, minutes and then seconds. Stopping at the end of the
    // text accepts "18" and "18:05"; a second of 60 is refused.
    for (int limite : {59, 59}) {
        if (!bien || pos == hora.size()) {
            break;
        }
        auto v = hora[pos] == ':' ? numero(hora, pos + 1, 2) : std::nullopt;
        bien = v && *v <= limite;
        pos += 3;
    }
    if (bien && pos < hora.size()) {
        // Fraction of a second after the seconds.
        bien = pos == 8 && (hora[pos] == '.' || hora[pos] == ',') && pos + 1 < hora.size();
        for (std::size_t i = pos + 1; bien && i < hora.size(); ++i) {
            bien = hora[i] >= '0' && hora[i] <= '9';
        }
    }
    return bien ? "" : formato_invalido(t);
}

}  // namespace logica
