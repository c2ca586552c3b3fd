/*
 * Builds a synthetic bank statement from the ledger and registers benchmarks that preview it, read
 * it back from OFX or CSV text before previewing it, or import it. The rows are generated once,
 * while registrar_importacion runs, so the installation must already be filled. The benchmarks run
 * after that function has returned, which is why their lambdas share ownership of the rows and
 * texts. Both texts are rendered from the same rows. The import benchmark deletes what it wrote
 * after each pass, so the next pass meets the same ledger.
 */
#include "importacion_bench.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "logica/fechas.hpp"
#include "logica/importacion_lectores.hpp"
#include "logica/importacion_registro.hpp"
#include "logica/llamada.hpp"

namespace bench {
namespace {

using logica::MovimientoPropuesto;

constexpr int kFilas = 10'000;
constexpr int kRepetidas = 2'000;  // rows the ledger already holds: possible duplicates

// A year of statement ending on the installation's last day: 2,000 rows copied from the
// account's own movements, the rest new, half of all carrying a bank reference.
std::vector<MovimientoPropuesto> extracto(std::int64_t cuenta) {
    using namespace std::chrono;
    const sys_days ultimo = year{kAnio} / month{kMes} / day{kDia};
    // Both ends count, so 364 days back gives 365 dates: 2025-12-16 to 2026-12-15.
    const sys_days primero = ultimo - days{364};
    std::vector<MovimientoPropuesto> filas;
    {
        // The block ends the transaction before the new rows are generated.
        logica::Transaccion t;
        t.execute(
            "SELECT substr(fecha, 1, 10), nombre, cantidad, tipo FROM movimientos "
            "WHERE cuenta_id = %s AND tipo IN ('ingreso', 'egreso') AND fecha >= %s "
            "ORDER BY id LIMIT %s",
            {cuenta, logica::texto_fecha(primero), kRepetidas});
        while (auto f = t.cursor().fetchone()) {
            filas.push_back(
                {(*f)[0].texto(), (*f)[1].texto(), (*f)[2].real(), (*f)[3].texto(), std::nullopt});
        }
    }
    const char* const nombres[] = {"SUPERMERCADO", "Gasolina 123", "Café",     "FARMACIA",
                                   "Cine",         "Internet",     "Tienda X", "Taxi"};
    // The fixed seed makes repeated runs draw the same days and amounts, so timings compare like
    // with like.
    std::mt19937 azar(7);
    std::uniform_int_distribution<int> dia(0, 364), centavos(100, 500'000);
    while (filas.size() < static_cast<std::size_t>(kFilas)) {
        // The row's index drives name, type and reference. Row 2005 is "Internet" (2005 % 8 is 5),
        // an income (2005 % 5 is 0), and has no reference because it is odd.
        std::size_t n = filas.size();
        std::optional<std::string> referencia;
        if (n % 2 == 0) {
            referencia = "FIT" + std::to_string(n);
        }
        // Braced initialisers run left to right, so the day is drawn before the amount. Swapping
        // them would change the generated statement.
        filas.push_back({logica::texto_fecha(primero + days{dia(azar)}), nombres[n % 8],
                         centavos(azar) / 100.0, n % 5 == 0 ? "ingreso" : "egreso", referencia});
    }
    return filas;
}

// The statement as a bank would write it: OFX with a reference on every row, and CSV.
std::string como_ofx(const std::vector<MovimientoPropuesto>& filas) {
    std::string ofx =
        "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>"
        "<BANKTRANLIST>\n";
    char linea[256];
    for (std::size_t i = 0; i < filas.size(); ++i) {
        const auto& f = filas[i];
        // The reader gets compact dates: "2026-03-09" becomes "20260309".
        std::string dia = f.fecha.substr(0, 4) + f.fecha.substr(5, 2) + f.fecha.substr(8, 2);
        // Amounts are held positive and the type supplies the sign, so an expense of 12.5 is
        // written as -12.50. The FITID comes from the row index, which keeps it unique and leaves
        // the row's own reference out of the text.
        std::snprintf(linea, sizeof linea,
                      "<STMTTRN><TRNTYPE>%s<DTPOSTED>%s<TRNAMT>%s%.2f<FITID>B%zu<NAME>%s\n"
                      "</STMTTRN>\n",
                      f.tipo == "ingreso" ? "CREDIT" : "DEBIT", dia.c_str(),
                      f.tipo == "ingreso" ? "" : "-", f.cantidad, i, f.descripcion.c_str());
        ofx += linea;
    }
    return ofx + "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
}

// Fields are written without quotes, so a description must not hold a comma or it would shift the
// amount to another column.
std::string como_csv(const std::vector<MovimientoPropuesto>& filas) {
    std::string csv = "Fecha,Concepto,Importe\n";
    char linea[256];
    for (const auto& f : filas) {
        std::snprintf(linea, sizeof linea, "%s,%s,%s%.2f\n", f.fecha.c_str(), f.descripcion.c_str(),
                      f.tipo == "ingreso" ? "" : "-", f.cantidad);
        csv += linea;
    }
    return csv;
}

}  // namespace

void registrar_importacion(const Instalacion& inst) {
    const std::int64_t cuenta = inst.cuenta;
    auto filas = std::make_shared<std::vector<MovimientoPropuesto>>(extracto(cuenta));
    benchmark::RegisterBenchmark("previsualizar_importacion_10000", [=](benchmark::State& estado) {
        for (auto _ : estado) {
            benchmark::DoNotOptimize(logica::previsualizar_importacion(cuenta, *filas));
        }
    })->Unit(benchmark::kMicrosecond);
    // The file read by its reader, then previewed: what the screen does once a file is chosen.
    auto leer_y_previsualizar = [=](const char* nombre, auto leer) {
        // The name and the reader are copied into the lambda, since it runs long after this call.
        benchmark::RegisterBenchmark(nombre, [=](benchmark::State& estado) {
            for (auto _ : estado) {
                logica::LecturaImportacion lectura = leer();
                // A reader that drops rows would look faster than it is. A different count
                // therefore stops the benchmark with the reader's own message, and the loop must
                // be left after SkipWithError.
                if (lectura.movimientos.size() != filas->size()) {
                    estado.SkipWithError(lectura.error.c_str());
                    break;
                }
                benchmark::DoNotOptimize(
                    logica::previsualizar_importacion(cuenta, lectura.movimientos));
            }
        })->Unit(benchmark::kMicrosecond);
    };
    auto ofx = std::make_shared<std::string>(como_ofx(*filas));
    leer_y_previsualizar("leer_y_previsualizar_ofx_10000",
                         [ofx] { return logica::leer_ofx(*ofx); });
    auto csv = std::make_shared<std::string>(como_csv(*filas));
    leer_y_previsualizar("leer_y_previsualizar_csv_10000", [csv] {
        logica::MapeoCsv mapeo;
        // Column positions follow the header written by como_csv: Fecha, Concepto, Importe.
        mapeo.fecha = 0;
        mapeo.descripcion = 1;
        mapeo.cantidad = 2;
        return logica::aplicar_mapeo_csv(logica::leer_tabla_csv(*csv).tabla, mapeo);
    });
    // Preview and import as the screen runs them; the rows are taken out again untimed.
    benchmark::RegisterBenchmark(
        "importar_extracto_10000",
        [=](benchmark::State& estado) {
            for (auto _ : estado) {
                estado.PauseTiming();
                // Highest id before the import. New rows get larger ids, so this marks where the
                // clean-up starts deleting.
                std::int64_t ultimo_id = 0;
                {
                    logica::Transaccion t;
                    ultimo_id =
                        t.execute("SELECT MAX(id) FROM movimientos").fetchone()->at(0).entero();
                }
                estado.ResumeTiming();
                auto vista = logica::previsualizar_importacion(cuenta, *filas);
                std::vector<logica::MovimientoAImportar> marcadas;
                for (const auto& fila : vista->filas) {
                    // Only rows the preview marked go on to the import, so possible duplicates it
                    // left unmarked are not written.
                    if (fila.marcada) {
                        marcadas.push_back({fila.propuesta, fila.categoria_id});
                    }
                }
                auto r = logica::importar_movimientos(cuenta, std::nullopt, marcadas,
                                                      vista->duplicados_seguros);
                estado.PauseTiming();
                // With 10,000 rows of which 2,000 are copies, at least 8,000 * 9 / 10 = 7,200 must
                // be registered. The margin allows for some new rows being left out.
                if (!r.exito ||
                    r.importados < static_cast<std::size_t>(kFilas - kRepetidas) * 9 / 10) {
                    estado.SkipWithError("la importacion no registro lo esperado");
                    break;
                }
                // Rows and stored references go together in one transaction. References left
                // behind would still be on record when the next pass imports the same statement.
                logica::Transaccion t;
                t.execute("DELETE FROM movimientos WHERE id > %s", {ultimo_id});
                t.execute("DELETE FROM referencias_importadas WHERE cuenta_id = %s", {cuenta});
                t.commit();
                // The timer has to be running again when the loop comes round, because the next
                // pass begins by pausing it.
                estado.ResumeTiming();
            }
        })
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(3);
}

}  // namespace bench
