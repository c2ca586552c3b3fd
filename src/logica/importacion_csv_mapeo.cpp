// The second step of a CSV import: which column holds what, and the movements under it.

#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <unordered_set>
#include <utility>

#include "logica/importacion_fechas.hpp"
#include "logica/importacion_importes.hpp"
#include "logica/importacion_lectores.hpp"
#include "logica/importacion_texto.hpp"

namespace logica {
namespace {

using namespace importacion;
using Columna = std::optional<std::size_t>;

// Words of the headings banks write, after normalizar_nombre. A heading belongs to a role when
// one of its words is in the role's list.
constexpr std::array kPalabrasFecha = {"fecha", "date", "fec", "dia"};
constexpr std::array kPalabrasCargo = {
    "cargo",  "cargos",  "debito", "debitos", "debit", "debits", "retiro",     "retiros",
    "egreso", "egresos", "salida", "salidas", "debe",  "gasto",  "withdrawal", "withdrawals"};
constexpr std::array kPalabrasAbono = {"abono",   "abonos",   "credito",   "creditos", "credit",
                                       "credits", "deposito", "depositos", "deposit",  "deposits",
                                       "ingreso", "ingresos", "entrada",   "entradas", "haber"};
constexpr std::array kPalabrasCantidad = {"importe", "monto", "cantidad",
                                          "amount",  "valor", "total"};
// The description: headings that name it outright, then those that may hold it (a reference or
// a kind column among them, which the first kind wins over).
constexpr std::array kPalabrasDescripcion = {"descripcion", "concepto", "description", "concept"};
constexpr std::array kPalabrasDescripcionPosible = {
    "detalle",    "details",     "detail",     "payee",          "memo",
    "nombre",     "name",        "narrative",  "beneficiario",   "comercio",
    "movimiento", "transaccion", "referencia", "establecimiento"};
// A running balance is money, but not a movement's.
constexpr std::array kPalabrasSaldo = {"saldo", "balance", "disponible"};
// "Fecha valor" is the date interest counts from; the operation's date comes first.
constexpr std::array kPalabrasFechaSecundaria = {"valor", "value"};

std::vector<std::string> palabras(std::string_view encabezado) {
    std::vector<std::string> lista;
    std::string palabra;
    for (char c : normalizar_nombre(encabezado) + " ") {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c & 0x80)) {
            palabra += c;
        } else if (!palabra.empty()) {
            lista.push_back(std::move(palabra));
            palabra.clear();
        }
    }
    return lista;
}

template <std::size_t N>
bool tiene(const std::vector<std::string>& lista, const std::array<const char*, N>& buscadas) {
    return std::any_of(lista.begin(), lista.end(), [&](const std::string& p) {
        return std::find(buscadas.begin(), buscadas.end(), std::string_view(p)) != buscadas.end();
    });
}

// Every non-empty cell of a column, in the first `filas` rows (all of them by default).
std::vector<std::string_view> valores(const TablaCsv& tabla, std::size_t columna,
                                      std::size_t filas = SIZE_MAX) {
    std::vector<std::string_view> lista;
    for (std::size_t i = 0; i < std::min(filas, tabla.filas.size()); ++i) {
        if (!tabla.filas[i][columna].empty()) {
            lista.push_back(tabla.filas[i][columna]);
        }
    }
    return lista;
}

// A word of four letters or more: no date has one (month abbreviations have three), every
// "Total" and "Saldo final" does.
bool tiene_palabra(std::string_view celda) {
    std::size_t seguidas = 0;
    for (char c : celda) {
        const bool es_letra = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c & 0x80);
        seguidas = es_letra ? seguidas + 1 : 0;
        if (seguidas == 4) {
            return true;
        }
    }
    return false;
}

// The rows that hold movements: all up to the last one with a date. After it, lines without a
// date or with a word in its place are the totals and balances banks write at the end; they go
// to `omitidas`. Any other line there is a movement with a bad date, and keeps its place so
// that the file is refused for it.
std::size_t filas_de_movimientos(const TablaCsv& tabla, std::size_t columna_fecha,
                                 std::vector<std::size_t>& omitidas) {
    std::size_t fin = tabla.filas.size();
    while (fin > 0) {
        std::string_view celda = recortar(tabla.filas[fin - 1][columna_fecha]);
        if (partir_fecha(celda) || !(celda.empty() || tiene_palabra(celda))) {
            break;
        }
        --fin;
    }
    omitidas.assign(tabla.lineas.begin() + static_cast<std::ptrdiff_t>(fin), tabla.lineas.end());
    return fin;
}

bool columna_de_fechas(const TablaCsv& tabla, std::size_t columna) {
    auto lista = valores(tabla, columna);
    return !lista.empty() && std::all_of(lista.begin(), lista.end(), [](std::string_view v) {
        return partir_fecha(v).has_value();
    });
}

bool columna_de_importes(const TablaCsv& tabla, std::size_t columna) {
    auto lista = valores(tabla, columna);
    auto decimal = detectar_decimal(lista);
    return !lista.empty() && decimal &&
           std::all_of(lista.begin(), lista.end(), [&](std::string_view v) {
               return leer_importe(v, *decimal, true).has_value();
           });
}

std::size_t valores_distintos(const TablaCsv& tabla, std::size_t columna) {
    std::unordered_set<std::string_view> distintos;
    for (const auto& fila : tabla.filas) {
        distintos.insert(fila[columna]);
    }
    return distintos.size();
}

double largo_medio(const TablaCsv& tabla, std::size_t columna) {
    if (tabla.filas.empty()) {
        return 0;
    }
    double total = 0;
    for (const auto& fila : tabla.filas) {
        total += static_cast<double>(fila[columna].size());
    }
    return total / static_cast<double>(tabla.filas.size());
}

bool usada(const MapeoCsv& m, std::size_t columna) {
    for (const Columna& c : {m.fecha, m.descripcion, m.cantidad, m.cargo, m.abono}) {
        if (c == columna) {
            return true;
        }
    }
    return false;
}

const char* texto_orden(OrdenFecha orden) {
    switch (orden) {
        case OrdenFecha::dia_mes:
            return "dia_mes";
        case OrdenFecha::mes_dia:
            return "mes_dia";
        case OrdenFecha::detectar:
            break;
    }
    return "detectar";
}

// Every row as long as the header, and its line known: what leer_tabla_csv gives.
bool coherente(const TablaCsv& tabla) {
    return tabla.lineas.size() == tabla.filas.size() &&
           std::all_of(tabla.filas.begin(), tabla.filas.end(),
                       [&](const auto& fila) { return fila.size() == tabla.encabezado.size(); });
}

// A mapping the table can be read with; "" or what is wrong, for the user who chose it.
std::string revisar(const TablaCsv& tabla, const MapeoCsv& m) {
    if (!coherente(tabla)) {
        return "La tabla del CSV no es válida: sus filas no coinciden con el encabezado.";
    }
    if (!m.fecha) {
        return "Elija la columna de la fecha.";
    }
    if (!m.cantidad && !m.cargo && !m.abono) {
        return "Elija la columna de la cantidad, o las de cargo y abono.";
    }
    if (m.cantidad && (m.cargo || m.abono)) {
        return "Elija una sola columna de cantidad, o columnas de cargo y abono, no ambas.";
    }
    std::vector<std::size_t> elegidas;
    for (const Columna& c : {m.fecha, m.descripcion, m.cantidad, m.cargo, m.abono}) {
        if (!c) {
            continue;
        }
        if (*c >= tabla.encabezado.size()) {
            return "La columna elegida no existe en este archivo.";
        }
        if (std::find(elegidas.begin(), elegidas.end(), *c) != elegidas.end()) {
            return "La misma columna está elegida para dos datos distintos.";
        }
        elegidas.push_back(*c);
    }
    return "";
}

}  // namespace

MapeoCsv proponer_mapeo_csv(const TablaCsv& tabla) {
    MapeoCsv m;
    if (!coherente(tabla)) {
        return m;
    }
    const std::size_t n = tabla.encabezado.size();
    std::vector<std::vector<std::string>> nombres;
    for (const auto& e : tabla.encabezado) {
        nombres.push_back(palabras(e));
    }
    // The first free column, not a balance, that meets `condicion`; the headings that name a
    // date ("Fecha valor") are left to the date, whatever else they say.
    auto libre = [&](std::size_t i, bool de_fecha = false) {
        return !usada(m, i) && !tiene(nombres[i], kPalabrasSaldo) &&
               (de_fecha || !tiene(nombres[i], kPalabrasFecha));
    };
    auto primera = [&](auto condicion, bool de_fecha = false) -> Columna {
        for (std::size_t i = 0; i < n; ++i) {
            if (libre(i, de_fecha) && condicion(i)) {
                return i;
            }
        }
        return std::nullopt;
    };
    m.fecha = primera(
        [&](std::size_t i) {
            return tiene(nombres[i], kPalabrasFecha) &&
                   !tiene(nombres[i], kPalabrasFechaSecundaria);
        },
        true);
    if (!m.fecha) {
        m.fecha = primera([&](std::size_t i) { return tiene(nombres[i], kPalabrasFecha); }, true);
    }
    if (!m.fecha) {
        m.fecha = primera([&](std::size_t i) { return columna_de_fechas(tabla, i); }, true);
    }
    m.cargo = primera([&](std::size_t i) { return tiene(nombres[i], kPalabrasCargo); });
    m.abono = primera([&](std::size_t i) { return tiene(nombres[i], kPalabrasAbono); });
    if (!m.cargo || !m.abono) {
        m.cargo.reset();
        m.abono.reset();
        m.cantidad = primera([&](std::size_t i) { return tiene(nombres[i], kPalabrasCantidad); });
    }
    if (!m.cantidad && !m.cargo) {
        m.cantidad = primera([&](std::size_t i) { return columna_de_importes(tabla, i); });
    }
    // Among the headings of the best kind, the column whose values vary most: a column of
    // "DEBIT" and "CREDIT" describes nothing.
    auto nivel_descripcion = [&](std::size_t i) {
        const bool detalle_del_movimiento =
            tiene(nombres[i], std::array{"detalle"}) && tiene(nombres[i], std::array{"movimiento"});
        if (tiene(nombres[i], kPalabrasDescripcion) || detalle_del_movimiento) {
            return 2;
        }
        return tiene(nombres[i], kPalabrasDescripcionPosible) ? 1 : 0;
    };
    std::pair<int, std::size_t> mejor_descripcion{0, 0};
    for (std::size_t i = 0; i < n; ++i) {
        const int nivel = nivel_descripcion(i);
        if (nivel == 0 || !libre(i)) {
            continue;
        }
        std::pair<int, std::size_t> candidata{nivel, valores_distintos(tabla, i)};
        if (candidata > mejor_descripcion) {
            mejor_descripcion = candidata;
            m.descripcion = i;
        }
    }
    if (!m.descripcion) {
        double mejor = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (!usada(m, i) && !columna_de_importes(tabla, i) && largo_medio(tabla, i) > mejor) {
                mejor = largo_medio(tabla, i);
                m.descripcion = i;
            }
        }
    }
    if (m.fecha) {
        std::vector<FechaPartida> fechas;
        for (auto v : valores(tabla, *m.fecha)) {
            if (auto f = partir_fecha(v)) {
                fechas.push_back(*f);
            }
        }
        m.orden = detectar_orden(fechas).value_or(OrdenFecha::detectar);
    }
    return m;
}

LecturaImportacion aplicar_mapeo_csv(const TablaCsv& tabla, const MapeoCsv& m) {
    if (auto mensaje = revisar(tabla, m); !mensaje.empty()) {
        return lectura_fallida(mensaje);
    }
    auto en_linea = [&](std::size_t fila) {
        return "Línea " + std::to_string(tabla.lineas[fila]) + " del CSV: ";
    };
    LecturaImportacion lectura;
    std::size_t filas = filas_de_movimientos(tabla, *m.fecha, lectura.lineas_finales_omitidas);
    if (filas == 0) {  // no date anywhere: the column is wrong, and its first cell says why
        filas = tabla.filas.size();
        lectura.lineas_finales_omitidas.clear();
    }
    lectura.lineas_finales_omitidas.insert(lectura.lineas_finales_omitidas.end(),
                                           tabla.lineas_pie.begin(), tabla.lineas_pie.end());
    std::sort(lectura.lineas_finales_omitidas.begin(), lectura.lineas_finales_omitidas.end());
    // Everything but the order of the dates is checked first, so that the user is asked about
    // the order only of a file that can then be read.
    std::vector<std::string_view> textos_importe;
    for (const Columna& c : {m.cantidad, m.cargo, m.abono}) {
        if (c) {
            auto v = valores(tabla, *c, filas);
            textos_importe.insert(textos_importe.end(), v.begin(), v.end());
        }
    }
    auto decimal = detectar_decimal(textos_importe);
    if (!decimal) {
        return lectura_fallida("Las cantidades del CSV mezclan la coma y el punto decimal.");
    }
    // An empty cell is no money; a cell that is not an amount refuses the file.
    std::string mensaje;
    auto importe = [&](std::size_t fila, const Columna& c) {
        if (!c || tabla.filas[fila][*c].empty() || !mensaje.empty()) {
            return 0.0;
        }
        auto leido = leer_importe(tabla.filas[fila][*c], *decimal, true);
        if (!leido) {
            mensaje = en_linea(fila) + importe_no_valido(tabla.filas[fila][*c]);
        }
        return leido.value_or(0.0);
    };
    std::vector<FechaPartida> fechas;
    std::vector<double> importes;
    for (std::size_t i = 0; i < filas; ++i) {
        auto f = partir_fecha(tabla.filas[i][*m.fecha]);
        if (!f) {
            return lectura_fallida(en_linea(i) + fecha_no_valida(tabla.filas[i][*m.fecha]));
        }
        const double cantidad = importe(i, m.cantidad);
        const double cargo = importe(i, m.cargo);
        const double abono = importe(i, m.abono);
        if (!mensaje.empty()) {
            return lectura_fallida(mensaje);
        }
        if (cargo != 0 && abono != 0) {
            return lectura_fallida(en_linea(i) + "tiene cargo y abono a la vez.");
        }
        fechas.push_back(*f);
        // Debit and credit columns carry no sign of their own, whatever the bank wrote.
        importes.push_back(m.cantidad ? (m.signo_invertido ? -cantidad : cantidad)
                                      : (abono != 0 ? std::abs(abono) : -std::abs(cargo)));
    }
    auto orden = resolver_orden(fechas, m.orden, lectura);
    if (!orden) {
        return lectura;
    }
    for (std::size_t i = 0; i < filas; ++i) {
        auto fecha = fecha_iso(fechas[i], *orden);
        if (!fecha) {
            return lectura_fallida(en_linea(i) + fecha_no_valida(tabla.filas[i][*m.fecha]));
        }
        proponer(lectura, *fecha, importes[i],
                 {m.descripcion ? std::string_view(tabla.filas[i][*m.descripcion]) : ""});
    }
    return lectura;
}

std::string aviso_lineas_omitidas(const LecturaImportacion& lectura) {
    std::string aviso;
    for (std::size_t linea : lectura.lineas_finales_omitidas) {
        aviso +=
            (aviso.empty() ? "Líneas finales omitidas (totales o saldos, sin fecha): " : ", ") +
            std::to_string(linea);
    }
    return aviso.empty() ? aviso : aviso + ".";
}

std::string clave_encabezado_csv(const TablaCsv& tabla) {
    std::string clave;
    for (std::size_t i = 0; i < tabla.encabezado.size(); ++i) {
        clave += (i ? "|" : "") + normalizar_nombre(tabla.encabezado[i]);
    }
    return clave;
}

std::string mapeo_csv_a_texto(const MapeoCsv& m) {
    nlohmann::ordered_json j;
    auto columna = [](const Columna& c) { return c ? nlohmann::ordered_json(*c) : nullptr; };
    j["fecha"] = columna(m.fecha);
    j["descripcion"] = columna(m.descripcion);
    j["cantidad"] = columna(m.cantidad);
    j["cargo"] = columna(m.cargo);
    j["abono"] = columna(m.abono);
    j["orden"] = texto_orden(m.orden);
    j["signo_invertido"] = m.signo_invertido;
    return j.dump();
}

std::optional<MapeoCsv> mapeo_csv_de_texto(std::string_view texto) {
    auto j = nlohmann::json::parse(texto.begin(), texto.end(), nullptr, false);
    if (!j.is_object()) {
        return std::nullopt;
    }
    MapeoCsv m;
    bool valido = true;
    auto columna = [&](const char* clave, Columna& destino) {
        auto it = j.find(clave);
        if (it == j.end() || it->is_null()) {
            return;
        }
        if (!it->is_number_unsigned()) {
            valido = false;
            return;
        }
        destino = it->get<std::size_t>();
    };
    columna("fecha", m.fecha);
    columna("descripcion", m.descripcion);
    columna("cantidad", m.cantidad);
    columna("cargo", m.cargo);
    columna("abono", m.abono);
    auto orden = j.find("orden");
    if (orden != j.end()) {
        const std::string texto_leido = orden->is_string() ? orden->get<std::string>() : "";
        if (texto_leido == texto_orden(OrdenFecha::dia_mes)) {
            m.orden = OrdenFecha::dia_mes;
        } else if (texto_leido == texto_orden(OrdenFecha::mes_dia)) {
            m.orden = OrdenFecha::mes_dia;
        } else {
            valido = valido && texto_leido == texto_orden(OrdenFecha::detectar);
        }
    }
    auto signo = j.find("signo_invertido");
    if (signo != j.end()) {
        valido = valido && signo->is_boolean();
        m.signo_invertido = signo->is_boolean() && signo->get<bool>();
    }
    return valido ? std::optional(m) : std::nullopt;
}

}  // namespace logica
