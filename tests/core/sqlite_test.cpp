#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <vector>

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

namespace {

// A connection closed by a call waits for the next call of its thread; these tests tell which
// one a call got by the SQLite handle, compared while the first is still open.
class ConexionGuardada : public Entorno {
  protected:
    void crear_con_valor(const std::filesystem::path& ruta, int valor) {
        conexion::ConexionSQLite con(ruta);
        auto cur = con.cursor();
        cur.execute("CREATE TABLE t (v INTEGER)");
        cur.execute("INSERT INTO t VALUES (%s)", {valor});
        con.commit();
    }
    // What a new call reads from datos.db: the value of t, or no value when t is missing.
    std::optional<std::int64_t> valor_leido() {
        auto con = conexion::conectar();
        auto cur = con->cursor();
        try {
            return (*cur.execute("SELECT v FROM t").fetchone())[0].entero();
        } catch (const conexion::Error&) {
            return std::nullopt;
        }
    }
};

TEST_F(ConexionGuardada, LaSiguienteLlamadaTomaLaMismaSiElArchivoNoCambio) {
    crear_con_valor(base_ / "datos.db", 1);
    sqlite3* primera = nullptr;
    {
        auto con = conexion::conectar();
        primera = con->nativo();
        EXPECT_EQ((*con->cursor().execute("SELECT v FROM t").fetchone())[0].entero(), 1);
    }
    auto con = conexion::conectar();
    EXPECT_EQ(con->nativo(), primera);
    // Taken: a call made while it is in use gets one of its own.
    auto otra = conexion::conectar();
    EXPECT_NE(otra->nativo(), primera);
}

// A backup restored by hand or by another program: renamed over datos.db, copied onto it, or
// datos.db removed. The next call reads the file that is there now.
TEST_F(ConexionGuardada, LaSiguienteLlamadaVeElArchivoReemplazado) {
    const auto datos = base_ / "datos.db";
    const auto otro = base_ / "otro.db";
    struct Caso {
        const char* nombre;
        std::function<void()> reemplazar;
        std::optional<std::int64_t> esperado;
    };
    const std::vector<Caso> casos = {
        {"renombrado encima", [&] { std::filesystem::rename(otro, datos); }, 2},
        {"copiado encima",
         [&] {
             std::filesystem::copy_file(otro, datos,
                                        std::filesystem::copy_options::overwrite_existing);
         },
         2},
        {"borrado", [&] { std::filesystem::remove(datos); }, std::nullopt},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        std::filesystem::remove(datos);
        crear_con_valor(datos, 1);
        ASSERT_EQ(valor_leido(), 1);  // the connection of this call is kept
        crear_con_valor(otro, 2);
        caso.reemplazar();
        EXPECT_EQ(valor_leido(), caso.esperado);
        std::filesystem::remove(otro);
    }
}

// Whatever the last call left behind (a transaction, rows half read, an exception on the way
// out, a cursor kept past the end) the next call finds none of it.
TEST_F(ConexionGuardada, LaSiguienteLlamadaLaRecibeLimpia) {
    crear_con_valor(base_ / "datos.db", 1);
    std::optional<conexion::CursorSQLite> sobrante;
    sqlite3* db = nullptr;
    try {
        auto con = conexion::conectar();
        db = con->nativo();
        auto cur = con->cursor();
        cur.execute("INSERT INTO t VALUES (2)");
        sobrante.emplace(con->cursor());
        sobrante->execute("SELECT v FROM t UNION ALL SELECT 3");
        ASSERT_TRUE(sobrante->fetchone());
        throw std::runtime_error("fallo a mitad");
    } catch (const std::runtime_error&) {
    }
    auto con = conexion::conectar();
    ASSERT_EQ(con->nativo(), db);
    EXPECT_FALSE(con->en_transaccion());
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s)) {
        EXPECT_FALSE(sqlite3_stmt_busy(s)) << sqlite3_sql(s);
    }
    EXPECT_EQ(con->cursor().execute("SELECT COUNT(*) FROM t").fetchone()->at(0).entero(), 1);
    // The cursor of the closed call neither runs nor reads from the connection now in use.
    EXPECT_FALSE(sobrante->fetchone());
    EXPECT_THROW(sobrante->execute("SELECT 1"), conexion::Error);
    sobrante.reset();
    EXPECT_EQ(con->cursor().execute("SELECT v FROM t").fetchall().size(), 1u);
}

// A setting a call changed on its connection does not reach the next call.
TEST_F(ConexionGuardada, UnAjusteDeUnaLlamadaNoPasaALaSiguiente) {
    auto ajuste = [](const char* pragma) {
        auto con = conexion::conectar();
        return con->cursor().execute(std::string("PRAGMA ") + pragma).fetchone()->at(0).entero();
    };
    const std::int64_t cache = ajuste("cache_size");
    {
        auto con = conexion::conectar();
        con->cursor().execute("PRAGMA cache_size = 1234");
    }
    EXPECT_EQ(ajuste("cache_size"), cache);
    EXPECT_EQ(ajuste("foreign_keys"), 1);
}

// Each thread keeps its own: a connection one thread closed is never given to another, and
// threads writing at once each see all of their own rows.
TEST_F(ConexionGuardada, CadaHiloGuardaLaSuya) {
    crear_con_valor(base_ / "datos.db", 0);
    std::promise<sqlite3*> del_hilo;
    std::promise<void> fin;
    std::thread hilo([&] {
        sqlite3* db = nullptr;
        {
            auto con = conexion::conectar();
            db = con->nativo();
        }
        del_hilo.set_value(db);
        fin.get_future().wait();
    });
    sqlite3* guardada_en_hilo = del_hilo.get_future().get();
    {
        auto con = conexion::conectar();
        EXPECT_NE(con->nativo(), guardada_en_hilo);
    }
    fin.set_value();
    hilo.join();

    constexpr int kFilas = 50;
    auto escribir = [](int valor) {
        for (int i = 0; i < kFilas; ++i) {
            auto con = conexion::conectar();
            auto cur = con->cursor();
            cur.execute("BEGIN IMMEDIATE");
            cur.execute("INSERT INTO t VALUES (%s)", {valor});
            con->commit();
            cur.execute("SELECT COUNT(*) FROM t WHERE v = %s", {valor});
            ASSERT_EQ(cur.fetchone()->at(0).entero(), i + 1);
        }
    };
    std::thread otro(escribir, 7);
    escribir(8);
    otro.join();
    EXPECT_EQ(consultar_uno("SELECT COUNT(*) FROM t").entero(), 2 * kFilas + 1);
}

}  // namespace
