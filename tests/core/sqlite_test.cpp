#include <gtest/gtest.h>

#include "conexion/sqlite.hpp"
#include "entorno.hpp"

namespace {

using conexion::Valor;
using prueba::Entorno;

class Sqlite : public Entorno {};

TEST_F(Sqlite, MarcadoresSeEnlazanEnOrdenYNoSeFormatean) {
    auto con = abrir();
    auto cur = con->cursor();
    auto fila = cur.execute("SELECT %s, %s, %s", {1, "x'); DROP TABLE t; --", 2.5}).fetchone();
    ASSERT_TRUE(fila);
    EXPECT_EQ((*fila)[0], Valor(1));
    EXPECT_EQ((*fila)[1], Valor("x'); DROP TABLE t; --"));
    EXPECT_EQ((*fila)[2], Valor(2.5));
    EXPECT_EQ(conexion::traducir_marcadores("a %s b %s"), "a ? b ?");
}

TEST_F(Sqlite, TransaccionImplicitaSoloAntesDeCambiarDatos) {
    auto con = abrir();
    auto cur = con->cursor();
    cur.execute("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, v TEXT)");
    EXPECT_FALSE(con->en_transaccion());
    cur.execute("SELECT * FROM t");
    EXPECT_FALSE(con->en_transaccion());
    cur.execute("INSERT INTO t (v) VALUES (%s)", {"a"});
    EXPECT_TRUE(con->en_transaccion());
    EXPECT_EQ(cur.lastrowid(), 1);
    con->commit();
    EXPECT_FALSE(con->en_transaccion());

    // Closing with an open transaction discards it.
    cur.execute("INSERT INTO t (v) VALUES ('b')");
    con->close();
    EXPECT_FALSE(con->is_connected());
    EXPECT_EQ(consultar_uno("SELECT COUNT(*) FROM t").entero(), 1);
}

TEST_F(Sqlite, BeginImmediatePasaTalCual) {
    auto con = abrir();
    auto cur = con->cursor();
    cur.execute("CREATE TABLE t (v)");
    cur.execute("BEGIN IMMEDIATE");
    EXPECT_TRUE(con->en_transaccion());
    cur.execute("INSERT INTO t VALUES (1)");
    con->rollback();
    EXPECT_EQ(consultar_uno("SELECT COUNT(*) FROM t").entero(), 0);
}

TEST_F(Sqlite, ErroresLlevanElTextoDeSqlite) {
    auto con = abrir();
    auto cur = con->cursor();
    try {
        cur.execute("SELECT * FROM no_existe");
        FAIL();
    } catch (const conexion::Error& e) {
        EXPECT_STREQ(e.what(), "no such table: no_existe");
    }
    EXPECT_THROW(cur.execute("SELECT %s", {}), conexion::Error);
}

TEST_F(Sqlite, FilasSeLeenPorPosicionConNulos) {
    auto con = abrir();
    auto cur = con->cursor();
    cur.execute("SELECT 1, NULL, 'texto', 2.5 UNION ALL SELECT 2, 3, '', 0");
    auto filas = cur.fetchall();
    ASSERT_EQ(filas.size(), 2u);
    EXPECT_TRUE(filas[0][1].nulo());
    EXPECT_EQ(filas[0][1].entero_opt(), std::nullopt);
    EXPECT_EQ(filas[1][1].entero_opt(), 3);
    EXPECT_EQ(filas[0][2].texto(), "texto");
    EXPECT_DOUBLE_EQ(filas[0][3].real(), 2.5);
    EXPECT_FALSE(cur.fetchone());
}

// A cursor keeps the statements it prepared and runs them again: each run starts afresh with
// its own parameters, a run left half-read holds no lock, and a changed table is seen.
TEST_F(Sqlite, SentenciasGuardadasSeRepitenSinArrastrarNada) {
    auto con = abrir();
    auto cur = con->cursor();
    cur.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)");
    for (int i = 1; i <= 3; ++i) {
        cur.execute("INSERT INTO t (id, v) VALUES (%s, %s)", {i, "v" + std::to_string(i)});
        EXPECT_EQ(cur.lastrowid(), i);
    }
    con->commit();
    const char* mayores = "SELECT id FROM t WHERE id > %s ORDER BY id";
    EXPECT_EQ(cur.execute(mayores, {1}).fetchall().size(), 2u);
    EXPECT_EQ(cur.execute(mayores, {2}).fetchall().size(), 1u);

    // Left after its first row, then run again: from the first row.
    EXPECT_EQ((*cur.execute(mayores, {0}).fetchone())[0].entero(), 1);
    EXPECT_EQ((*cur.execute(mayores, {0}).fetchone())[0].entero(), 1);
    cur.execute(mayores, {0});
    cur.fetchone();
    cur.execute("SELECT 1");  // the half-read run ends here and leaves no read lock behind
    auto otra = abrir();
    auto escritor = otra->cursor();
    escritor.execute("INSERT INTO t (id, v) VALUES (4, 'v4')");
    otra->commit();
    EXPECT_EQ(cur.execute(mayores, {0}).fetchall().size(), 4u);

    cur.execute("ALTER TABLE t ADD COLUMN w TEXT DEFAULT 'w'");
    auto fila = cur.execute("SELECT * FROM t WHERE id = %s", {1}).fetchone();
    ASSERT_TRUE(fila);
    EXPECT_EQ(fila->size(), 3u);

    // A moved cursor keeps working, the moved-from one is never used again.
    auto movido = std::move(cur);
    EXPECT_EQ(movido.execute(mayores, {3}).fetchall().size(), 1u);
}

}  // namespace
