#pragma once
// Ledger movements (income, expense, transfer) and balances.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "conexion/sqlite.hpp"

namespace logica {

// One row of `movimientos`, fields in the table's column order.
struct Movimiento {
    std::int64_t id;
    std::string nombre;
    std::string comentario;  // "" when stored empty
    double cantidad;
    std::string tipo;
    std::optional<std::int64_t> categoria_id;
    std::int64_t cuenta_id;
    std::string fecha;
    std::optional<std::string> ticket_id;
    std::optional<std::int64_t> cartera_id;
    std::optional<std::int64_t> cartera_destino_id;
};

// The eleven columns of a movement, in order, for SELECT lists.
inline constexpr const char* COLUMNAS_MOVIMIENTO =
    "id, nombre, comentario, cantidad, tipo, categoria_id, cuenta_id, fecha, ticket_id, "
    "cartera_id, "
    "cartera_destino_id";
Movimiento movimiento_desde_fila(conexion::Fila fila);

// Balance, expense total, income total: in that order.
struct Saldo {
    double saldo = 0.0;
    double egresos = 0.0;
    double ingresos = 0.0;
    bool operator==(const Saldo&) const = default;
};

bool egreso1(double cantidad, std::int64_t cuenta_id, const std::string& nombre,
             const std::string& comentario, std::optional<std::int64_t> categoria_id,
             std::optional<std::int64_t> cartera_id = std::nullopt);
bool ingreso1(double cantidad, const std::string& nombre, const std::string& comentario,
              std::optional<std::int64_t> categoria_id, std::int64_t cuenta_id,
              std::optional<std::int64_t> cartera_id = std::nullopt);

// With a page size: newest first (fecha, then id, descending), skipping `desplazamiento` rows.
// Without: every movement in the order stored. Throws std::invalid_argument for a page size
// below 1 or a negative offset, before the database is opened.
std::vector<Movimiento> leer_movimientos(std::int64_t cuenta_id,
                                         std::optional<std::int64_t> limite = std::nullopt,
                                         std::int64_t desplazamiento = 0);
// Inside the caller's transaction: every movement in the order stored; a database error
// reaches the caller.
std::vector<Movimiento> _leer_todos_movimientos(conexion::CursorSQLite& cursor,
                                                std::int64_t cuenta_id);
// The same movements handed to `visitar` one at a time, as they are read.
void _recorrer_movimientos(conexion::CursorSQLite& cursor, std::int64_t cuenta_id,
                           const std::function<void(const Movimiento&)>& visitar);
// Movements whose name, comment, kind or category name is LIKE "%texto%" (texto trimmed).
std::vector<Movimiento> buscar_movimientos(std::int64_t cuenta_id, const std::string& texto,
                                           std::optional<std::int64_t> limite = std::nullopt,
                                           std::int64_t desplazamiento = 0);
std::vector<Movimiento> leer_un_movimiento(std::int64_t id_movimiento, std::int64_t cuenta_id);
bool editarMovimiento(const std::string& nombre, const std::string& comentario, double cantidad,
                      const std::string& tipo, std::optional<std::int64_t> categoria_id,
                      std::int64_t id, std::int64_t cuenta_id);
bool eliminar(std::int64_t id, std::int64_t cuenta_id);

// Overall balance, or the balance of one wallet; no value on a database error.
std::optional<Saldo> obtener_saldo(std::int64_t cuenta_id,
                                   std::optional<std::int64_t> cartera_id = std::nullopt);
// Inside the caller's transaction: the overall balance; a database error reaches the caller.
Saldo _obtener_saldo(conexion::CursorSQLite& cursor, std::int64_t cuenta_id);

}  // namespace logica
