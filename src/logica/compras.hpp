#pragma once
// Purchases of stock, with their ledger expense filed under the account's own category
// "Compra a proveedor".

#include <cstdint>
#include <optional>
#include <string>

namespace logica {

inline constexpr const char* CATEGORIA_COMPRAS = "Compra a proveedor";

// Buys `cantidad` given in `unidad` of an active product, in one transaction: converts it to the
// product's unit, adds it to the stock as a new lot at `costo` per unit of the product's unit
// (the product's cost when none is given), writes an "entrada" movement and the expense
// "Compra: {nombre}". False for a missing product, a quantity not above 0 or incompatible units
// (printed as "Error al registrar entrada: Las unidades no son compatibles."). The product's own
// cost does not change.
bool registrar_entrada_producto(std::int64_t producto_id, double cantidad, std::int64_t cuenta_id,
                                const std::string& comentario = "",
                                const std::string& unidad = "pieza",
                                const std::optional<std::string>& fecha_caducidad = std::nullopt,
                                std::optional<double> costo = std::nullopt);

// A stock purchase recorded only as money spent: the expense "Mercancia" ("compra de stock") of
// `cantidad`, filed under the account's own "Compra a proveedor". No product or lot changes.
// False, without printing, when the amount is not a finite number above 0.
bool egreso_stock(double cantidad, std::int64_t cuenta_id);

}  // namespace logica
