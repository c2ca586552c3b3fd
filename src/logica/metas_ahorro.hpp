#pragma once
// Savings goals and their contributions ("aporte") and withdrawals ("retiro"). The saved total
// of a goal is its contributions minus its withdrawals; no operation here lets it fall below
// zero. Goals create no movement and change no balance.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "logica/carteras.hpp"

namespace logica {

struct MetaAhorro {
    std::int64_t id;
    std::string nombre;
    double objetivo;
    std::optional<std::string> fecha_objetivo;
    std::string creada;
    double ahorrado;
    std::optional<std::string> primer_aporte;  // fecha of the earliest contribution
};

struct AporteMeta {
    std::int64_t id;
    double cantidad;
    std::string fecha;
    std::string tipo;
};

// The new goal's id. No value, with nothing printed, for an empty name, a target refused by the
// amount rule, or a target date that is not a real YYYY-MM-DD or lies before today. An empty
// or missing date means the goal has none.
std::optional<std::int64_t> crear_meta_ahorro(
    std::int64_t cuenta_id, const std::string& nombre, const MontoEntrada& objetivo,
    const std::optional<std::string>& fecha_objetivo = std::nullopt);
// The same checks, then replaces name, target and date; false when the account has no such goal.
bool editar_meta_ahorro(std::int64_t cuenta_id, std::int64_t meta_id, const std::string& nombre,
                        const MontoEntrada& objetivo,
                        const std::optional<std::string>& fecha_objetivo = std::nullopt);

// Oldest first by creation date, then by name (A-Z folded).
std::vector<MetaAhorro> leer_metas_ahorro(std::int64_t cuenta_id);

// Newest first (fecha, then id, descending). Throws std::invalid_argument, before the database
// is opened, for a page size below 1 or a negative offset; without a page size the offset is
// ignored.
std::vector<AporteMeta> leer_aportes_meta(std::int64_t cuenta_id, std::int64_t meta_id,
                                          std::optional<std::int64_t> limite = std::nullopt,
                                          std::int64_t desplazamiento = 0);
std::int64_t contar_aportes_meta(std::int64_t cuenta_id, std::int64_t meta_id);

// The new row's id; no value for a refused amount or kind, a goal that is not the account's,
// or a withdrawal above the saved total.
std::optional<std::int64_t> agregar_aporte_meta(std::int64_t cuenta_id, std::int64_t meta_id,
                                                const MontoEntrada& cantidad,
                                                const std::string& tipo = "aporte");
// Changes only the amount; false when the saved total would become negative.
bool editar_aporte_meta(std::int64_t cuenta_id, std::int64_t aporte_id,
                        const MontoEntrada& cantidad);
// False when later withdrawals rely on the contribution.
bool eliminar_aporte_meta(std::int64_t cuenta_id, std::int64_t aporte_id);
// Deletes the goal with all its rows; false when the account has no such goal.
bool eliminar_meta_ahorro(std::int64_t cuenta_id, std::int64_t meta_id);

}  // namespace logica
