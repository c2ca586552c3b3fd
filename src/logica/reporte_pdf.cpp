/*
 * Builds the PDF report of an account in two stages: its data is copied out of the store in one
 * transaction, then laid out with the business settings. The layout goes to a temporary file,
 * which takes the destination's place in the last step. Exceptions from either stage are printed
 * and give no value.
 */
#include "logica/reporte_pdf.hpp"

#include "logica/configuracion.hpp"
#include "logica/dinero.hpp"
#include "logica/llamada.hpp"
#include "logica/movimientos.hpp"
#include "logica/pdf_flujo.hpp"
#include "logica/reporte_comun.hpp"
#include "plataforma/archivo_destino.hpp"
#include "plataforma/archivos.hpp"

namespace logica {
namespace {

// Owns its values, so the report can be laid out after the transaction has ended.
struct DatosReporte {
    std::string cuenta;
    Saldo saldo;
    std::vector<Movimiento> movimientos;
};

// Everything the report shows, read in one read transaction; no value without the account.
std::optional<DatosReporte> leer_datos(std::int64_t cuenta_id) {
    Transaccion t;
    CursorSQLite& c = t.cursor();
    c.execute("BEGIN");
    auto fila = c.execute("SELECT nombre FROM cuenta WHERE id = %s", {cuenta_id}).fetchone();
    if (!fila) {
        return std::nullopt;
    }
    // Braced values are evaluated left to right: the name comes from the row already fetched, then
    // the shared cursor runs the balance and movement queries.
    DatosReporte datos{(*fila)[0].texto(), _obtener_saldo(c, cuenta_id),
                       _leer_todos_movimientos(c, cuenta_id)};
    return datos;
}

}  // namespace

std::optional<std::string> exportar_reporte_pdf(std::int64_t cuenta_id,
                                                const std::optional<std::filesystem::path>& ruta) {
    std::filesystem::path destino =
        ruta.value_or("reporte_cuenta_" + std::to_string(cuenta_id) + ".pdf");
    try {
        auto datos = leer_datos(cuenta_id);
        if (!datos) {
            // Returns before the destination is opened, so an unknown account leaves an earlier
            // report as it was.
            return std::nullopt;
        }
        auto negocio = obtener_configuracion();
        auto dinero = [&](double v) { return texto_dinero(v, negocio.simbolo); };
        std::vector<std::vector<std::string>> filas;
        filas.reserve(datos->movimientos.size());
        for (const auto& m : datos->movimientos) {
            // The table takes texts, so ids and amounts are formatted here, amounts with the
            // configured currency symbol.
            filas.push_back({std::to_string(m.id), m.nombre, m.tipo, dinero(m.cantidad), m.fecha});
        }
        plataforma::ArchivoDestino archivo(destino);
        pdf::Documento doc(archivo.temporal());
        encabezado_documento(doc, negocio, "Reporte financiero", datos->cuenta);
        doc.espacio(12);
        doc.parrafo("Saldo: " + dinero(datos->saldo.saldo) + " | Ingresos: " +
                    dinero(datos->saldo.ingresos) + " | Egresos: " + dinero(datos->saldo.egresos));
        doc.espacio(16);
        doc.tabla(
            {"Id", "Nombre", "Tipo", "Cantidad", "Fecha"}, filas,
            {.fondo_encabezado = pdf::color("#243156"), .fila_alterna = pdf::color("#F2F4FA")});
        // The document must be finished before confirmar, or an incomplete file would replace the
        // previous report.
        doc.terminar();
        archivo.confirmar();
        return plataforma::texto_ruta(destino);
    } catch (const std::exception& error) {
        imprimir_error("exportar reporte PDF", error.what());
        return std::nullopt;
    }
}

}  // namespace logica
