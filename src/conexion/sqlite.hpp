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
    // Text read: integers and reals in their shortest form, empty as "". A value about to go
    // gives its text up instead of copying it.
    std::string texto() const&;
    std::string texto() &&;
    std::optional<std::int64_t> entero_opt() const;
    std::optional<double> real_opt() const;
    std::optional<std::string> texto_opt() const&;
    std::optional<std::string> texto_opt() &&;

    const Variante& variante() const { return v_; }
    bool operator==(const Valor&) const = default;

  private:
    Variante v_;
};

using Fila = std::vector<Valor>;
using Parametros = std::vector<Valor>;

class CursorSQLite;
// The SQLite handle of a connection with the statements prepared on it; it outlives the
// connection object while a cursor still refers to it, and may serve later calls of the thread.
struct Enlace;

class ConexionSQLite {
  public:
    // Opens (creating when missing) the database file, waits up to 5 s on a lock and switches
    // foreign-key enforcement on. Throws Error when the file cannot be opened. A connection made
    // here is closed for good by close(); conectar() gives connections that a later call of the
    // same thread may take up again.
    explicit ConexionSQLite(const std::filesystem::path& ruta);
    ~ConexionSQLite();
    ConexionSQLite(const ConexionSQLite&) = delete;
    ConexionSQLite& operator=(const ConexionSQLite&) = delete;

    CursorSQLite cursor();
    void commit();
    void rollback();
    // Stops any statement still running, discards an open transaction and closes. Safe to call
    // twice. Cursors of a closed connection refuse to run.
    void close();
    bool is_connected() const;
    bool en_transaccion() const;

    sqlite3* nativo() const;

  private:
    friend class CursorSQLite;
    friend std::unique_ptr<ConexionSQLite> conectar();
    explicit ConexionSQLite(std::shared_ptr<Enlace> enlace);
    void ejecutar_simple(const char* sql);

    std::shared_ptr<Enlace> enlace_;
};

class CursorSQLite {
  public:
    explicit CursorSQLite(ConexionSQLite& conexion);
    ~CursorSQLite();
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

    struct Finalizar {
        void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
    };
    using Preparada = std::unique_ptr<sqlite3_stmt, Finalizar>;
    // Statement texts as keys, looked up by the caller's text without copying it.
    struct HashTexto {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    using Preparadas = std::unordered_map<std::string, Preparada, HashTexto, std::equal_to<>>;

  private:
    // How many statements a cursor keeps of its own at most.
    static constexpr std::size_t kMaximoPreparadas = 64;

    CursorSQLite& ejecutar(std::string_view consulta, std::span<const Valor> parametros);
    sqlite3_stmt* preparar(sqlite3* db, std::string_view consulta);
    void avanzar();
    void terminar_sentencia();

    std::shared_ptr<Enlace> enlace_;
    // Statements are kept with the connection, prepared once for every call that runs the same
    // text. A text already running in another cursor of the connection gets a statement of this
    // cursor's own, kept here for its next run (a bulk load prepares its INSERT once, not once a
    // row). Each is reset when its run ends, so a kept statement holds no lock.
    Preparadas propias_;
    sqlite3_stmt* sentencia_ = nullptr;  // the one running, owned by the connection or by us
    std::optional<Fila> siguiente_;
    std::int64_t lastrowid_ = 0;
    std::int64_t rowcount_ = -1;
};

// Makes sure the base folder exists and opens datos.db in it. The connection a call of this
// thread closed is taken up again, with its settings and prepared statements, when datos.db is
// still the same file (not renamed over, removed or rewritten by anything but SQLite, going by
// its identity, size and modification time); otherwise a new one is opened. A connection is
// handed back clean: whatever was running is stopped and an open transaction rolled back. One
// that changed a setting of its own (a PRAGMA with a value, an attached or temporary database)
// is closed instead.
std::unique_ptr<ConexionSQLite> conectar();

// Closes the connection this thread keeps for its next call, if any: datos.db is then held by
// nobody until the next call (Windows lets no one rename over a file that is open).
void soltar_conexion_guardada();

// "%s" → "?" (the placeholder the domain's statements are written with).
std::string traducir_marcadores(std::string_view consulta);

}  // namespace conexion
