/*
 * Compares movements read from a file with an account's ledger, and records the ones chosen. The
 * preview sets aside proposals whose reference is already stored, looks for existing movements
 * near the dates of the rest, and suggests categories from how the account used the same
 * description key before. The import checks its rows in memory, then takes the write lock,
 * resolves the wallets and inserts the rows by date in one transaction. It reads the stored
 * references again under that lock, because the ledger may have changed since the preview.
 */
#include "logica/importacion_registro.hpp"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <numeric>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "logica/carteras.hpp"
#include "logica/fechas.hpp"
#include "logica/importacion_duplicados.hpp"
#include "logica/importacion_lectores.hpp"
#include "logica/llamada.hpp"

namespace logica {
namespace {

using Id = std::int64_t;

// GLib strings must be released with g_free, not with the delete that unique_ptr would use by
// default.
struct LiberarG {
    void operator()(gchar* p) const { g_free(p); }
};
using TextoG = std::unique_ptr<gchar, LiberarG>;

struct Guardadas {
    ReferenciasGuardadas referencias;
    std::unordered_set<Id> movimientos;  // the movements those references created
};

// The CASE gives a day only for a reference without the separator whose movement still exists in
// this account; otherwise the column is null and the map holds "".
Guardadas referencias_guardadas(CursorSQLite& c, Id cuenta_id) {
    Guardadas guardadas;
    // Only a bare identifier may need the day of its movement (marcar_duplicados_seguros).
    c.execute(
        "SELECT r.referencia, r.movimiento_id, CASE WHEN instr(r.referencia, %s) = 0 "
        "THEN (SELECT substr(m.fecha, 1, 10) FROM movimientos m "
        "WHERE m.id = r.movimiento_id AND m.cuenta_id = r.cuenta_id) END "
        "FROM referencias_importadas r WHERE r.cuenta_id = %s",
        {std::string(1, SEPARADOR_REFERENCIA), cuenta_id});
    while (auto fila = c.fetchone()) {
        guardadas.referencias.emplace((*fila)[0].texto(), (*fila)[2].texto_opt().value_or(""));
        // A reference may have no movement id. It still counts as known, but adds nothing to the
        // set.
        if (auto movimiento = (*fila)[1].entero_opt()) {
            guardadas.movimientos.insert(*movimiento);
        }
    }
    return guardadas;
}

// The account's income and expenses dated where the proposals could find a possible duplicate.
std::vector<Movimiento> movimientos_cercanos(CursorSQLite& c, Id cuenta_id,
                                             const std::vector<MovimientoPropuesto>& propuestas,
                                             const std::vector<bool>& excluidas) {
    std::optional<std::chrono::sys_days> primero, ultimo;
    for (std::size_t i = 0; i < propuestas.size(); ++i) {
        auto fecha = leer_fecha(propuestas[i].fecha);
        // Certain duplicates and unreadable dates must not widen the range that is queried.
        if (excluidas[i] || !fecha) {
            continue;
        }
        std::chrono::sys_days dia(*fecha);
        primero = primero ? std::min(*primero, dia) : dia;
        ultimo = ultimo ? std::max(*ultimo, dia) : dia;
    }
    std::vector<Movimiento> cercanos;
    // No proposal is left to compare, so there is no range to ask for.
    if (!primero) {
        return cercanos;
    }
    const std::chrono::days ventana{DIAS_POSIBLE_DUPLICADO};
    // One range covers all proposals, gaps between them included. The upper bound is exclusive and
    // one day further because stored dates carry a time. With a window of 2 days, proposals from
    // 10 to 12 March would ask for dates from 8 March up to but not including 15 March, so a
    // movement of 14 March at 18:30 is found.
    c.execute(std::string("SELECT ") + COLUMNAS_MOVIMIENTO +
                  " FROM movimientos WHERE cuenta_id = %s AND tipo IN ('ingreso', 'egreso') "
                  "AND fecha >= %s AND fecha < %s",
              {cuenta_id, texto_fecha(*primero - ventana),
               texto_fecha(*ultimo + ventana + std::chrono::days{1})});
    while (auto fila = c.fetchone()) {
        cercanos.push_back(movimiento_desde_fila(std::move(*fila)));
    }
    return cercanos;
}

struct Sugerencia {
    Id categoria_id;
    std::string nombre;
};

// For every description key the account used, the category it used most for it; ties go to the
// category used last, then to the lower id.
std::unordered_map<std::string, Sugerencia> categorias_por_descripcion(CursorSQLite& c,
                                                                       Id cuenta_id) {
    struct Uso {
        std::int64_t veces = 0;
        std::string ultima;
        std::string nombre;
    };
    // Ordered by key and then category id; the choice among ties below depends on that order.
    std::map<std::pair<std::string, Id>, Uso> usos;
    // Keeps the key of each raw name, since a name comes back once per category and normalising it
    // each time would be wasted work.
    std::unordered_map<std::string, std::string> claves;
    // Grouped along the (cuenta_id, nombre, categoria_id, fecha) index, without a sort.
    c.execute(
        "SELECT g.nombre, g.categoria_id, c.nombre, g.veces, g.ultima FROM ("
        "SELECT nombre, categoria_id, COUNT(*) AS veces, MAX(fecha) AS ultima FROM movimientos "
        "WHERE cuenta_id = %s AND categoria_id IS NOT NULL GROUP BY nombre, categoria_id) g "
        "JOIN categorias c ON c.id = g.categoria_id AND c.cuenta_id = %s",
        {cuenta_id, cuenta_id});
    while (auto fila = c.fetchone()) {
        std::string nombre = (*fila)[0].texto();
        auto [it, nueva] = claves.try_emplace(nombre);
        if (nueva) {
            it->second = clave_descripcion(nombre);
        }
        // Different names can share a key, so their rows are added up: "Café 12" used 3 times and
        // "CAFE #12" used 2 times in one category make 5 uses.
        Uso& uso = usos[{it->second, (*fila)[1].entero()}];
        uso.veces += (*fila)[3].entero();
        // Dates that start with year, month and day sort as text in time order, so the greater
        // string is the later use.
        uso.ultima = std::max(uso.ultima, (*fila)[4].texto());
        uso.nombre = (*fila)[2].texto();
    }
    std::unordered_map<std::string, Sugerencia> mejor;
    // Points into usos, which must not be changed from here on.
    std::unordered_map<std::string, const Uso*> mejor_uso;
    for (const auto& [clave, uso] : usos) {  // ascending category id within one key
        // Names without a letter or digit all share the empty key; keeping it would suggest one
        // category for unrelated movements.
        if (clave.first.empty()) {
            continue;
        }
        auto [it, nueva] = mejor_uso.try_emplace(clave.first, &uso);
        // The count is compared first, then the last use. If categories 3 and 7 both have 4 uses
        // and 7 was used later, 7 wins; if the dates are equal too, the strict comparison leaves
        // 3, which came first.
        if (nueva ||
            std::tie(uso.veces, uso.ultima) > std::tie(it->second->veces, it->second->ultima)) {
            it->second = &uso;
            mejor[clave.first] = Sugerencia{clave.second, uso.nombre};
        }
    }
    return mejor;
}

// Here n counts from 1, so callers pass the index plus one.
std::string texto_fila(std::size_t n, const MovimientoPropuesto& p, const char* motivo) {
    return "El movimiento " + std::to_string(n) + " (" + p.fecha + " " + p.descripcion + ") " +
           motivo;
}

// The flag and the counts keep their defaults: no success, nothing imported, nothing left out.
ResultadoImportacion rechazo(std::string mensaje) {
    ResultadoImportacion r;
    r.mensaje = std::move(mensaje);
    return r;
}

}  // namespace

// Decomposes first, keeps letters and digits, then folds case. "Año 5" becomes "An", a combining
// tilde and "o 5"; dropping the mark and the space leaves "Ano5", which folds to "ano5". Text
// without letters or digits gives "". Stored names and proposals must both pass through here, or
// suggestions would stop matching.
std::string clave_descripcion(std::string_view descripcion) {
    TextoG descompuesto(g_utf8_normalize(descripcion.data(),
                                         static_cast<gssize>(descripcion.size()), G_NORMALIZE_NFD));
    std::string letras;
    if (!descompuesto) {  // not UTF-8: its ASCII letters and digits are all it can offer
        for (char ch : descripcion) {
            if (g_ascii_isalnum(ch)) {
                letras += g_ascii_tolower(ch);
            }
        }
        return letras;
    }
    // Decomposed, an accented letter is its base letter followed by marks, which are no letters.
    for (const gchar* p = descompuesto.get(); *p != '\0'; p = g_utf8_next_char(p)) {
        gunichar ch = g_utf8_get_char(p);
        if (g_unichar_isalnum(ch)) {
            // Copies all the bytes of the character, as a letter outside ASCII takes more than
            // one.
            letras.append(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
        }
    }
    // Case folding goes further than lower case: "ß" becomes "ss", so "Straße" and "STRASSE" give
    // the same key.
    TextoG plegado(g_utf8_casefold(letras.data(), static_cast<gssize>(letras.size())));
    return plegado.get();
}

// The order of the steps matters: the flags for certain duplicates come first, because both the
// search for nearby movements and the pairing take them to leave those proposals out.
std::optional<VistaPrevia> previsualizar_importacion(
    Id cuenta_id, const std::vector<MovimientoPropuesto>& propuestas) {
    return operacion(
        "previsualizar importacion", std::optional<VistaPrevia>{}, [&](Transaccion& t) {
            t.execute("BEGIN");  // one snapshot for every read below
            auto guardadas = referencias_guardadas(t.cursor(), cuenta_id);
            // One flag per proposal, in the same positions; pares below is indexed the same way.
            auto seguros = marcar_duplicados_seguros(propuestas, guardadas.referencias);
            auto existentes = movimientos_cercanos(t.cursor(), cuenta_id, propuestas, seguros);
            auto pares = emparejar_posibles_duplicados(propuestas, seguros, existentes,
                                                       guardadas.movimientos);
            auto categorias = categorias_por_descripcion(t.cursor(), cuenta_id);

            VistaPrevia vista;
            for (std::size_t i = 0; i < propuestas.size(); ++i) {
                if (seguros[i]) {
                    ++vista.duplicados_seguros;
                    continue;
                }
                FilaVistaPrevia fila;
                // Needed because skipped duplicates shift the rows: if proposal 0 is a certain
                // duplicate, the first row shown has indice 1.
                fila.indice = i;
                fila.propuesta = propuestas[i];
                // The pair is a position in existentes. The row starts unticked, so a movement
                // that may be a repeat is not chosen by default.
                if (pares[i]) {
                    fila.posible_duplicado = existentes[*pares[i]];
                    fila.marcada = false;
                }
                auto sugerida = categorias.find(clave_descripcion(propuestas[i].descripcion));
                if (sugerida != categorias.end()) {
                    fila.categoria_id = sugerida->second.categoria_id;
                    fila.categoria_nombre = sugerida->second.nombre;
                }
                vista.filas.push_back(std::move(fila));
            }
            return std::optional(std::move(vista));
        });
}

// Rows are addressed by their position in filas throughout; montos follows that position too, and
// only the order of insertion changes.
ResultadoImportacion importar_movimientos(Id cuenta_id, std::optional<Id> cartera_id,
                                          const std::vector<MovimientoAImportar>& filas,
                                          std::size_t omitidos_previos,
                                          const ProgresoImportacion& progreso) {
    // Every row is checked before the database is touched; one bad row refuses the whole file.
    std::vector<double> montos;
    montos.reserve(filas.size());
    for (std::size_t i = 0; i < filas.size(); ++i) {
        const MovimientoPropuesto& p = filas[i].propuesta;
        // The value returned by the check is the one stored later, not p.cantidad.
        auto monto = _validar_monto_financiero(p.cantidad);
        if (!monto) {
            return rechazo(texto_fila(i + 1, p, "no tiene una cantidad valida."));
        }
        if (p.tipo != "ingreso" && p.tipo != "egreso") {
            return rechazo(texto_fila(i + 1, p, "no es un ingreso ni un egreso."));
        }
        if (!leer_fecha(p.fecha)) {
            return rechazo(texto_fila(i + 1, p, "no tiene una fecha valida."));
        }
        montos.push_back(*monto);
    }
    // Oldest first, so ids grow with the date and rows of one day keep the file's order.
    std::vector<std::size_t> orden(filas.size());
    // Sorts positions, not rows. Dates of 5, 2 and 5 March give the order 1, 0, 2. Comparing as
    // text is enough because each date has already passed leer_fecha.
    std::iota(orden.begin(), orden.end(), std::size_t{0});
    std::stable_sort(orden.begin(), orden.end(), [&](std::size_t a, std::size_t b) {
        return filas[a].propuesta.fecha < filas[b].propuesta.fecha;
    });

    ResultadoImportacion fallo = rechazo("No se pudieron importar los movimientos.");
    return operacion("importar movimientos", fallo, [&](Transaccion& t) {
        // The write lock first: references checked here cannot be stored by anyone else
        // before this import commits.
        t.execute("BEGIN IMMEDIATE");
        // The import's wallet and each one the rows name, checked once.
        std::map<std::optional<Id>, Id> carteras;
        // The import's own wallet goes first, so it is checked even when there are no rows or each
        // row names another.
        std::vector<std::optional<Id>> pedidas = {cartera_id};
        for (const MovimientoAImportar& fila : filas) {
            pedidas.push_back(fila.cartera_id ? fila.cartera_id : cartera_id);
        }
        for (const std::optional<Id>& pedida : pedidas) {
            // Rows sharing a wallet cost one lookup. No value is a key like any other and stands
            // for the default wallet.
            if (carteras.contains(pedida)) {
                continue;
            }
            auto cartera = _obtener_cartera_id(t.cursor(), cuenta_id, pedida);
            if (!cartera) {
                // A refusal is an ordinary return, so the transaction opened above is ended here
                // explicitly.
                t.rollback();
                return rechazo("La cartera elegida no es valida.");
            }
            carteras.emplace(pedida, *cartera);
        }
        auto guardadas = referencias_guardadas(t.cursor(), cuenta_id).referencias;
        ResultadoImportacion r;
        r.exito = true;
        r.omitidos = omitidos_previos;
        std::size_t hechos = 0;
        for (std::size_t i : orden) {
            const MovimientoPropuesto& p = filas[i].propuesta;
            auto referencia = referencia_guardada(p);
            // Tests and records the reference in one step: the insertion fails if it was stored
            // before or came with an earlier row of this import. Among repeats the oldest row is
            // kept, or the first in the file on equal dates. Rows without a reference are always
            // inserted.
            if (referencia && !guardadas.try_emplace(*referencia).second) {
                ++r.omitidos;
            } else {
                // The inner SELECT yields null both when no category was chosen and when the id
                // belongs to another account, so the row is recorded without one.
                t.execute(
                    "INSERT INTO movimientos (nombre, comentario, cantidad, tipo, categoria_id, "
                    "cuenta_id, fecha, cartera_id) VALUES (%s, '', %s, %s, "
                    "(SELECT id FROM categorias WHERE id = %s AND cuenta_id = %s), %s, %s, %s)",
                    {p.descripcion.empty() ? std::string(DESCRIPCION_SIN_TEXTO) : p.descripcion,
                     montos[i], p.tipo, filas[i].categoria_id, cuenta_id, cuenta_id,
                     p.fecha + " " + HORA_MOVIMIENTO_IMPORTADO,
                     carteras.at(filas[i].cartera_id ? filas[i].cartera_id : cartera_id)});
                // Must be read before the next INSERT, which would replace it with the id of the
                // reference row.
                Id movimiento = t.cursor().lastrowid();
                if (referencia) {
                    t.execute(
                        "INSERT INTO referencias_importadas (cuenta_id, referencia, "
                        "movimiento_id) VALUES (%s, %s, %s)",
                        {cuenta_id, *referencia, movimiento});
                }
                ++r.importados;
            }
            ++hechos;
            // Rows left out count as done too, so the last call always reaches the total: 600 rows
            // report at 250, 500 and 600. These calls come before the commit, so the rows reported
            // are not yet permanent.
            if (progreso && (hechos % 250 == 0 || hechos == filas.size())) {
                progreso(hechos, filas.size());
            }
        }
        t.commit();
        return r;
    });
}

// Uses only the two counts; a refused import would read as zero and zero, with its reason in
// mensaje.
std::string resumen_importacion(const ResultadoImportacion& resultado) {
    return std::to_string(resultado.importados) + " movimientos importados, " +
           std::to_string(resultado.omitidos) + " duplicados omitidos";
}

}  // namespace logica
