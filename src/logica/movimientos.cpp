/*
 * Records, lists, searches, edits and deletes the movements of an account and works out its
 * balances. Rows travel from a SELECT with a fixed column order through movimiento_desde_fila,
 * which reads them by position. The functions that take a CursorSQLite run on the caller's cursor,
 * while the others open their own operacion and commit when they write. Balances are summed from
 * the movements on each call, so an edit or a deletion needs no correction elsewhere.
 */
#include "logica/movimientos.hpp"

#include <stdexcept>

#include "conexion/ini.hpp"
#include "logica/carteras.hpp"
#include "logica/fechas.hpp"
#include "logica/llamada.hpp"

namespace logica {
namespace {

// Both callers run this before operacion, so a bad page throws before any query. Without a limit
// the offset goes unchecked, because the unlimited queries do not use it.
void validar_pagina(std::optional<std::int64_t> limite, std::int64_t desplazamiento) {
    if (!limite) {
        return;
    }
    if (*limite <= 0) {
        throw std::invalid_argument("El limite de movimientos debe ser un entero positivo.");
    }
    if (desplazamiento < 0) {
        throw std::invalid_argument("El desplazamiento de movimientos no puede ser negativo.");
    }
}

// Drains the result of the query last run on this cursor. That query must select the columns in
// the order movimiento_desde_fila expects.
std::vector<Movimiento> leer_todos(CursorSQLite& cursor) {
    std::vector<Movimiento> movimientos;
    while (auto fila = cursor.fetchone()) {
        movimientos.push_back(movimiento_desde_fila(std::move(*fila)));
    }
    return movimientos;
}

// Every movement of the account in the order stored.
void consultar_todos(CursorSQLite& cursor, std::int64_t cuenta_id) {
    cursor.execute(std::string("SELECT ") + COLUMNAS_MOVIMIENTO +
                       " FROM movimientos WHERE cuenta_id = %s ORDER BY id",
                   {cuenta_id});
}

// The shared path of expenses and incomes, which differ only in accion and tipo. When no wallet
// can be resolved it answers false and inserts nothing.
bool registrar(const char* accion, const char* tipo, double cantidad, std::int64_t cuenta_id,
               const std::string& nombre, const std::string& comentario,
               std::optional<std::int64_t> categoria_id, std::optional<std::int64_t> cartera_id) {
    return operacion(accion, false, [&](Transaccion& t) {
        auto cartera = _obtener_cartera_id(t.cursor(), cuenta_id, cartera_id);
        if (!cartera) {
            return false;
        }
        // The wallet stored is the resolved one, not the argument, so a call without cartera_id
        // still leaves a movement tied to a wallet.
        t.execute(
            "INSERT INTO movimientos (nombre, comentario, cantidad, tipo, categoria_id, cuenta_id, "
            "fecha, cartera_id) VALUES (%s, %s, %s, %s, %s, %s, %s, %s)",
            {nombre, comentario, cantidad, tipo, categoria_id, cuenta_id, ahora_texto(), *cartera});
        t.commit();
        return true;
    });
}

}  // namespace

// Columns are read by position: COLUMNAS_MOVIMIENTO and the list written out in buscar_movimientos
// must both keep this order. The row is taken by value so that its texts can be moved out of it.
// Category, ticket and both wallets may be NULL; a NULL destination is normal for a movement that
// is not a transfer.
Movimiento movimiento_desde_fila(Fila fila) {
    return Movimiento{
        .id = fila[0].entero(),
        .nombre = std::move(fila[1]).texto(),
        .comentario = std::move(fila[2]).texto(),
        .cantidad = fila[3].real(),
        .tipo = std::move(fila[4]).texto(),
        .categoria_id = fila[5].entero_opt(),
        .cuenta_id = fila[6].entero(),
        .fecha = std::move(fila[7]).texto(),
        .ticket_id = std::move(fila[8]).texto_opt(),
        .cartera_id = fila[9].entero_opt(),
        .cartera_destino_id = fila[10].entero_opt(),
    };
}

// The amount is given without a minus sign, since the balance already subtracts what has the type
// "egreso": an expense of 30 is passed as 30.
bool egreso1(double cantidad, std::int64_t cuenta_id, const std::string& nombre,
             const std::string& comentario, std::optional<std::int64_t> categoria_id,
             std::optional<std::int64_t> cartera_id) {
    return registrar("registrar egreso", "egreso", cantidad, cuenta_id, nombre, comentario,
                     categoria_id, cartera_id);
}

// The account comes after the category here, but second in egreso1. Both are integers, so swapped
// arguments would still compile.
bool ingreso1(double cantidad, const std::string& nombre, const std::string& comentario,
              std::optional<std::int64_t> categoria_id, std::int64_t cuenta_id,
              std::optional<std::int64_t> cartera_id) {
    return registrar("registrar ingreso", "ingreso", cantidad, cuenta_id, nombre, comentario,
                     categoria_id, cartera_id);
}

std::vector<Movimiento> leer_movimientos(std::int64_t cuenta_id, std::optional<std::int64_t> limite,
                                         std::int64_t desplazamiento) {
    validar_pagina(limite, desplazamiento);
    return operacion("leer movimientos", std::vector<Movimiento>{}, [&](Transaccion& t) {
        std::string sql =
            std::string("SELECT ") + COLUMNAS_MOVIMIENTO + " FROM movimientos WHERE cuenta_id = %s";
        // A page comes newest first, with the id settling equal dates so that pages do not
        // overlap. Without a limit the order is that of the ids, oldest entry first.
        if (limite) {
            t.execute(sql + " ORDER BY fecha DESC, id DESC LIMIT %s OFFSET %s",
                      {cuenta_id, *limite, desplazamiento});
            return leer_todos(t.cursor());
        }
        return _leer_todos_movimientos(t.cursor(), cuenta_id);
    });
}

std::vector<Movimiento> _leer_todos_movimientos(CursorSQLite& cursor, std::int64_t cuenta_id) {
    consultar_todos(cursor, cuenta_id);
    return leer_todos(cursor);
}

// Hands over one movement at a time, where _leer_todos_movimientos holds them all in memory. The
// visitor must not run a query on this same cursor, because the loop is still fetching from it.
void _recorrer_movimientos(CursorSQLite& cursor, std::int64_t cuenta_id,
                           const std::function<void(const Movimiento&)>& visitar) {
    consultar_todos(cursor, cuenta_id);
    while (auto fila = cursor.fetchone()) {
        visitar(movimiento_desde_fila(std::move(*fila)));
    }
}

std::vector<Movimiento> buscar_movimientos(std::int64_t cuenta_id, const std::string& texto,
                                           std::optional<std::int64_t> limite,
                                           std::int64_t desplazamiento) {
    validar_pagina(limite, desplazamiento);
    // A blank text becomes "%%", which matches any name, so the search then lists the whole
    // account.
    std::string patron = "%" + conexion::recortar(texto) + "%";
    return operacion("buscar movimientos", std::vector<Movimiento>{}, [&](Transaccion& t) {
        // The LEFT JOIN keeps movements without a category, which an inner join would drop from
        // the results. The columns carry the prefix m. because id and nombre exist in both tables.
        std::string sql =
            "SELECT m.id, m.nombre, m.comentario, m.cantidad, m.tipo, m.categoria_id, m.cuenta_id, "
            "m.fecha, m.ticket_id, m.cartera_id, m.cartera_destino_id "
            "FROM movimientos m LEFT JOIN categorias c ON c.id = m.categoria_id "
            "WHERE m.cuenta_id = %s AND (m.nombre LIKE %s OR m.comentario LIKE %s "
            "OR m.tipo LIKE %s OR c.nombre LIKE %s) ORDER BY m.fecha DESC, m.id DESC";
        if (limite) {
            t.execute(sql + " LIMIT %s OFFSET %s",
                      {cuenta_id, patron, patron, patron, patron, *limite, desplazamiento});
        } else {
            t.execute(sql, {cuenta_id, patron, patron, patron, patron});
        }
        return leer_todos(t.cursor());
    });
}

// An empty vector stands for a movement that does not exist or is not the account's.
std::vector<Movimiento> leer_un_movimiento(std::int64_t id_movimiento, std::int64_t cuenta_id) {
    return operacion("leer movimiento", std::vector<Movimiento>{}, [&](Transaccion& t) {
        t.execute(std::string("SELECT ") + COLUMNAS_MOVIMIENTO +
                      " FROM movimientos WHERE id = %s AND cuenta_id = %s",
                  {id_movimiento, cuenta_id});
        return leer_todos(t.cursor());
    });
}

// Date, wallets and ticket stay as they were. The answer tells that the statement was committed,
// not whether a row matched.
bool editarMovimiento(const std::string& nombre, const std::string& comentario, double cantidad,
                      const std::string& tipo, std::optional<std::int64_t> categoria_id,
                      std::int64_t id, std::int64_t cuenta_id) {
    return operacion("editar movimiento", false, [&](Transaccion& t) {
        t.execute(
            "UPDATE movimientos SET nombre = %s, comentario = %s, cantidad = %s, tipo = %s, "
            "categoria_id = %s WHERE id = %s AND cuenta_id = %s",
            {nombre, comentario, cantidad, tipo, categoria_id, id, cuenta_id});
        t.commit();
        return true;
    });
}

bool eliminar(std::int64_t id, std::int64_t cuenta_id) {
    return operacion("eliminar movimiento", false, [&](Transaccion& t) {
        t.execute("DELETE FROM movimientos WHERE id = %s AND cuenta_id = %s", {id, cuenta_id});
        t.commit();
        return true;
    });
}

// Transfers count only when one wallet is asked for: between two wallets of the account they
// cancel out. If wallet 1 has an income of 100, an expense of 30 and sends 20 to wallet 2, their
// balances are 50 and 20, and the account's is 70. The expense and income totals returned leave
// transfers out in both cases.
std::optional<Saldo> obtener_saldo(std::int64_t cuenta_id, std::optional<std::int64_t> cartera_id) {
    return operacion("obtener saldo", std::optional<Saldo>{}, [&](Transaccion& t) {
        if (!cartera_id) {
            return std::optional(_obtener_saldo(t.cursor(), cuenta_id));
        }
        // What leaves and what enters the wallet, each read from its own index.
        auto fila = t.execute(
                         "SELECT TOTAL(CASE tipo WHEN 'egreso' THEN cantidad END), "
                         "TOTAL(CASE tipo WHEN 'ingreso' THEN cantidad END), "
                         "(SELECT TOTAL(cantidad) FROM movimientos WHERE cuenta_id = %s "
                         "AND cartera_destino_id = %s AND tipo = 'transferencia') - "
                         "TOTAL(CASE tipo WHEN 'transferencia' THEN cantidad END) "
                         "FROM movimientos WHERE cuenta_id = %s AND cartera_id = %s",
                         {cuenta_id, *cartera_id, cuenta_id, *cartera_id})
                        .fetchone();
        // An aggregate without GROUP BY yields one row even when nothing matches, so a wallet that
        // has only received transfers still gets its balance.
        double egresos = (*fila)[0].real();
        double ingresos = (*fila)[1].real();
        double transferencias = (*fila)[2].real();
        return std::optional(Saldo{ingresos - egresos + transferencias, egresos, ingresos});
    });
}

// Runs on the caller's cursor, so it also sees what that transaction has written but not yet
// committed. TOTAL makes an account without movements come out as zeros.
Saldo _obtener_saldo(CursorSQLite& cursor, std::int64_t cuenta_id) {
    // Each total is one range of the (cuenta_id, tipo, ...) index.
    auto fila = cursor
                    .execute(
                        "SELECT (SELECT TOTAL(cantidad) FROM movimientos "
                        "WHERE cuenta_id = %s AND tipo = 'egreso'), "
                        "(SELECT TOTAL(cantidad) FROM movimientos "
                        "WHERE cuenta_id = %s AND tipo = 'ingreso')",
                        {cuenta_id, cuenta_id})
                    .fetchone();
    double egresos = (*fila)[0].real();
    double ingresos = (*fila)[1].real();
    return Saldo{ingresos - egresos, egresos, ingresos};
}

}  // namespace logica
