#pragma once
// The floor of a read: one statement prepared once on a connection kept open, bound and
// stepped through the SQLite C API, every column of every row read. Also the fast insert of
// the data generator.

#include <sqlite3.h>

#include <cstdint>

#include "conexion/sqlite.hpp"

namespace bench {

class Sentencia {
  public:
    Sentencia(sqlite3* db, const char* sql);
    ~Sentencia();
    Sentencia(const Sentencia&) = delete;
    Sentencia& operator=(const Sentencia&) = delete;

    // Binds the parameters by position, runs the statement to its end reading every cell, and
    // answers the number of rows.
    std::int64_t correr(const conexion::Parametros& parametros);

  private:
    sqlite3* db_;
    sqlite3_stmt* sentencia_ = nullptr;
};

// Runs a statement without parameters or rows (pragmas, transaction control).
void ejecutar(sqlite3* db, const char* sql);

}  // namespace bench
