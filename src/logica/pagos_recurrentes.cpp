/*
 * Keeps an account's recurring payments in `pagos_recurrentes` and turns a due one into a row of
 * `movimientos`. Creation stores the first due date together with its day of the month, the anchor
 * that later monthly steps return to. The listings read active rows through one shared query.
 * Confirming inserts the movement and moves the due date past today in the same transaction, so a
 * payment cannot be recorded without also advancing. Pausing clears `activo`, after which neither
 * the listings nor a confirmation find the row.
 */
#include "logica/pagos_recurrentes.hpp"

#include <algorithm>

#include "conexion/ini.hpp"
#include "logica/fechas.hpp"
#include "logica/llamada.hpp"
#include "logica/rangos_fecha.hpp"

namespace logica {
namespace {

using namespace std::chrono;

// The match is exact and case-sensitive. `_sumar_frecuencia` treats whatever is not "semanal" or
// "quincenal" as monthly, so this check at creation keeps a misspelt frequency from being stored
// and then advancing by months.
bool es_frecuencia(std::string_view f) {
    return f == "semanal" || f == "quincenal" || f == "mensual";
}

// Serves both listings; without `hasta` there is no date limit. The inner join drops a payment
// whose category is not the account's, while the left join keeps one whose wallet is not found and
// leaves the wallet name null.
std::vector<PagoRecurrente> leer_pagos(Transaccion& t, std::int64_t cuenta_id,
                                       const std::optional<std::string>& hasta) {
    std::string sql =
        "SELECT p.id, p.nombre, p.cantidad, p.tipo, p.frecuencia, p.siguiente_fecha, "
        "p.categoria_id, c.nombre, p.activo, p.cartera_id, k.nombre "
        "FROM pagos_recurrentes p "
        "JOIN categorias c ON c.id = p.categoria_id AND c.cuenta_id = p.cuenta_id "
        "LEFT JOIN carteras k ON k.id = p.cartera_id AND k.cuenta_id = p.cuenta_id "
        "WHERE p.cuenta_id = %s AND p.activo = 1";
    conexion::Parametros parametros{cuenta_id};
    // YYYY-MM-DD strings sort in date order, so a plain text comparison is enough. The condition
    // and its parameter are added together, after the account's, to keep the placeholders in step.
    if (hasta) {
        sql += " AND p.siguiente_fecha <= %s";
        parametros.emplace_back(*hasta);
    }
    t.execute(sql + " ORDER BY p.siguiente_fecha, lower(p.nombre), p.id", parametros);
    std::vector<PagoRecurrente> pagos;
    while (auto fila = t.cursor().fetchone()) {
        const Fila& f = *fila;
        // Columns are taken by position into an aggregate, so the SELECT list, these indexes and
        // the field order of `PagoRecurrente` must change together.
        pagos.push_back({f[0].entero(), f[1].texto(), f[2].real(), f[3].texto(), f[4].texto(),
                         f[5].texto(), f[6].entero(), f[7].texto(), f[8].entero(),
                         f[9].entero_opt(), f[10].texto_opt()});
    }
    return pagos;
}

}  // namespace

year_month_day _sumar_frecuencia(year_month_day fecha, std::string_view frecuencia,
                                 std::optional<int> dia_anclaje) {
    if (frecuencia == "semanal") {
        // Going through `sys_days` counts real days, so month and year ends roll over: 2024-12-28
        // gives 2025-01-04.
        return year_month_day{sys_days{fecha} + days{7}};
    }
    if (frecuencia == "quincenal") {
        return year_month_day{sys_days{fecha} + days{14}};
    }
    // The month is advanced without a day, so no impossible date such as 31 February arises on the
    // way; December carries into January of the next year.
    year_month siguiente = fecha.year() / fecha.month() + months{1};
    unsigned dia = dia_anclaje && *dia_anclaje != 0 ? static_cast<unsigned>(*dia_anclaje)
                                                    : static_cast<unsigned>(fecha.day());
    unsigned ultimo = static_cast<unsigned>((siguiente / last).day());
    // With anchor 31, 2025-01-31 gives 2025-02-28 and then 2025-03-31. Without the anchor the
    // series would stay on the 28th after February.
    return siguiente / day{std::clamp(dia, 1u, ultimo)};
}

std::optional<std::int64_t> crear_pago_recurrente(
    std::int64_t cuenta_id, std::int64_t categoria_id, const std::string& nombre,
    const MontoEntrada& cantidad, const std::string& tipo, const std::string& frecuencia,
    const std::string& siguiente_fecha, std::optional<std::int64_t> cartera_id) {
    auto monto = _validar_monto_financiero(cantidad);
    std::string limpio = conexion::recortar(nombre);
    auto primera = leer_fecha(siguiente_fecha);
    // `monto` and `primera` are dereferenced further down, so both must hold a value past this
    // point; refusing here also avoids opening a transaction for bad input.
    if (limpio.empty() || !monto || (tipo != "ingreso" && tipo != "egreso") ||
        !es_frecuencia(frecuencia) || !primera) {
        return std::nullopt;
    }
    return operacion("crear pago recurrente", std::optional<std::int64_t>{}, [&](Transaccion& t) {
        if (!t.execute("SELECT 1 FROM categorias WHERE id = %s AND cuenta_id = %s",
                       {categoria_id, cuenta_id})
                 .fetchone()) {
            return std::optional<std::int64_t>{};
        }
        // The row stores the wallet id returned here, not the argument, which may be missing.
        auto cartera = _obtener_cartera_id(t.cursor(), cuenta_id, cartera_id);
        if (!cartera) {
            return std::optional<std::int64_t>{};
        }
        // `dia_anclaje` is stored apart from the date because `siguiente_fecha` loses the original
        // day once a short month has cut it.
        t.execute(
            "INSERT INTO pagos_recurrentes (cuenta_id, categoria_id, nombre, cantidad, tipo, "
            "frecuencia, siguiente_fecha, dia_anclaje, cartera_id) "
            "VALUES (%s, %s, %s, %s, %s, %s, %s, %s, %s)",
            {cuenta_id, categoria_id, limpio, *monto, tipo, frecuencia, siguiente_fecha,
             static_cast<int>(static_cast<unsigned>(primera->day())), *cartera});
        std::int64_t id = t.cursor().lastrowid();
        t.commit();
        return std::optional(id);
    });
}

std::vector<PagoRecurrente> leer_pagos_recurrentes(std::int64_t cuenta_id) {
    return operacion("leer pagos recurrentes", std::vector<PagoRecurrente>{},
                     [&](Transaccion& t) { return leer_pagos(t, cuenta_id, std::nullopt); });
}

std::vector<PagoRecurrente> leer_pagos_recurrentes_pendientes(std::int64_t cuenta_id,
                                                              const std::string& hasta) {
    std::string dia = hasta.empty() ? hoy_texto() : hasta;
    // The query compares dates as text and would accept a malformed day without complaint,
    // returning rows by mere string order.
    if (!leer_fecha(dia)) {
        return {};
    }
    return operacion("leer pagos recurrentes", std::vector<PagoRecurrente>{},
                     [&](Transaccion& t) { return leer_pagos(t, cuenta_id, dia); });
}

std::int64_t contar_egresos_hoy(std::int64_t cuenta_id) {
    auto hoy = reloj::hoy();
    RangoTexto rango = rango_de_dias(sys_days{hoy}, sys_days{hoy});
    // A COUNT without grouping yields one row even when nothing matches, so the fetched row can be
    // unwrapped directly and the result is then 0.
    return operacion("consultar gastos de hoy", std::int64_t{0}, [&](Transaccion& t) {
        return t
            .execute(
                "SELECT COUNT(*) FROM movimientos WHERE cuenta_id = %s AND tipo = 'egreso' "
                "AND fecha >= %s AND fecha < %s AND date(fecha) = %s",
                {cuenta_id, rango.desde, rango.hasta, texto_fecha(hoy)})
            .fetchone()
            .value()[0]
            .entero();
    });
}

std::optional<std::int64_t> confirmar_pago_recurrente(std::int64_t cuenta_id,
                                                      std::int64_t pago_id) {
    using Id = std::optional<std::int64_t>;
    return operacion("confirmar pago recurrente", Id{}, [&](Transaccion& t) {
        // Takes the write lock before the payment is read. Otherwise two confirmations could both
        // see the old due date and each insert a movement.
        t.execute("BEGIN IMMEDIATE");
        auto fila = t.execute(
                         "SELECT nombre, cantidad, tipo, categoria_id, cartera_id, frecuencia, "
                         "siguiente_fecha, dia_anclaje FROM pagos_recurrentes "
                         "WHERE id = %s AND cuenta_id = %s AND activo = 1",
                         {pago_id, cuenta_id})
                        .fetchone();
        if (!fila) {
            t.rollback();
            return Id{};
        }
        const Fila& p = *fila;
        std::string vencimiento = p[6].texto();
        auto fecha = leer_fecha(vencimiento);
        if (!fecha) {
            // A due date the program did not write; the payment cannot move on from it.
            imprimir_error("confirmar pago recurrente",
                           "fecha de vencimiento invalida: " + vencimiento);
            t.rollback();
            return Id{};
        }
        auto hoy = reloj::hoy();
        // A payment due today passes; only a later date is refused.
        if (*fecha > hoy) {
            t.rollback();
            return Id{};
        }
        // The movement carries the moment of confirmation in `fecha`, so the original due date
        // survives only in the comment. The other values are passed on as read from the payment.
        t.execute(
            "INSERT INTO movimientos (nombre, comentario, cantidad, tipo, categoria_id, cuenta_id, "
            "fecha, cartera_id) VALUES (%s, %s, %s, %s, %s, %s, %s, %s)",
            {p[0], "Pago recurrente · vencimiento " + vencimiento, p[1], p[2], p[3], cuenta_id,
             ahora_texto(), p[4]});
        std::int64_t movimiento = t.cursor().lastrowid();
        std::optional<int> ancla;
        if (auto valor = p[7].entero_opt()) {
            ancla = static_cast<int>(*valor);
        }
        // Missed periods are skipped, not recorded: one confirmation, one movement.
        std::string frecuencia = p[5].texto();
        // A weekly payment due 2025-03-03 and confirmed on 2025-03-20 steps through the 10th and
        // 17th to the 24th. Each step moves forward, so the loop ends, and the date it leaves is
        // after today, which makes a second confirmation on the same day fail the due check.
        while (*fecha <= hoy) {
            fecha = _sumar_frecuencia(*fecha, frecuencia, ancla);
        }
        t.execute("UPDATE pagos_recurrentes SET siguiente_fecha = %s WHERE id = %s",
                  {texto_fecha(*fecha), pago_id});
        t.commit();
        return Id{movimiento};
    });
}

bool pausar_pago_recurrente(std::int64_t cuenta_id, std::int64_t pago_id) {
    return operacion("pausar pago recurrente", false, [&](Transaccion& t) {
        t.execute(
            "UPDATE pagos_recurrentes SET activo = 0 "
            "WHERE id = %s AND cuenta_id = %s AND activo = 1",
            {pago_id, cuenta_id});
        // The `activo = 1` condition means a repeated pause changes no row and returns false.
        bool cambio = t.cursor().rowcount() > 0;
        t.commit();
        return cambio;
    });
}

}  // namespace logica
