#pragma once
// Recurring incomes and expenses: plans that turn into one movement each time the user
// confirms that a due payment happened.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logica/carteras.hpp"

namespace logica {

struct PagoRecurrente {
    std::int64_t id;
    std::string nombre;
    double cantidad;
    std::string tipo;
    std::string frecuencia;
    std::string siguiente_fecha;
    std::int64_t categoria_id;
    std::string categoria;
    std::int64_t activo;
    std::optional<std::int64_t> cartera_id;
    std::optional<std::string> cartera;  // no value when the account has no such wallet
};

// The next date of a series: 7 days on for "semanal", 14 for "quincenal"; otherwise the next
// month, on the anchor day (the date's own day when the anchor is missing or 0), never past
// that month's last day.
std::chrono::year_month_day _sumar_frecuencia(std::chrono::year_month_day fecha,
                                              std::string_view frecuencia,
                                              std::optional<int> dia_anclaje = std::nullopt);

// The new payment's id. No value, with nothing printed, for an empty name, an amount refused by
// the amount rule, a kind or frequency outside the lists, a first due date not written as a
// real YYYY-MM-DD, a category that is not the account's or no usable wallet.
std::optional<std::int64_t> crear_pago_recurrente(
    std::int64_t cuenta_id, std::int64_t categoria_id, const std::string& nombre,
    const MontoEntrada& cantidad, const std::string& tipo, const std::string& frecuencia,
    const std::string& siguiente_fecha, std::optional<std::int64_t> cartera_id = std::nullopt);

// Active payments whose category is still the account's, by due date and then name (A-Z folded).
std::vector<PagoRecurrente> leer_pagos_recurrentes(std::int64_t cuenta_id);
// Those due on or before `hasta` (today when empty); empty for a day that is not a real
// YYYY-MM-DD.
std::vector<PagoRecurrente> leer_pagos_recurrentes_pendientes(std::int64_t cuenta_id,
                                                              const std::string& hasta = "");

// Expenses of the account dated today.
std::int64_t contar_egresos_hoy(std::int64_t cuenta_id);

// Records the due payment as a movement dated now and moves its due date past today, in one
// immediate transaction. No value when the account has no such active payment or it is not
// due yet.
std::optional<std::int64_t> confirmar_pago_recurrente(std::int64_t cuenta_id, std::int64_t pago_id);

// Stops an active payment for good; false when there was none to stop.
bool pausar_pago_recurrente(std::int64_t cuenta_id, std::int64_t pago_id);

}  // namespace logica
