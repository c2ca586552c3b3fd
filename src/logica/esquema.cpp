/*
 * Brings the database to the layout the program expects, whether it is new or was left by an
 * earlier layout. The scripts create missing tables, agregar_columnas adds columns to tables that
 * already existed, and one-time steps fill in data the old layout lacked. comprobar_tablas runs
 * these on one connection inside one transaction, in an order that matters: tables, then columns,
 * then the indexes and wallet assignment that use those columns. Each step tests what is there
 * first, so running it again on a current database changes nothing. Password hashing follows
 * separately, after the commit.
 */
#include "logica/esquema.hpp"

#include <set>
#include <string>

#include "logica/cuentas.hpp"
#include "logica/llamada.hpp"

namespace logica {
namespace {

std::set<std::string> columnas(CursorSQLite& cur, const std::string& tabla) {
    std::set<std::string> nombres;
    for (const auto& fila :
         cur.execute("SELECT name FROM pragma_table_info(%s)", {tabla}).fetchall()) {
        nombres.insert(fila[0].texto());
    }
    return nombres;
}

// Adds the columns a table lacks, in the order given.
void agregar_columnas(CursorSQLite& cur, const std::string& tabla,
                      std::initializer_list<std::pair<const char*, const char*>> nuevas) {
    auto existentes = columnas(cur, tabla);
    for (const auto& [nombre, definicion] : nuevas) {
        if (!existentes.contains(nombre)) {
            // Identifiers cannot be bound as parameters, so the statement is joined from text; the
            // callers here pass only literals. SQLite refuses to add a NOT NULL column without a
            // non-null default, so such a definition must carry one.
            cur.execute("ALTER TABLE " + tabla + " ADD COLUMN " + nombre + " " + definicion);
        }
    }
}

// The answer holds only for the moment of the call, so ask before running the script that creates
// the table.
bool existe_tabla(CursorSQLite& cur, const char* tabla) {
    return cur.execute("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = %s", {tabla})
        .fetchone()
        .has_value();
}

// IF NOT EXISTS leaves an existing table untouched, so a column written only into this text would
// never reach an older database; it must also go through agregar_columnas. The two wallet columns
// of movimientos are not listed here, and even a new database gets them that way.
// CURRENT_TIMESTAMP is UTC in SQLite.
constexpr const char* kTablasLibro = R"sql(
CREATE TABLE IF NOT EXISTS cuenta (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    nombre TEXT NOT NULL,
    edad INTEGER NOT NULL,
    contrasena TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS carteras (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    cuenta_id INTEGER NOT NULL,
    nombre TEXT NOT NULL,
    tipo TEXT NOT NULL,
    activa INTEGER NOT NULL DEFAULT 1,
    UNIQUE (cuenta_id, nombre)
);
CREATE TABLE IF NOT EXISTS categorias (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    nombre TEXT NOT NULL,
    comentario TEXT DEFAULT '',
    cuenta_id INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS movimientos (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    nombre TEXT NOT NULL,
    comentario TEXT DEFAULT '',
    cantidad REAL NOT NULL,
    tipo TEXT NOT NULL,
    categoria_id INTEGER,
    cuenta_id INTEGER NOT NULL,
    fecha TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
    ticket_id TEXT
);
)sql";

// Amounts are REAL, so a product may hold fractions such as 0.5 of its unidad. The stock here is
// also the source of the first lots when lotes_producto is new.
constexpr const char* kTablaProductos = R"sql(
CREATE TABLE IF NOT EXISTS productos (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    nombre TEXT NOT NULL,
    codigo TEXT DEFAULT '',
    precio_venta REAL NOT NULL,
    costo REAL NOT NULL,
    stock REAL NOT NULL DEFAULT 0,
    stock_minimo REAL NOT NULL DEFAULT 0,
    unidad TEXT NOT NULL DEFAULT 'pieza',
    fecha_caducidad TEXT,
    proveedor TEXT NOT NULL DEFAULT '',
    activo INTEGER NOT NULL DEFAULT 1,
    cuenta_id INTEGER NOT NULL
)
)sql";

// A lot may have no costo: rows of a table that lacked the column keep null there, so readers must
// allow for it.
constexpr const char* kTablaLotes = R"sql(
CREATE TABLE IF NOT EXISTS lotes_producto (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    producto_id INTEGER NOT NULL,
    cantidad REAL NOT NULL DEFAULT 0,
    fecha_caducidad TEXT,
    fecha_ingreso TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
    cuenta_id INTEGER NOT NULL,
    costo REAL
)
)sql";

// The column costo_real is not in this text; comprobar_tablas adds it to new and old tables alike,
// with null for the rows already there.
constexpr const char* kTablaMovimientosInventario = R"sql(
CREATE TABLE IF NOT EXISTS movimientos_inventario (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    producto_id INTEGER NOT NULL,
    tipo TEXT NOT NULL,
    cantidad REAL NOT NULL,
    precio_unitario REAL NOT NULL,
    total REAL NOT NULL,
    comentario TEXT DEFAULT '',
    fecha TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
    cuenta_id INTEGER NOT NULL,
    descuento REAL NOT NULL DEFAULT 0,
    unidad TEXT NOT NULL DEFAULT 'pieza',
    ticket_id TEXT
)
)sql";

// The UNIQUE rule allows one budget per account, category and month, so a second plain insert for
// the same three fails. Amounts must be above zero; for recurring payments the direction lies in
// tipo, not in a sign.
constexpr const char* kTablasPlan = R"sql(
CREATE TABLE IF NOT EXISTS presupuestos (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    cuenta_id INTEGER NOT NULL,
    categoria_id INTEGER NOT NULL,
    mes TEXT NOT NULL,
    monto REAL NOT NULL CHECK (monto > 0),
    UNIQUE (cuenta_id, categoria_id, mes)
);
CREATE TABLE IF NOT EXISTS pagos_recurrentes (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    cuenta_id INTEGER NOT NULL,
    categoria_id INTEGER NOT NULL,
    nombre TEXT NOT NULL,
    cantidad REAL NOT NULL CHECK (cantidad > 0),
    tipo TEXT NOT NULL CHECK (tipo IN ('ingreso', 'egreso')),
    frecuencia TEXT NOT NULL CHECK (frecuencia IN ('semanal', 'quincenal', 'mensual')),
    siguiente_fecha TEXT NOT NULL,
    dia_anclaje INTEGER,
    cartera_id INTEGER,
    activo INTEGER NOT NULL DEFAULT 1
);
)sql";

// A withdrawal is stored as a positive cantidad with tipo 'retiro', so a goal's balance is the
// aportes minus the retiros: 500 in and 120 out leaves 380, while a plain sum would give 620.
constexpr const char* kTablasMetas = R"sql(
CREATE TABLE IF NOT EXISTS metas_ahorro (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    cuenta_id INTEGER NOT NULL,
    nombre TEXT NOT NULL,
    objetivo REAL NOT NULL CHECK (objetivo > 0),
    fecha_objetivo TEXT,
    creada TEXT NOT NULL DEFAULT CURRENT_DATE
);
CREATE TABLE IF NOT EXISTS aportes_meta (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    meta_id INTEGER NOT NULL,
    cuenta_id INTEGER NOT NULL,
    cantidad REAL NOT NULL CHECK (cantidad > 0),
    tipo TEXT NOT NULL DEFAULT 'aporte' CHECK (tipo IN ('aporte', 'retiro')),
    fecha TEXT NOT NULL DEFAULT CURRENT_DATE
);
)sql";

// What statement imports keep: the file reference of every row they recorded, and the column
// mapping confirmed for each CSV header.
constexpr const char* kTablasImportacion = R"sql(
CREATE TABLE IF NOT EXISTS referencias_importadas (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    cuenta_id INTEGER NOT NULL,
    referencia TEXT NOT NULL,
    movimiento_id INTEGER,
    UNIQUE (cuenta_id, referencia)
);
CREATE TABLE IF NOT EXISTS mapeos_csv (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    cuenta_id INTEGER NOT NULL,
    cabecera TEXT NOT NULL,
    mapeo TEXT NOT NULL,
    UNIQUE (cuenta_id, cabecera)
);
-- The category suggested for an imported row: how often each description took each category.
CREATE INDEX IF NOT EXISTS idx_movimientos_cuenta_nombre
    ON movimientos (cuenta_id, nombre, categoria_id, fecha);
)sql";

// Indexes for the account-scoped reads of the screens.
constexpr const char* kIndices = R"sql(
CREATE INDEX IF NOT EXISTS idx_movimientos_cuenta_fecha ON movimientos (cuenta_id, fecha, id);
CREATE INDEX IF NOT EXISTS idx_carteras_cuenta ON carteras (cuenta_id);
CREATE INDEX IF NOT EXISTS idx_categorias_cuenta ON categorias (cuenta_id);
CREATE INDEX IF NOT EXISTS idx_lotes_producto ON lotes_producto (producto_id);
CREATE INDEX IF NOT EXISTS idx_aportes_meta ON aportes_meta (meta_id);
CREATE INDEX IF NOT EXISTS idx_movimientos_cuenta_tipo_fecha
    ON movimientos (cuenta_id, tipo, fecha, categoria_id, cantidad);
CREATE INDEX IF NOT EXISTS idx_movimientos_cuenta_tipo_categoria
    ON movimientos (cuenta_id, tipo, categoria_id, fecha, cantidad);
CREATE INDEX IF NOT EXISTS idx_movimientos_cuenta_cartera
    ON movimientos (cuenta_id, cartera_id, tipo, cantidad);
CREATE INDEX IF NOT EXISTS idx_movimientos_cuenta_destino
    ON movimientos (cuenta_id, cartera_destino_id, tipo, cantidad) WHERE tipo = 'transferencia';
CREATE INDEX IF NOT EXISTS idx_movimientos_ticket ON movimientos (ticket_id)
    WHERE ticket_id IS NOT NULL;
CREATE INDEX IF NOT EXISTS idx_movimientos_inventario_ticket ON movimientos_inventario (ticket_id)
    WHERE ticket_id IS NOT NULL;
)sql";

// Runs a script of several statements (table definitions only: no parameters).
void ejecutar_guion(ConexionSQLite& con, const char* guion) {
    // The scripts run on the caller's own connection and so take part in its open transaction.
    char* mensaje = nullptr;
    if (sqlite3_exec(con.nativo(), guion, nullptr, nullptr, &mensaje) != SQLITE_OK) {
        // The message is copied before it is freed, because the exception needs the text
        // afterwards. SQLite may leave the pointer null, in which case the connection's last error
        // is used; sqlite3_free accepts null.
        std::string texto = mensaje != nullptr ? mensaje : sqlite3_errmsg(con.nativo());
        sqlite3_free(mensaje);
        throw conexion::Error(texto);
    }
}

void asignar_carteras_por_defecto(CursorSQLite& cur) {
    // The accounts are fetched in full first, since the loop body reuses the same cursor for its
    // own statements.
    for (const auto& cuenta : cur.execute("SELECT id FROM cuenta ORDER BY id").fetchall()) {
        Valor cuenta_id = cuenta[0];
        // MIN without GROUP BY returns one row even when the account has no wallets, with null in
        // it. The test that decides is therefore the one for null, not the one for a missing row.
        auto primera = cur.execute("SELECT MIN(id) FROM carteras WHERE cuenta_id = %s", {cuenta_id})
                           .fetchone();
        Valor cartera_id = primera ? (*primera)[0] : Valor();
        // The insert happens only for an account without wallets, so it cannot collide with the
        // unique pair of account and wallet name.
        if (cartera_id.nulo()) {
            cur.execute(
                "INSERT INTO carteras (cuenta_id, nombre, tipo) VALUES (%s, 'Efectivo', "
                "'efectivo')",
                {cuenta_id});
            cartera_id = Valor(static_cast<long long>(cur.lastrowid()));
        }
        // Only rows without a wallet are touched, so wallets already chosen survive each later
        // run.
        cur.execute(
            "UPDATE movimientos SET cartera_id = %s WHERE cuenta_id = %s AND cartera_id IS NULL",
            {cartera_id, cuenta_id});
        cur.execute(
            "UPDATE pagos_recurrentes SET cartera_id = %s WHERE cuenta_id = %s AND cartera_id IS "
            "NULL",
            {cartera_id, cuenta_id});
    }
}

}  // namespace

// Holds the write lock from the first statement to the commit. An exception on the way skips the
// commit, and nothing of the upgrade remains.
void comprobar_tablas() {
    auto con = conexion::conectar();
    auto cur = con->cursor();
    // One transaction for the whole upgrade: DDL is transactional in SQLite, so a failure
    // anywhere rolls back the new lots table together with its backfill.
    cur.execute("BEGIN IMMEDIATE");

    ejecutar_guion(*con, kTablasLibro);
    agregar_columnas(
        cur, "movimientos",
        {{"ticket_id", "TEXT"}, {"cartera_id", "INTEGER"}, {"cartera_destino_id", "INTEGER"}});

    ejecutar_guion(*con, kTablaProductos);
    agregar_columnas(cur, "productos",
                     {{"fecha_caducidad", "TEXT"}, {"proveedor", "TEXT NOT NULL DEFAULT ''"}});

    // Must be read before the next script, which creates the table and would make the answer
    // always true. That would skip the copy of existing stock into lots.
    bool habia_lotes = existe_tabla(cur, "lotes_producto");
    ejecutar_guion(*con, kTablaLotes);
    agregar_columnas(cur, "lotes_producto", {{"costo", "REAL"}});
    if (!habia_lotes) {
        // Each product with stock gets one opening lot: stock 12 becomes a lot of 12 with the
        // product's expiry date and cost, and stock 0 gets none. Run a second time, it would
        // duplicate the lots, hence the test above.
        cur.execute(
            "INSERT INTO lotes_producto (producto_id, cantidad, fecha_caducidad, cuenta_id, costo) "
            "SELECT id, stock, fecha_caducidad, cuenta_id, costo FROM productos WHERE stock > 0 "
            "ORDER BY id");
    }

    ejecutar_guion(*con, kTablaMovimientosInventario);
    agregar_columnas(cur, "movimientos_inventario",
                     {{"descuento", "REAL NOT NULL DEFAULT 0"},
                      {"unidad", "TEXT NOT NULL DEFAULT 'pieza'"},
                      {"ticket_id", "TEXT"},
                      {"costo_real", "REAL"}});

    ejecutar_guion(*con, kTablasPlan);
    // Handled apart from agregar_columnas because the values must be filled just once, when the
    // column is added. Characters 9 and 10 of a "YYYY-MM-DD" text are the day, so a next date
    // ending in "-05" gives 5. A new table already has the column and skips this.
    if (!columnas(cur, "pagos_recurrentes").contains("dia_anclaje")) {
        cur.execute("ALTER TABLE pagos_recurrentes ADD COLUMN dia_anclaje INTEGER");
        cur.execute(
            "UPDATE pagos_recurrentes SET dia_anclaje = CAST(substr(siguiente_fecha, 9, 2) AS "
            "INTEGER)");
    }
    // Old payments get null here, and asignar_carteras_por_defecto gives them a wallet further
    // down.
    agregar_columnas(cur, "pagos_recurrentes", {{"cartera_id", "INTEGER"}});

    ejecutar_guion(*con, kTablasMetas);
    // The default makes contributions saved before withdrawals existed count as 'aporte'.
    agregar_columnas(
        cur, "aportes_meta",
        {{"tipo", "TEXT NOT NULL DEFAULT 'aporte' CHECK (tipo IN ('aporte', 'retiro'))"}});

    ejecutar_guion(*con, kTablasImportacion);
    // Has to follow every agregar_columnas call: the indexes name ticket_id, cartera_id and
    // cartera_destino_id, and creating one on a missing column would fail the whole upgrade.
    ejecutar_guion(*con, kIndices);
    // Needs the wallet columns of both movimientos and pagos_recurrentes, so it comes after they
    // are added.
    asignar_carteras_por_defecto(cur);

    con->commit();
    // Closed before the migration below, which works in a transaction of its own.
    _cerrar_conexion(con.get(), &cur);

    // Its result is not looked at: a failed hash leaves the finished schema in place, and the next
    // run tries the remaining plain texts again.
    migrar_contrasenas_existentes();
}

}  // namespace logica
