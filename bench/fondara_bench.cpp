// Every read a screen makes, timed twice: the program's call (its own connection, statements
// and records) and, with the suffix _sql, the bare SQL that gives the same answer, prepared
// once on an open connection: the floor that SQLite allows. A table of both and their ratio
// follows the usual output.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "conexion/ini.hpp"
#include "conexion/rutas.hpp"
#include "importacion_bench.hpp"
#include "instalacion.hpp"
#include "logica/carteras.hpp"
#include "logica/esquema.hpp"
#include "logica/estadisticas.hpp"
#include "logica/fechas.hpp"
#include "logica/importacion_lectores.hpp"
#include "logica/llamada.hpp"
#include "logica/metas_ahorro.hpp"
#include "logica/movimientos.hpp"
#include "logica/pagos_recurrentes.hpp"
#include "logica/presupuestos.hpp"
#include "logica/rangos_fecha.hpp"
#include "logica/reporte_excel.hpp"
#include "logica/reporte_pdf.hpp"
#include "logica/respaldo.hpp"
#include "suelo.hpp"

namespace {

using conexion::Parametros;

constexpr const char* kSufijoSuelo = "_sql";
constexpr std::int64_t kPagina = 200;  // LIMITE_TABLA
constexpr std::int64_t kPaginaPosterior = 50 * kPagina;

struct Pares {
    sqlite3* db;
    std::vector<std::unique_ptr<bench::Sentencia>> sentencias;

    // A program case and its floor, a query that reads what the program reads.
    template <class F>
    void registrar(const std::string& nombre, F programa, const std::string& sql, Parametros p) {
        auto* sentencia = preparar(sql);
        registrar_con_suelo(nombre, programa, [sentencia, p](benchmark::State& estado) {
            for (auto _ : estado) {
                benchmark::DoNotOptimize(sentencia->correr(p));
            }
        });
    }

    // A program case and a floor of its own (a function of the benchmark's state). The CPU time
    // is the whole process's: the workbook compresses on a second thread.
    template <class F, class S>
    void registrar_con_suelo(const std::string& nombre, F programa, S suelo) {
        benchmark::RegisterBenchmark(nombre.c_str(),
                                     [programa](benchmark::State& estado) {
                                         for (auto _ : estado) {
                                             benchmark::DoNotOptimize(programa());
                                         }
                                     })
            ->Unit(benchmark::kMicrosecond)
            ->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark((nombre + kSufijoSuelo).c_str(), suelo)
            ->Unit(benchmark::kMicrosecond)
            ->MeasureProcessCPUTime();
    }

    bench::Sentencia* preparar(const std::string& sql) {
        return sentencias.emplace_back(new bench::Sentencia(db, sql.c_str())).get();
    }
};

// What a case is held to: most reads to twice their floor, the documents to the multiples of
// theirs, and the cases without a floor to a time of their own.
std::string meta_de(std::string_view nombre, bool con_suelo) {
    static const std::map<std::string_view, std::string_view> metas = {
        {"exportar_backup", "razon <= 1.5"},
        {"importar_backup", "razon <= 1.5"},
        {"exportar_reporte_pdf", "razon <= 2.5"},
        {"exportar_reporte_excel", "razon <= 2"},
        {"comprobar_tablas", "razon ~ 1 (suelo: la misma base sin movimientos)"},
        {"conectar_reutilizada", "<= 0.010 ms"},
        {"leer_config_10000_claves", "< 20 ms"},
    };
    if (auto it = metas.find(nombre); it != metas.end()) {
        return std::string(it->second);
    }
    return con_suelo ? "razon <= 2" : "-";
}

// The usual console output, then the table of each case beside its floor: wall time and this
// process's processor time (all its threads) of both, their ratios, and the goal the ratio is held
// to. On a busy machine the processor times still tell what the program itself costs.
class Tabla : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            // The case's own name, without what the library adds (its time kind, iterations).
            std::string nombre = run.run_name.function_name;
            // In the benchmark's unit, µs.
            tiempos_[nombre] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
            if (!nombre.ends_with(kSufijoSuelo)) {
                orden_.push_back(nombre);
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf(
            "\n| operacion | programa (ms) | CPU (ms) | suelo (ms) | suelo CPU (ms) | razon | "
            "razon CPU | meta |\n|---|---:|---:|---:|---:|---:|---:|---|\n");
        for (const auto& nombre : orden_) {
            auto [pared, cpu] = tiempos_[nombre];
            auto suelo = tiempos_.find(nombre + kSufijoSuelo);
            std::string meta = meta_de(nombre, suelo != tiempos_.end());
            if (suelo == tiempos_.end()) {  // a case without a floor
                std::printf("| %s | %.3f | %.3f | - | - | - | - | %s |\n", nombre.c_str(),
                            pared / 1000.0, cpu / 1000.0, meta.c_str());
                continue;
            }
            auto [suelo_pared, suelo_cpu] = suelo->second;
            std::printf("| %s | %.3f | %.3f | %.3f | %.3f | %.2f | %.2f | %s |\n", nombre.c_str(),
                        pared / 1000.0, cpu / 1000.0, suelo_pared / 1000.0, suelo_cpu / 1000.0,
                        suelo_pared > 0 ? pared / suelo_pared : 0.0,
                        suelo_cpu > 0 ? cpu / suelo_cpu : 0.0, meta.c_str());
        }
    }

  private:
    struct Tiempos {
        double pared;
        double cpu;
    };
    std::map<std::string, Tiempos> tiempos_;
    std::vector<std::string> orden_;
};

const std::string kMovimiento =
    "SELECT id, nombre, comentario, cantidad, tipo, categoria_id, cuenta_id, fecha, ticket_id, "
    "cartera_id, cartera_destino_id FROM movimientos ";
const std::string kCorto =
    "SELECT id, nombre, comentario, cantidad, tipo, categoria_id, cuenta_id, fecha, ticket_id "
    "FROM movimientos ";
const std::string kTotales =
    "SELECT TOTAL(CASE WHEN tipo = 'ingreso' THEN cantidad END), "
    "TOTAL(CASE WHEN tipo = 'egreso' THEN cantidad END) FROM movimientos "
    "WHERE cuenta_id = ? AND tipo IN ('ingreso', 'egreso') ";
const std::string kPagos =
    "SELECT p.id, p.nombre, p.cantidad, p.tipo, p.frecuencia, p.siguiente_fecha, p.categoria_id, "
    "c.nombre, p.activo, p.cartera_id, k.nombre FROM pagos_recurrentes p "
    "JOIN categorias c ON c.id = p.categoria_id AND c.cuenta_id = p.cuenta_id "
    "LEFT JOIN carteras k ON k.id = p.cartera_id AND k.cuenta_id = p.cuenta_id "
    "WHERE p.cuenta_id = ? AND p.activo = 1 ";

// Reading config.ini, as every settings read does, from a file of 10,000 keys (goal: under
// 20 ms). It has no SQL floor.
void registrar_config_grande(const bench::Instalacion& inst) {
    const auto ruta = inst.base / "config-10000-claves.ini";
    {
        std::ofstream archivo(ruta, std::ios::binary);
        archivo << "[negocio]\nnombre = Tienda\nmoneda = MXN\nsimbolo = $\n";
        for (int i = 0; i < 10'000; ++i) {
            archivo << "clave_" << i << " = valor " << i << "\n";
        }
        archivo << "[admin]\nmaster_key = x\n";
    }
    benchmark::RegisterBenchmark("leer_config_10000_claves", [ruta](benchmark::State& estado) {
        for (auto _ : estado) {
            benchmark::DoNotOptimize(conexion::ModeloIni::leer(ruta).valor("admin", "master_key"));
        }
    })->Unit(benchmark::kMicrosecond);
}

// The documents of a whole account (goals: backup out in 1 s, back in within 2 s, the PDF
// within 3 s, the workbook within 2 s). The writers' floor is reading every movement of the
// account, the largest part of what each writes; the rest is building and writing the file.
void registrar_documentos(Pares& pares, const bench::Instalacion& inst) {
    const std::int64_t cuenta = inst.cuenta;
    const auto respaldo = inst.base / "respaldo.json";
    const std::string todos = kMovimiento + "WHERE cuenta_id = ? ORDER BY id";
    pares.registrar("exportar_backup", [=] { return logica::exportar_backup(cuenta, respaldo); },
                    todos, {cuenta});
    // The backup goes into an account of its own, so the other reads keep their data.
    std::int64_t destino = 0;
    {
        logica::Transaccion t;
        t.execute("INSERT INTO cuenta (nombre, edad, contrasena) VALUES ('destino', 0, 'x')");
        destino = t.cursor().lastrowid();
        t.commit();
    }
    // The file to import is written before any timing starts. The import's floor is SQLite
    // itself inserting the same movements into another account in one INSERT ... SELECT, with
    // the page cache the import uses (rolled back untimed): what every index of the table
    // costs to keep, which no import can avoid.
    logica::exportar_backup(cuenta, respaldo);
    auto* copiar = pares.preparar(
        "INSERT INTO movimientos (nombre, comentario, cantidad, tipo, categoria_id, cuenta_id, "
        "fecha, ticket_id, cartera_id, cartera_destino_id) SELECT nombre, comentario, cantidad, "
        "tipo, categoria_id, ?, fecha, ticket_id, cartera_id, cartera_destino_id FROM movimientos "
        "WHERE cuenta_id = ? ORDER BY id");
    sqlite3* db = pares.db;
    pares.registrar_con_suelo(
        "importar_backup", [=] { return logica::importar_backup(destino, respaldo); },
        [=](benchmark::State& estado) {
            for (auto _ : estado) {
                estado.PauseTiming();
                sqlite3_exec(db, "PRAGMA cache_size = -32768; BEGIN IMMEDIATE", nullptr, nullptr,
                             nullptr);
                estado.ResumeTiming();
                copiar->correr({destino, cuenta});
                estado.PauseTiming();
                sqlite3_exec(db, "ROLLBACK; PRAGMA cache_size = -2000", nullptr, nullptr, nullptr);
                estado.ResumeTiming();
            }
        });
    pares.registrar("exportar_reporte_pdf",
                    [=] { return logica::exportar_reporte_pdf(cuenta, inst.base / "reporte.pdf"); },
                    todos, {cuenta});
    pares.registrar(
        "exportar_reporte_excel",
        [=] { return logica::exportar_reporte_excel(cuenta, inst.base / "reporte.xlsx"); }, todos,
        {cuenta});
}

// The schema check the program runs at every start, over the large installation and, as its
// floor, over a database with the same tables and no rows: it should not grow with the data.
void registrar_esquema(Pares& pares, const bench::Instalacion& inst) {
    // The floor: a copy of the same base with every movement taken out.
    const auto vacia = inst.base / "vacia";
    std::filesystem::create_directories(vacia);
    std::filesystem::copy_file(inst.base / "datos.db", vacia / "datos.db",
                               std::filesystem::copy_options::overwrite_existing);
    sqlite3* copia = nullptr;
    if (sqlite3_open((vacia / "datos.db").c_str(), &copia) != SQLITE_OK ||
        sqlite3_exec(copia, "DELETE FROM movimientos; VACUUM", nullptr, nullptr, nullptr) !=
            SQLITE_OK) {
        std::fprintf(stderr, "no se pudo vaciar la copia: %s\n", sqlite3_errmsg(copia));
    }
    sqlite3_close(copia);
    pares.registrar_con_suelo(
        "comprobar_tablas",
        [] {
            logica::comprobar_tablas();
            return true;
        },
        [base = inst.base, vacia](benchmark::State& estado) {
            conexion::fijar_ruta_base(vacia);
            logica::comprobar_tablas();  // creates the tables, untimed
            for (auto _ : estado) {
                logica::comprobar_tablas();
            }
            conexion::fijar_ruta_base(base);
        });
}

// Reading a statement of 10,000 movements, as the import screen does before its preview
// (goal: well under 300 ms, which the preview shares). Pure parsing: no SQL floor.
void registrar_lectores() {
    constexpr int kFilas = 10'000;
    std::string csv = "Fecha operación;Fecha valor;Concepto;Cargo;Abono;Saldo\r\n";
    std::string ofx =
        "OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>"
        "<BANKTRANLIST>\r\n";
    for (int i = 0; i < kFilas; ++i) {
        const int dia = 1 + i % 28, mes = 1 + (i / 28) % 12;
        char fecha[16], importe[32];
        std::snprintf(fecha, sizeof fecha, "%02d/%02d/2025", dia, mes);
        std::snprintf(importe, sizeof importe, "%d.%03d,%02d", 1 + i % 9, i % 1000, i % 100);
        const bool cargo = i % 3 != 0;
        csv += std::string(fecha) + ";" + fecha + ";\"Pago en comercio n.º " + std::to_string(i) +
               "\";" + (cargo ? importe : "") + ";" + (cargo ? "" : importe) + ";12.345,67\r\n";
        std::snprintf(fecha, sizeof fecha, "2025%02d%02d", mes, dia);
        ofx += std::string("<STMTTRN><TRNTYPE>") + (cargo ? "DEBIT" : "CREDIT") + "<DTPOSTED>" +
               fecha + "120000<TRNAMT>" + (cargo ? "-" : "") + std::to_string(1 + i % 9000) + "." +
               std::to_string(10 + i % 90) + "<FITID>F" + std::to_string(i) + "<NAME>Comercio " +
               std::to_string(i % 500) + "<MEMO>Compra con tarjeta</STMTTRN>\r\n";
    }
    ofx += "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n";
    benchmark::RegisterBenchmark("leer_csv_10000_filas", [csv](benchmark::State& estado) {
        for (auto _ : estado) {
            auto tabla = logica::leer_tabla_csv(csv);
            auto lectura =
                logica::aplicar_mapeo_csv(tabla.tabla, logica::proponer_mapeo_csv(tabla.tabla));
            if (lectura.movimientos.size() != kFilas) {
                estado.SkipWithError(lectura.error.c_str());
            }
            benchmark::DoNotOptimize(lectura);
        }
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("leer_ofx_10000_movimientos", [ofx](benchmark::State& estado) {
        for (auto _ : estado) {
            auto lectura = logica::leer_ofx(ofx);
            if (lectura.movimientos.size() != kFilas) {
                estado.SkipWithError(lectura.error.c_str());
            }
            benchmark::DoNotOptimize(lectura);
        }
    })->Unit(benchmark::kMicrosecond);
}

void registrar_todo(Pares& pares, const bench::Instalacion& inst) {
    const std::int64_t cuenta = inst.cuenta;
    const std::string mes = inst.mes;
    const auto rango = logica::rango_de_mes(logica::leer_mes(mes).value());
    const std::string desde = "2026-11-01", hasta = "2026-11-30";
    auto dia = [](const char* texto) { return logica::dia_de_clave(texto).value(); };
    const auto periodo = logica::rango_de_dias(dia(desde.c_str()), dia(hasta.c_str()));
    const auto anio = logica::rango_de_dias(dia("2025-01-01"), dia("2025-12-31"));

    // The fixed cost of every call: a connection opened, its schema read, one statement, closed.
    pares.registrar(
        "conectar",
        [] {
            logica::Transaccion t;
            return t.execute("SELECT 1 FROM cuenta WHERE id = 0").fetchone().has_value();
        },
        "SELECT 1 FROM cuenta WHERE id = 0", {});
    // conectar alone, taking back the connection the thread's last call left open and giving it
    // back: the file's identity checked both ways.
    benchmark::RegisterBenchmark("conectar_reutilizada", [](benchmark::State& estado) {
        for (auto _ : estado) {
            auto con = conexion::conectar();
            benchmark::DoNotOptimize(con.get());
        }
    })->Unit(benchmark::kMicrosecond);

    // Ledger: balances, wallets, history pages and search.
    pares.registrar(
        "obtener_saldo", [=] { return logica::obtener_saldo(cuenta); },
        "SELECT TOTAL(CASE tipo WHEN 'egreso' THEN cantidad END), "
        "TOTAL(CASE tipo WHEN 'ingreso' THEN cantidad END) FROM movimientos WHERE cuenta_id = ?",
        {cuenta});
    pares.registrar(
        "obtener_saldo_cartera", [=] { return logica::obtener_saldo(cuenta, inst.cartera); },
        "SELECT TOTAL(CASE WHEN tipo = 'egreso' AND cartera_id = ?1 THEN cantidad END), "
        "TOTAL(CASE WHEN tipo = 'ingreso' AND cartera_id = ?1 THEN cantidad END), "
        "TOTAL(CASE WHEN tipo = 'transferencia' THEN (CASE WHEN cartera_destino_id = ?1 THEN "
        "cantidad ELSE 0 END) - (CASE WHEN cartera_id = ?1 THEN cantidad ELSE 0 END) END) "
        "FROM movimientos WHERE cuenta_id = ?2 AND (cartera_id = ?1 OR cartera_destino_id = ?1)",
        {inst.cartera, cuenta});
    pares.registrar(
        "leer_carteras", [=] { return logica::leer_carteras(cuenta); },
        "SELECT k.id, k.nombre, k.tipo, TOTAL(s.v) FROM carteras k LEFT JOIN ("
        "SELECT cartera_id AS c, TOTAL(CASE tipo WHEN 'ingreso' THEN cantidad WHEN 'egreso' THEN "
        "-cantidad WHEN 'transferencia' THEN -cantidad ELSE 0 END) AS v FROM movimientos "
        "WHERE cuenta_id = ?1 GROUP BY cartera_id UNION ALL "
        "SELECT cartera_destino_id, TOTAL(cantidad) FROM movimientos WHERE cuenta_id = ?1 "
        "AND tipo = 'transferencia' GROUP BY cartera_destino_id) s ON s.c = k.id "
        "WHERE k.cuenta_id = ?1 AND k.activa = 1 GROUP BY k.id ORDER BY k.id",
        {cuenta});
    pares.registrar(
        "leer_movimientos_primera_pagina",
        [=] { return logica::leer_movimientos(cuenta, kPagina, 0); },
        kMovimiento + "WHERE cuenta_id = ? ORDER BY fecha DESC, id DESC LIMIT ? OFFSET ?",
        {cuenta, kPagina, 0});
    pares.registrar(
        "leer_movimientos_pagina_51",
        [=] { return logica::leer_movimientos(cuenta, kPagina, kPaginaPosterior); },
        kMovimiento + "WHERE cuenta_id = ? ORDER BY fecha DESC, id DESC LIMIT ? OFFSET ?",
        {cuenta, kPagina, kPaginaPosterior});
    pares.registrar(
        "buscar_movimientos",
        [=] { return logica::buscar_movimientos(cuenta, "farmacia", kPagina, 0); },
        "SELECT m.id, m.nombre, m.comentario, m.cantidad, m.tipo, m.categoria_id, m.cuenta_id, "
        "m.fecha, m.ticket_id, m.cartera_id, m.cartera_destino_id "
        "FROM movimientos m LEFT JOIN categorias c ON c.id = m.categoria_id "
        "WHERE m.cuenta_id = ?1 AND (m.nombre LIKE ?2 OR m.comentario LIKE ?2 OR m.tipo LIKE ?2 "
        "OR c.nombre LIKE ?2) ORDER BY m.fecha DESC, m.id DESC LIMIT ?3 OFFSET 0",
        {cuenta, "%farmacia%", kPagina});

    // Planning.
    pares.registrar(
        "leer_presupuestos", [=] { return logica::leer_presupuestos(cuenta, mes); },
        "SELECT p.categoria_id, COALESCE(c.nombre, 'Categoria eliminada'), p.monto, "
        "(SELECT TOTAL(m.cantidad) FROM movimientos m WHERE m.cuenta_id = p.cuenta_id "
        "AND m.tipo = 'egreso' AND m.categoria_id = p.categoria_id AND m.fecha >= ?1 "
        "AND m.fecha < ?2 AND strftime('%Y-%m', m.fecha) = p.mes) FROM presupuestos p "
        "LEFT JOIN categorias c ON c.id = p.categoria_id AND c.cuenta_id = p.cuenta_id "
        "WHERE p.cuenta_id = ?3 AND p.mes = ?4 ORDER BY lower(c.nombre), p.categoria_id",
        {rango.desde, rango.hasta, cuenta, mes});
    pares.registrar("leer_pagos_recurrentes",
                    [=] { return logica::leer_pagos_recurrentes(cuenta); },
                    kPagos + "ORDER BY p.siguiente_fecha, lower(p.nombre), p.id", {cuenta});
    pares.registrar(
        "leer_pagos_recurrentes_pendientes",
        [=] { return logica::leer_pagos_recurrentes_pendientes(cuenta); },
        kPagos + "AND p.siguiente_fecha <= ? ORDER BY p.siguiente_fecha, lower(p.nombre), p.id",
        {cuenta, "2026-12-15"});
    // The same bounds as the program: every text that can read as today, tested by date().
    const auto hoy = logica::rango_de_dias(dia("2026-12-15"), dia("2026-12-15"));
    pares.registrar("contar_egresos_hoy", [=] { return logica::contar_egresos_hoy(cuenta); },
                    "SELECT COUNT(*) FROM movimientos WHERE cuenta_id = ? AND tipo = 'egreso' "
                    "AND fecha >= ? AND fecha < ? AND date(fecha) = '2026-12-15'",
                    {cuenta, hoy.desde, hoy.hasta});
    pares.registrar(
        "leer_metas_ahorro", [=] { return logica::leer_metas_ahorro(cuenta); },
        "SELECT m.id, m.nombre, m.objetivo, m.fecha_objetivo, m.creada, "
        "(SELECT TOTAL(CASE a.tipo WHEN 'aporte' THEN a.cantidad WHEN 'retiro' THEN -a.cantidad "
        "END) FROM aportes_meta a WHERE a.meta_id = m.id AND a.cuenta_id = m.cuenta_id), "
        "(SELECT MIN(a.fecha) FROM aportes_meta a WHERE a.meta_id = m.id "
        "AND a.cuenta_id = m.cuenta_id AND a.tipo = 'aporte') "
        "FROM metas_ahorro m WHERE m.cuenta_id = ? ORDER BY m.creada, lower(m.nombre), m.id",
        {cuenta});
    pares.registrar(
        "leer_aportes_meta", [=] { return logica::leer_aportes_meta(cuenta, inst.meta, 3); },
        "SELECT id, cantidad, fecha, tipo FROM aportes_meta WHERE meta_id = ? AND cuenta_id = ? "
        "ORDER BY fecha DESC, id DESC LIMIT 3 OFFSET 0",
        {inst.meta, cuenta});
    pares.registrar("contar_aportes_meta",
                    [=] { return logica::contar_aportes_meta(cuenta, inst.meta); },
                    "SELECT COUNT(*) FROM aportes_meta WHERE meta_id = ? AND cuenta_id = ?",
                    {inst.meta, cuenta});

    // Statistics. The floor of the two all-time groupings is the plain GROUP BY on SQLite's
    // date functions.
    pares.registrar("obtener_movimientos_por_fecha",
                    [=] { return logica::obtener_movimientos_por_fecha(cuenta); },
                    "SELECT date(fecha), SUM(cantidad) FROM movimientos WHERE cuenta_id = ? "
                    "AND tipo IN ('ingreso', 'egreso') GROUP BY date(fecha) ORDER BY date(fecha)",
                    {cuenta});
    pares.registrar(
        "obtener_gastos_por_categoria",
        [=] { return logica::obtener_gastos_por_categoria(cuenta); },
        "SELECT COALESCE(c.nombre, 'Sin categoria'), TOTAL(g.suma) FROM (SELECT categoria_id, "
        "SUM(cantidad) AS suma FROM movimientos WHERE cuenta_id = ? AND tipo = 'egreso' "
        "GROUP BY categoria_id) g LEFT JOIN categorias c ON c.id = g.categoria_id "
        "GROUP BY c.id, c.nombre ORDER BY 2 DESC",
        {cuenta});
    pares.registrar(
        "obtener_totales_por_mes", [=] { return logica::obtener_totales_por_mes(cuenta); },
        "SELECT strftime('%Y-%m', fecha), TOTAL(CASE WHEN tipo = 'ingreso' THEN cantidad END), "
        "TOTAL(CASE WHEN tipo = 'egreso' THEN cantidad END) FROM movimientos WHERE cuenta_id = ? "
        "GROUP BY 1 ORDER BY 1",
        {cuenta});
    pares.registrar("obtener_resumen_mes", [=] { return logica::obtener_resumen_mes(cuenta, mes); },
                    kTotales + "AND fecha >= ? AND fecha < ? AND strftime('%Y-%m', fecha) = ?",
                    {cuenta, rango.desde, rango.hasta, mes});
    pares.registrar(
        "obtener_gastos_categoria_mes",
        [=] { return logica::obtener_gastos_categoria_mes(cuenta, mes); },
        "SELECT c.id, COALESCE(c.nombre, 'Sin categoria'), TOTAL(g.suma) FROM (SELECT "
        "categoria_id, SUM(cantidad) AS suma FROM movimientos WHERE cuenta_id = ? AND tipo = "
        "'egreso' AND fecha >= ? AND fecha < ? AND strftime('%Y-%m', fecha) = ? "
        "GROUP BY +categoria_id) g LEFT JOIN categorias c ON c.id = g.categoria_id "
        "GROUP BY c.id, c.nombre ORDER BY 3 DESC",
        {cuenta, rango.desde, rango.hasta, mes});
    pares.registrar(
        "obtener_movimientos_categoria_mes",
        [=] { return logica::obtener_movimientos_categoria_mes(cuenta, inst.categoria, mes); },
        kCorto +
            "WHERE cuenta_id = ? AND tipo = 'egreso' AND fecha >= ? AND fecha < ? "
            "AND strftime('%Y-%m', fecha) = ? AND categoria_id IS ? ORDER BY fecha DESC",
        {cuenta, rango.desde, rango.hasta, mes, inst.categoria});
    pares.registrar("obtener_totales_anio",
                    [=] { return logica::obtener_totales_anio(cuenta, 2025); },
                    kTotales + "AND fecha >= ? AND fecha < ? AND date(fecha) BETWEEN ? AND ?",
                    {cuenta, anio.desde, anio.hasta, "2025-01-01", "2025-12-31"});
    pares.registrar("obtener_totales_periodo",
                    [=] { return logica::obtener_totales_periodo(cuenta, desde, hasta); },
                    kTotales + "AND fecha >= ? AND fecha < ? AND date(fecha) BETWEEN ? AND ?",
                    {cuenta, periodo.desde, periodo.hasta, desde, hasta});
    pares.registrar("obtener_movimientos_periodo",
                    [=] { return logica::obtener_movimientos_periodo(cuenta, desde, hasta); },
                    kCorto +
                        "WHERE cuenta_id = ? AND fecha >= ? AND fecha < ? "
                        "AND date(fecha) BETWEEN ? AND ? ORDER BY fecha",
                    {cuenta, periodo.desde, periodo.hasta, desde, hasta});
}

}  // namespace

int main(int argc, char** argv) {
    // --conservar keeps the generated folder, to look at its plans with the sqlite3 shell.
    bool conservar = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--conservar") {
            conservar = true;
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            break;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    std::printf("Generando la instalacion de prueba...\n");
    std::fflush(stdout);
    auto instalacion = bench::crear_instalacion();
    int resultado = 0;
    {
        auto conexion = conexion::conectar();
        Pares pares{conexion->nativo(), {}};
        registrar_todo(pares, instalacion);
        registrar_config_grande(instalacion);
        registrar_esquema(pares, instalacion);
        registrar_documentos(pares, instalacion);
        registrar_lectores();
        bench::registrar_importacion(instalacion);
        Tabla tabla;
        benchmark::RunSpecifiedBenchmarks(&tabla);
        pares.sentencias.clear();
    }
    benchmark::Shutdown();
    if (conservar) {
        std::printf("Instalacion conservada en %s\n", instalacion.base.c_str());
    } else {
        bench::borrar_instalacion(instalacion);
    }
    return resultado;
}
