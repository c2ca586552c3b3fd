/*
 * Keeps each account's categories and the rule that their names differ by more than the case of A
 * to Z. Functions that take a cursor work inside the caller's transaction and leave the commit to
 * it, while the others open their own through operacion and commit their writes. Name comparisons
 * are made in SQL with lower() on both sides, and every statement is limited to the given
 * cuenta_id.
 */
#include "logica/categorias.hpp"

#include "conexion/ini.hpp"
#include "logica/llamada.hpp"

namespace logica {

// SQLite's built-in lower() folds only A to Z, which is exactly the name rule.

void _crear_categorias_por_defecto(CursorSQLite& cursor, std::int64_t cuenta_id) {
    // Inserts without looking for existing names, so a second call for the same account would try
    // to add the whole list again.
    for (std::string_view nombre : CATEGORIAS_POR_DEFECTO) {
        cursor.execute("INSERT INTO categorias (nombre, comentario, cuenta_id) VALUES (%s, '', %s)",
                       {nombre, cuenta_id});
    }
}

std::int64_t _obtener_o_crear_categoria_id(CursorSQLite& cursor, std::int64_t cuenta_id,
                                           const std::string& nombre) {
    // An existing category keeps its stored spelling: asking for "ROPA" when "Ropa" exists returns
    // the id of "Ropa" and writes nothing. Taking the lowest id makes the answer stable if several
    // rows match.
    auto fila =
        cursor
            .execute(
                "SELECT id FROM categorias WHERE cuenta_id = %s AND lower(nombre) = lower(%s) "
                "ORDER BY id LIMIT 1",
                {cuenta_id, nombre})
            .fetchone();
    if (fila) {
        return (*fila)[0].entero();
    }
    cursor.execute("INSERT INTO categorias (nombre, comentario, cuenta_id) VALUES (%s, '', %s)",
                   {nombre, cuenta_id});
    return cursor.lastrowid();
}

// Wraps _leer_categorias in a transaction of its own, with an empty list as the result on failure.
// Code that already has a cursor should call the inner function, which does not hide an error as
// an empty list.
std::vector<Categoria> leer_categorias(std::int64_t cuenta_id) {
    return operacion("leer categorias", std::vector<Categoria>{},
                     [&](Transaccion& t) { return _leer_categorias(t.cursor(), cuenta_id); });
}

std::vector<Categoria> _leer_categorias(CursorSQLite& cursor, std::int64_t cuenta_id) {
    std::vector<Categoria> categorias;
    cursor.execute(
        "SELECT id, nombre, comentario, cuenta_id FROM categorias WHERE cuenta_id = %s "
        "ORDER BY id",
        {cuenta_id});
    while (auto fila = cursor.fetchone()) {
        categorias.push_back(
            {(*fila)[0].entero(), (*fila)[1].texto(), (*fila)[2].texto(), (*fila)[3].entero()});
    }
    return categorias;
}

bool agregar_categoria1(const std::string& nombre, std::int64_t cuenta_id) {
    return operacion("agregar categoria", false, [&](Transaccion& t) {
        // The lookup and the INSERT share one transaction. Leaving early on a match needs no
        // rollback of changes, since only a SELECT has run.
        if (t.execute("SELECT 1 FROM categorias WHERE cuenta_id = %s AND lower(nombre) = lower(%s)",
                      {cuenta_id, nombre})
                .fetchone()) {
            return false;
        }
        t.execute("INSERT INTO categorias (nombre, comentario, cuenta_id) VALUES (%s, '', %s)",
                  {nombre, cuenta_id});
        t.commit();
        return true;
    });
}

bool editar_categoria(std::int64_t categoria_id, const std::string& nombre,
                      std::int64_t cuenta_id) {
    std::string limpio = conexion::recortar(nombre);
    return operacion("editar categoria", false, [&](Transaccion& t) {
        // The category being edited is left out of the search, otherwise it would clash with
        // itself and a change from "ropa" to "Ropa" would be refused.
        if (t.execute("SELECT 1 FROM categorias WHERE cuenta_id = %s AND id != %s "
                      "AND lower(nombre) = lower(%s)",
                      {cuenta_id, categoria_id, limpio})
                .fetchone()) {
            return false;
        }
        // The account condition keeps a category id of another account from being renamed. An
        // UPDATE that matches no row is not an error in SQL, so the result is true in that case
        // too.
        t.execute("UPDATE categorias SET nombre = %s WHERE id = %s AND cuenta_id = %s",
                  {limpio, categoria_id, cuenta_id});
        t.commit();
        return true;
    });
}

bool eliminar_categoria(std::int64_t categoria_id, std::int64_t cuenta_id) {
    return operacion("eliminar categoria", false, [&](Transaccion& t) {
        // Movements are released before the category goes, so none of them points to a deleted row
        // at any moment. The single commit makes both changes visible together, and the movements
        // themselves remain, without a category.
        t.execute(
            "UPDATE movimientos SET categoria_id = NULL WHERE cuenta_id = %s AND categoria_id = %s",
            {cuenta_id, categoria_id});
        t.execute("DELETE FROM categorias WHERE id = %s AND cuenta_id = %s",
                  {categoria_id, cuenta_id});
        t.commit();
        return true;
    });
}

}  // namespace logica
