/*
 * Records purchases of stock and the money spent on them. A product purchase changes the stock,
 * the lots, the inventory movements and the ledger through one cursor and one commit, so those
 * four records must stay in the same transaction to agree with each other. A purchase without a
 * product writes only the ledger expense, under the same category.
 */
#include "logica/compras.hpp"

#include "logica/carteras.hpp"
#include "logica/llamada.hpp"
#include "logica/lotes.hpp"
#include "logica/productos.hpp"
#include "logica/unidades.hpp"

namespace logica {

bool registrar_entrada_producto(std::int64_t producto_id, double cantidad, std::int64_t cuenta_id,
                                const std::string& comentario, const std::string& unidad,
                                const std::optional<std::string>& fecha_caducidad,
                                std::optional<double> costo) {
    constexpr const char* accion = "registrar entrada";
    if (!_cantidad_positiva(cantidad)) {
        return false;
    }
    return operacion(accion, false, [&](Transaccion& t) {
        // Everything after this point uses the quantity in the product's own unit, never the
        // `cantidad` that was typed. No value means the purchase is refused before anything has
        // been written.
        auto compra =
            _producto_y_cantidad(t.cursor(), accion, producto_id, cuenta_id, cantidad, unidad);
        if (!compra) {
            return false;
        }
        const Producto& producto = compra->producto;
        double convertida = compra->cantidad;
        // Only a missing cost falls back to the product's; an explicit 0 is kept and gives a lot
        // that cost nothing.
        double costo_lote = costo.value_or(producto.costo);
        auto& cur = t.cursor();
        _sumar_stock(cur, producto_id, convertida, cuenta_id);
        _registrar_lote(cur, producto_id, convertida, fecha_caducidad, cuenta_id, costo_lote);
        _movimiento_inventario(cur, producto_id, "entrada", convertida, costo_lote, comentario,
                               cuenta_id);
        // The cost is per unit of the product, so it multiplies the converted quantity: 500 of a
        // smaller unit that convert to 0.5, at a cost of 40, give an expense of 0.5 * 40 = 20.
        // Using the typed quantity would record 20000.
        _asiento_inventario(cur, cuenta_id, "Compra: " + producto.nombre, comentario,
                            convertida * costo_lote, "egreso", CATEGORIA_COMPRAS);
        t.commit();
        return true;
    });
}

bool egreso_stock(double cantidad, std::int64_t cuenta_id) {
    // The double becomes a MontoEntrada here, so this path follows the same amount rule as
    // transfers: zero, negatives, NaN and infinities are refused before a transaction starts.
    auto monto = _validar_monto_financiero(cantidad);
    if (!monto) {
        return false;
    }
    return operacion("registrar egreso", false, [&](Transaccion& t) {
        _asiento_inventario(t.cursor(), cuenta_id, "Mercancia", "compra de stock", *monto, "egreso",
                            CATEGORIA_COMPRAS);
        t.commit();
        return true;
    });
}

}  // namespace logica
