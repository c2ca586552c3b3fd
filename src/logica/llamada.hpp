#pragma once
// The call pattern every domain operation follows.
//
// One operation = one connection and one cursor, opened here and closed on every path. A
// database error (conexion::Error) prints "Error al {accion}: {detalle}", rolls back and turns
// into the operation's failure result; any other error still closes the connection and reaches
// the caller. Writes call commit() themselves before they answer.

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "conexion/sqlite.hpp"

namespace logica {

using conexion::ConexionSQLite;
using conexion::CursorSQLite;
using conexion::Fila;
using conexion::Valor;

// Prints the one failure line of a domain operation to standard output.
void imprimir_error(std::string_view accion, std::string_view detalle);

// Closes the cursor if any, then the connection if it is open; errors while closing are ignored.
void _cerrar_conexion(ConexionSQLite* conexion, CursorSQLite* cursor) noexcept;

// The connection and cursor of one domain operation.
class Transaccion {
  public:
    Transaccion() : conexion_(conexion::conectar()), cursor_(conexion_->cursor()) {}
    ~Transaccion() { _cerrar_conexion(conexion_.get(), &cursor_); }
    Transaccion(const Transaccion&) = delete;
    Transaccion& operator=(const Transaccion&) = delete;

    CursorSQLite& cursor() { return cursor_; }
    ConexionSQLite& conexion() { return *conexion_; }
    CursorSQLite& execute(std::string_view consulta, const conexion::Parametros& parametros = {}) {
        return cursor_.execute(consulta, parametros);
    }
    CursorSQLite& execute(std::string_view consulta,
                          std::initializer_list<conexion::Valor> parametros) {
        return cursor_.execute(consulta, parametros);
    }
    void commit() { conexion_->commit(); }
    // Overwrites what this connection deletes or replaces, so an old value (a plain password)
    // cannot linger in the file's free space whatever the library's compiled-in default.
    void borrado_seguro() { cursor_.execute("PRAGMA secure_delete = ON"); }
    void rollback() noexcept {
        try {
            conexion_->rollback();
        } catch (const conexion::Error&) {
        }
    }

  private:
    std::unique_ptr<ConexionSQLite> conexion_;
    CursorSQLite cursor_;
};

// Runs `cuerpo(Transaccion&)` by the call pattern; `fallo` is the result on a database error.
template <class R, class F>
R operacion(std::string_view accion, R fallo, F&& cuerpo) {
    std::optional<Transaccion> t;
    try {
        t.emplace();
        return std::forward<F>(cuerpo)(*t);
    } catch (const conexion::Error& error) {
        imprimir_error(accion, error.what());
        if (t) {
            t->rollback();
        }
        return fallo;
    }
}

}  // namespace logica
