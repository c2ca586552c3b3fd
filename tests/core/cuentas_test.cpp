#include <gtest/gtest.h>

#include <fstream>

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
    EXPECT_TRUE(contrasena_de(*id).starts_with("$2b$12$"));
    EXPECT_EQ(contrasena_de(*id).size(), 60u);
    EXPECT_FALSE(logica::buscar("Ana María", "otra"));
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
    logica::comprobar_tablas();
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
    ejecutar("UPDATE cuenta SET contrasena = %s WHERE id = %s", {hash_rapido("otra"), segunda});
    EXPECT_EQ(logica::buscar("luis", "clave123"), primera);
    EXPECT_EQ(logica::buscar("luis", "otra"), std::nullopt);
}

TEST_F(Cuentas, PrefijosBcryptAceptadosYValoresAlmacenadosQueNoInician) {
    auto id = nueva_cuenta("eva");
    std::string hash = contrasena_de(id);
    for (const char* prefijo : {"$2a$", "$2y$", "$2b$"}) {
        ejecutar("UPDATE cuenta SET contrasena = %s WHERE id = %s", {prefijo + hash.substr(4), id});
        EXPECT_EQ(logica::buscar("eva", "clave123"), id) << prefijo;
    }
    ejecutar("UPDATE cuenta SET contrasena = 'clave123' WHERE id = %s", {id});
    EXPECT_FALSE(logica::buscar("eva", "clave123"));  // plain text is never compared

    ejecutar("UPDATE cuenta SET contrasena = '$2b$roto' WHERE id = %s", {id});
    testing::internal::CaptureStdout();
    EXPECT_FALSE(logica::buscar("eva", "clave123"));
    EXPECT_TRUE(testing::internal::GetCapturedStdout().starts_with("Error al buscar cuenta: "));
}

TEST_F(Cuentas, ContrasenasLargasCuentanSusPrimeros72Bytes) {
    std::string base(72, 'a');
    std::string hash = hash_rapido(base);
    EXPECT_TRUE(logica::verificar_contrasena(base + "bbbb", hash));
    EXPECT_FALSE(logica::verificar_contrasena(base.substr(1), hash));
    EXPECT_THROW(logica::_hash_contrasena(std::string("a\0b", 3)), logica::ErrorContrasena);
    EXPECT_TRUE(logica::_es_hash_bcrypt("$2y$04$x"));
    EXPECT_FALSE(logica::_es_hash_bcrypt("$2x$04$x"));
    EXPECT_FALSE(logica::_es_hash_bcrypt(""));
}

TEST_F(Cuentas, EditarCuentaInexistenteDaVerdaderoYNoCambiaNada) {
    auto id = nueva_cuenta("ana");
    std::string antes = contrasena_de(id);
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
    fijar_clave_maestra("   ");
    EXPECT_EQ(logica::restablecer_contrasena_admin("ana", "n", "   "),
              ResultadoRestablecer::clave_invalida);

    fijar_clave_maestra("  Maestra1  ");
    struct Caso {
        const char* nombre;
        const char* clave;
        ResultadoRestablecer esperado;
    };
    for (auto [nombre, clave, esperado] : {
             Caso{"nadie", "mala", ResultadoRestablecer::clave_invalida},
             Caso{"ana", "maestra1", ResultadoRestablecer::clave_invalida},
             Caso{"nadie", " Maestra1 ", ResultadoRestablecer::cuenta_no_encontrada},
         }) {
        EXPECT_EQ(logica::restablecer_contrasena_admin(nombre, "n", clave), esperado)
            << nombre << clave;
    }
    EXPECT_EQ(contrasena_de(id), antes);

    fijar_clave_maestra(hash_rapido("Maestra1"));
    EXPECT_EQ(logica::restablecer_contrasena_admin("  ANA ", "nueva clave", "  Maestra1 "),
              ResultadoRestablecer::restablecida);
    EXPECT_TRUE(contrasena_de(id).starts_with("$2b$12$"));
    EXPECT_EQ(logica::buscar("ana", "nueva clave"), id);
}

TEST_F(Cuentas, NombresConAcentosDebenCoincidirEnMayusculas) {
    nueva_cuenta("Érika");
    fijar_clave_maestra("k");
    EXPECT_EQ(logica::restablecer_contrasena_admin("érika", "n", "k"),
              ResultadoRestablecer::cuenta_no_encontrada);
}

TEST_F(Cuentas, SesionGuardadaNoConservaNada) {
    auto id = nueva_cuenta("ana");
    EXPECT_TRUE(logica::guardarSesion(id));
    EXPECT_FALSE(logica::cerrarSesion(std::nullopt));
    EXPECT_EQ(logica::obtener_sesion_activa(), std::nullopt);
    auto filas = logica::checar_sesion(id);
    ASSERT_EQ(filas.size(), 1u);
    EXPECT_EQ(filas[0].nombre, "ana");
}

}  // namespace
