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

}  // namespace
