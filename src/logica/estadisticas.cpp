#include "logica/estadisticas.hpp"

#include <charconv>
#include <map>
#include <memory>
#include <new>

#include "logica/fechas.hpp"
#include "logica/llamada.hpp"
#include "logica/rangos_fecha.hpp"

namespace logica {
namespace {

constexpr size_t kLargoDia = 10;
constexpr size_t kLargoMes = 7;

struct Suma {
    double ingresos = 0.0;
    double egresos = 0.0;
};
// std::optional orders no value first, as SQLite orders a null key.
using Grupos = std::map<std::optional<std::string>, Suma>;

// One statement stepped through the C API. The groupings below read every movement of the
// account, and the cursor's rows (a vector of values, a string per text) cost more than the
// reading itself; here the texts are looked at where SQLite keeps them.
class Sentencia {
  public:
    Sentencia(sqlite3* db, const std::string& sql) : db_(db) {
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s_, nullptr) != SQLITE_OK) {
            throw conexion::Error(sqlite3_errmsg(db_));
        }
    }
    ~Sentencia() { sqlite3_finalize(s_); }
    Sentencia(const Sentencia&) = delete;
    Sentencia& operator=(const Sentencia&) = delete;

    bool paso() {
        int codigo = sqlite3_step(s_);
        if (codigo != SQLITE_ROW && codigo != SQLITE_DONE) {
            throw conexion::Error(sqlite3_errmsg(db_), codigo);
        }
        return codigo == SQLITE_ROW;
    }
    sqlite3_stmt* operator*() const { return s_; }

  private:
    sqlite3* db_;
    sqlite3_stmt* s_ = nullptr;
};

std::string_view texto_columna(sqlite3_stmt* s, int columna) {
    const auto* texto = reinterpret_cast<const char*>(sqlite3_column_text(s, columna));
    return texto ? std::string_view(texto, static_cast<size_t>(sqlite3_column_bytes(s, columna)))
                 : std::string_view();
}

// Adds the rows of `filas` (fecha, tipo, cantidad) to the groups of their day or month key, the
// key SQLite's date functions give. Grouping by a date function in SQL would call it on every
// row; the program's own "YYYY-MM-DD HH:MM:SS" texts give their key by their first characters,
// so only other values are handed to SQLite, one by one. Rows come in date order per kind, so
// most rows add to the group of the row before.
class Agrupador {
  public:
    Agrupador(sqlite3* db, size_t largo)
        : largo_(largo),
          clave_sqlite_(db, largo == kLargoDia ? "SELECT date(?)" : "SELECT strftime('%Y-%m', ?)") {
    }

    void sumar(Sentencia& filas) {
        while (filas.paso()) {
            // The type is asked before the text: reading a number as text converts it.
            bool es_texto = sqlite3_column_type(*filas, 0) == SQLITE_TEXT;
            std::string_view fecha = es_texto ? texto_columna(*filas, 0) : std::string_view();
            std::optional<std::string_view> directa;
            if (es_texto && !dia_actual_.empty() && fecha.starts_with(dia_actual_) &&
                hora_directa(fecha)) {
                // Same day as the row before: same group.
            } else if (es_texto && (directa = clave_directa(fecha, largo_))) {
                dia_actual_.assign(fecha.substr(0, 10));
                if (actual_ == nullptr || *directa != clave_actual_) {
                    clave_actual_.assign(*directa);
                    actual_ = &grupos_[clave_actual_];
                }
            } else {
                sqlite3_reset(*clave_sqlite_);
                sqlite3_bind_value(*clave_sqlite_, 1, sqlite3_column_value(*filas, 0));
                clave_sqlite_.paso();
                std::optional<std::string> clave;
                if (sqlite3_column_type(*clave_sqlite_, 0) != SQLITE_NULL) {
                    clave = std::string(texto_columna(*clave_sqlite_, 0));
                }
                actual_ = &grupos_[clave];
                clave_actual_ = clave ? *clave : std::string("\x7f");  // no text key equals it
                dia_actual_.clear();
            }
            std::string_view tipo = texto_columna(*filas, 1);
            double cantidad = sqlite3_column_double(*filas, 2);
            if (tipo == "ingreso") {
                actual_->ingresos += cantidad;
            } else if (tipo == "egreso") {
                actual_->egresos += cantidad;
            }
        }
    }

    Grupos grupos() && { return std::move(grupos_); }

  private:
    size_t largo_;
    Sentencia clave_sqlite_;
    Grupos grupos_;
    Suma* actual_ = nullptr;
    std::string clave_actual_;  // the key of `actual_`, when it is a text
    std::string dia_actual_;    // the real date whose texts read into `actual_` directly
};

// Sums the account's movements of the kinds in `tipos` (an SQL list) per day or month key of
// their fecha.
Grupos agrupar_por_fecha(Transaccion& t, std::int64_t cuenta_id, const char* tipos, size_t largo) {
    sqlite3* db = t.conexion().nativo();
    Sentencia filas(db, std::string("SELECT fecha, tipo, cantidad FROM movimientos "
                                    "WHERE cuenta_id = ?") +
                            tipos + " ORDER BY tipo, fecha");
    sqlite3_bind_int64(*filas, 1, cuenta_id);
    Agrupador agrupador(db, largo);
    agrupador.sumar(filas);
    return std::move(agrupador).grupos();
}

// The same over every kind, for the movements whose text lies within the bounds of `rango`. The
// index leads with the kind before the date, so the range is sought once per kind the account
// has, each found by a seek past the one before, rather than filtered out of every movement.
Grupos agrupar_por_fecha(Transaccion& t, std::int64_t cuenta_id, size_t largo,
                         const RangoTexto& rango) {
    sqlite3* db = t.conexion().nativo();
    Sentencia primero(db, "SELECT tipo FROM movimientos WHERE cuenta_id = ? ORDER BY tipo LIMIT 1");
    Sentencia siguiente(db,
                        "SELECT tipo FROM movimientos WHERE cuenta_id = ? AND tipo > ? "
                        "ORDER BY tipo LIMIT 1");
    Sentencia filas(db,
                    "SELECT fecha, tipo, cantidad FROM movimientos WHERE cuenta_id = ? "
                    "AND tipo = ? AND fecha >= ? AND fecha < ? ORDER BY fecha");
    sqlite3_bind_int64(*primero, 1, cuenta_id);
    sqlite3_bind_int64(*siguiente, 1, cuenta_id);
    sqlite3_bind_int64(*filas, 1, cuenta_id);
    sqlite3_bind_text(*filas, 3, rango.desde.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(*filas, 4, rango.hasta.c_str(), -1, SQLITE_TRANSIENT);
    Agrupador agrupador(db, largo);
    Sentencia* busqueda = &primero;
    while (busqueda->paso()) {
        // Kept past the search's reset, which takes its row away; binding copies it.
        std::unique_ptr<sqlite3_value, decltype(&sqlite3_value_free)> tipo(
            sqlite3_value_dup(sqlite3_column_value(**busqueda, 0)), &sqlite3_value_free);
        if (!tipo) {
            throw std::bad_alloc();
        }
        sqlite3_reset(**busqueda);
        sqlite3_reset(*filas);
        sqlite3_bind_value(*filas, 2, tipo.get());
        sqlite3_bind_value(*siguiente, 2, tipo.get());
        agrupador.sumar(filas);
        busqueda = &siguiente;
    }
    return std::move(agrupador).grupos();
}

Totales leer_totales(Transaccion& t, const std::string& filtro, const conexion::Parametros& p) {
    auto fila = t.execute(
                     "SELECT TOTAL(CASE WHEN tipo = 'ingreso' THEN cantidad END), "
                     "TOTAL(CASE WHEN tipo = 'egreso' THEN cantidad END) FROM movimientos "
                     "WHERE cuenta_id = %s AND tipo IN ('ingreso', 'egreso') AND " +
                         filtro,
                     p)
                    .fetchone()
                    .value();
    return {fila[0].real(), fila[1].real()};
}

constexpr const char* kColumnasCortas =
    "id, nombre, comentario, cantidad, tipo, categoria_id, cuenta_id, fecha, ticket_id";

std::vector<MovimientoCorto> leer_cortos(CursorSQLite& cursor) {
    std::vector<MovimientoCorto> movimientos;
    while (auto fila = cursor.fetchone()) {
        const Fila& f = *fila;
        movimientos.push_back({f[0].entero(), f[1].texto(), f[2].texto(), f[3].real(), f[4].texto(),
                               f[5].entero_opt(), f[6].entero(), f[7].texto(), f[8].texto_opt()});
    }
    return movimientos;
}

// The month filter: the exact key test, narrowed by the index-friendly text bounds.
constexpr const char* kFiltroMes = "fecha >= %s AND fecha < %s AND strftime('%Y-%m', fecha) = %s";
constexpr const char* kFiltroDias = "fecha >= %s AND fecha < %s AND date(fecha) BETWEEN %s AND %s";

conexion::Parametros filtro_mes(std::int64_t cuenta_id, std::chrono::year_month mes) {
    RangoTexto rango = rango_de_mes(mes);
    return {cuenta_id, rango.desde, rango.hasta, texto_mes(mes)};
}

// The days of `desde` and `hasta` as SQLite's date function writes them; no value when either
// cannot be read or the period is empty.
struct Periodo {
    std::string desde;
    std::string hasta;
};
std::optional<Periodo> leer_periodo(Transaccion& t, const std::string& desde,
                                    const std::string& hasta) {
    auto fila = t.execute("SELECT date(%s), date(%s)", {desde, hasta}).fetchone().value();
    Periodo periodo{fila[0].texto(), fila[1].texto()};
    if (!dia_de_clave(periodo.desde) || !dia_de_clave(periodo.hasta) ||
        periodo.desde > periodo.hasta) {
        return std::nullopt;
    }
    return periodo;
}

conexion::Parametros filtro_periodo(std::int64_t cuenta_id, const Periodo& p) {
    RangoTexto rango = rango_de_dias(*dia_de_clave(p.desde), *dia_de_clave(p.hasta));
    return {cuenta_id, rango.desde, rango.hasta, p.desde, p.hasta};
}

}  // namespace

std::vector<TotalDia> obtener_movimientos_por_fecha(std::int64_t cuenta_id) {
    return operacion("obtener movimientos por fecha", std::vector<TotalDia>{}, [&](Transaccion& t) {
        auto grupos =
            agrupar_por_fecha(t, cuenta_id, " AND tipo IN ('ingreso', 'egreso')", kLargoDia);
        std::vector<TotalDia> dias;
        for (auto& [dia, suma] : grupos) {
            dias.push_back({dia, suma.ingresos + suma.egresos});
        }
        return dias;
    });
}

std::vector<TotalCategoria> obtener_gastos_por_categoria(std::int64_t cuenta_id) {
    return operacion("obtener gastos por categoria", std::vector<TotalCategoria>{},
                     [&](Transaccion& t) {
                         // Summed per category id first, so the join runs once per category, not
                         // per row.
                         t.execute(
                             "SELECT COALESCE(c.nombre, 'Sin categoria'), TOTAL(g.suma) FROM "
                             "(SELECT categoria_id, SUM(cantidad) AS suma FROM movimientos "
                             "WHERE cuenta_id = %s AND tipo = 'egreso' GROUP BY categoria_id) g "
                             "LEFT JOIN categorias c ON c.id = g.categoria_id "
                             "GROUP BY c.id, c.nombre ORDER BY 2 DESC",
                             {cuenta_id});
                         std::vector<TotalCategoria> totales;
                         while (auto fila = t.cursor().fetchone()) {
                             totales.push_back({(*fila)[0].texto(), (*fila)[1].real()});
                         }
                         return totales;
                     });
}

std::vector<TotalesMes> obtener_totales_por_mes(std::int64_t cuenta_id) {
    return operacion("obtener totales por mes", std::vector<TotalesMes>{}, [&](Transaccion& t) {
        auto grupos = agrupar_por_fecha(t, cuenta_id, "", kLargoMes);
        std::vector<TotalesMes> meses;
        for (auto& [mes, suma] : grupos) {
            meses.push_back({mes, suma.ingresos, suma.egresos});
        }
        return meses;
    });
}

std::vector<TotalesMes> obtener_totales_por_mes(std::int64_t cuenta_id,
                                                std::chrono::year_month desde,
                                                std::chrono::year_month hasta) {
    if (!desde.ok() || !hasta.ok() || desde > hasta) {
        return {};
    }
    return operacion("obtener totales por mes", std::vector<TotalesMes>{}, [&](Transaccion& t) {
        // Bounds widened to every text that can read as a day of those months; the groups of
        // other months that such texts give are left out.
        RangoTexto rango{rango_de_mes(desde).desde, rango_de_mes(hasta).hasta};
        auto grupos = agrupar_por_fecha(t, cuenta_id, kLargoMes, rango);
        const std::string primero = texto_mes(desde), ultimo = texto_mes(hasta);
        std::vector<TotalesMes> meses;
        for (auto& [mes, suma] : grupos) {
            if (mes && *mes >= primero && *mes <= ultimo) {
                meses.push_back({mes, suma.ingresos, suma.egresos});
            }
        }
        return meses;
    });
}

Totales obtener_resumen_mes(std::int64_t cuenta_id, const std::string& mes) {
    auto valido = leer_mes(mes);
    if (!valido) {
        return {};  // no movement has a key that is not a zero-padded month
    }
    return operacion("obtener resumen mensual", Totales{}, [&](Transaccion& t) {
        return leer_totales(t, kFiltroMes, filtro_mes(cuenta_id, *valido));
    });
}

std::vector<TotalCategoriaId> obtener_gastos_categoria_mes(std::int64_t cuenta_id,
                                                           const std::string& mes) {
    auto valido = leer_mes(mes);
    if (!valido) {
        return {};
    }
    return operacion(
        "obtener gastos por categoria del mes", std::vector<TotalCategoriaId>{},
        [&](Transaccion& t) {
            // "+categoria_id" keeps the planner on the date range of the (cuenta_id, tipo, fecha,
            // ...) index rather than reading every expense in category order.
            t.execute(std::string("SELECT c.id, COALESCE(c.nombre, 'Sin categoria'), "
                                  "TOTAL(g.suma) FROM (SELECT categoria_id, "
                                  "SUM(cantidad) AS suma FROM movimientos "
                                  "WHERE cuenta_id = %s AND tipo = 'egreso' AND ") +
                          kFiltroMes +
                          " GROUP BY +categoria_id) g "
                          "LEFT JOIN categorias c ON c.id = g.categoria_id "
                          "GROUP BY c.id, c.nombre ORDER BY 3 DESC",
                      filtro_mes(cuenta_id, *valido));
            std::vector<TotalCategoriaId> totales;
            while (auto fila = t.cursor().fetchone()) {
                totales.push_back({(*fila)[0].entero_opt(), (*fila)[1].texto(), (*fila)[2].real()});
            }
            return totales;
        });
}

std::vector<MovimientoCorto> obtener_movimientos_categoria_mes(
    std::int64_t cuenta_id, std::optional<std::int64_t> categoria_id, const std::string& mes) {
    auto valido = leer_mes(mes);
    if (!valido) {
        return {};
    }
    return operacion(
        "obtener movimientos de categoria", std::vector<MovimientoCorto>{}, [&](Transaccion& t) {
            conexion::Parametros parametros{categoria_id ? Valor(*categoria_id) : Valor()};
            auto filtro = filtro_mes(cuenta_id, *valido);
            parametros.insert(parametros.end(), filtro.begin(), filtro.end());
            t.execute(std::string("SELECT ") + kColumnasCortas +
                          " FROM movimientos WHERE categoria_id IS %s AND cuenta_id = %s "
                          "AND tipo = 'egreso' AND " +
                          kFiltroMes + " ORDER BY fecha DESC",
                      parametros);
            return leer_cortos(t.cursor());
        });
}

Totales obtener_totales_anio(std::int64_t cuenta_id, std::int64_t anio) {
    return obtener_totales_anio(cuenta_id, std::to_string(anio));
}

Totales obtener_totales_anio(std::int64_t cuenta_id, const std::string& anio) {
    // The year key is always four digits; any other text matches nothing.
    int numero = 0;
    auto [fin, error] = std::from_chars(anio.data(), anio.data() + anio.size(), numero);
    if (anio.size() != 4 || error != std::errc{} || fin != anio.data() + anio.size() ||
        anio[0] == '-' || anio[0] == '+') {
        return {};
    }
    Periodo periodo{anio + "-01-01", anio + "-12-31"};
    return operacion("obtener totales del anio", Totales{}, [&](Transaccion& t) {
        return leer_totales(t, kFiltroDias, filtro_periodo(cuenta_id, periodo));
    });
}

Totales obtener_totales_periodo(std::int64_t cuenta_id, const std::string& desde,
                                const std::string& hasta) {
    return operacion("obtener totales por periodo", Totales{}, [&](Transaccion& t) {
        auto periodo = leer_periodo(t, desde, hasta);
        return periodo ? leer_totales(t, kFiltroDias, filtro_periodo(cuenta_id, *periodo))
                       : Totales{};
    });
}

std::vector<MovimientoCorto> obtener_movimientos_periodo(std::int64_t cuenta_id,
                                                         const std::string& desde,
                                                         const std::string& hasta) {
    return operacion("obtener movimientos por periodo", std::vector<MovimientoCorto>{},
                     [&](Transaccion& t) {
                         auto periodo = leer_periodo(t, desde, hasta);
                         if (!periodo) {
                             return std::vector<MovimientoCorto>{};
                         }
                         t.execute(std::string("SELECT ") + kColumnasCortas +
                                       " FROM movimientos WHERE cuenta_id = %s AND " + kFiltroDias +
                                       " ORDER BY fecha",
                                   filtro_periodo(cuenta_id, *periodo));
                         return leer_cortos(t.cursor());
                     });
}

}  // namespace logica
