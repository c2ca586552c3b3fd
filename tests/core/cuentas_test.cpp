/*
 * Exercises account creation, sign-in, editing, password reset and password migration against a
 * real database in a per-test folder, then inspects the stored rows with direct SQL. Accounts come
 * either from crear_cuenta, the path under test, or from nueva_cuenta, which writes the rows
 * itself with a cheap hash. Failures inside the logic functions are printed and reported through
 * return values, so several tests capture standard output and compare its text. BorradoSeguro goes
 * below SQL and searches the raw bytes of the database file for passwords that should be gone.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>
#include <iterator>

#include "conexion/rutas.hpp"
#include "entorno.hpp"
#include "logica/carteras.hpp"
#include "logica/categorias.hpp"
#include "logica/contrasenas.hpp"
#include "logica/cuentas.hpp"
#include "logica/esquema.hpp"

namespace {

using logica::ResultadoRestablecer;
using prueba::Entorno;
using prueba::hash_rapido;

class Cuentas : public Entorno {
  protected:
    // Opening the stream truncates the file, so each call replaces the previous key. The temporary
    // stream closes at the end of the statement, which puts the text on disk before the next call
    // reads it. Spaces around the value are written as given, and the reset test relies on that.
    void fijar_clave_maestra(const std::string& valor) {
        std::ofstream(conexion::RUTA_CONFIG()) << "[admin]\nmaster_key = " << valor << "\n";
    }
    std::string contrasena_de(std::int64_t id) {
        return consultar_uno("SELECT contrasena FROM cuenta WHERE id = %s", {id}).texto();
    }
};

TEST_F(Cuentas, CrearCuentaDejaCarteraCategoriasYUnHashQueInicia) {
    ASSERT_TRUE(logica::crear_cuenta("Ana María", 0, "clave ñ 🙂"));
    EXPECT_EQ(logica::obtener_ultimo_error(), "");
    auto id = logica::buscar("Ana María", "clave ñ 🙂");
    ASSERT_TRUE(id);
    // Cost 12 tells this hash from the cost-4 ones of the fixture. The full length is 60: 7
    // characters of prefix and cost, 22 of salt and 31 of digest.
    EXPECT_TRUE(contrasena_de(*id).starts_with("$2b$12$"));
    EXPECT_EQ(contrasena_de(*id).size(), 60u);
    EXPECT_FALSE(logica::buscar("Ana María", "otra"));
    // Sign-in matches the name exactly: a trailing space or a different case finds no account. The
    // administrator's reset is looser, as a later test shows.
    EXPECT_FALSE(logica::buscar("Ana María ", "clave ñ 🙂"));
    EXPECT_FALSE(logica::buscar("ana maría", "clave ñ 🙂"));

    auto carteras = logica::leer_carteras(*id);
    ASSERT_EQ(carteras.size(), 1u);
    EXPECT_EQ(carteras[0].nombre, "Efectivo");
    EXPECT_EQ(carteras[0].tipo, "efectivo");
    EXPECT_EQ(carteras[0].saldo, 0.0);
    EXPECT_EQ(logica::leer_categorias(*id).size(), logica::CATEGORIAS_POR_DEFECTO.size());

    auto datos = logica::obtenerDatos(*id);
    ASSERT_EQ(datos.size(), 1u);
    EXPECT_EQ(datos[0].nombre, "Ana María");
    EXPECT_EQ(datos[0].edad, 0);
    EXPECT_TRUE(logica::obtenerDatos(*id + 1).empty());
}

TEST_F(Cuentas, CrearCuentaFallidaNoDejaNadaYGuardaElError) {
    // The trigger below needs the carteras table, and no account has been created yet that would
    // have made it.
    logica::comprobar_tablas();
    // ABORT undoes only the statement that fired the trigger and leaves the transaction open. The
    // zero counts at the end therefore hold only if crear_cuenta leaves none of its other inserts
    // behind. The trigger's message is also what must reach the printed and the stored error.
    ejecutar(
        "CREATE TRIGGER sin_carteras BEFORE INSERT ON carteras "
        "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(logica::crear_cuenta("ana", 0, "x"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error al crear cuenta: disco lleno\n");
    EXPECT_EQ(logica::obtener_ultimo_error(), "disco lleno");
    EXPECT_EQ(consultar_uno("SELECT COUNT(*) FROM cuenta").entero(), 0);
    EXPECT_EQ(consultar_uno("SELECT COUNT(*) FROM categorias").entero(), 0);
}

TEST_F(Cuentas, SoloSePruebaLaPrimeraCuentaDeUnNombre) {
    auto primera = nueva_cuenta("luis");
    auto segunda = nueva_cuenta("luis");
    // Names are not unique, so the second row gets its own password. "otra" is then right for the
    // second account only, and the refusal below shows that the search stops at the first.
    ejecutar("UPDATE cuenta SET contrasena = %s WHERE id = %s", {hash_rapido("otra"), segunda});
    EXPECT_EQ(logica::buscar("luis", "clave123"), primera);
    EXPECT_EQ(logica::buscar("luis", "otra"), std::nullopt);
}

TEST_F(Cuentas, PrefijosBcryptAceptadosYValoresAlmacenadosQueNoInician) {
    auto id = nueva_cuenta("eva");
    std::string hash = contrasena_de(id);
    // The first four characters are the prefix, so substr(4) keeps cost, salt and digest. The
    // three prefixes give the same digest for a short ASCII password, which is why swapping them
    // must not break sign-in.
    for (const char* prefijo : {"$2a$", "$2y$", "$2b$"}) {
        ejecutar("UPDATE cuenta SET contrasena = %s WHERE id = %s", {prefijo + hash.substr(4), id});
        EXPECT_EQ(logica::buscar("eva", "clave123"), id) << prefijo;
    }
    ejecutar("UPDATE cuenta SET contrasena = 'clave123' WHERE id = %s", {id});
    EXPECT_FALSE(logica::buscar("eva", "clave123"));  // plain text is never compared

    // This value has a bcrypt prefix but no cost or salt, so it gets as far as verification and
    // fails there. The error must be printed and turned into a refused sign-in, not thrown to the
    // caller.
    ejecutar("UPDATE cuenta SET contrasena = '$2b$roto' WHERE id = %s", {id});
    testing::internal::CaptureStdout();
    EXPECT_FALSE(logica::buscar("eva", "clave123"));
    EXPECT_TRUE(testing::internal::GetCapturedStdout().starts_with("Error al buscar cuenta: "));
}

TEST_F(Cuentas, ContrasenasLargasCuentanSusPrimeros72Bytes) {
    // bcrypt uses at most 72 bytes. The base fills them exactly, so the four extra bytes change
    // nothing, while dropping one byte leaves 71 and a different digest.
    std::string base(72, 'a');
    std::string hash = hash_rapido(base);
    EXPECT_TRUE(logica::verificar_contrasena(base + "bbbb", hash));
    EXPECT_FALSE(logica::verificar_contrasena(base.substr(1), hash));
    // The explicit length keeps the NUL inside the string; built from the literal alone it would
    // be just "a". A C-string hash function would stop there too, so such a password is refused
    // instead of being shortened.
    EXPECT_THROW(logica::_hash_contrasena(std::string("a\0b", 3)), logica::ErrorContrasena);
    // Only the prefix is examined: this text is far too short to be a hash and still counts as
    // one.
    EXPECT_TRUE(logica::_es_hash_bcrypt("$2y$04$x"));
    EXPECT_FALSE(logica::_es_hash_bcrypt("$2x$04$x"));
    EXPECT_FALSE(logica::_es_hash_bcrypt(""));
}

TEST_F(Cuentas, ContrasenasNuevasDeMasDe72BytesSeRechazan) {
    // 81 bytes, with the differing "X" well beyond the 72 that bcrypt reads.
    std::string larga = std::string(80, 'a') + "X";
    EXPECT_TRUE(logica::contrasena_cabe(std::string(72, 'a')));
    EXPECT_FALSE(logica::contrasena_cabe(std::string(73, 'a')));

    testing::internal::CaptureStdout();
    EXPECT_FALSE(logica::crear_cuenta("ana", 0, larga));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string("Error al crear cuenta: ") + logica::TEXTO_CONTRASENA_LARGA + "\n");
    EXPECT_EQ(logica::obtener_ultimo_error(), logica::TEXTO_CONTRASENA_LARGA);
    EXPECT_EQ(consultar_uno("SELECT COUNT(*) FROM cuenta").entero(), 0);

    auto id = nueva_cuenta("ana");
    std::string antes = contrasena_de(id);
    // The reset below needs a correct key, otherwise it would end as clave_invalida before the
    // length of the password mattered.
    fijar_clave_maestra("k");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(logica::editarCuenta("ana", 0, larga, id));
    EXPECT_EQ(logica::restablecer_contrasena_admin("ana", larga, "k"), ResultadoRestablecer::fallo);
    // One capture spans both calls, so the messages must appear in call order: the edit first,
    // then the reset.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string("Error al editar cuenta: ") + logica::TEXTO_CONTRASENA_LARGA +
                  "\nError al restablecer contrasena: " + logica::TEXTO_CONTRASENA_LARGA + "\n");
    EXPECT_EQ(contrasena_de(id), antes);

    // A long plain password left by older data is still upgraded and keeps signing in.
    ejecutar("UPDATE cuenta SET contrasena = %s WHERE id = %s", {larga, id});
    ASSERT_TRUE(logica::migrar_contrasenas_existentes());
    EXPECT_TRUE(logica::_es_hash_bcrypt(contrasena_de(id)));
    EXPECT_EQ(logica::buscar("ana", larga), id);
}

// Accounts placed directly, and SQLite leaving deleted bytes in place, as it does when built
// without secure delete. Rows stored after a row keep it away from the page's free gap, where a
// freed row would be written over anyway.
extern "C" int sin_borrado_seguro(sqlite3* db, const char**, const sqlite3_api_routines*) {
    // SQLite runs this for each connection as it opens, and a nonzero result makes the opening
    // fail, so an error here cannot pass unnoticed.
    return sqlite3_exec(db, "PRAGMA secure_delete = OFF", nullptr, nullptr, nullptr);
}
class BorradoSeguro : public Cuentas {
  protected:
    // The hook must be registered before the first connection opens, because secure_delete is a
    // setting of each connection. The base SetUp only prepares the folder and the clock, and
    // comprobar_tablas is the first call here to open the database.
    void SetUp() override {
        Cuentas::SetUp();
        // SQLite declares the parameter as a function without arguments but calls it with the
        // three that sin_borrado_seguro takes, hence the cast.
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(sin_borrado_seguro));
        logica::comprobar_tablas();
    }
    void TearDown() override {
        // The registration belongs to the whole process. Left in place, it would change the
        // connections of every later test.
        sqlite3_reset_auto_extension();
        Cuentas::TearDown();
    }
    std::int64_t anadir(const std::string& nombre, const std::string& contrasena) {
        ejecutar("INSERT INTO cuenta (nombre, edad, contrasena) VALUES (%s, 0, %s)",
                 {nombre, contrasena});
        // The row just added has the highest id, since these tests insert accounts one after
        // another and delete none.
        return consultar_uno("SELECT MAX(id) FROM cuenta").entero();
    }
    // Reads the file as plain bytes, so it also finds text in freed space that no query would
    // return.
    bool en_archivo(const std::string& texto) {
        std::ifstream archivo(base_ / "datos.db", std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(archivo), {}};
        return bytes.find(texto) != std::string::npos;
    }
};

TEST_F(BorradoSeguro, LaContrasenaPlanaMejoradaNoQuedaEnElArchivo) {
    std::int64_t ana = anadir("ana", "plano-secreto-7");
    anadir("eva", hash_rapido("clave123"));
    // Shows that the search can find the text at all; without this, the check after the migration
    // could pass for the wrong reason.
    ASSERT_TRUE(en_archivo("plano-secreto-7"));
    ASSERT_TRUE(logica::migrar_contrasenas_existentes());
    EXPECT_FALSE(en_archivo("plano-secreto-7"));
    EXPECT_EQ(logica::buscar("ana", "plano-secreto-7"), ana);
}

TEST_F(BorradoSeguro, ElHashAnteriorNoQuedaEnElArchivo) {
    std::int64_t ana = anadir("ana", hash_rapido("clave123"));
    // The same password gets a different salt here, so finding ana's old hash later cannot be a
    // match on eva's row.
    anadir("eva", hash_rapido("clave123"));
    // A longer name moves the row.
    std::string anterior = contrasena_de(ana);
    ASSERT_TRUE(logica::editarCuenta("ana maria", 0, "segunda-clave", ana));
    EXPECT_FALSE(en_archivo(anterior));
}

TEST_F(Cuentas, EditarCuentaInexistenteDaVerdaderoYNoCambiaNada) {
    auto id = nueva_cuenta("ana");
    std::string antes = contrasena_de(id);
    // No account has this id, so the update touches no row. The true result means that nothing
    // failed, not that something changed.
    EXPECT_TRUE(logica::editarCuenta("otro", 30, "nueva", id + 100));
    EXPECT_EQ(contrasena_de(id), antes);
    EXPECT_EQ(logica::obtenerDatos(id)[0].nombre, "ana");
}

TEST_F(Cuentas, RestablecerConClaveMaestra) {
    auto id = nueva_cuenta("ana");
    std::string antes = contrasena_de(id);

    // No key configured: every attempt is refused, whatever is entered.
    EXPECT_EQ(logica::restablecer_contrasena_admin("ana", "n", ""),
              ResultadoRestablecer::clave_invalida);
    // A key made only of spaces counts as no key, even when the same spaces are entered.
    fijar_clave_maestra("   ");
    EXPECT_EQ(logica::restablecer_contrasena_admin("ana", "n", "   "),
              ResultadoRestablecer::clave_invalida);

    fijar_clave_maestra("  Maestra1  ");
    struct Caso {
        const char* nombre;
        const char* clave;
        ResultadoRestablecer esperado;
    };
    // The key is checked before the name: an unknown account with a wrong key reports the key,
    // which does not reveal whether the account exists. Case matters in the key, but the spaces
    // around it do not, so " Maestra1 " passes and the unknown name is what gets reported.
    for (auto [nombre, clave, esperado] : {
             Caso{"nadie", "mala", ResultadoRestablecer::clave_invalida},
             Caso{"ana", "maestra1", ResultadoRestablecer::clave_invalida},
             Caso{"nadie", " Maestra1 ", ResultadoRestablecer::cuenta_no_encontrada},
         }) {
        EXPECT_EQ(logica::restablecer_contrasena_admin(nombre, "n", clave), esperado)
            << nombre << clave;
    }
    EXPECT_EQ(contrasena_de(id), antes);

    // The configured key may itself be a bcrypt hash. It was made from "Maestra1" without spaces,
    // so the entry has to be trimmed before it is verified. The name is trimmed as well and its
    // ASCII case ignored, so "  ANA " reaches "ana".
    fijar_clave_maestra(hash_rapido("Maestra1"));
    EXPECT_EQ(logica::restablecer_contrasena_admin("  ANA ", "nueva clave", "  Maestra1 "),
              ResultadoRestablecer::restablecida);
    EXPECT_TRUE(contrasena_de(id).starts_with("$2b$12$"));
    EXPECT_EQ(logica::buscar("ana", "nueva clave"), id);
}

TEST_F(Cuentas, NombresConAcentosDebenCoincidirEnMayusculas) {
    nueva_cuenta("Érika");
    fijar_clave_maestra("k");
    // The key is right, so the name alone decides. Case is ignored for ASCII letters but not for É
    // and é.
    EXPECT_EQ(logica::restablecer_contrasena_admin("érika", "n", "k"),
              ResultadoRestablecer::cuenta_no_encontrada);
}

TEST_F(Cuentas, SesionGuardadaNoConservaNada) {
    auto id = nueva_cuenta("ana");
    // Saving reports success, yet no session is active afterwards. checar_sesion still returns the
    // account because it is given the id directly.
    EXPECT_TRUE(logica::guardarSesion(id));
    EXPECT_FALSE(logica::cerrarSesion(std::nullopt));
    EXPECT_EQ(logica::obtener_sesion_activa(), std::nullopt);
    auto filas = logica::checar_sesion(id);
    ASSERT_EQ(filas.size(), 1u);
    EXPECT_EQ(filas[0].nombre, "ana");
}

}  // namespace
