/*
 * Checks once a minute whether a desktop reminder is due and remembers what has been handled.
 * revisar_recordatorio_diario runs the expense check, then notificar_pagos_vencidos, and a Rearmar
 * object schedules the next round. The two reminders keep separate keys in the shared state, so
 * one never silences the other.
 */
#include "app/recordatorios.hpp"

#include <algorithm>
#include <chrono>
#include <string>

#include "app/ayudantes.hpp"
#include "app/estado.hpp"
#include "app/notificaciones.hpp"
#include "logica/fechas.hpp"
#include "logica/pagos_recurrentes.hpp"

namespace app {
namespace {

constexpr int INTERVALO_RECORDATORIO_MS = 60'000;
constexpr std::size_t PAGOS_EN_RESUMEN = 3;

ClaveRecordatorio clave_de_hoy(std::int64_t cuenta_id) {
    return {cuenta_id, logica::hoy_texto()};
}

// Time since the clock's midnight, cut to whole hours: 20:59 gives 20.
int hora_actual() {
    using namespace std::chrono;
    auto ahora = logica::reloj::ahora();
    return static_cast<int>(floor<hours>(ahora - floor<days>(ahora)).count());
}

// Arms the next check when the current one ends, however it ends.
struct Rearmar {
    // Runs on a normal return and on an exception alike. An exception leaving a destructor would
    // end the program, so all are caught here.
    ~Rearmar() {
        try {
            if (app().tk && app().tk->ventana_principal_existe()) {
                app().tk->despues(INTERVALO_RECORDATORIO_MS, revisar_recordatorio_diario);
            }
        } catch (...) {
            // The window is going away: no further check.
        }
    }
};

}  // namespace

void notificar_pagos_vencidos() {
    Estado& e = app();
    if (!e.cuenta_recordatorios_id) {
        return;
    }
    ClaveRecordatorio clave = clave_de_hoy(*e.cuenta_recordatorios_id);
    if (e.dia_ultimo_recordatorio_inicio == clave) {
        return;
    }
    auto pagos = logica::leer_pagos_recurrentes_pendientes(*e.cuenta_recordatorios_id);
    // Returns without storing the key, so a payment that becomes pending later in the day is still
    // announced.
    if (pagos.empty()) {
        return;
    }
    std::string resumen;
    for (std::size_t i = 0; i < std::min(pagos.size(), PAGOS_EN_RESUMEN); ++i) {
        if (i > 0) {
            resumen += "; ";
        }
        resumen += pagos[i].nombre + ": " + _dinero(pagos[i].cantidad) + " (vence " +
                   pagos[i].siguiente_fecha + ")";
    }
    // With five payments, three are listed and " y 2 mas" follows.
    if (pagos.size() > PAGOS_EN_RESUMEN) {
        resumen += " y " + std::to_string(pagos.size() - PAGOS_EN_RESUMEN) + " mas";
    }
    _notificar_escritorio("Pagos programados pendientes",
                          resumen + ". Confirma los movimientos desde Pagos recurrentes.");
    e.dia_ultimo_recordatorio_inicio = clave;
}

void revisar_recordatorio_diario() {
    Rearmar rearmar;
    Estado& e = app();
    if (e.cuenta_recordatorios_id && hora_actual() >= HORA_RECORDATORIO_DIARIO) {
        ClaveRecordatorio clave = clave_de_hoy(*e.cuenta_recordatorios_id);
        if (e.dia_ultimo_recordatorio != clave) {
            // Stored before counting, so the expenses are counted once per account and day,
            // whatever the result.
            e.dia_ultimo_recordatorio = clave;
            if (logica::contar_egresos_hoy(*e.cuenta_recordatorios_id) == 0) {
                _notificar_escritorio(
                    "Recordatorio de finanzas",
                    "¿Ya registraste los gastos de hoy? Puedes capturarlos desde Egreso.");
            }
        }
    }
    // Outside the hour test: due payments are announced at any time of day.
    notificar_pagos_vencidos();
}

}  // namespace app
