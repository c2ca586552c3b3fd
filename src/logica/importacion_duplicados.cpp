/*
 * Finds which proposed movements of an import are already stored, in two independent passes. The
 * first marks certain duplicates by reference, either repeated within the import or already saved.
 * The second pairs the rows not excluded by its caller with existing movements of the same kind
 * and exact amount on nearby days. Both return a vector parallel to `propuestas`, so positions
 * must not shift between calls.
 */
#include "logica/importacion_duplicados.hpp"

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "logica/fechas.hpp"

namespace logica {
namespace {

using Dia = std::chrono::sys_days;

// Only the first ten characters are read, so whatever follows the date does not matter. An
// unreadable date gives nullopt, and both callers then leave that movement out of the matching.
std::optional<Dia> dia_de(std::string_view fecha) {
    auto f = leer_fecha(fecha.substr(0, 10));
    if (!f) {
        return std::nullopt;
    }
    return Dia(*f);
}

// An existing movement as the matching needs it.
struct Existente {
    Dia dia;
    std::int64_t id;
    std::size_t indice;
    bool operator<(const Existente& otro) const {
        return std::tie(dia, id) < std::tie(otro.dia, otro.id);
    }
};

// Sorts by distance first, then by position in the import, then by the existing movement's day and
// id, so ties always resolve the same way.
struct Pareja {
    int distancia;
    std::size_t propuesta;
    Existente existente;
    bool operator<(const Pareja& otra) const {
        return std::tie(distancia, propuesta, existente) <
               std::tie(otra.distancia, otra.propuesta, otra.existente);
    }
};

}  // namespace

// With an account, its name prefixes the reference, so equal identifiers from two accounts stay
// distinct. Without one, the bare reference is the key.
std::optional<std::string> referencia_guardada(const MovimientoPropuesto& propuesta) {
    if (!propuesta.referencia || propuesta.cuenta_archivo.empty()) {
        return propuesta.referencia;
    }
    return propuesta.cuenta_archivo + SEPARADOR_REFERENCIA + *propuesta.referencia;
}

std::vector<bool> marcar_duplicados_seguros(const std::vector<MovimientoPropuesto>& propuestas,
                                            const ReferenciasGuardadas& guardadas) {
    // Bare identifiers stored by earlier imports that rows of named accounts carry: under which
    // accounts they appear, and whether some row has the day of the movement they created.
    struct Desnuda {
        std::set<std::string> cuentas;
        bool con_su_dia = false;
    };
    std::unordered_map<std::string, Desnuda> desnudas;
    for (const auto& p : propuestas) {
        if (!p.referencia || p.cuenta_archivo.empty()) {
            continue;
        }
        auto guardada = guardadas.find(*p.referencia);
        if (guardada != guardadas.end()) {
            Desnuda& d = desnudas[*p.referencia];
            d.cuentas.insert(p.cuenta_archivo);
            // An empty stored date matches no row, not even one whose own date is empty.
            d.con_su_dia =
                d.con_su_dia || (!guardada->second.empty() && guardada->second == p.fecha);
        }
    }
    std::vector<bool> seguros(propuestas.size(), false);
    std::unordered_set<std::string> vistas;
    for (std::size_t i = 0; i < propuestas.size(); ++i) {
        const auto& p = propuestas[i];
        auto ref = referencia_guardada(p);
        if (!ref) {
            continue;
        }
        // The first row with a key is not a repeat; later ones are, even if the first was not
        // marked.
        const bool repetida = !vistas.insert(*ref).second;
        bool seguro = repetida || guardadas.contains(*ref);
        auto desnuda = p.cuenta_archivo.empty() ? desnudas.end() : desnudas.find(*p.referencia);
        if (!seguro && desnuda != desnudas.end()) {
            const Desnuda& d = desnuda->second;
            // A bare identifier does not say whose it was. Stored for 2024-03-05 and carried by
            // account X on that day and Y on 2024-03-09, it marks X only. With a single account,
            // or no row on the stored day, every row carrying it is marked. The `at` cannot throw:
            // `desnudas` only holds keys found in `guardadas`.
            seguro =
                d.cuentas.size() == 1 || !d.con_su_dia || guardadas.at(*p.referencia) == p.fecha;
        }
        seguros[i] = seguro;
    }
    return seguros;
}

std::vector<std::optional<std::size_t>> emparejar_posibles_duplicados(
    const std::vector<MovimientoPropuesto>& propuestas, const std::vector<bool>& excluidas,
    const std::vector<Movimiento>& existentes,
    const std::unordered_set<std::int64_t>& con_referencia) {
    // Existing movements by kind and exact amount, each bucket in date order.
    std::map<std::pair<std::string, double>, std::vector<Existente>> grupos;
    for (std::size_t i = 0; i < existentes.size(); ++i) {
        const Movimiento& m = existentes[i];
        if (m.tipo != "ingreso" && m.tipo != "egreso") {
            continue;
        }
        if (auto dia = dia_de(m.fecha)) {
            grupos[{m.tipo, m.cantidad}].push_back({*dia, m.id, i});
        }
    }
    for (auto& [clave, grupo] : grupos) {
        std::sort(grupo.begin(), grupo.end());
    }

    const std::chrono::days ventana{DIAS_POSIBLE_DUPLICADO};
    std::vector<Pareja> parejas;
    for (std::size_t p = 0; p < propuestas.size(); ++p) {
        if (excluidas[p]) {
            continue;
        }
        auto dia = dia_de(propuestas[p].fecha);
        auto grupo = grupos.find({propuestas[p].tipo, propuestas[p].cantidad});
        if (!dia || grupo == grupos.end()) {
            continue;
        }
        const bool referenciada = propuestas[p].referencia.has_value();
        const auto& lista = grupo->second;
        // The comparison looks at the day alone, so the zeros in the probe are irrelevant. Both
        // ends of the window count: with 3 days, the 10th reaches from the 7th to the 13th.
        auto desde =
            std::lower_bound(lista.begin(), lista.end(), Existente{*dia - ventana, 0, 0},
                             [](const Existente& a, const Existente& b) { return a.dia < b.dia; });
        for (auto it = desde; it != lista.end() && it->dia <= *dia + ventana; ++it) {
            // Two sides that both have references are not paired here; if either lacks one, the
            // pair stays possible.
            if (referenciada && con_referencia.contains(it->id)) {
                continue;
            }
            int distancia = static_cast<int>(std::chrono::abs(it->dia - *dia).count());
            parejas.push_back({distancia, p, *it});
        }
    }
    std::sort(parejas.begin(), parejas.end());

    std::vector<std::optional<std::size_t>> resultado(propuestas.size());
    std::vector<bool> reclamado(existentes.size(), false);
    // Nearest pairs claim first, and each side is used once. With proposals on the 10th and 12th
    // and one existing movement on the 12th, the second proposal takes it and the first stays
    // empty.
    for (const Pareja& par : parejas) {
        if (!resultado[par.propuesta] && !reclamado[par.existente.indice]) {
            resultado[par.propuesta] = par.existente.indice;
            reclamado[par.existente.indice] = true;
        }
    }
    return resultado;
}

}  // namespace logica
