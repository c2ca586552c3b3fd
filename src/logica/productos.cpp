/*
 * Keeps an account's products, their stock and the history of stock changes. Functions whose names
 * start with an underscore and take a cursor work inside the caller's transaction and leave the
 * commit to it; the others run through operacion, and those that write commit themselves. Stock,
 * lots and inventory movements describe the same quantity, so ajustar_stock_producto changes them
 * together in one transaction. Deleting a product only clears its activo flag, which hides it from
 * the product queries while the history can still show its name.
 */
#include "logica/productos.hpp"

#include <cmath>

#include "conexion/ini.hpp"
#include "logica/carteras.hpp"
#include "logica/categorias.hpp"
#include "logica/fechas.hpp"
#include "logica/llamada.hpp"
#include "logica/lotes.hpp"
#include "logica/tolerancia.hpp"
#include "logica/unidades.hpp"

namespace logica {
namespace {

// The listing row; the expiry date is the earliest of the lots still holding stock, else the
// product's own.
constexpr const char* kSelectProducto =
    "SELECT p.id, p.nombre, p.codigo, p.precio_venta, p.costo, p.stock, p.stock_minimo, "
    "p.unidad, COALESCE((SELECT MIN(l.fecha_caducidad) FROM lotes_producto l "
    "WHERE l.producto_id = p.id AND l.cuenta_id = p.cuenta_id AND l.cantidad > 0 "
    "AND l.fecha_caducidad IS NOT NULL), p.fecha_caducidad), p.proveedor "
    "FROM productos p WHERE p.cuenta_id = %s AND p.activo = 1";

// Columns are read by position, so this order must follow the SELECT list of kSelectProducto; a
// column inserted there shifts every index after it. The expiry date is read as optional because
// neither the lots nor the product may have one.
Producto producto_desde_fila(const Fila& f) {
    return Producto{
        .id = f[0].entero(),
        .nombre = f[1].texto(),
        .codigo = f[2].texto(),
        .precio_venta = f[3].real(),
        .costo = f[4].real(),
        .stock = f[5].real(),
        .stock_minimo = f[6].real(),
        .unidad = f[7].texto(),
        .fecha_caducidad = f[8].texto_opt(),
        .proveedor = f[9].texto(),
    };
}

}  // namespace

bool crear_producto(const std::string& nombre, const std::string& codigo, double precio_venta,
                    double costo, double stock_minimo, const std::string& unidad,
                    const std::optional<std::string>& fecha_caducidad, const std::string& proveedor,
                    std::int64_t cuenta_id) {
    // Settled before the transaction opens, so an unaccepted unit never reaches the database. The
    // normalized form is what gets stored.
    auto unidad_valida = normalizar_unidad(unidad);
    if (!unidad_valida) {
        return false;
    }
    return operacion("crear producto", false, [&](Transaccion& t) {
        // Stock starts at 0, so a new product needs no lot or inventory movement to account for
        // it.
        t.execute(
            "INSERT INTO productos (nombre, codigo, precio_venta, costo, stock, stock_minimo, "
            "unidad, fecha_caducidad, proveedor, activo, cuenta_id) "
            "VALUES (%s, %s, %s, %s, 0, %s, %s, %s, %s, 1, %s)",
            {conexion::recortar(nombre), conexion::recortar(codigo), precio_venta, costo,
             stock_minimo, *unidad_valida, fecha_caducidad, conexion::recortar(proveedor),
             cuenta_id});
        t.commit();
        return true;
    });
}

std::vector<Producto> leer_productos(std::int64_t cuenta_id) {
    return operacion("leer productos", std::vector<Producto>{},
                     [&](Transaccion& t) { return _leer_productos(t.cursor(), cuenta_id); });
}

std::vector<Producto> _leer_productos(CursorSQLite& cursor, std::int64_t cuenta_id) {
    std::vector<Producto> productos;
    // The id settles the order of products that share a name, so the listing is stable between
    // reads.
    cursor.execute(std::string(kSelectProducto) + " ORDER BY p.nombre, p.id", {cuenta_id});
    while (auto fila = cursor.fetchone()) {
        productos.push_back(producto_desde_fila(*fila));
    }
    return productos;
}

std::optional<Producto> obtener_producto(std::int64_t producto_id, std::int64_t cuenta_id) {
    return operacion("obtener producto", std::optional<Producto>{}, [&](Transaccion& t) {
        return _producto_activo(t.cursor(), producto_id, cuenta_id);
    });
}

std::optional<Producto> _producto_activo(CursorSQLite& cursor, std::int64_t producto_id,
                                         std::int64_t cuenta_id) {
    // The account comes first in the list because its placeholder is already inside
    // kSelectProducto; conditions appended to the text take the values after it.
    auto fila =
        cursor.execute(std::string(kSelectProducto) + " AND p.id = %s", {cuenta_id, producto_id})
            .fetchone();
    return fila ? std::optional(producto_desde_fila(*fila)) : std::nullopt;
}

// Pairs the active product with the quantity expressed in the product's own unit, so that callers
// can combine it with stock directly. An empty result means either that the account has no such
// active product or that the quantity could not be converted.
std::optional<ProductoYCantidad> _producto_y_cantidad(CursorSQLite& cursor, std::string_view accion,
                                                      std::int64_t producto_id,
                                                      std::int64_t cuenta_id, double cantidad,
                                                      std::string_view unidad) {
    auto producto = _producto_activo(cursor, producto_id, cuenta_id);
    if (!producto) {
        return std::nullopt;
    }
    // The product has to be loaded first, as its stored unit is the target of the conversion.
    auto convertida = _convertir_o_informar(accion, cantidad, unidad, producto->unidad);
    if (!convertida) {
        return std::nullopt;
    }
    return ProductoYCantidad{std::move(*producto), *convertida};
}

bool editar_producto(std::int64_t producto_id, const std::string& nombre, const std::string& codigo,
                     double precio_venta, double costo, double stock_minimo,
                     const std::string& unidad, const std::string& proveedor,
                     std::int64_t cuenta_id) {
    auto unidad_valida = normalizar_unidad(unidad);
    if (!unidad_valida) {
        return false;
    }
    return operacion("editar producto", false, [&](Transaccion& t) {
        // Stock and expiry date are left out on purpose of the column list: a stock change written
        // here would have no matching lot or movement. An id that matches no active product
        // changes nothing and still answers true.
        t.execute(
            "UPDATE productos SET nombre = %s, codigo = %s, precio_venta = %s, costo = %s, "
            "stock_minimo = %s, unidad = %s, proveedor = %s "
            "WHERE id = %s AND cuenta_id = %s AND activo = 1",
            {conexion::recortar(nombre), conexion::recortar(codigo), precio_venta, costo,
             stock_minimo, *unidad_valida, conexion::recortar(proveedor), producto_id, cuenta_id});
        t.commit();
        return true;
    });
}

bool eliminar_producto(std::int64_t producto_id, std::int64_t cuenta_id) {
    return operacion("eliminar producto", false, [&](Transaccion& t) {
        // The row stays because inventory movements refer to it by id. Repeating the call has no
        // further effect.
        t.execute("UPDATE productos SET activo = 0 WHERE id = %s AND cuenta_id = %s",
                  {producto_id, cuenta_id});
        t.commit();
        return true;
    });
}

std::vector<MovimientoInventario> leer_movimientos_inventario(std::int64_t cuenta_id) {
    return operacion(
        "leer movimientos de inventario", std::vector<MovimientoInventario>{},
        [&](Transaccion& t) { return _leer_movimientos_inventario(t.cursor(), cuenta_id); });
}

std::vector<MovimientoInventario> _leer_movimientos_inventario(CursorSQLite& cursor,
                                                               std::int64_t cuenta_id) {
    std::vector<MovimientoInventario> movimientos;
    // The join does not filter on activo, so movements of deleted products keep their name, and
    // being a LEFT JOIN it also keeps movements with no product row. The id orders movements that
    // carry the same date, newest first.
    cursor.execute(
        "SELECT m.id, p.nombre, m.tipo, m.cantidad, m.precio_unitario, m.total, "
        "m.comentario, m.fecha, m.descuento FROM movimientos_inventario m "
        "LEFT JOIN productos p ON p.id = m.producto_id "
        "WHERE m.cuenta_id = %s ORDER BY m.fecha DESC, m.id DESC",
        {cuenta_id});
    while (auto fila = cursor.fetchone()) {
        const Fila& f = *fila;
        movimientos.push_back({f[0].entero(), f[1].texto(), f[2].texto(), f[3].real(), f[4].real(),
                               f[5].real(), f[6].texto(), f[7].texto(), f[8].real()});
    }
    return movimientos;
}

bool ajustar_stock_producto(std::int64_t producto_id, double nuevo_stock, std::int64_t cuenta_id,
                            const std::string& comentario,
                            const std::optional<std::string>& fecha_caducidad) {
    if (!_cantidad_no_negativa(nuevo_stock)) {
        return false;
    }
    return operacion("ajustar stock", false, [&](Transaccion& t) {
        auto producto = _producto_activo(t.cursor(), producto_id, cuenta_id);
        if (!producto) {
            return false;
        }
        // The difference passes through sin_residuo before the exact comparison with zero, because
        // decimal subtraction in doubles is inexact: 0.3 - 0.1 gives 0.19999999999999998.
        double diferencia = sin_residuo(nuevo_stock - producto->stock);
        // An unchanged stock counts as success, but writes no lot and no movement.
        if (diferencia == 0.0) {
            return true;
        }
        auto& cur = t.cursor();
        // Writes the counted value itself rather than adding the difference, so the stored stock
        // is exactly what the caller gave.
        cur.execute("UPDATE productos SET stock = %s WHERE id = %s AND cuenta_id = %s",
                    {nuevo_stock, producto_id, cuenta_id});
        // From 10 to 12, a lot of 2 is registered with the given expiry date. From 10 to 7, the
        // difference is -3 and 3 is taken from the existing lots; the expiry date is then ignored.
        if (diferencia > 0.0) {
            _registrar_lote(cur, producto_id, diferencia, fecha_caducidad, cuenta_id);
        } else {
            _descontar_lotes_fefo(cur, producto_id, -diferencia, cuenta_id);
        }
        // The quantity is recorded without sign and the type carries the direction. It is valued
        // at the product's cost, so 3 units out at a cost of 4 give a total of 12.
        _movimiento_inventario(cur, producto_id,
                               diferencia > 0.0 ? "ajuste_entrada" : "ajuste_salida",
                               std::abs(diferencia), producto->costo, comentario, cuenta_id);
        // Reached only after stock, lots and movement are all written, so they are stored
        // together.
        t.commit();
        return true;
    });
}

// Adds cambio to the stock, or subtracts when it is negative. The sum is made here instead of in
// SQL so that it passes through sin_residuo. A product the account does not have is skipped
// silently, and lots and movements are left to the caller.
void _sumar_stock(CursorSQLite& cursor, std::int64_t producto_id, double cambio,
                  std::int64_t cuenta_id) {
    auto fila = cursor
                    .execute("SELECT stock FROM productos WHERE id = %s AND cuenta_id = %s",
                             {producto_id, cuenta_id})
                    .fetchone();
    if (fila) {
        cursor.execute("UPDATE productos SET stock = %s WHERE id = %s AND cuenta_id = %s",
                       {sin_residuo((*fila)[0].real() + cambio), producto_id, cuenta_id});
    }
}

void _movimiento_inventario(CursorSQLite& cursor, std::int64_t producto_id, const std::string& tipo,
                            double cantidad, double precio, const std::string& comentario,
                            std::int64_t cuenta_id) {
    // The total is derived here so that it agrees with quantity and price. Columns not named, such
    // as fecha and descuento, get the table's defaults.
    cursor.execute(
        "INSERT INTO movimientos_inventario (producto_id, tipo, cantidad, precio_unitario, total, "
        "comentario, cuenta_id) VALUES (%s, %s, %s, %s, %s, %s, %s)",
        {producto_id, tipo, cantidad, precio, cantidad * precio, comentario, cuenta_id});
}

// Writes the money side of an inventory operation as an account movement; cantidad is an amount of
// money here, not units of stock. It shares the caller's cursor, so this entry and the stock
// change are committed or undone together.
void _asiento_inventario(CursorSQLite& cursor, std::int64_t cuenta_id, const std::string& nombre,
                         const std::string& comentario, double cantidad, const char* tipo,
                         const std::string& categoria,
                         const std::optional<std::string>& ticket_id) {
    // The category is resolved before the insert because the row needs its id, and a category
    // created here belongs to the same transaction.
    std::int64_t categoria_id = _obtener_o_crear_categoria_id(cursor, cuenta_id, categoria);
    std::optional<std::int64_t> cartera_id = _obtener_cartera_id(cursor, cuenta_id, std::nullopt);
    cursor.execute(
        "INSERT INTO movimientos (nombre, comentario, cantidad, tipo, categoria_id, cuenta_id, "
        "fecha, ticket_id, cartera_id) VALUES (%s, %s, %s, %s, %s, %s, %s, %s, %s)",
        {nombre, comentario, cantidad, tipo, categoria_id, cuenta_id, ahora_texto(), ticket_id,
         cartera_id});
}

}  // namespace logica
