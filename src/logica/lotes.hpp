#pragma once
// Lots of a product and the earliest-expiry-first consumption.
//
// Each purchase and each upward stock adjustment adds a lot with its quantity, optional expiry
// date and optional unit cost. Whatever leaves the stock is taken from the lots in consumption
// order: lots with an expiry date first, earliest date first, then the oldest entry. A consumed
// lot stays with quantity 0; only eliminar_lote removes one.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "conexion/sqlite.hpp"

namespace logica {

struct Lote {
    std::int64_t id;
    std::int64_t producto_id;
    double cantidad;
    std::optional<std::string> fecha_caducidad;
    std::optional<double> costo;
};

struct LoteProducto {
    std::int64_t id;
    double cantidad;
    std::optional<std::string> fecha_caducidad;
    std::string fecha_ingreso;
    std::optional<double> costo;
};

// Inside the caller's transaction: a new lot (an empty expiry text means none).
void _registrar_lote(conexion::CursorSQLite& cursor, std::int64_t producto_id, double cantidad,
                     const std::optional<std::string>& fecha_caducidad, std::int64_t cuenta_id,
                     std::optional<double> costo = std::nullopt);

std::optional<Lote> obtener_lote(std::int64_t lote_id, std::int64_t cuenta_id);

// Rewrites quantity, expiry date and cost (no cost clears the lot's own) and moves the
// product's stock by the change of quantity. False for a quantity below 0 or a missing lot.
bool editar_lote(std::int64_t lote_id, double nueva_cantidad,
                 const std::optional<std::string>& fecha_caducidad, std::int64_t cuenta_id,
                 std::optional<double> costo = std::nullopt);

// Removes the lot and lowers the product's stock by what it still held.
bool eliminar_lote(std::int64_t lote_id, std::int64_t cuenta_id);

// Inside the caller's transaction, which has already lowered the product's stock: takes
// `cantidad` from the lots in consumption order and answers its real cost, each lot at its own
// cost or, without one, at the product's cost. What the lots cannot cover is costed at the
// product's cost; no lot goes below 0.
double _descontar_lotes_fefo(conexion::CursorSQLite& cursor, std::int64_t producto_id,
                             double cantidad, std::int64_t cuenta_id);

// The product's lots that still hold a quantity, in consumption order.
std::vector<LoteProducto> leer_lotes_producto(std::int64_t producto_id, std::int64_t cuenta_id);

}  // namespace logica
