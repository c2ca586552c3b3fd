#include "conexion/sqlite.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

#include "conexion/rutas.hpp"
#include "plataforma/archivos.hpp"

namespace conexion {
namespace {

constexpr int kEsperaBloqueoMs = 5000;

[[noreturn]] void lanzar(sqlite3* db, int codigo) {
    throw Error(db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(codigo), codigo);
}

// The first keyword of a statement, upper-cased, skipping blanks and comments.
std::string primera_palabra(std::string_view sql) {
    size_t i = 0;
    while (i < sql.size()) {
        if (std::isspace(static_cast<unsigned char>(sql[i]))) {
            ++i;
        } else if (sql.substr(i, 2) == "--") {
            auto fin = sql.find('\n', i);
            i = fin == std::string_view::npos ? sql.size() : fin + 1;
        } else if (sql.substr(i, 2) == "/*") {
            auto fin = sql.find("*/", i + 2);
            i = fin == std::string_view::npos ? sql.size() : fin + 2;
        } else {
            break;
        }
    }
    std::string palabra;
    while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i]))) {
        palabra += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i])));
        ++i;
    }
    return palabra;
}

bool modifica_datos(const std::string& palabra) {
    return palabra == "INSERT" || palabra == "UPDATE" || palabra == "DELETE" ||
           palabra == "REPLACE";
}

std::string numero_corto(double v) {
    char buffer[64];
    auto [fin, error] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return error == std::errc{} ? std::string(buffer, fin) : std::to_string(v);
}

}  // namespace

// ---- Valor ----

std::int64_t Valor::entero() const {
    if (auto* i = std::get_if<std::int64_t>(&v_)) {
        return *i;
    }
    if (auto* d = std::get_if<double>(&v_)) {
        return std::isfinite(*d) ? static_cast<std::int64_t>(*d) : 0;
    }
    return 0;
}

double Valor::real() const {
    if (auto* d = std::get_if<double>(&v_)) {
        return *d;
    }
    if (auto* i = std::get_if<std::int64_t>(&v_)) {
        return static_cast<double>(*i);
    }
    return 0.0;
}

std::string Valor::texto() const {
    if (auto* s = std::get_if<std::string>(&v_)) {
        return *s;
    }
    if (auto* i = std::get_if<std::int64_t>(&v_)) {
        return std::to_string(*i);
    }
    if (auto* d = std::get_if<double>(&v_)) {
        return numero_corto(*d);
    }
    return {};
}

std::optional<std::int64_t> Valor::entero_opt() const {
    return nulo() ? std::nullopt : std::optional(entero());
}
std::optional<double> Valor::real_opt() const {
    return nulo() ? std::nullopt : std::optional(real());
}
std::optional<std::string> Valor::texto_opt() const {
    return nulo() ? std::nullopt : std::optional(texto());
}

// ---- ConexionSQLite ----

ConexionSQLite::ConexionSQLite(const std::filesystem::path& ruta) {
    int codigo = sqlite3_open_v2(plataforma::texto_ruta(ruta).c_str(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (codigo != SQLITE_OK) {
        Error error(db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(codigo), codigo);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw error;
    }
    sqlite3_extended_result_codes(db_, 0);
    sqlite3_busy_timeout(db_, kEsperaBloqueoMs);
    try {
        ejecutar_simple("PRAGMA foreign_keys = ON");
    } catch (...) {
        close();
        throw;
    }
}

ConexionSQLite::~ConexionSQLite() {
    close();
}

void ConexionSQLite::ejecutar_simple(const char* sql) {
    if (db_ == nullptr) {
        throw Error("Cannot operate on a closed database.");
    }
    char* mensaje = nullptr;
    int codigo = sqlite3_exec(db_, sql, nullptr, nullptr, &mensaje);
    if (codigo != SQLITE_OK) {
        std::string texto = mensaje != nullptr ? mensaje : sqlite3_errstr(codigo);
        sqlite3_free(mensaje);
        throw Error(texto, codigo);
    }
}

bool ConexionSQLite::en_transaccion() const {
    return db_ != nullptr && sqlite3_get_autocommit(db_) == 0;
}

CursorSQLite ConexionSQLite::cursor() {
    if (db_ == nullptr) {
        throw Error("Cannot operate on a closed database.");
    }
    return CursorSQLite(*this);
}

void ConexionSQLite::commit() {
    if (en_transaccion()) {
        ejecutar_simple("COMMIT");
    } else if (db_ == nullptr) {
        throw Error("Cannot operate on a closed database.");
    }
}

void ConexionSQLite::rollback() {
    if (en_transaccion()) {
        ejecutar_simple("ROLLBACK");
    } else if (db_ == nullptr) {
        throw Error("Cannot operate on a closed database.");
    }
}

void ConexionSQLite::close() {
    if (db_ == nullptr) {
        return;
    }
    if (en_transaccion()) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    // v2 defers the close until any statement a cursor still holds is finalised.
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

// ---- CursorSQLite ----

std::string traducir_marcadores(std::string_view consulta) {
    std::string resultado;
    resultado.reserve(consulta.size());
    for (size_t i = 0; i < consulta.size(); ++i) {
        if (consulta[i] == '%' && i + 1 < consulta.size() && consulta[i + 1] == 's') {
            resultado += '?';
            ++i;
        } else {
            resultado += consulta[i];
        }
    }
    return resultado;
}

CursorSQLite::CursorSQLite(CursorSQLite&& otro) noexcept
    : conexion_(otro.conexion_),
      preparadas_(std::move(otro.preparadas_)),
      sentencia_(std::exchange(otro.sentencia_, nullptr)),
      siguiente_(std::move(otro.siguiente_)),
      lastrowid_(otro.lastrowid_),
      rowcount_(otro.rowcount_) {
    otro.preparadas_.clear();
}

CursorSQLite& CursorSQLite::operator=(CursorSQLite&& otro) noexcept {
    if (this != &otro) {
        terminar_sentencia();
        conexion_ = otro.conexion_;
        preparadas_ = std::move(otro.preparadas_);
        otro.preparadas_.clear();
        sentencia_ = std::exchange(otro.sentencia_, nullptr);
        siguiente_ = std::move(otro.siguiente_);
        lastrowid_ = otro.lastrowid_;
        rowcount_ = otro.rowcount_;
    }
    return *this;
}

void CursorSQLite::terminar_sentencia() {
    if (sentencia_ != nullptr) {
        sqlite3_reset(sentencia_);
        sentencia_ = nullptr;
    }
}

// The statement for `consulta`, prepared now or kept from an earlier run; null for a text with
// nothing to run.
sqlite3_stmt* CursorSQLite::preparar(sqlite3* db, std::string_view consulta) {
    if (auto it = preparadas_.find(consulta); it != preparadas_.end()) {
        return it->second.get();
    }
    std::string sql = traducir_marcadores(consulta);
    sqlite3_stmt* crudo = nullptr;
    int codigo = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &crudo, nullptr);
    if (codigo != SQLITE_OK) {
        lanzar(db, codigo);
    }
    if (crudo == nullptr) {
        return nullptr;  // only blanks or comments
    }
    if (preparadas_.size() >= kMaximoPreparadas) {
        preparadas_.clear();
    }
    preparadas_.emplace(std::string(consulta), Preparada(crudo));
    return crudo;
}

CursorSQLite& CursorSQLite::ejecutar(std::string_view consulta, std::span<const Valor> parametros) {
    sqlite3* db = conexion_ != nullptr ? conexion_->db_ : nullptr;
    if (db == nullptr) {
        throw Error("Cannot operate on a closed database.");
    }
    terminar_sentencia();
    siguiente_.reset();
    rowcount_ = -1;

    std::string palabra = primera_palabra(consulta);
    bool cambia = modifica_datos(palabra);
    if (cambia && sqlite3_get_autocommit(db) != 0) {
        conexion_->ejecutar_simple("BEGIN");
    }

    sqlite3_stmt* crudo = preparar(db, consulta);
    if (crudo == nullptr) {
        return *this;
    }
    int codigo = SQLITE_OK;
    int esperados = sqlite3_bind_parameter_count(crudo);
    if (esperados != static_cast<int>(parametros.size())) {
        throw Error("Incorrect number of bindings supplied. The current statement uses " +
                    std::to_string(esperados) + ", and there are " +
                    std::to_string(parametros.size()) + " supplied.");
    }
    for (int i = 0; i < esperados; ++i) {
        const auto& v = parametros[static_cast<size_t>(i)].variante();
        int posicion = i + 1;
        if (auto* entero = std::get_if<std::int64_t>(&v)) {
            codigo = sqlite3_bind_int64(crudo, posicion, *entero);
        } else if (auto* real = std::get_if<double>(&v)) {
            codigo = sqlite3_bind_double(crudo, posicion, *real);
        } else if (auto* texto = std::get_if<std::string>(&v)) {
            codigo = sqlite3_bind_text64(crudo, posicion, texto->data(), texto->size(),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
        } else {
            codigo = sqlite3_bind_null(crudo, posicion);
        }
        if (codigo != SQLITE_OK) {
            lanzar(db, codigo);
        }
    }
    sentencia_ = crudo;
    avanzar();
    if (cambia) {
        rowcount_ = sqlite3_changes64(db);
        if (palabra == "INSERT" || palabra == "REPLACE") {
            lastrowid_ = sqlite3_last_insert_rowid(db);
        }
    }
    return *this;
}

void CursorSQLite::avanzar() {
    sqlite3_stmt* s = sentencia_;
    siguiente_.reset();
    if (s == nullptr) {
        return;
    }
    int codigo = sqlite3_step(s);
    if (codigo == SQLITE_DONE) {
        terminar_sentencia();
        return;
    }
    if (codigo != SQLITE_ROW) {
        sqlite3* db = sqlite3_db_handle(s);
        Error error(sqlite3_errmsg(db), codigo);
        terminar_sentencia();
        throw error;
    }
    int columnas = sqlite3_column_count(s);
    Fila fila;
    fila.reserve(static_cast<size_t>(columnas));
    for (int c = 0; c < columnas; ++c) {
        switch (sqlite3_column_type(s, c)) {
            case SQLITE_INTEGER:
                fila.emplace_back(static_cast<long long>(sqlite3_column_int64(s, c)));
                break;
            case SQLITE_FLOAT:
                fila.emplace_back(sqlite3_column_double(s, c));
                break;
            case SQLITE_NULL:
                fila.emplace_back();
                break;
            default: {
                auto* datos = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                int largo = sqlite3_column_bytes(s, c);
                fila.emplace_back(
                    std::string(datos != nullptr ? datos : "", static_cast<size_t>(largo)));
            }
        }
    }
    siguiente_ = std::move(fila);
}

std::optional<Fila> CursorSQLite::fetchone() {
    if (!siguiente_) {
        return std::nullopt;
    }
    Fila fila = std::move(*siguiente_);
    avanzar();
    return fila;
}

std::vector<Fila> CursorSQLite::fetchall() {
    std::vector<Fila> filas;
    while (auto fila = fetchone()) {
        filas.push_back(std::move(*fila));
    }
    return filas;
}

void CursorSQLite::close() {
    terminar_sentencia();
    siguiente_.reset();
}

// ---- conectar ----

std::unique_ptr<ConexionSQLite> conectar() {
    std::filesystem::create_directories(RUTA_BASE());
    return std::make_unique<ConexionSQLite>(RUTA_BASE_DATOS());
}

}  // namespace conexion
