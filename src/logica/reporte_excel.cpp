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

void encabezado(LibroXlsx& libro, std::initializer_list<const char*> titulos) {
    for (const char* t : titulos) {
        libro.texto(t);
    }
    libro.fin_fila();
}

// The account's sheets, written as the rows are read, in one read transaction.
void escribir_cuenta(LibroXlsx& libro, CursorSQLite& c, std::int64_t cuenta_id,
                     const conexion::ConfiguracionNegocio& negocio) {
    c.execute("BEGIN");
    Saldo saldo = _obtener_saldo(c, cuenta_id);

    libro.hoja("Resumen");
    libro.texto(negocio.nombre);
    libro.vacia();
    libro.fin_fila();
    libro.texto("Moneda");
    libro.texto(negocio.moneda);
    libro.fin_fila();
    for (auto [titulo, valor] : {std::pair{"Saldo", saldo.saldo},
                                 {"Ingresos", saldo.ingresos},
                                 {"Egresos", saldo.egresos}}) {
        libro.texto(titulo);
        libro.numero(valor);
        libro.fin_fila();
    }

    libro.hoja("Categorias");
    encabezado(libro, {"Id", "Nombre", "Comentario"});
    std::map<std::int64_t, std::string> nombres;
    for (const auto& cat : _leer_categorias(c, cuenta_id)) {
        nombres[cat.id] = cat.nombre;
        libro.entero(cat.id);
        libro.texto(cat.nombre);
        libro.texto(cat.comentario);
        libro.fin_fila();
    }

    libro.hoja("Movimientos");
    encabezado(libro, {"Id", "Nombre", "Comentario", "Cantidad", "Tipo", "Categoria", "Fecha"});
    const std::string sin_categoria = "Sin categoria";
    _recorrer_movimientos(c, cuenta_id, [&](const Movimiento& m) {
        auto categoria = m.categoria_id ? nombres.find(*m.categoria_id) : nombres.end();
        libro.entero(m.id);
        libro.texto(m.nombre);
        libro.texto(m.comentario);
        libro.numero(m.cantidad);
        libro.texto(m.tipo);
        libro.texto(categoria == nombres.end() ? sin_categoria : categoria->second);
        libro.texto(m.fecha);
        libro.fin_fila();
    });

    libro.hoja("Inventario");
    encabezado(libro, {"Id", "Producto", "Codigo", "Precio venta", "Costo proveedor", "Proveedor",
                       "Stock", "Stock minimo", "Unidad", "Caducidad", "Margen unitario"});
    for (const auto& p : _leer_productos(c, cuenta_id)) {
        libro.entero(p.id);
        libro.texto(p.nombre);
        libro.texto(p.codigo);
        libro.numero(p.precio_venta);
        libro.numero(p.costo);
        libro.texto(p.proveedor);
        libro.numero(p.stock);
        libro.numero(p.stock_minimo);
        libro.texto(p.unidad);
        libro.texto(p.fecha_caducidad.value_or(""));
        libro.numero(p.precio_venta - p.costo);
        libro.fin_fila();
    }

    libro.hoja("Movimientos inventario");
    encabezado(libro, {"Id", "Producto", "Tipo", "Cantidad", "Precio unitario", "Total",
                       "Comentario", "Fecha", "Descuento"});
    for (const auto& m : _leer_movimientos_inventario(c, cuenta_id)) {
        libro.entero(m.id);
        libro.texto(m.producto);
        libro.texto(m.tipo);
        libro.numero(m.cantidad);
        libro.numero(m.precio_unitario);
        libro.numero(m.total);
        libro.texto(m.comentario);
        libro.texto(m.fecha);
        libro.numero(m.descuento);
        libro.fin_fila();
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
            Transaccion t;
            escribir_cuenta(libro, t.cursor(), cuenta_id, negocio);
        }
        libro.terminar();
        return plataforma::texto_ruta(destino);
    } catch (const std::exception& error) {
        imprimir_error("exportar Excel", error.what());
        return std::nullopt;
    }
}

}  // namespace logica
