/*
 * Sums the sale movements of an account into quantity, revenue and profit, per product or over a
 * span of days. Both queries splice in the same cost expression, so their profits follow one rule.
 * Three units sold for 30 without a real cost, at a current product cost of 6, count 18 as cost
 * and 12 as profit.
 */
#include "logica/rentabilidad.hpp"

#include "logica/llamada.hpp"

namespace logica {
namespace {

// The cost of one sale movement `m` of product `p`.
constexpr const char* kCostoVenta = "COALESCE(m.costo_real, m.cantidad * p.costo, 0)";

}  // namespace

std::vector<RentabilidadProducto> obtener_rentabilidad(std::int64_t cuenta_id) {
    return operacion(
        "obtener rentabilidad", std::vector<RentabilidadProducto>{}, [&](Transaccion& t) {
            std::vector<RentabilidadProducto> filas;
            // Grouping by id keeps two products of the same name apart, and the id also settles
            // the order of equal revenues.
            t.execute(
                std::string("SELECT p.nombre, SUM(m.cantidad), SUM(m.total), SUM(") + kCostoVenta +
                    "), SUM(m.total - " + kCostoVenta +
                    ") FROM movimientos_inventario m JOIN productos p ON p.id = m.producto_id "
                    "WHERE m.cuenta_id = %s AND m.tipo = 'venta' "
                    "GROUP BY m.producto_id ORDER BY SUM(m.total) DESC, m.producto_id",
                {cuenta_id});
            while (auto fila = t.cursor().fetchone()) {
                const Fila& f = *fila;
                filas.push_back({f[0].texto(), f[1].real(), f[2].real(), f[3].real(), f[4].real()});
            }
            return filas;
        });
}

VentasPeriodo obtener_ventas_periodo(std::int64_t cuenta_id, const std::string& desde,
                                     const std::string& hasta) {
    return operacion("obtener ventas por periodo", VentasPeriodo{}, [&](Transaccion& t) {
        // An aggregate without GROUP BY gives one row even when no sale matches, so the row can be
        // read directly; COALESCE turns its NULL sums into 0. The LEFT JOIN keeps sales whose
        // product row is gone.
        auto fila = t.execute(std::string("SELECT COALESCE(SUM(m.cantidad), 0), "
                                          "COALESCE(SUM(m.total), 0), COALESCE(SUM(m.total - ") +
                                  kCostoVenta +
                                  "), 0) FROM movimientos_inventario m "
                                  "LEFT JOIN productos p ON p.id = m.producto_id "
                                  "WHERE m.cuenta_id = %s AND m.tipo = 'venta' "
                                  "AND date(m.fecha) BETWEEN date(%s) AND date(%s)",
                              {cuenta_id, desde, hasta})
                        .fetchone();
        return VentasPeriodo{(*fila)[0].real(), (*fila)[1].real(), (*fila)[2].real()};
    });
}

}  // namespace logica
