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

std::vector<Celda> encabezado(std::initializer_list<const char*> titulos) {
    std::vector<Celda> fila;
    for (const char* t : titulos) {
        fila.push_back(celda_texto(t));
    }
    return fila;
}

std::vector<Hoja> hojas_cuenta(CursorSQLite& c, std::int64_t cuenta_id,
                               const conexion::ConfiguracionNegocio& negocio) {
    c.execute("BEGIN");
    Saldo saldo = _obtener_saldo(c, cuenta_id);
    std::vector<Hoja> hojas(5);

    hojas[0].nombre = "Resumen";
    hojas[0].filas = {{celda_texto(negocio.nombre), celda_vacia()},
                      {celda_texto("Moneda"), celda_texto(negocio.moneda)},
                      {celda_texto("Saldo"), celda_numero(saldo.saldo)},
                      {celda_texto("Ingresos"), celda_numero(saldo.ingresos)},
                      {celda_texto("Egresos"), celda_numero(saldo.egresos)}};

    hojas[1].nombre = "Categorias";
    hojas[1].filas.push_back(encabezado({"Id", "Nombre", "Comentario"}));
    std::map<std::int64_t, std::string> nombres;
    for (const auto& cat : _leer_categorias(c, cuenta_id)) {
        nombres[cat.id] = cat.nombre;
        hojas[1].filas.push_back(
            {celda_entero(cat.id), celda_texto(cat.nombre), celda_texto(cat.comentario)});
    }

    hojas[2].nombre = "Movimientos";
    hojas[2].filas.push_back(
        encabezado({"Id", "Nombre", "Comentario", "Cantidad", "Tipo", "Categoria", "Fecha"}));
    for (const auto& m : _leer_todos_movimientos(c, cuenta_id)) {
        auto categoria = m.categoria_id ? nombres.find(*m.categoria_id) : nombres.end();
        hojas[2].filas.push_back(
            {celda_entero(m.id), celda_texto(m.nombre), celda_texto(m.comentario),
             celda_numero(m.cantidad), celda_texto(m.tipo),
             celda_texto(categoria == nombres.end() ? "Sin categoria" : categoria->second),
             celda_texto(m.fecha)});
    }

    hojas[3].nombre = "Inventario";
    hojas[3].filas.push_back(
        encabezado({"Id", "Producto", "Codigo", "Precio venta", "Costo proveedor", "Proveedor",
                    "Stock", "Stock minimo", "Unidad", "Caducidad", "Margen unitario"}));
    for (const auto& p : _leer_productos(c, cuenta_id)) {
        hojas[3].filas.push_back(
            {celda_entero(p.id), celda_texto(p.nombre), celda_texto(p.codigo),
             celda_numero(p.precio_venta), celda_numero(p.costo), celda_texto(p.proveedor),
             celda_numero(p.stock), celda_numero(p.stock_minimo), celda_texto(p.unidad),
             celda_texto(p.fecha_caducidad.value_or("")), celda_numero(p.precio_venta - p.costo)});
    }

    hojas[4].nombre = "Movimientos inventario";
    hojas[4].filas.push_back(encabezado({"Id", "Producto", "Tipo", "Cantidad", "Precio unitario",
                                         "Total", "Comentario", "Fecha", "Descuento"}));
    for (const auto& m : _leer_movimientos_inventario(c, cuenta_id)) {
        hojas[4].filas.push_back({celda_entero(m.id), celda_texto(m.producto), celda_texto(m.tipo),
                                  celda_numero(m.cantidad), celda_numero(m.precio_unitario),
                                  celda_numero(m.total), celda_texto(m.comentario),
                                  celda_texto(m.fecha), celda_numero(m.descuento)});
    }
    return hojas;
}

}  // namespace

std::optional<std::string> exportar_reporte_excel(
    std::int64_t cuenta_id, const std::optional<std::filesystem::path>& ruta) {
    std::filesystem::path destino =
        ruta.value_or("reporte_cuenta_" + std::to_string(cuenta_id) + ".xlsx");
    try {
        auto negocio = obtener_configuracion();
        std::vector<Hoja> hojas;
        {
            Transaccion t;
            hojas = hojas_cuenta(t.cursor(), cuenta_id, negocio);
        }
        escribir_libro(destino, hojas);
        return plataforma::texto_ruta(destino);
    } catch (const std::exception& error) {
        imprimir_error("exportar Excel", error.what());
        return std::nullopt;
    }
}

}  // namespace logica
