/*
 * Builds the cash report of an account for a period, as a PDF or as an Excel workbook. Both
 * exports start from leer_corte, which splits the movements into income and expenses and adds them
 * up once, so the two formats show the same figures. They then choose the destination, lay out the
 * content and return its path as text. A missing account gives no value at once, while an
 * exception during the writing is printed and also gives no value.
 */
#include "logica/corte_caja.hpp"

#include <algorithm>
#include <vector>

#include "logica/configuracion.hpp"
#include "logica/cuentas.hpp"
#include "logica/dinero.hpp"
#include "logica/estadisticas.hpp"
#include "logica/libro_xlsx.hpp"
#include "logica/llamada.hpp"
#include "logica/pdf_flujo.hpp"
#include "logica/reporte_comun.hpp"
#include "plataforma/archivo_destino.hpp"
#include "plataforma/archivos.hpp"

namespace logica {
namespace {

// The totals must match the two lists, which leer_corte ensures by adding each amount as it files
// the row. neto() is computed on request and is negative when expenses exceed income.
struct Corte {
    std::string cuenta;
    std::vector<MovimientoCorto> ingresos, egresos;
    double total_ingresos = 0, total_egresos = 0;
    double neto() const { return total_ingresos - total_egresos; }
};

std::optional<Corte> leer_corte(std::int64_t cuenta_id, const std::string& desde,
                                const std::string& hasta) {
    auto datos = obtenerDatos(cuenta_id);
    // No account data means there is nothing to report on. This differs from an account without
    // movements, which gives a Corte with empty lists and zero totals.
    if (datos.empty()) {
        return std::nullopt;
    }
    Corte corte;
    corte.cuenta = datos.front().nombre;
    // The loop variable is not const so that each row can be moved into its list. Kinds other than
    // income and expense are dropped: with 100 in, 30 out and a transfer of 50, the net is 70.
    for (auto& m : obtener_movimientos_periodo(cuenta_id, desde, hasta)) {
        if (m.tipo == "ingreso") {
            corte.total_ingresos += m.cantidad;
            corte.ingresos.push_back(std::move(m));
        } else if (m.tipo == "egreso") {
            corte.total_egresos += m.cantidad;
            corte.egresos.push_back(std::move(m));
        }
    }
    return corte;
}

// The default file name; the two day texts are not checked, so a separator in them must not
// lead the file into another folder.
std::filesystem::path ruta_por_defecto(std::int64_t cuenta_id, const std::string& desde,
                                       const std::string& hasta, const char* extension) {
    // Account 7 with the texts "a/b" and "c" gives "corte_caja_7_a-b_a_c" plus the extension. The
    // result has no folder, so it is relative to the working directory.
    std::string nombre = "corte_caja_" + std::to_string(cuenta_id) + "_" + desde + "_a_" + hasta;
    std::replace(nombre.begin(), nombre.end(), '/', '-');
    return nombre + extension;
}

// The order of these five cells must follow the headings of the Ingresos and Egresos sheets. The
// amount stays a number, so the workbook can calculate with it.
std::vector<Celda> fila_movimiento(const MovimientoCorto& m) {
    return {celda_entero(m.id), celda_texto(m.nombre), celda_texto(m.comentario),
            celda_numero(m.cantidad), celda_texto(m.fecha)};
}

// The rows of one PDF table, or its one placeholder row.
std::vector<std::vector<std::string>> filas_pdf(const std::vector<MovimientoCorto>& movimientos,
                                                const std::string& simbolo, const char* vacia) {
    std::vector<std::vector<std::string>> filas;
    for (const auto& m : movimientos) {
        filas.push_back({std::to_string(m.id), m.nombre, m.comentario,
                         texto_dinero(m.cantidad, simbolo), m.fecha});
    }
    // The placeholder has five cells like any other row, to match the five headings of the table.
    if (filas.empty()) {
        filas.push_back({"-", vacia, "", "", ""});
    }
    return filas;
}

}  // namespace

std::optional<std::string> exportar_corte_caja_pdf(
    std::int64_t cuenta_id, const std::string& desde, const std::string& hasta,
    const std::optional<std::filesystem::path>& ruta) {
    auto corte = leer_corte(cuenta_id, desde, hasta);
    if (!corte) {
        return std::nullopt;
    }
    // A path from the caller is used untouched; the slash replacement applies only to the default
    // name.
    std::filesystem::path destino =
        ruta.value_or(ruta_por_defecto(cuenta_id, desde, hasta, ".pdf"));
    try {
        auto negocio = obtener_configuracion();
        auto dinero = [&](double v) { return texto_dinero(v, negocio.simbolo); };
        plataforma::ArchivoDestino archivo(destino);
        // The document is written to the temporary path of `archivo`, not to `destino`, so
        // `archivo` has to outlive `doc`.
        pdf::Documento doc(archivo.temporal());
        encabezado_documento(doc, negocio, "Corte de caja", corte->cuenta);
        doc.parrafo("Periodo: " + desde + " a " + hasta);
        doc.espacio(12);
        doc.parrafo("Total ingresos: " + dinero(corte->total_ingresos) + "  |  Total egresos: " +
                    dinero(corte->total_egresos) + "  |  Neto: " + dinero(corte->neto()));
        doc.espacio(16);
        const std::vector<std::string> encabezado = {"Id", "Nombre", "Comentario", "Cantidad",
                                                     "Fecha"};
        doc.encabezado3("Ingresos");
        // An empty list still gets its table, with the text passed here as its only row. The two
        // tables differ in their colours and share the headings.
        doc.tabla(
            encabezado, filas_pdf(corte->ingresos, negocio.simbolo, "Sin ingresos en el periodo"),
            {.fondo_encabezado = pdf::color("#173327"), .fila_alterna = pdf::color("#EAF7EF")});
        doc.espacio(18);
        doc.encabezado3("Egresos");
        doc.tabla(
            encabezado, filas_pdf(corte->egresos, negocio.simbolo, "Sin egresos en el periodo"),
            {.fondo_encabezado = pdf::color("#3A2027"), .fila_alterna = pdf::color("#FBEBEC")});
        // The document has to be finished before the file is confirmed, or an incomplete PDF would
        // be confirmed. An exception in any earlier step skips confirmar() and goes to the handler
        // below.
        doc.terminar();
        archivo.confirmar();
        return plataforma::texto_ruta(destino);
    } catch (const std::exception& error) {
        imprimir_error("exportar corte de caja PDF", error.what());
        return std::nullopt;
    }
}

std::optional<std::string> exportar_corte_caja_excel(
    std::int64_t cuenta_id, const std::string& desde, const std::string& hasta,
    const std::optional<std::filesystem::path>& ruta) {
    auto corte = leer_corte(cuenta_id, desde, hasta);
    if (!corte) {
        return std::nullopt;
    }
    std::filesystem::path destino =
        ruta.value_or(ruta_por_defecto(cuenta_id, desde, hasta, ".xlsx"));
    try {
        // The three sheets are created at once and filled by index, so their order in the workbook
        // is Resumen, Ingresos, Egresos.
        std::vector<Hoja> hojas(3);
        hojas[0].nombre = "Resumen";
        // The empty second cell gives the row with the business name the same two columns as the
        // rows under it.
        hojas[0].filas = {{celda_texto(obtener_configuracion().nombre), celda_vacia()},
                          {celda_texto("Periodo"), celda_texto(desde + " a " + hasta)},
                          {celda_texto("Total ingresos"), celda_numero(corte->total_ingresos)},
                          {celda_texto("Total egresos"), celda_numero(corte->total_egresos)},
                          {celda_texto("Neto (corte de caja)"), celda_numero(corte->neto())}};
        hojas[1].nombre = "Ingresos";
        hojas[1].filas.push_back({celda_texto("Id"), celda_texto("Nombre"),
                                  celda_texto("Comentario"), celda_texto("Cantidad"),
                                  celda_texto("Fecha"), celda_texto("Ticket")});
        for (const auto& m : corte->ingresos) {
            hojas[1].filas.push_back(fila_movimiento(m));
            // Only the income sheet has a sixth column, so the ticket is added to the row that
            // fila_movimiento has just built. A movement without a ticket gets an empty text,
            // which keeps all rows six cells wide.
            hojas[1].filas.back().push_back(celda_texto(m.ticket_id.value_or("")));
        }
        hojas[2].nombre = "Egresos";
        hojas[2].filas.push_back({celda_texto("Id"), celda_texto("Nombre"),
                                  celda_texto("Comentario"), celda_texto("Cantidad"),
                                  celda_texto("Fecha")});
        // Without expenses the sheet keeps just its headings; the placeholder row belongs to the
        // PDF alone.
        for (const auto& m : corte->egresos) {
            hojas[2].filas.push_back(fila_movimiento(m));
        }
        escribir_libro(destino, hojas);
        return plataforma::texto_ruta(destino);
    } catch (const std::exception& error) {
        imprimir_error("exportar corte de caja Excel", error.what());
        return std::nullopt;
    }
}

}  // namespace logica
