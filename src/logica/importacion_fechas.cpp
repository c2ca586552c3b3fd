/*
 * Turns date texts into "YYYY-MM-DD" in two stages, because a single "03/04/2024" cannot show
 * which number is the day. partir_fecha splits each text and keeps doubtful numbers in their
 * written order; resolver_orden then settles one order from all the split dates; fecha_iso applies
 * that order to each of them. No state is kept between calls. Failure is an empty optional, to
 * which resolver_orden adds a refusal in `lectura`.
 */
#include "logica/importacion_fechas.hpp"

#include <chrono>

#include "logica/fechas.hpp"
#include "logica/importacion_texto.hpp"

namespace logica::importacion {
namespace {

bool digito(char c) {
    return c >= '0' && c <= '9';
}

bool separador(char c) {
    return c == '/' || c == '-' || c == '.' || c == ' ' || c == '\'';
}

// Expects digits only and checks nothing. Callers test the group's length first and pass at most
// four digits, so the int cannot overflow.
int numero(std::string_view digitos) {
    int n = 0;
    for (char c : digitos) {
        n = n * 10 + (c - '0');
    }
    return n;
}

// Cuts a time off: at a "T" between digits, or at the last blank before the first ":".
std::string_view sin_hora(std::string_view t) {
    // The bounds leave a neighbour on both sides of `i`. Needing digits there keeps the "t" sound
    // of month words out of it: "2024-12-31T10:30" is cut to "2024-12-31".
    for (std::size_t i = 1; i + 1 < t.size(); ++i) {
        if (t[i] == 'T' && digito(t[i - 1]) && digito(t[i + 1])) {
            return t.substr(0, i);
        }
    }
    auto dos_puntos = t.find(':');
    if (dos_puntos != t.npos) {
        auto blanco = t.rfind(' ', dos_puntos);
        // "31/12/2024 10:30" keeps what precedes the blank. With no blank before the colon the
        // text is a bare time, and the empty view makes partir_forma find no groups and return
        // nothing.
        return blanco == t.npos ? std::string_view() : recortar(t.substr(0, blanco));
    }
    return t;
}

}  // namespace

namespace {

bool letra(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The month of a three-letter abbreviation, Spanish or English, any case; 0 when it is none.
int mes_de_abreviatura(std::string_view palabra) {
    static constexpr std::string_view kMeses[][2] = {
        {"ene", "jan"}, {"feb", "feb"}, {"mar", "mar"}, {"abr", "apr"},
        {"may", "may"}, {"jun", "jun"}, {"jul", "jul"}, {"ago", "aug"},
        {"sep", "sep"}, {"oct", "oct"}, {"nov", "nov"}, {"dic", "dec"}};
    if (palabra.size() != 3) {
        return 0;
    }
    std::string minusculas;
    for (char c : palabra) {
        // Setting bit 0x20 lowers an ASCII letter and leaves a lower-case one alone; partir_forma
        // puts only such letters in a word group.
        minusculas += static_cast<char>(c | 0x20);
    }
    for (int m = 0; m < 12; ++m) {
        if (minusculas == kMeses[m][0] || minusculas == kMeses[m][1]) {
            return m + 1;
        }
    }
    return 0;
}

// A year of four digits, or of two: 70-99 are 19xx, the rest (and any after "'") 20xx.
int anio_de(std::string_view digitos, bool apostrofo) {
    int anio = numero(digitos);
    if (digitos.size() <= 2) {
        // "24" gives 2024 and "85" gives 1985, but "'85" gives 2085.
        anio += (apostrofo || anio < 70) ? 2000 : 1900;
    }
    return anio;
}

// Day and year around a month's name: year, month, day; day, month, year; or month, day, year.
std::optional<FechaPartida> partir_con_mes_en_letras(const std::string_view (&grupos)[3],
                                                     std::size_t n, std::size_t palabra,
                                                     bool apostrofo) {
    const int mes = mes_de_abreviatura(grupos[palabra]);
    // A month in the last place is refused, since the year or the day must close the date.
    if (n != 3 || mes == 0 || palabra == 2) {
        return std::nullopt;
    }
    // Only a four-digit first group counts as a leading year: "2024-ene-05" takes its day from the
    // last group, while "05-ene-24" takes it from the first.
    const bool anio_primero = palabra == 1 && grupos[0].size() == 4;
    std::string_view anio = anio_primero ? grupos[0] : grupos[2];
    std::string_view dia = anio_primero ? grupos[2] : grupos[palabra == 1 ? 0 : 1];
    if (dia.size() > 2 || (anio.size() != 4 && anio.size() > 2)) {
        return std::nullopt;
    }
    FechaPartida f;
    f.mes_en_letras = true;
    // The apostrophe is noted between the second and third groups, so it says nothing about a year
    // that stands first.
    f.anio = anio_de(anio, apostrofo && !anio_primero);
    f.primero = mes;
    f.segundo = numero(dia);
    return f;
}

// Recognises the shape alone; whether the numbers make a real date is left to partir_fecha. Each
// pass of the loop takes one run of digits or letters and the separators after it, so it always
// advances.
std::optional<FechaPartida> partir_forma(std::string_view texto) {
    std::string_view t = sin_hora(recortar(texto));
    std::string_view grupos[3];
    bool apostrofo = false;              // QIF: the year after "'" is in this century
    std::optional<std::size_t> palabra;  // the group that is a month's name
    std::size_t n = 0, i = 0;
    while (i < t.size()) {
        const bool de_letras = letra(t[i]);
        // Refuses a leading separator or other stray character, a fourth group and a second word.
        if ((!digito(t[i]) && !de_letras) || n == 3 || (de_letras && palabra)) {
            return std::nullopt;
        }
        std::size_t inicio = i;
        while (i < t.size() && (de_letras ? letra(t[i]) : digito(t[i]))) {
            ++i;
        }
        if (de_letras) {
            palabra = n;
        }
        grupos[n++] = t.substr(inicio, i - inicio);
        bool con_apostrofo = false;
        std::size_t seps = 0;
        while (i < t.size() && separador(t[i])) {
            con_apostrofo = con_apostrofo || t[i] == '\'';
            ++seps;
            ++i;
        }
        // Groups run together only where letters meet digits ("05ENE2024").
        if (n < 3 && i < t.size() && seps == 0 && de_letras == letra(t[i])) {
            return std::nullopt;
        }
        // Only the separators just before the third group matter here: in "12/31'24" they hold the
        // apostrophe, so the year is 2024.
        if (n == 2) {
            apostrofo = con_apostrofo;
        }
    }
    FechaPartida f;
    if (palabra) {
        return partir_con_mes_en_letras(grupos, n, *palabra, apostrofo);
    }
    // A lone run must have exactly eight digits, so "20241231" becomes 2024, 12 and 31.
    if (n == 1 && grupos[0].size() == 8) {
        f.anio_primero = true;
        f.anio = numero(grupos[0].substr(0, 4));
        f.primero = numero(grupos[0].substr(4, 2));
        f.segundo = numero(grupos[0].substr(6, 2));
        return f;
    }
    if (n != 3) {
        return std::nullopt;
    }
    if (grupos[0].size() == 4 && grupos[1].size() <= 2 && grupos[2].size() <= 2) {
        f.anio_primero = true;
        f.anio = numero(grupos[0]);
        f.primero = numero(grupos[1]);
        f.segundo = numero(grupos[2]);
        return f;
    }
    if (grupos[0].size() > 2 || grupos[1].size() > 2 ||
        (grupos[2].size() != 4 && grupos[2].size() > 2)) {
        return std::nullopt;
    }
    // Both numbers stay in written order and neither flag is set, which tells detectar_orden and
    // fecha_iso that this date depends on the file's order.
    f.primero = numero(grupos[0]);
    f.segundo = numero(grupos[1]);
    f.anio = anio_de(grupos[2], apostrofo);
    return f;
}

}  // namespace

std::optional<FechaPartida> partir_fecha(std::string_view texto) {
    auto f = partir_forma(texto);
    // One valid reading is enough: "03/31/2024" fails as day/month but passes as month/day, and
    // the text is kept for resolver_orden to weigh.
    if (f && !fecha_iso(*f, OrdenFecha::dia_mes) && !fecha_iso(*f, OrdenFecha::mes_dia)) {
        return std::nullopt;
    }
    return f;
}

std::optional<OrdenFecha> detectar_orden(const std::vector<FechaPartida>& fechas) {
    bool dia_primero = false, mes_primero = false, importa = false;
    for (const auto& f : fechas) {
        // Dates whose month is already known are no evidence for the others.
        if (f.orden_conocido()) {
            continue;
        }
        dia_primero = dia_primero || f.primero > 12;
        mes_primero = mes_primero || f.segundo > 12;
        importa = importa || f.primero != f.segundo;
    }
    if (dia_primero && mes_primero) {
        return std::nullopt;
    }
    // `mes_primero` cannot be lost here: a second number above 12 beside a first of at most 12
    // differs from it, so `importa` is true. An empty list, or one with only known orders, also
    // ends as `dia_mes`.
    if (dia_primero || !importa) {
        return OrdenFecha::dia_mes;
    }
    return mes_primero ? OrdenFecha::mes_dia : OrdenFecha::detectar;
}

// A returned order is never `detectar`, and `lectura` is written only on refusal. The user's
// choice is not compared with the dates; one that does not fit it gets nothing from fecha_iso.
std::optional<OrdenFecha> resolver_orden(const std::vector<FechaPartida>& fechas,
                                         OrdenFecha elegida, LecturaImportacion& lectura) {
    if (elegida != OrdenFecha::detectar) {
        return elegida;
    }
    auto orden = detectar_orden(fechas);
    if (!orden) {
        lectura = lectura_fallida(
            "Las fechas del archivo mezclan el orden día/mes con el orden mes/día.");
        return std::nullopt;
    }
    if (*orden == OrdenFecha::detectar) {
        lectura = lectura_fallida(
            "Las fechas del archivo se pueden leer como día/mes o como mes/día. Elija el orden "
            "de las fechas.");
        // Set after the assignment above, which replaces the whole of `lectura` and would erase
        // it.
        lectura.pide_orden_fecha = true;
        return std::nullopt;
    }
    return orden;
}

std::optional<std::string> fecha_iso(const FechaPartida& f, OrdenFecha orden) {
    using namespace std::chrono;
    // "03/04/2024" is month 4, day 3 as `dia_mes`, and month 3, day 4 as `mes_dia`. A known order
    // ignores the argument.
    int mes = f.orden_conocido() || orden == OrdenFecha::mes_dia ? f.primero : f.segundo;
    int dia = f.orden_conocido() || orden == OrdenFecha::mes_dia ? f.segundo : f.primero;
    // Checked before the casts to unsigned below. The day's upper limit is left to ok(), which
    // knows month lengths and leap years: 29/02/2024 passes and 29/02/2023 does not.
    if (f.anio < 1900 || f.anio > 2199 || mes < 1 || mes > 12 || dia < 1) {
        return std::nullopt;
    }
    year_month_day fecha{year{f.anio}, month{static_cast<unsigned>(mes)},
                         day{static_cast<unsigned>(dia)}};
    if (!fecha.ok()) {
        return std::nullopt;
    }
    return texto_fecha(fecha);
}

}  // namespace logica::importacion
