/*
 * Stores savings goals in metas_ahorro and their contributions and withdrawals in aportes_meta.
 * Names, amounts, kinds and dates are checked before operacion is entered, so a refused input
 * never reaches a query. The saved total is not kept in a column: it is summed from the rows each
 * time it is needed. Adding, editing or deleting a row takes an immediate transaction, tests the
 * resulting total with alcanza, and then either writes and commits or rolls back. The reads,
 * updates and deletes filter on cuenta_id, so an id that belongs to another account matches
 * nothing.
 */
#include "logica/metas_ahorro.hpp"

#include <stdexcept>

#include "conexion/ini.hpp"
#include "logica/fechas.hpp"
#include "logica/llamada.hpp"
#include "logica/tolerancia.hpp"

namespace logica {
namespace {

// The checks that creating and editing share: a name, a valid target and, when one is given,
// a target date that is a real date not before today. The date comes back as it is stored.
struct DatosMeta {
    // Already trimmed, and not empty once validar_meta has returned it.
    std::string nombre;
    double objetivo;
    // No value when the goal has no date; an empty text from the caller ends up here as no value
    // too.
    std::optional<std::string> fecha;
};

std::optional<DatosMeta> validar_meta(const std::string& nombre, const MontoEntrada& objetivo,
                                      const std::optional<std::string>& fecha_objetivo) {
    DatosMeta datos{conexion::recortar(nombre), 0.0, std::nullopt};
    auto monto = _validar_monto_financiero(objetivo);
    // The name is tested after trimming, so a name of blanks is refused just like an empty one.
    if (datos.nombre.empty() || !monto) {
        return std::nullopt;
    }
    datos.objetivo = *monto;
    if (fecha_objetivo && !fecha_objetivo->empty()) {
        auto fecha = leer_fecha(*fecha_objetivo);
        // Today itself passes; only an earlier day is refused. Editing comes through here as well,
        // so a goal whose date has gone by can be saved again only with a new date or with none.
        if (!fecha || *fecha < reloj::hoy()) {
            return std::nullopt;
        }
        datos.fecha = *fecha_objetivo;
    }
    return datos;
}

// Contributions minus withdrawals of the goal, leaving out one row when asked. The raw sum, for
// the checks of `alcanza`; what is shown has its residue removed.
double ahorrado(Transaccion& t, std::int64_t cuenta_id, std::int64_t meta_id,
                std::int64_t excluido = 0) {
    // TOTAL answers 0.0 where SUM would answer NULL, so a goal without rows still yields a number.
    // With contributions of 100 and 50 and a withdrawal of 30 the result is 120; leaving out the
    // 50 makes it 70. The default excluido of 0 relies on no row having the id 0.
    return t
        .execute(
            "SELECT TOTAL(CASE tipo WHEN 'aporte' THEN cantidad WHEN 'retiro' THEN -cantidad "
            "END) FROM aportes_meta WHERE meta_id = %s AND cuenta_id = %s AND id != %s",
            {meta_id, cuenta_id, excluido})
        .fetchone()
        .value()[0]
        .real();
}

// What the edit and delete checks need to know of a row: the goal whose total it counts towards,
// its direction and its present amount.
struct FilaAporte {
    std::int64_t meta_id;
    std::string tipo;
    double cantidad;
};

// No value when the row does not exist or belongs to another account. Both callers read it after
// BEGIN IMMEDIATE, so the row cannot change between this read and their write.
std::optional<FilaAporte> leer_aporte(Transaccion& t, std::int64_t cuenta_id,
                                      std::int64_t aporte_id) {
    auto fila = t.execute(
                     "SELECT meta_id, tipo, cantidad FROM aportes_meta "
                     "WHERE id = %s AND cuenta_id = %s",
                     {aporte_id, cuenta_id})
                    .fetchone();
    if (!fila) {
        return std::nullopt;
    }
    return FilaAporte{(*fila)[0].entero(), (*fila)[1].texto(), (*fila)[2].real()};
}

}  // namespace

std::optional<std::int64_t> crear_meta_ahorro(std::int64_t cuenta_id, const std::string& nombre,
                                              const MontoEntrada& objetivo,
                                              const std::optional<std::string>& fecha_objetivo) {
    auto datos = validar_meta(nombre, objetivo, fecha_objetivo);
    if (!datos) {
        return std::nullopt;
    }
    return operacion("crear meta de ahorro", std::optional<std::int64_t>{}, [&](Transaccion& t) {
        t.execute(
            "INSERT INTO metas_ahorro (cuenta_id, nombre, objetivo, fecha_objetivo) "
            "VALUES (%s, %s, %s, %s)",
            {cuenta_id, datos->nombre, datos->objetivo, datos->fecha});
        // Read right after the INSERT: another insert on this cursor in between would change the
        // id that is returned.
        std::int64_t id = t.cursor().lastrowid();
        t.commit();
        return std::optional(id);
    });
}

bool editar_meta_ahorro(std::int64_t cuenta_id, std::int64_t meta_id, const std::string& nombre,
                        const MontoEntrada& objetivo,
                        const std::optional<std::string>& fecha_objetivo) {
    auto datos = validar_meta(nombre, objetivo, fecha_objetivo);
    if (!datos) {
        return false;
    }
    return operacion("editar meta de ahorro", false, [&](Transaccion& t) {
        t.execute(
            "UPDATE metas_ahorro SET nombre = %s, objetivo = %s, fecha_objetivo = %s "
            "WHERE id = %s AND cuenta_id = %s",
            {datos->nombre, datos->objetivo, datos->fecha, meta_id, cuenta_id});
        // SQLite counts a row that the WHERE matches even if its values stay the same, so saving
        // an unchanged goal still answers true.
        bool cambio = t.cursor().rowcount() > 0;
        t.commit();
        return cambio;
    });
}

std::vector<MetaAhorro> leer_metas_ahorro(std::int64_t cuenta_id) {
    return operacion("leer metas de ahorro", std::vector<MetaAhorro>{}, [&](Transaccion& t) {
        // The total and the first contribution are subqueries, not a join, so a goal without rows
        // is still listed, with 0 saved and no first date. Withdrawals do not count for that date.
        // The final m.id keeps the order fixed for goals with equal creation date and name.
        t.execute(
            "SELECT m.id, m.nombre, m.objetivo, m.fecha_objetivo, m.creada, "
            "(SELECT TOTAL(CASE a.tipo WHEN 'aporte' THEN a.cantidad WHEN 'retiro' THEN "
            "-a.cantidad "
            "END) FROM aportes_meta a WHERE a.meta_id = m.id AND a.cuenta_id = m.cuenta_id), "
            "(SELECT MIN(a.fecha) FROM aportes_meta a WHERE a.meta_id = m.id "
            "AND a.cuenta_id = m.cuenta_id AND a.tipo = 'aporte') "
            "FROM metas_ahorro m WHERE m.cuenta_id = %s ORDER BY m.creada, lower(m.nombre), m.id",
            {cuenta_id});
        std::vector<MetaAhorro> metas;
        while (auto fila = t.cursor().fetchone()) {
            const Fila& f = *fila;
            // The fields are filled by position, so the SELECT columns must keep the order of
            // MetaAhorro.
            metas.push_back({f[0].entero(), f[1].texto(), f[2].real(), f[3].texto_opt(),
                             f[4].texto(), sin_residuo(f[5].real()), f[6].texto_opt()});
        }
        return metas;
    });
}

std::vector<AporteMeta> leer_aportes_meta(std::int64_t cuenta_id, std::int64_t meta_id,
                                          std::optional<std::int64_t> limite,
                                          std::int64_t desplazamiento) {
    if (limite && *limite <= 0) {
        throw std::invalid_argument("El limite de movimientos de ahorro debe ser positivo.");
    }
    if (limite && desplazamiento < 0) {
        throw std::invalid_argument("El desplazamiento no puede ser negativo.");
    }
    return operacion("leer historial de aportes", std::vector<AporteMeta>{}, [&](Transaccion& t) {
        // The id settles the order of rows with the same fecha; without it, a row could show up on
        // two pages or on none. A limit of 20 with an offset of 20 gives rows 21 to 40.
        std::string sql =
            "SELECT id, cantidad, fecha, tipo FROM aportes_meta WHERE meta_id = %s "
            "AND cuenta_id = %s ORDER BY fecha DESC, id DESC";
        if (limite) {
            t.execute(sql + " LIMIT %s OFFSET %s", {meta_id, cuenta_id, *limite, desplazamiento});
        } else {
            t.execute(sql, {meta_id, cuenta_id});
        }
        std::vector<AporteMeta> aportes;
        while (auto fila = t.cursor().fetchone()) {
            aportes.push_back(
                {(*fila)[0].entero(), (*fila)[1].real(), (*fila)[2].texto(), (*fila)[3].texto()});
        }
        return aportes;
    });
}

// Counts the same rows that leer_aportes_meta lists, so a caller can work out the pages: 45 rows
// at 20 a page make 3. A goal that does not exist counts 0.
std::int64_t contar_aportes_meta(std::int64_t cuenta_id, std::int64_t meta_id) {
    return operacion("contar movimientos de ahorro", std::int64_t{0}, [&](Transaccion& t) {
        return t
            .execute("SELECT COUNT(*) FROM aportes_meta WHERE meta_id = %s AND cuenta_id = %s",
                     {meta_id, cuenta_id})
            .fetchone()
            .value()[0]
            .entero();
    });
}

// The test of the saved total and the write that follows share one immediate transaction, so
// no other connection can slip a withdrawal in between.

std::optional<std::int64_t> agregar_aporte_meta(std::int64_t cuenta_id, std::int64_t meta_id,
                                                const MontoEntrada& cantidad,
                                                const std::string& tipo) {
    using Id = std::optional<std::int64_t>;
    auto monto = _validar_monto_financiero(cantidad);
    // The kind must match exactly, because the sums give any other tipo no weight: such a row
    // would be listed yet never counted.
    if (!monto || (tipo != "aporte" && tipo != "retiro")) {
        return std::nullopt;
    }
    return operacion("registrar aporte a meta", Id{}, [&](Transaccion& t) {
        t.execute("BEGIN IMMEDIATE");
        // The goal is looked up first, and the total is summed only for a withdrawal, since a
        // contribution can only raise it. With 120 saved, a withdrawal of 150 is rolled back.
        if (!t.execute("SELECT 1 FROM metas_ahorro WHERE id = %s AND cuenta_id = %s",
                       {meta_id, cuenta_id})
                 .fetchone() ||
            (tipo == "retiro" && !alcanza(ahorrado(t, cuenta_id, meta_id), *monto))) {
            t.rollback();
            return Id{};
        }
        t.execute(
            "INSERT INTO aportes_meta (meta_id, cuenta_id, cantidad, tipo, fecha) "
            "VALUES (%s, %s, %s, %s, %s)",
            {meta_id, cuenta_id, *monto, tipo, ahora_texto()});
        std::int64_t id = t.cursor().lastrowid();
        t.commit();
        return Id{id};
    });
}

bool editar_aporte_meta(std::int64_t cuenta_id, std::int64_t aporte_id,
                        const MontoEntrada& cantidad) {
    auto monto = _validar_monto_financiero(cantidad);
    if (!monto) {
        return false;
    }
    return operacion("editar aporte de meta", false, [&](Transaccion& t) {
        t.execute("BEGIN IMMEDIATE");
        auto fila = leer_aporte(t, cuenta_id, aporte_id);
        if (!fila) {
            t.rollback();
            return false;
        }
        // The total as if this row did not exist, so that the new amount replaces the old one and
        // is not added to it.
        double resto = ahorrado(t, cuenta_id, fila->meta_id, aporte_id);
        // Take contributions of 100 and 50 and a withdrawal of 120. Editing the withdrawal leaves
        // a rest of 150, which must cover the new amount. Editing the 50 leaves a rest of -20, so
        // the new contribution must be at least 20 to bring the total back to zero.
        bool queda = fila->tipo == "retiro" ? alcanza(resto, *monto) : alcanza(resto + *monto, 0.0);
        if (!queda) {
            t.rollback();
            return false;
        }
        t.execute("UPDATE aportes_meta SET cantidad = %s WHERE id = %s AND cuenta_id = %s",
                  {*monto, aporte_id, cuenta_id});
        bool cambio = t.cursor().rowcount() > 0;
        t.commit();
        return cambio;
    });
}

bool eliminar_aporte_meta(std::int64_t cuenta_id, std::int64_t aporte_id) {
    return operacion("eliminar aporte de meta", false, [&](Transaccion& t) {
        t.execute("BEGIN IMMEDIATE");
        auto fila = leer_aporte(t, cuenta_id, aporte_id);
        // Deleting a withdrawal raises the total and needs no test. Here the total still includes
        // the row, so it must cover the row's own amount: with 100 and 50 contributed and 120
        // withdrawn, 30 is left and the 50 cannot go.
        if (!fila || (fila->tipo == "aporte" &&
                      !alcanza(ahorrado(t, cuenta_id, fila->meta_id), fila->cantidad))) {
            t.rollback();
            return false;
        }
        t.execute("DELETE FROM aportes_meta WHERE id = %s AND cuenta_id = %s",
                  {aporte_id, cuenta_id});
        bool borrado = t.cursor().rowcount() > 0;
        t.commit();
        return borrado;
    });
}

bool eliminar_meta_ahorro(std::int64_t cuenta_id, std::int64_t meta_id) {
    return operacion("eliminar meta de ahorro", false, [&](Transaccion& t) {
        t.execute("DELETE FROM aportes_meta WHERE meta_id = %s AND cuenta_id = %s",
                  {meta_id, cuenta_id});
        t.execute("DELETE FROM metas_ahorro WHERE id = %s AND cuenta_id = %s",
                  {meta_id, cuenta_id});
        // rowcount speaks of the last statement, so the goal has to be deleted second; the other
        // way round, a goal without contributions would be taken for a missing one. The rollback
        // restores any rows the first DELETE removed.
        if (t.cursor().rowcount() == 0) {
            t.rollback();
            return false;
        }
        t.commit();
        return true;
    });
}

}  // namespace logica
