#pragma once
// Fixture for the inventory tests: one account, products made through the real operation, lots
// placed directly when a test needs to fix their entry time, and a snapshot of every table an
// inventory operation may touch, to show that a refusal left everything as it was.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "entorno.hpp"

namespace prueba {

class Inventario : public Entorno {
  protected:
    void SetUp() override;

    // A product made by crear_producto; its id.
    std::int64_t producto(const std::string& nombre, double precio = 20.0, double costo = 12.0,
                          const std::string& unidad = "pieza",
                          const std::optional<std::string>& caducidad = std::nullopt,
                          std::int64_t cuenta_id = 0);
    // A lot placed directly, with the product's stock raised to match; its id.
    std::int64_t lote(std::int64_t producto_id, double cantidad,
                      const std::optional<std::string>& caducidad = std::nullopt,
                      std::optional<double> costo = std::nullopt,
                      const std::string& ingreso = "2024-03-01 09:00:00");

    double stock(std::int64_t producto_id);
    double suma_lotes(std::int64_t producto_id);
    double cantidad_lote(std::int64_t lote_id);

    // Every row of products, lots, inventory movements, ledger movements and categories.
    std::string instantanea();
    // What `accion` printed to standard output.
    static std::string salida_de(const std::function<void()>& accion);

    std::int64_t cuenta_ = 0;
};

}  // namespace prueba
