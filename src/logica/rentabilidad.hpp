#pragma once
// Profitability of what the account sold.
//
// The cost of a sale is the real cost of the lots it took; a sale recorded without one counts at
// quantity × the product's current cost. Profit is the sale's total minus that cost.

#include <cstdint>
#include <string>
#include <vector>

namespace logica {

struct RentabilidadProducto {
    std::string producto;
    double cantidad;
    double ingresos;
    double costo;
    double ganancia;
};

struct VentasPeriodo {
    double cantidad = 0.0;
    double ingresos = 0.0;
    double ganancia = 0.0;
    bool operator==(const VentasPeriodo&) const = default;
};

// One row per product with sales (deleted products included), highest revenue first.
std::vector<RentabilidadProducto> obtener_rentabilidad(std::int64_t cuenta_id);

// Sales whose date (UTC, as stored) lies from `desde` to `hasta` (YYYY-MM-DD), both included;
// zeros when there are none or on failure.
VentasPeriodo obtener_ventas_periodo(std::int64_t cuenta_id, const std::string& desde,
                                     const std::string& hasta);

}  // namespace logica
