#pragma once
// Monthly spending limits per category. The amount spent is never stored: it is the sum of the
// account's expenses of that category whose date falls in the budget's month.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "logica/carteras.hpp"

namespace logica {

struct Presupuesto {
    std::int64_t categoria_id;
    std::string categoria;  // "Categoria eliminada" when the account no longer has it
    double monto;
    double gastado;
};

// The account's budgets of `mes`, ordered by category name (A-Z folded), budgets of deleted
// categories first. The month is not validated: a malformed one matches nothing.
std::vector<Presupuesto> leer_presupuestos(std::int64_t cuenta_id, const std::string& mes);

// Stores the limit, or replaces it when the category already has one that month. False, with
// nothing printed, for an invalid month, a limit refused by the amount rule or a category that
// is not the account's.
bool guardar_presupuesto(std::int64_t cuenta_id, std::int64_t categoria_id, const std::string& mes,
                         const MontoEntrada& monto);

// True when a budget was deleted.
bool eliminar_presupuesto(std::int64_t cuenta_id, std::int64_t categoria_id,
                          const std::string& mes);

// Copies every budget of the source month into the destination month (replacing the limit of
// a category the destination already has) and answers how many were copied, 0 included. No
// value for an invalid month or on failure.
std::optional<std::int64_t> copiar_presupuestos_mes(std::int64_t cuenta_id,
                                                    const std::string& mes_origen,
                                                    const std::string& mes_destino);

}  // namespace logica
