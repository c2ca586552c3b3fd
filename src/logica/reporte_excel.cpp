/*
 * Exports one account to a workbook, sheet by sheet, straight from the store's rows. The business
 * settings are read first, then a single cursor serves the queries of the sheets in turn.
 * Exceptions from any step end in one handler that prints the reason and gives no value.
 */
#include "logica/reporte_excel.hpp"

#include <map>

#include "logica/categorias.hpp"
#include "logica/configuracion.hpp"
#include "logica/libro_xlsx.hpp"
#include "logica/llamada.hpp"
#include "logica/movimientos.hpp"
#include "logica/productos.hpp"
#include "plataforma/archivos.hpp"

namespace logica {
namespace {

// The account's sheets, written as the rows are read, in one read transaction.
void escribir_cuenta(LibroXlsx& libro, CursorSQLite& c, std::int64_t cuenta_id,
                     const conexion::ConfiguracionNegocio& negocio) {
    // Without an explicit transaction each query could see a different state, and the balance
    // might disagree with the movements listed.
    c.execute("BEGIN");
    Saldo saldo = _obtener_saldo(c, cuenta_id);

    libro.hoja("Resumen");
    libro.texto(negocio.nombre);
    libro.vacia();
    libro.fin_fila();
    libro.fila("Moneda", negocio.moneda);
    libro.fila("Saldo", saldo.saldo);
    libro.fila("Ingresos", saldo.ingresos);
    libro.fila("Egresos", saldo.egresos);

    libro.hoja("Categorias");
    libro.fila("Id", "Nombre", "Comentario");
    // Filled while the categories sheet is written, so that sheet has to come before the
    // movements, which look their names up here.
    std::map<std::int64_t, std::string> nombres;
    for (const auto& cat : _leer_categorias(c, cuenta_id)) {
        nombres[cat.id] = cat.nombre;
        libro.fila(cat.id, cat.nombre, cat.comentario);
    }

    libro.hoja("Movimientos");
    libro.fila("Id", "Nombre", "Comentario", "Cantidad", "Tipo", "Categoria", "Fecha");
    const std::string sin_categoria = "Sin categoria";
    _recorrer_movimientos(c, cuenta_id, [&](const Movimiento& m) {
        // A movement without a category, or with one that is not among those listed, shows "Sin
        // categoria".
        auto categoria = m.categoria_id ? nombres.find(*m.categoria_id) : nombres.end();
        libro.fila(m.id, m.nombre, m.comentario, m.cantidad, m.tipo,
                   categoria == nombres.end() ? sin_categoria : categoria->second, m.fecha);
    });

    libro.hoja("Inventario");
    libro.fila("Id", "Producto", "Codigo", "Precio venta", "Costo proveedor", "Proveedor", "Stock",
               "Stock minimo", "Unidad", "Caducidad", "Margen unitario");
    for (const auto& p : _leer_productos(c, cuenta_id)) {
        // A missing expiry becomes an empty text. The last column is the sale price less the cost:
        // 25 and 18 give 7.
        libro.fila(p.id, p.nombre, p.codigo, p.precio_venta, p.costo, p.proveedor, p.stock,
                   p.stock_minimo, p.unidad, p.fecha_caducidad.value_or(""),
                   p.precio_venta - p.costo);
    }

    libro.hoja("Movimientos inventario");
    libro.fila("Id", "Producto", "Tipo", "Cantidad", "Precio unitario", "Total", "Comentario",
               "Fecha", "Descuento");
    for (const auto& m : _leer_movimientos_inventario(c, cuenta_id)) {
        libro.fila(m.id, m.producto, m.tipo, m.cantidad, m.precio_unitario, m.total, m.comentario,
                   m.fecha, m.descuento);
    }
}

}  // namespace

std::optional<std::string> exportar_reporte_excel(
    std::int64_t cuenta_id, const std::optional<std::filesystem::path>& ruta) {
    std::filesystem::path destino =
        ruta.value_or("reporte_cuenta_" + std::to_string(cuenta_id) + ".xlsx");
    try {
        auto negocio = obtener_configuracion();
        LibroXlsx libro(destino);
        {
            // The inner block destroys the transaction before the workbook is finished, so the
            // store is not held during that last step.
            Transaccion t;
            escribir_cuenta(libro, t.cursor(), cuenta_id, negocio);
        }
        // Reached only when the sheets were written without an exception; a failure above skips
        // it.
        libro.terminar();
        return plataforma::texto_ruta(destino);
    } catch (const std::exception& error) {
        imprimir_error("exportar Excel", error.what());
        return std::nullopt;
    }
}

}  // namespace logica
