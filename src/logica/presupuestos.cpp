/*
 * Reads, stores, deletes and copies monthly limits, each in a transaction run by operacion. Saving
 * and copying check the month before the transaction opens, and the functions that write commit
 * before they answer. Both rely on one row per account, category and month, so that the conflict
 * clause turns a repeated insert into an update. Spending is summed from movimientos at each read,
 * so no total has to be refreshed when an expense changes.
 */
#include "logica/presupuestos.hpp"

#include "logica/fechas.hpp"
#include "logica/llamada.hpp"
#include "logica/rangos_fecha.hpp"

namespace logica {

std::vector<Presupuesto> leer_presupuestos(std::int64_t cuenta_id, const std::string& mes) {
    return operacion("leer presupuestos", std::vector<Presupuesto>{}, [&](Transaccion& t) {
        std::vector<Presupuesto> presupuestos;
        // A malformed month matches no budget; its spent amounts would be zero anyway.
        auto valido = leer_mes(mes);
        RangoTexto rango = valido ? rango_de_mes(*valido) : RangoTexto{};
        // The date range narrows the rows and strftime then confirms the month, dropping dates
        // SQLite cannot parse. TOTAL gives 0.0 instead of NULL when there are no expenses. The
        // range values come first in the list because the subquery's placeholders come first in
        // the text.
        t.execute(
            "SELECT p.categoria_id, COALESCE(c.nombre, 'Categoria eliminada'), p.monto, "
            "(SELECT TOTAL(m.cantidad) FROM movimientos m WHERE m.cuenta_id = p.cuenta_id "
            "AND m.tipo = 'egreso' AND m.categoria_id = p.categoria_id "
            "AND m.fecha >= %s AND m.fecha < %s AND strftime('%Y-%m', m.fecha) = p.mes) "
            "FROM presupuestos p "
            "LEFT JOIN categorias c ON c.id = p.categoria_id AND c.cuenta_id = p.cuenta_id "
            "WHERE p.cuenta_id = %s AND p.mes = %s ORDER BY lower(c.nombre), p.categoria_id",
            {rango.desde, rango.hasta, cuenta_id, mes});
        while (auto fila = t.cursor().fetchone()) {
            presupuestos.push_back(
                {(*fila)[0].entero(), (*fila)[1].texto(), (*fila)[2].real(), (*fila)[3].real()});
        }
        return presupuestos;
    });
}

bool guardar_presupuesto(std::int64_t cuenta_id, std::int64_t categoria_id, const std::string& mes,
                         const MontoEntrada& monto) {
    auto limite = _validar_monto_financiero(monto);
    if (!limite || !leer_mes(mes)) {
        return false;
    }
    return operacion("guardar presupuesto", false, [&](Transaccion& t) {
        // The category must belong to the same account; otherwise the function leaves before
        // anything is written.
        if (!t.execute("SELECT 1 FROM categorias WHERE id = %s AND cuenta_id = %s",
                       {categoria_id, cuenta_id})
                 .fetchone()) {
            return false;
        }
        // Saving 500 and then 300 for the same category and month leaves one row with 300.
        t.execute(
            "INSERT INTO presupuestos (cuenta_id, categoria_id, mes, monto) VALUES (%s, %s, %s, "
            "%s) "
            "ON CONFLICT (cuenta_id, categoria_id, mes) DO UPDATE SET monto = excluded.monto",
            {cuenta_id, categoria_id, mes, *limite});
        t.commit();
        return true;
    });
}

bool eliminar_presupuesto(std::int64_t cuenta_id, std::int64_t categoria_id,
                          const std::string& mes) {
    return operacion("eliminar presupuesto", false, [&](Transaccion& t) {
        t.execute(
            "DELETE FROM presupuestos WHERE cuenta_id = %s AND categoria_id = %s AND mes = %s",
            {cuenta_id, categoria_id, mes});
        // Taken right after the DELETE, while it is still the cursor's last statement.
        bool borrado = t.cursor().rowcount() > 0;
        t.commit();
        return borrado;
    });
}

std::optional<std::int64_t> copiar_presupuestos_mes(std::int64_t cuenta_id,
                                                    const std::string& mes_origen,
                                                    const std::string& mes_destino) {
    if (!leer_mes(mes_origen) || !leer_mes(mes_destino)) {
        return std::nullopt;
    }
    return operacion("copiar presupuestos", std::optional<std::int64_t>{}, [&](Transaccion& t) {
        // The WHERE clause also keeps SQLite from reading ON CONFLICT as part of a join.
        t.execute(
            "INSERT INTO presupuestos (cuenta_id, categoria_id, mes, monto) "
            "SELECT cuenta_id, categoria_id, %s, monto FROM presupuestos "
            "WHERE cuenta_id = %s AND mes = %s ORDER BY id "
            "ON CONFLICT (cuenta_id, categoria_id, mes) DO UPDATE SET monto = excluded.monto",
            {mes_destino, cuenta_id, mes_origen});
        std::int64_t copiados = t.cursor().rowcount();
        t.commit();
        return std::optional(copiados);
    });
}

}  // namespace logica
