#include "conexion/sqlite.hpp"

#include <pthread.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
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

// Whether a statement changes a setting that would outlive the call on its connection: a pragma
// given a value, a database attached, a temporary table or view.
bool cambia_ajustes(const std::string& palabra, std::string_view sql) {
    if (palabra == "PRAGMA") {
        return sql.find('=') != std::string_view::npos;
    }
    if (palabra == "ATTACH" || palabra == "DETACH") {
        return true;
    }
    if (palabra == "CREATE") {
        std::string mayusculas(sql.substr(0, 64));
        for (char& c : mayusculas) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        return mayusculas.find("TEMP") != std::string::npos;
    }
    return false;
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

std::string Valor::texto() && {
    if (auto* s = std::get_if<std::string>(&v_)) {
        return std::move(*s);
    }
    return static_cast<const Valor&>(*this).texto();
}

std::string Valor::texto() const& {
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
std::optional<std::string> Valor::texto_opt() && {
    return nulo() ? std::nullopt : std::optional(std::move(*this).texto());
}
std::optional<std::string> Valor::texto_opt() const& {
    return nulo() ? std::nullopt : std::optional(texto());
}

// ---- Enlace ----

// How many statements a connection keeps prepared at most.
constexpr std::size_t kMaximoComunes = 256;

struct Enlace {
    sqlite3* db = nullptr;
    // The statements run on this connection, by text.
    CursorSQLite::Preparadas preparadas;
    // A call changed a setting of this connection (a pragma, an attached or temporary
    // database): it serves no later call.
    bool configurada = false;
    // Made by conectar(): another call of the thread may take it up after close().
    bool reutilizable = false;
    std::filesystem::path ruta;
    // Changes this connection had made when it was taken up: one that changed nothing since
    // leaves the file as it found it.
    std::int64_t cambios_al_tomar = -1;

    Enlace() = default;
    Enlace(const Enlace&) = delete;
    Enlace& operator=(const Enlace&) = delete;
    ~Enlace() { cerrar(); }

    // Finalises the kept statements and closes; v2 defers the close until the statements a
    // cursor still holds are finalised too.
    void cerrar() {
        preparadas.clear();
        if (db != nullptr) {
            sqlite3_close_v2(std::exchange(db, nullptr));
        }
    }
};

namespace {

// What tells one file at a path from another that took its place: SQLite's own check that the
// open file is still the one at the path (it stats the path on Linux; Windows lets no one rename
// or delete an open database), and the modification time, which changes too when anything
// but SQLite rewrites the file in place (any write moves the modification time).
using Huella = std::filesystem::file_time_type;

std::optional<Huella> huella(const std::filesystem::path& ruta) {
    std::error_code error;
    Huella h = std::filesystem::last_write_time(ruta, error);
    return error ? std::nullopt : std::optional(h);
}

bool movido(sqlite3* db) {
    int movido = 0;
    return sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &movido) == SQLITE_OK &&
           movido != 0;
}

// The connection a call of this thread closed last, waiting for the next call.
struct Guardada {
    std::unique_ptr<Enlace> enlace;
    Huella vista;  // of the file when the connection was kept

    std::unique_ptr<Enlace> tomar(const std::filesystem::path& ruta) {
        if (!enlace) {
            return nullptr;
        }
        std::unique_ptr<Enlace> tomado = std::move(enlace);
        if (tomado->ruta != ruta || movido(tomado->db) || huella(ruta) != vista) {
            return nullptr;  // closed on the way out
        }
        tomado->cambios_al_tomar = sqlite3_total_changes64(tomado->db);
        return tomado;
    }

    void guardar(std::unique_ptr<Enlace> nuevo) {
        if (enlace) {
            return;  // one is kept already: this one closes
        }
        if (nuevo->cambios_al_tomar != sqlite3_total_changes64(nuevo->db)) {
            auto h = huella(nuevo->ruta);
            if (!h) {
                return;  // the file is gone
            }
            vista = *h;
        }
        enlace = std::move(nuevo);
    }
};

// Each thread's kept connection lives on the heap under a thread-specific key, whose destructor
// closes it when the thread ends. A thread_local object would be simpler, but with the Windows
// toolchain its destructor may run after the thread's TLS block is freed, and closing the
// connection there read freed memory. The key's destructor gets the pointer itself. It does not
// run for the thread that ends the process, which lets its connection go at exit instead.
pthread_key_t clave_guardada() {
    static const pthread_key_t clave = [] {
        pthread_key_t k{};
        if (pthread_key_create(&k, [](void* g) { delete static_cast<Guardada*>(g); }) != 0) {
            throw std::runtime_error("No se pudo reservar la conexion de cada hilo");
        }
        std::atexit([] { soltar_conexion_guardada(); });
        return k;
    }();
    return clave;
}

Guardada& guardada() {
    const pthread_key_t clave = clave_guardada();
    auto* g = static_cast<Guardada*>(pthread_getspecific(clave));
    if (g == nullptr) {
        g = new Guardada;
        if (pthread_setspecific(clave, g) != 0) {
            delete g;
            throw std::runtime_error("No se pudo reservar la conexion de cada hilo");
        }
    }
    return *g;
}

}  // namespace

// ---- ConexionSQLite ----

ConexionSQLite::ConexionSQLite(const std::filesystem::path& ruta)
    : enlace_(std::make_shared<Enlace>()) {
    sqlite3*& db = enlace_->db;
    // A connection serves one thread at a time (the one that made it, or the thread whose next
    // call takes it up), so SQLite need not lock it on every call.
    int codigo =
        sqlite3_open_v2(plataforma::texto_ruta(ruta).c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (codigo != SQLITE_OK) {
        Error error(db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(codigo), codigo);
        enlace_->cerrar();
        throw error;
    }
    sqlite3_extended_result_codes(db, 0);
    sqlite3_busy_timeout(db, kEsperaBloqueoMs);
    ejecutar_simple("PRAGMA foreign_keys = ON");  // on failure the Enlace closes itself
    // Pages read through a map of the file rather than copied into the connection's cache: a
    // screen that sums every movement reads the same pages on each visit, and the small
    // default cache sent each of them through a read call every time.
    ejecutar_simple("PRAGMA mmap_size = 268435456");
    enlace_->ruta = ruta;
}

ConexionSQLite::ConexionSQLite(std::shared_ptr<Enlace> enlace) : enlace_(std::move(enlace)) {}

ConexionSQLite::~ConexionSQLite() {
    close();
}

bool ConexionSQLite::is_connected() const {
    return enlace_->db != nullptr;
}

sqlite3* ConexionSQLite::nativo() const {
    return enlace_->db;
}

void ConexionSQLite::ejecutar_simple(const char* sql) {
    if (enlace_->db == nullptr) {
        throw Error("Cannot operate on a closed database.");
    }
    char* mensaje = nullptr;
    int codigo = sqlite3_exec(enlace_->db, sql, nullptr, nullptr, &mensaje);
    if (codigo != SQLITE_OK) {
        std::string texto = mensaje != nullptr ? mensaje : sqlite3_errstr(codigo);
        sqlite3_free(mensaje);
        throw Error(texto, codigo);
    }
}

bool ConexionSQLite::en_transaccion() const {
    return enlace_->db != nullptr && sqlite3_get_autocommit(enlace_->db) == 0;
}

CursorSQLite ConexionSQLite::cursor() {
    if (enlace_->db == nullptr) {
        throw Error("Cannot operate on a closed database.");
    }
    return CursorSQLite(*this);
}

void ConexionSQLite::commit() {
    if (en_transaccion()) {
        ejecutar_simple("COMMIT");
    } else if (enlace_->db == nullptr) {
        throw Error("Cannot operate on a closed database.");
    }
}

void ConexionSQLite::rollback() {
    if (en_transaccion()) {
        ejecutar_simple("ROLLBACK");
    } else if (enlace_->db == nullptr) {
        throw Error("Cannot operate on a closed database.");
    }
}

void ConexionSQLite::close() {
    sqlite3* db = enlace_->db;
    if (db == nullptr) {
        return;
    }
    // A cursor left in the middle of its rows still holds a read lock: stop it.
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s != nullptr;
         s = sqlite3_next_stmt(db, s)) {
        if (sqlite3_stmt_busy(s)) {
            sqlite3_reset(s);
        }
    }
    if (en_transaccion()) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    if (!enlace_->reutilizable || enlace_->configurada || en_transaccion()) {
        enlace_->cerrar();
        return;
    }
    // The handle and its statements move on; this object and its cursors keep an empty Enlace
    // and refuse to run.
    auto sigue = std::make_unique<Enlace>();
    sigue->db = std::exchange(enlace_->db, nullptr);
    sigue->preparadas = std::move(enlace_->preparadas);
    enlace_->preparadas.clear();
    sigue->reutilizable = true;
    sigue->ruta = std::move(enlace_->ruta);
    sigue->cambios_al_tomar = enlace_->cambios_al_tomar;
    guardada().guardar(std::move(sigue));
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

CursorSQLite::CursorSQLite(ConexionSQLite& conexion) : enlace_(conexion.enlace_) {}

CursorSQLite::~CursorSQLite() {
    terminar_sentencia();
}

CursorSQLite::CursorSQLite(CursorSQLite&& otro) noexcept
    : enlace_(otro.enlace_),
      propias_(std::move(otro.propias_)),
      sentencia_(std::exchange(otro.sentencia_, nullptr)),
      siguiente_(std::move(otro.siguiente_)),
      lastrowid_(otro.lastrowid_),
      rowcount_(otro.rowcount_) {
    otro.propias_.clear();
}

CursorSQLite& CursorSQLite::operator=(CursorSQLite&& otro) noexcept {
    if (this != &otro) {
        terminar_sentencia();
        enlace_ = otro.enlace_;
        propias_ = std::move(otro.propias_);
        otro.propias_.clear();
        sentencia_ = std::exchange(otro.sentencia_, nullptr);
        siguiente_ = std::move(otro.siguiente_);
        lastrowid_ = otro.lastrowid_;
        rowcount_ = otro.rowcount_;
    }
    return *this;
}

void CursorSQLite::terminar_sentencia() {
    // Once the connection closed, its statements are no longer this cursor's to touch: the
    // close stopped them.
    if (sentencia_ != nullptr && enlace_ && enlace_->db != nullptr) {
        sqlite3_reset(sentencia_);
    }
    sentencia_ = nullptr;
}

// The statement for `consulta`, prepared now or kept from an earlier run; null for a text with
// nothing to run.
sqlite3_stmt* CursorSQLite::preparar(sqlite3* db, std::string_view consulta) {
    Preparadas& comunes = enlace_->preparadas;
    auto comun = comunes.find(consulta);
    if (comun != comunes.end() && !sqlite3_stmt_busy(comun->second.get())) {
        return comun->second.get();
    }
    if (auto it = propias_.find(consulta); it != propias_.end()) {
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
    if (comun != comunes.end()) {  // running in another cursor
        if (propias_.size() >= kMaximoPreparadas) {
            propias_.clear();
        }
        propias_.emplace(std::string(consulta), Preparada(crudo));
        return crudo;
    }
    if (comunes.size() >= kMaximoComunes) {
        // Make room, keeping those that other cursors are running.
        std::erase_if(comunes,
                      [](const auto& par) { return !sqlite3_stmt_busy(par.second.get()); });
    }
    comunes.emplace(std::string(consulta), Preparada(crudo));
    return crudo;
}

CursorSQLite& CursorSQLite::ejecutar(std::string_view consulta, std::span<const Valor> parametros) {
    sqlite3* db = enlace_ ? enlace_->db : nullptr;
    if (db == nullptr) {
        throw Error("Cannot operate on a closed database.");
    }
    terminar_sentencia();
    siguiente_.reset();
    rowcount_ = -1;

    std::string palabra = primera_palabra(consulta);
    bool cambia = modifica_datos(palabra);
    if (cambia && sqlite3_get_autocommit(db) != 0) {
        char* mensaje = nullptr;
        int codigo = sqlite3_exec(db, "BEGIN", nullptr, nullptr, &mensaje);
        if (codigo != SQLITE_OK) {
            std::string texto = mensaje != nullptr ? mensaje : sqlite3_errstr(codigo);
            sqlite3_free(mensaje);
            throw Error(texto, codigo);
        }
    } else if (cambia_ajustes(palabra, consulta)) {
        enlace_->configurada = true;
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
    if (s == nullptr || enlace_->db == nullptr) {
        sentencia_ = nullptr;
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
    if (!enlace_->db) {
        siguiente_.reset();  // closed: no row read before the close is handed out after it
    }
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
    std::filesystem::path ruta = RUTA_BASE_DATOS();
    if (std::unique_ptr<Enlace> enlace = guardada().tomar(ruta)) {
        return std::unique_ptr<ConexionSQLite>(
            new ConexionSQLite(std::shared_ptr<Enlace>(std::move(enlace))));
    }
    std::filesystem::create_directories(RUTA_BASE());
    auto conexion = std::make_unique<ConexionSQLite>(ruta);
    conexion->enlace_->reutilizable = true;
    return conexion;
}

void soltar_conexion_guardada() {
    if (auto* g = static_cast<Guardada*>(pthread_getspecific(clave_guardada()))) {
        g->enlace.reset();
    }
}

}  // namespace conexion
