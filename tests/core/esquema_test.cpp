/*
 * Checks what comprobar_tablas does with an empty database, with one in the old layout and with
 * one where it fails halfway. The fixture builds the old layout in plain SQL, the tests run the
 * upgrade, and small query helpers read back columns and rows. A dump of rows and table
 * definitions shows whether a second run changes anything. The expected ids depend on the order in
 * which the old rows are inserted.
 */
#include <gtest/gtest.h>

#include "entorno.hpp"
#include "logica/cuentas.hpp"
#include "logica/esquema.hpp"

namespace {

using conexion::Fila;
using prueba::Entorno;

class Esquema : public Entorno {
  protected:
    std::vector<std::string> columnas(const std::string& tabla) {
        auto con = abrir();
        auto cur = con->cursor();
        std::vector<std::string> nombres;
        for (const auto& fila :
             cur.execute("SELECT name FROM pragma_table_info(%s)", {tabla}).fetchall()) {
            nombres.push_back(fila[0].texto());
        }
        return nombres;
    }
    std::vector<Fila> filas(const std::string& sql) {
        auto con = abrir();
        auto cur = con->cursor();
        return cur.execute(sql).fetchall();
    }
    // Every row of every table, to tell whether a run changed anything.
    std::vector<std::vector<Fila>> volcado() {
        std::vector<std::vector<Fila>> todo;
        for (const auto& tabla :
             filas("SELECT name FROM sqlite_master WHERE type IN ('table', 'index') "
                   "ORDER BY name")) {
            // Indexes cannot be read with SELECT, and SQLite's own tables need not have an id
            // column. What remains after this filter must be a table with an id, so an index named
            // without the idx_ prefix would break the dump.
            if (tabla[0].texto().starts_with("sqlite_") || tabla[0].texto().starts_with("idx_")) {
                continue;
            }
            // Sorting by id keeps the comparison independent of the order in which rows happen to
            // be read.
            todo.push_back(filas("SELECT * FROM " + tabla[0].texto() + " ORDER BY id"));
        }
        // The definitions are included too, so a changed column, index or trigger counts as a
        // difference even when the rows are equal.
        todo.push_back(filas("SELECT type, name, sql FROM sqlite_master ORDER BY name"));
        return todo;
    }
    // A database as older versions of the program left it.
    void crear_esquema_antiguo() {
        auto con = abrir();
        auto cur = con->cursor();
        // Tables come before the rows that go into them. Ids follow insertion order and the tests
        // use them as numbers: ana is 1 and beto 2; Banco is wallet 1 and Efectivo 2; arroz, sal
        // and azucar are products 1 to 3.
        for (const char* sql : {
                 "CREATE TABLE cuenta (id INTEGER PRIMARY KEY AUTOINCREMENT, nombre TEXT NOT NULL, "
                 "edad INTEGER NOT NULL, contrasena TEXT NOT NULL)",
                 "CREATE TABLE carteras (id INTEGER PRIMARY KEY AUTOINCREMENT, cuenta_id INTEGER "
                 "NOT NULL, "
                 "nombre TEXT NOT NULL, tipo TEXT NOT NULL, activa INTEGER NOT NULL DEFAULT 1, "
                 "UNIQUE (cuenta_id, nombre))",
                 "CREATE TABLE categorias (id INTEGER PRIMARY KEY AUTOINCREMENT, nombre TEXT NOT "
                 "NULL, "
                 "comentario TEXT DEFAULT '', cuenta_id INTEGER NOT NULL)",
                 "CREATE TABLE movimientos (id INTEGER PRIMARY KEY AUTOINCREMENT, nombre TEXT NOT "
                 "NULL, "
                 "comentario TEXT DEFAULT '', cantidad REAL NOT NULL, tipo TEXT NOT NULL, "
                 "categoria_id INTEGER, cuenta_id INTEGER NOT NULL, "
                 "fecha TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP)",
                 "CREATE TABLE productos (id INTEGER PRIMARY KEY AUTOINCREMENT, nombre TEXT NOT "
                 "NULL, "
                 "codigo TEXT DEFAULT '', precio_venta REAL NOT NULL, costo REAL NOT NULL, "
                 "stock REAL NOT NULL DEFAULT 0, stock_minimo REAL NOT NULL DEFAULT 0, "
                 "unidad TEXT NOT NULL DEFAULT 'pieza', activo INTEGER NOT NULL DEFAULT 1, "
                 "cuenta_id INTEGER NOT NULL)",
                 "CREATE TABLE pagos_recurrentes (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                 "cuenta_id INTEGER NOT NULL, categoria_id INTEGER NOT NULL, nombre TEXT NOT NULL, "
                 "cantidad REAL NOT NULL, tipo TEXT NOT NULL, frecuencia TEXT NOT NULL, "
                 "siguiente_fecha TEXT NOT NULL, activo INTEGER NOT NULL DEFAULT 1)",
                 "CREATE TABLE metas_ahorro (id INTEGER PRIMARY KEY AUTOINCREMENT, cuenta_id "
                 "INTEGER NOT NULL, "
                 "nombre TEXT NOT NULL, objetivo REAL NOT NULL, fecha_objetivo TEXT, "
                 "creada TEXT NOT NULL DEFAULT CURRENT_DATE)",
                 "CREATE TABLE aportes_meta (id INTEGER PRIMARY KEY AUTOINCREMENT, meta_id INTEGER "
                 "NOT NULL, "
                 "cuenta_id INTEGER NOT NULL, cantidad REAL NOT NULL, fecha TEXT NOT NULL DEFAULT "
                 "CURRENT_DATE)",
                 // Account 1 keeps a plain password and has two wallets; account 2 has none.
                 "INSERT INTO cuenta (nombre, edad, contrasena) VALUES ('ana', 30, 'vieja clave'), "
                 "('beto', 0, '')",
                 "INSERT INTO carteras (cuenta_id, nombre, tipo, activa) VALUES (1, 'Banco', "
                 "'banco', 0), "
                 "(1, 'Efectivo', 'efectivo', 1)",
                 "INSERT INTO movimientos (nombre, cantidad, tipo, cuenta_id, fecha) VALUES "
                 "('sueldo', 100, 'ingreso', 1, '2023-01-01 10:00:00'), "
                 "('cafe', 5, 'egreso', 2, '2023-01-02 10:00:00')",
                 "INSERT INTO productos (nombre, precio_venta, costo, stock, cuenta_id) VALUES "
                 "('arroz', 20, 12.5, 12, 1), ('sal', 5, 2, 0, 1), ('azucar', 9, 4, 3.5, 2)",
                 "INSERT INTO pagos_recurrentes (cuenta_id, categoria_id, nombre, cantidad, tipo, "
                 "frecuencia, "
                 "siguiente_fecha) VALUES (1, 1, 'renta', 500, 'egreso', 'mensual', '2024-03-07'), "
                 "(2, 1, 'gym', 30, 'egreso', 'mensual', '2024-01-31')",
                 "INSERT INTO aportes_meta (meta_id, cuenta_id, cantidad) VALUES (1, 1, 50)",
             }) {
            cur.execute(sql);
        }
        // Everything has to be committed before the upgrade runs, as it works on what the database
        // file holds.
        con->commit();
    }
};

TEST_F(Esquema, BaseNuevaTieneLasOnceTablasMasLasDeImportarYElOrdenDeMovimientos) {
    logica::comprobar_tablas();
    // The filter removes SQLite's internal tables, such as the one that keeps the autoincrement
    // counters.
    auto tablas = filas(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
        "ORDER BY name");
    std::vector<std::string> nombres;
    for (const auto& t : tablas) {
        nombres.push_back(t[0].texto());
    }
    // The whole sorted list is compared, so a table added to the schema has to be added here as
    // well.
    EXPECT_EQ(nombres, (std::vector<std::string>{"aportes_meta", "carteras", "categorias", "cuenta",
                                                 "lotes_producto", "mapeos_csv", "metas_ahorro",
                                                 "movimientos", "movimientos_inventario",
                                                 "pagos_recurrentes", "presupuestos", "productos",
                                                 "referencias_importadas"}));
    // The order counts as well as the names. ALTER TABLE appends new columns at the end, so a new
    // database must declare them last to match an upgraded one; the next test expects this same
    // list.
    EXPECT_EQ(columnas("movimientos"),
              (std::vector<std::string>{"id", "nombre", "comentario", "cantidad", "tipo",
                                        "categoria_id", "cuenta_id", "fecha", "ticket_id",
                                        "cartera_id", "cartera_destino_id"}));
    EXPECT_EQ(columnas("movimientos_inventario").back(), "costo_real");
    EXPECT_EQ(columnas("pagos_recurrentes").size(), 11u);
}

TEST_F(Esquema, ActualizaUnaBaseAntiguaYUnaSegundaPasadaNoCambiaNada) {
    crear_esquema_antiguo();
    logica::comprobar_tablas();

    EXPECT_EQ(columnas("movimientos"),
              (std::vector<std::string>{"id", "nombre", "comentario", "cantidad", "tipo",
                                        "categoria_id", "cuenta_id", "fecha", "ticket_id",
                                        "cartera_id", "cartera_destino_id"}));
    // One lot per product with stock, carrying its expiry date and cost.
    auto lotes = filas(
        "SELECT producto_id, cantidad, fecha_caducidad, cuenta_id, costo FROM lotes_producto "
        "ORDER BY id");
    // arroz has 12 in stock at a cost of 12.5 and azucar 3.5 at 4, so each gets a lot. sal has a
    // stock of 0 and gets none. The old table has no expiry date, so that column is null.
    ASSERT_EQ(lotes.size(), 2u);
    EXPECT_EQ(lotes[0], (Fila{1, 12.0, nullptr, 1, 12.5}));
    EXPECT_EQ(lotes[1], (Fila{3, 3.5, nullptr, 2, 4.0}));
    // Anchor day from the next date; default wallet (the lowest id, even if inactive).
    auto pagos = filas("SELECT dia_anclaje, cartera_id FROM pagos_recurrentes ORDER BY id");
    // 2024-03-07 gives day 7. Wallet 1 is Banco, chosen over the active Efectivo because its id is
    // lower.
    EXPECT_EQ(pagos[0], (Fila{7, 1}));
    // beto had no wallet, so the upgrade must have created one. It is found by its properties
    // instead of by an assumed id.
    std::int64_t cartera_beto =
        consultar_uno(
            "SELECT id FROM carteras WHERE cuenta_id = 2 AND nombre = 'Efectivo' "
            "AND tipo = 'efectivo' AND activa = 1")
            .entero();
    // Ids start at 1, so a value above 0 means a row was found; the comparisons below would mean
    // little without it.
    ASSERT_GT(cartera_beto, 0);
    // The next date is 2024-01-31, so the anchor is 31, a day that shorter months do not have.
    EXPECT_EQ(pagos[1], (Fila{31, cartera_beto}));
    // Old movements name no wallet, so each one gets the default wallet of its own account: sueldo
    // goes to ana's and cafe to beto's.
    auto movs = filas("SELECT cartera_id FROM movimientos ORDER BY id");
    EXPECT_EQ(movs[0][0], conexion::Valor(1));
    EXPECT_EQ(movs[1][0], conexion::Valor(cartera_beto));
    // The old contribution row had no type, and the upgrade must give it one.
    EXPECT_EQ(consultar_uno("SELECT tipo FROM aportes_meta").texto(), "aporte");
    // The plain password became a hash that still signs in; the empty one stays empty.
    EXPECT_TRUE(
        consultar_uno("SELECT contrasena FROM cuenta WHERE id = 1").texto().starts_with("$2b$"));
    EXPECT_EQ(consultar_uno("SELECT contrasena FROM cuenta WHERE id = 2").texto(), "");
    EXPECT_EQ(logica::buscar("ana", "vieja clave"), 1);

    // Taken after the first run, so only the second can cause a difference. A duplicate lot or
    // wallet would show up, and so would a password hashed again, because its salt would be new.
    auto antes = volcado();
    logica::comprobar_tablas();
    EXPECT_EQ(volcado(), antes);
}

TEST_F(Esquema, UnaPasadaFallidaNoPierdeElTrasladoDeExistenciasALotes) {
    crear_esquema_antiguo();
    // Adding the missing default wallet fails, after the lots table has been made and filled.
    ejecutar(
        "CREATE TRIGGER falla BEFORE INSERT ON carteras BEGIN SELECT RAISE(ABORT, 'fallo'); END");
    // beto's missing wallet is what fires the trigger. Unlike crear_cuenta, this function lets the
    // database error reach the caller.
    EXPECT_THROW(logica::comprobar_tablas(), conexion::Error);
    // The table itself must be gone, not just its rows. SQLite can roll back CREATE TABLE along
    // with the data, so a failed run can leave the old layout as it was.
    EXPECT_EQ(
        consultar_uno("SELECT COUNT(*) FROM sqlite_master WHERE name = 'lotes_producto'").entero(),
        0);

    ejecutar("DROP TRIGGER falla");
    // With the trigger removed, the retry starts from the old layout and moves the stock of arroz
    // and azucar, hence two lots.
    logica::comprobar_tablas();
    EXPECT_EQ(consultar_uno("SELECT COUNT(*) FROM lotes_producto").entero(), 2);
}

}  // namespace
