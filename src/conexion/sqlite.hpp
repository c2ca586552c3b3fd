#pragma once
// A thin wrapper over one SQLite connection and its cursors.
//
// Transactions follow the classic DB-API rule: none is begun on its own, one opens implicitly
// before the first INSERT, UPDATE, DELETE or REPLACE run while none is open, and lasts until
// commit() or rollback(). A statement that begins a transaction itself ("BEGIN IMMEDIATE") is
// passed through. Closing a connection with an open transaction discards it.
//
// Statement text may use "%s" as the placeholder; it is turned into "?". Parameters are always
// bound by position, never formatted into the statement.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace conexion {

// Any failure SQLite reports; what() is SQLite's own message text.
class Error : public std::runtime_error {
  public:
    explicit Error(const std::string& mensaje, int codigo = SQLITE_ERROR)
        : std::runtime_error(mensaje), codigo_(codigo) {}
    int codigo() const { return codigo_; }

  private:
    int codigo_;
};

// One cell or one parameter: empty, integer, real or text.
class Valor {
  public:
    using Variante = std::variant<std::monostate, std::int64_t, double, std::string>;

    Valor() = default;
    Valor(std::nullptr_t) {}
    Valor(std::nullopt_t) {}
    Valor(int v) : v_(static_cast<std::int64_t>(v)) {}
    Valor(long v) : v_(static_cast<std::int64_t>(v)) {}
    Valor(long long v) : v_(static_cast<std::int64_t>(v)) {}
    Valor(double v) : v_(v) {}
    Valor(std::string v) : v_(std::move(v)) {}
    Valor(std::string_view v) : v_(std::string(v)) {}
    Valor(const char* v) : v_(std::string(v)) {}
    template <class T>
    Valor(const std::optional<T>& v) {
        if (v) {
            *this = Valor(*v);
        }
    }

    bool nulo() const { return std::holds_alternative<std::monostate>(v_); }
    // Numeric reads convert between integer and real; empty and text read as 0.
    std::int64_t entero() const;
    double real() const;
    // Text read: integers and reals in their shortest form, empty as "".
    std::string texto() const;
    std::optional<std::int64_t> entero_opt() const;
    std::optional<double> real_opt() const;
    std::optional<std::string> texto_opt() const;

    const Variante& variante() const { return v_; }
    bool operator==(const Valor&) const = default;

  private:
    Variante v_;
};

using Fila = std::vector<Valor>;
using Parametros = std::vector<Valor>;

class CursorSQLite;

class ConexionSQLite {
  public:
    // Opens (creating when missing) the database file, waits up to 5 s on a lock and switches
    // foreign-key enforcement on. Throws Error when the file cannot be opened.
    explicit ConexionSQLite(const std::filesystem::path& ruta);
    ~ConexionSQLite();
    ConexionSQLite(const ConexionSQLite&) = delete;
    ConexionSQLite& operator=(const ConexionSQLite&) = delete;

    CursorSQLite cursor();
    void commit();
    void rollback();
    // Discards an open transaction and closes. Safe to call twice.
    void close();
    bool is_connected() const { return db_ != nullptr; }
    bool en_transaccion() const;

    sqlite3* nativo() const { return db_; }

  private:
    friend class CursorSQLite;
    void ejecutar_simple(const char* sql);

    sqlite3* db_ = nullptr;
};

class CursorSQLite {
  public:
    explicit CursorSQLite(ConexionSQLite& conexion) : conexion_(&conexion) {}
    ~CursorSQLite() = default;
    CursorSQLite(CursorSQLite&& otro) noexcept;
    CursorSQLite& operator=(CursorSQLite&& otro) noexcept;

    // Runs one statement with its parameters; rows are then read with fetchone()/fetchall().
    CursorSQLite& execute(std::string_view consulta, const Parametros& parametros = {}) {
        return ejecutar(consulta, parametros);
    }
    CursorSQLite& execute(std::string_view consulta, std::initializer_list<Valor> parametros) {
        return ejecutar(consulta, {parametros.begin(), parametros.size()});
    }
    std::optional<Fila> fetchone();
    std::vector<Fila> fetchall();
    void close();
    // Row id of the last row this cursor inserted.
    std::int64_t lastrowid() const { return lastrowid_; }
    // Rows changed by the last INSERT, UPDATE or DELETE this cursor ran.
    std::int64_t rowcount() const { return rowcount_; }

  private:
    struct Finalizar {
        void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
    };
    using Preparada = std::unique_ptr<sqlite3_stmt, Finalizar>;
    // How many prepared statements a cursor keeps at most.
    static constexpr std::size_t kMaximoPreparadas = 64;

    // Statement texts as keys, looked up by the caller's text without copying it.
    struct HashTexto {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };

    CursorSQLite& ejecutar(std::string_view consulta, std::span<const Valor> parametros);
    sqlite3_stmt* preparar(sqlite3* db, std::string_view consulta);
    void avanzar();
    void terminar_sentencia();

    ConexionSQLite* conexion_;
    // Statements this cursor prepared, by text, kept for the next run of the same text: a bulk
    // load prepares its INSERT once instead of once a row. Each is reset when its run ends, so
    // a kept statement holds no lock.
    std::unordered_map<std::string, Preparada, HashTexto, std::equal_to<>> preparadas_;
    sqlite3_stmt* sentencia_ = nullptr;  // the one running, owned by preparadas_
    std::optional<Fila> siguiente_;
    std::int64_t lastrowid_ = 0;
    std::int64_t rowcount_ = -1;
};

// Makes sure the base folder exists and opens datos.db in it.
std::unique_ptr<ConexionSQLite> conectar();

// "%s" → "?" (the placeholder the domain's statements are written with).
std::string traducir_marcadores(std::string_view consulta);

}  // namespace conexion
