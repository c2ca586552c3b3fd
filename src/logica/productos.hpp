#pragma once
// Products of the shop kept in the same account as the ledger, manual stock adjustment and the
// inventory movement log.
//
// A product's `stock` always equals the sum of its lots (lotes.hpp): every operation that moves
// one moves the other in the same transaction. Inventory rows take the store's timestamp (UTC).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conexion/sqlite.hpp"

namespace logica {

// A product as listed, fields in the order callers read them.
struct Producto {
    std::int64_t id;
    std::string nombre;
    std::string codigo;
    double precio_venta;
    double costo;
    double stock;
    double stock_minimo;
    std::string unidad;
    // The earliest expiry among the lots that still hold stock, else the product's own date.
    std::optional<std::string> fecha_caducidad;
    std::string proveedor;
};

// One inventory movement as listed, fields in the order callers read them.
struct MovimientoInventario {
    std::int64_t id;
    std::string producto;  // the product's name
    std::string tipo;      // "entrada", "venta", "ajuste_entrada" or "ajuste_salida"
    double cantidad;       // positive; the kind gives the direction
    double precio_unitario;
    double total;
    std::string comentario;
    std::string fecha;
    double descuento;
};

// False without touching the store when the unit (trimmed, lower-cased) is not one of UNIDADES.
// Name, code and supplier are stored trimmed; the product starts with stock 0 and no lot.
bool crear_producto(const std::string& nombre, const std::string& codigo, double precio_venta,
                    double costo, double stock_minimo, const std::string& unidad,
                    const std::optional<std::string>& fecha_caducidad, const std::string& proveedor,
                    std::int64_t cuenta_id);

// The account's active products by name in character-code order (capitals first).
std::vector<Producto> leer_productos(std::int64_t cuenta_id);
// Inside the caller's transaction; a database error reaches the caller.
std::vector<Producto> _leer_productos(conexion::CursorSQLite& cursor, std::int64_t cuenta_id);
std::optional<Producto> obtener_producto(std::int64_t producto_id, std::int64_t cuenta_id);

// Changes the descriptive fields of an active product; stock, lots and expiry date stay, and a
// change of unit converts nothing. True whenever the store accepted the update.
bool editar_producto(std::int64_t producto_id, const std::string& nombre, const std::string& codigo,
                     double precio_venta, double costo, double stock_minimo,
                     const std::string& unidad, const std::string& proveedor,
                     std::int64_t cuenta_id);

// Marks the product deleted; its lots and movements stay.
bool eliminar_producto(std::int64_t producto_id, std::int64_t cuenta_id);

// Every inventory movement of the account, deleted products included, newest first.
std::vector<MovimientoInventario> leer_movimientos_inventario(std::int64_t cuenta_id);
// Inside the caller's transaction; a database error reaches the caller.
std::vector<MovimientoInventario> _leer_movimientos_inventario(conexion::CursorSQLite& cursor,
                                                               std::int64_t cuenta_id);

// Sets the stock of an active product: a rise becomes a lot without cost of its own, a fall is
// taken from the lots earliest-expiry first, and either writes an "ajuste_entrada" or
// "ajuste_salida" movement at the product's cost. False for a missing product or a new stock
// below 0; true without writing when nothing changes.
bool ajustar_stock_producto(std::int64_t producto_id, double nuevo_stock, std::int64_t cuenta_id,
                            const std::string& comentario = "Ajuste manual",
                            const std::optional<std::string>& fecha_caducidad = std::nullopt);

// Inside the caller's transaction: moves the product's stock by `cambio` under the tolerance
// rule, so that a result within the margin of zero is stored as exactly 0.
void _sumar_stock(conexion::CursorSQLite& cursor, std::int64_t producto_id, double cambio,
                  std::int64_t cuenta_id);

// Inside the caller's transaction: the account's active product, or no value.
std::optional<Producto> _producto_activo(conexion::CursorSQLite& cursor, std::int64_t producto_id,
                                         std::int64_t cuenta_id);

// Inside the caller's transaction: the active product with `cantidad`, given in `unidad`,
// converted to the product's unit. No value for a missing product, and for incompatible units
// after printing "Error al {accion}: Las unidades no son compatibles.".
struct ProductoYCantidad {
    Producto producto;
    double cantidad;
};
std::optional<ProductoYCantidad> _producto_y_cantidad(conexion::CursorSQLite& cursor,
                                                      std::string_view accion,
                                                      std::int64_t producto_id,
                                                      std::int64_t cuenta_id, double cantidad,
                                                      std::string_view unidad);

// Inside the caller's transaction: one inventory movement, total = cantidad × precio.
void _movimiento_inventario(conexion::CursorSQLite& cursor, std::int64_t producto_id,
                            const std::string& tipo, double cantidad, double precio,
                            const std::string& comentario, std::int64_t cuenta_id);

// Inside the caller's transaction: the ledger side of a purchase or sale, filed under the
// account's category of that name (found ignoring case, created when missing), in the account's
// default wallet and at the local time, like every movement the user records. An account without
// an active wallet leaves it without one, for the next schema check to place.
void _asiento_inventario(conexion::CursorSQLite& cursor, std::int64_t cuenta_id,
                         const std::string& nombre, const std::string& comentario, double cantidad,
                         const char* tipo, const std::string& categoria,
                         const std::optional<std::string>& ticket_id = std::nullopt);

}  // namespace logica
