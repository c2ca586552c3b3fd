/*
 * Stores, edits, deletes and consumes product lots, passing changes of a lot's quantity on to the
 * product's stock. An edit or a deletion runs as one operacion: it writes the lot, calls
 * _sumar_stock on the same cursor and commits once, so a database error in either step rolls back
 * both. _registrar_lote and _descontar_lotes_fefo work on the caller's cursor instead; they
 * neither commit nor call _sumar_stock, which stays with the caller.
 */
#include "logica/lotes.hpp"

#include <algorithm>

#include "logica/llamada.hpp"
#include "logica/productos.hpp"
#include "logica/tolerancia.hpp"
#include "logica/unidades.hpp"

namespace logica {
namespace {

// The product's lots holding stock, in consumption order: dated lots first, by date, then by
// entry; lots alike in all three in the order they were stored.
constexpr const char* kLotesEnOrden =
    " FROM lotes_producto l WHERE l.producto_id = %s AND l.cuenta_id = %s AND l.cantidad > 0 "
    "ORDER BY l.fecha_caducidad IS NULL, l.fecha_caducidad, l.fecha_ingreso, l.id";

// An empty date becomes NULL. Stored as an empty string it would count as dated and sort before
// every real date in kLotesEnOrden, so the lot would be consumed first instead of last.
std::optional<std::string> fecha_o_nada(const std::optional<std::string>& fecha) {
    return fecha && !fecha->empty() ? fecha : std::nullopt;
}

// The lot's product and remaining quantity, or no value when the account has no such lot.
std::optional<Fila> leer_lote(Transaccion& t, std::int64_t lote_id, std::int64_t cuenta_id) {
    return t
        .execute(
            "SELECT producto_id, cantidad FROM lotes_producto WHERE id = %s AND cuenta_id = %s",
            {lote_id, cuenta_id})
        .fetchone();
}

}  // namespace

void _registrar_lote(CursorSQLite& cursor, std::int64_t producto_id, double cantidad,
                     const std::optional<std::string>& fecha_caducidad, std::int64_t cuenta_id,
                     std::optional<double> costo) {
    // Without a costo the column stays NULL, which makes _descontar_lotes_fefo value the lot at
    // the product's cost.
    cursor.execute(
        "INSERT INTO lotes_producto (producto_id, cantidad, fecha_caducidad, cuenta_id, costo) "
        "VALUES (%s, %s, %s, %s, %s)",
        {producto_id, cantidad, fecha_o_nada(fecha_caducidad), cuenta_id, costo});
}

std::optional<Lote> obtener_lote(std::int64_t lote_id, std::int64_t cuenta_id) {
    return operacion(
        "obtener lote", std::optional<Lote>{}, [&](Transaccion& t) -> std::optional<Lote> {
            auto fila = t.execute(
                             "SELECT id, producto_id, cantidad, fecha_caducidad, costo "
                             "FROM lotes_producto WHERE id = %s AND cuenta_id = %s",
                             {lote_id, cuenta_id})
                            .fetchone();
            if (!fila) {
                return std::nullopt;
            }
            const Fila& f = *fila;
            // Values are read by position, so this order must follow the SELECT list.
            return Lote{f[0].entero(), f[1].entero(), f[2].real(), f[3].texto_opt(),
                        f[4].real_opt()};
        });
}

bool editar_lote(std::int64_t lote_id, double nueva_cantidad,
                 const std::optional<std::string>& fecha_caducidad, std::int64_t cuenta_id,
                 std::optional<double> costo) {
    // A rejected quantity returns before any connection is opened.
    if (!_cantidad_no_negativa(nueva_cantidad)) {
        return false;
    }
    return operacion("editar lote", false, [&](Transaccion& t) {
        auto lote = leer_lote(t, lote_id, cuenta_id);
        if (!lote) {
            return false;
        }
        // The old quantity comes from the row read before the UPDATE; the stock moves by the
        // difference. Editing a lot from 5 to 3 passes -2 to _sumar_stock.
        double anterior = (*lote)[1].real();
        double cantidad = sin_residuo(nueva_cantidad);
        t.execute(
            "UPDATE lotes_producto SET cantidad = %s, fecha_caducidad = %s, costo = %s "
            "WHERE id = %s AND cuenta_id = %s",
            {cantidad, fecha_o_nada(fecha_caducidad), costo, lote_id, cuenta_id});
        // An edit of only the date or the cost leaves the stock alone.
        if (double cambio = sin_residuo(cantidad - anterior); cambio != 0.0) {
            _sumar_stock(t.cursor(), (*lote)[0].entero(), cambio, cuenta_id);
        }
        t.commit();
        return true;
    });
}

bool eliminar_lote(std::int64_t lote_id, std::int64_t cuenta_id) {
    return operacion("eliminar lote", false, [&](Transaccion& t) {
        // Read before the DELETE, since the product and the quantity to take off its stock are
        // known only from this row.
        auto lote = leer_lote(t, lote_id, cuenta_id);
        if (!lote) {
            return false;
        }
        t.execute("DELETE FROM lotes_producto WHERE id = %s AND cuenta_id = %s",
                  {lote_id, cuenta_id});
        _sumar_stock(t.cursor(), (*lote)[0].entero(), -(*lote)[1].real(), cuenta_id);
        t.commit();
        return true;
    });
}

// Takes `cantidad` from the lots in consumption order and returns what it cost. Taking 5 from lots
// of 3 at cost 2 and 4 without a cost, with a product cost of 1.5, empties the first, leaves 2 in
// the second and returns 3*2 + 2*1.5 = 9.
double _descontar_lotes_fefo(CursorSQLite& cursor, std::int64_t producto_id, double cantidad,
                             std::int64_t cuenta_id) {
    auto costo_fila = cursor
                          .execute("SELECT costo FROM productos WHERE id = %s AND cuenta_id = %s",
                                   {producto_id, cuenta_id})
                          .fetchone();
    // An unknown product counts as cost 0.
    double costo_producto = costo_fila ? (*costo_fila)[0].real() : 0.0;

    // Read every lot first: the cursor is needed again for the updates.
    auto lotes = cursor
                     .execute(std::string("SELECT l.id, l.cantidad, l.costo") + kLotesEnOrden,
                              {producto_id, cuenta_id})
                     .fetchall();
    double restante = cantidad;
    double costo = 0.0;
    for (const auto& lote : lotes) {
        if (restante <= 0.0) {
            break;
        }
        // A lot that holds what remains, give or take rounding, is emptied: no crumb of 1e-16
        // stays behind to keep an old expiry date alive.
        double disponible = lote[1].real();
        double tomado = alcanza(restante, disponible) ? disponible : restante;
        cursor.execute("UPDATE lotes_producto SET cantidad = %s WHERE id = %s",
                       {restar(disponible, tomado), lote[0]});
        // Only a NULL cost falls back to the product's; a lot stored with cost 0 adds nothing.
        costo += tomado * (lote[2].nulo() ? costo_producto : lote[2].real());
        restante = restar(restante, tomado);
    }
    // What the lots could not cover, beyond rounding, counts at the product's cost.
    costo += restante * costo_producto;
    return costo;
}

std::vector<LoteProducto> leer_lotes_producto(std::int64_t producto_id, std::int64_t cuenta_id) {
    return operacion("leer lotes de producto", std::vector<LoteProducto>{}, [&](Transaccion& t) {
        std::vector<LoteProducto> lotes;
        t.execute(
            std::string("SELECT l.id, l.cantidad, l.fecha_caducidad, l.fecha_ingreso, l.costo") +
                kLotesEnOrden,
            {producto_id, cuenta_id});
        // Rows can be fetched one at a time here because the loop runs no other statement on the
        // cursor.
        while (auto fila = t.cursor().fetchone()) {
            const Fila& f = *fila;
            lotes.push_back(
                {f[0].entero(), f[1].real(), f[2].texto_opt(), f[3].texto(), f[4].real_opt()});
        }
        return lotes;
    });
}

}  // namespace logica
