/*
 * Runs SQL directly on the SQLite C API. A Sentencia is prepared once, can be run many times with
 * new parameters, and is finalized by its destructor, so the connection must stay open longer than
 * it does. Errors from preparing or stepping are thrown as conexion::Error.
 */
#include "suelo.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <variant>

namespace bench {
namespace {

void comprobar(sqlite3* db, int codigo) {
    if (codigo != SQLITE_OK && codigo != SQLITE_ROW && codigo != SQLITE_DONE) {
        throw conexion::Error(sqlite3_errmsg(db), codigo);
    }
}

}  // namespace

Sentencia::Sentencia(sqlite3* db, const char* sql) : db_(db) {
    // If this throws, the destructor does not run, but SQLite leaves the handle null on failure
    // and nothing leaks.
    comprobar(db_, sqlite3_prepare_v2(db_, sql, -1, &sentencia_, nullptr));
}

Sentencia::~Sentencia() {
    sqlite3_finalize(sentencia_);
}

std::int64_t Sentencia::correr(const conexion::Parametros& parametros) {
    // SQLite refuses new bindings on a statement that has been stepped and not reset.
    sqlite3_reset(sentencia_);
    // SQLite counts parameters from 1.
    int i = 1;
    for (const auto& valor : parametros) {
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::monostate>) {
                    sqlite3_bind_null(sentencia_, i);
                } else if constexpr (std::is_same_v<T, std::int64_t>) {
                    sqlite3_bind_int64(sentencia_, i, v);
                } else if constexpr (std::is_same_v<T, double>) {
                    sqlite3_bind_double(sentencia_, i, v);
                } else {
                    // SQLITE_TRANSIENT makes SQLite copy the text, so it need not outlive the
                    // call.
                    sqlite3_bind_text(sentencia_, i, v.data(), static_cast<int>(v.size()),
                                      SQLITE_TRANSIENT);
                }
            },
            valor.variante());
        ++i;
    }
    std::int64_t filas = 0;
    int codigo;
    while ((codigo = sqlite3_step(sentencia_)) == SQLITE_ROW) {
        ++filas;
        for (int c = 0, n = sqlite3_column_count(sentencia_); c < n; ++c) {
            switch (sqlite3_column_type(sentencia_, c)) {
                case SQLITE_INTEGER:
                    // Keeps the compiler from dropping a read whose result is unused.
                    benchmark::DoNotOptimize(sqlite3_column_int64(sentencia_, c));
                    break;
                case SQLITE_FLOAT:
                    benchmark::DoNotOptimize(sqlite3_column_double(sentencia_, c));
                    break;
                case SQLITE_TEXT:
                    benchmark::DoNotOptimize(sqlite3_column_text(sentencia_, c));
                    break;
                default:
                    break;
            }
        }
    }
    // The loop ends on completion or on an error, and only this check tells them apart.
    comprobar(db_, codigo);
    return filas;
}

void ejecutar(sqlite3* db, const char* sql) {
    char* mensaje = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &mensaje) != SQLITE_OK) {
        std::string texto = mensaje != nullptr ? mensaje : sqlite3_errmsg(db);
        // The message was copied above, so it can be released before throwing. Freeing null does
        // nothing.
        sqlite3_free(mensaje);
        throw conexion::Error(texto);
    }
}

}  // namespace bench
