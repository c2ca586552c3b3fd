#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "conexion/configuracion.hpp"
#include "conexion/ini.hpp"
#include "conexion/rutas.hpp"
#include "entorno.hpp"
#include "logica/configuracion.hpp"

namespace {

using prueba::Entorno;

class Configuracion : public Entorno {
  protected:
    void escribir_config(const std::string& texto) {
        std::ofstream(conexion::RUTA_CONFIG(), std::ios::binary) << texto;
    }
    std::string leer_config() {
        std::ifstream archivo(conexion::RUTA_CONFIG(), std::ios::binary);
        std::ostringstream texto;
        texto << archivo.rdbuf();
        return texto.str();
    }
};

TEST_F(Configuracion, SinArchivoDaLosValoresPorDefectoYNoLoCrea) {
    auto config = logica::obtener_configuracion();
    EXPECT_EQ(config.nombre, "Fondara");
    EXPECT_EQ(config.moneda, "MXN");
    EXPECT_EQ(config.simbolo, "$");
    EXPECT_EQ(config.logo, "");
    EXPECT_EQ(conexion::obtener_clave_admin(), std::nullopt);
    EXPECT_EQ(logica::obtener_configuracion_inventario().dias_aviso_caducidad, 3);
    EXPECT_FALSE(std::filesystem::exists(conexion::RUTA_CONFIG()));
}

TEST_F(Configuracion, NormalizaAlLeer) {
    escribir_config(
        "[negocio]\nNombre =  Mi Tienda  \nmoneda:  usd \nsimbolo =   \n"
        "logo = /tmp/logo.png\n[admin]\nmaster_key =   \n");
    auto config = logica::obtener_configuracion();
    EXPECT_EQ(config.nombre, "Mi Tienda");
    EXPECT_EQ(config.moneda, "USD");
    EXPECT_EQ(config.simbolo, "$");
    EXPECT_EQ(config.logo, "/tmp/logo.png");
    EXPECT_EQ(conexion::obtener_clave_admin(), std::nullopt);
}

TEST_F(Configuracion, DiasDeAvisoDeCaducidad) {
    struct Caso {
        const char* valor;
        int esperado;
    };
    for (auto [valor, esperado] : {Caso{"-5", 0}, Caso{"letras", 3}, Caso{"2.5", 3}, Caso{" 7 ", 7},
                                   Caso{"", 3}, Caso{"99999999999999999999", 3}}) {
        escribir_config(std::string("[inventario]\ndias_aviso_caducidad = ") + valor + "\n");
        EXPECT_EQ(conexion::obtener_dias_aviso_caducidad(), esperado) << valor;
    }
}

TEST_F(Configuracion, ReescribirConservaOtrasSeccionesEnSuLugarYQuitaComentarios) {
    escribir_config(
        "# instalado por soporte\n[admin]\nMASTER_KEY = secreta\n; otro comentario\n"
        "[negocio]\nnombre = Viejo\nextra = x\n[otra]\nclave: valor\n");
    ASSERT_TRUE(logica::guardar_configuracion("  Nuevo  ", " eur ", " € ", ""));
    EXPECT_EQ(leer_config(),
              "[admin]\nmaster_key = secreta\n\n"
              "[negocio]\nnombre = Nuevo\nextra = x\nmoneda = EUR\nsimbolo = €\nlogo = \n\n"
              "[otra]\nclave = valor\n\n");
    ASSERT_TRUE(logica::guardar_configuracion_inventario("4"));
    EXPECT_EQ(conexion::obtener_clave_admin(), "secreta");
    EXPECT_TRUE(leer_config().ends_with("[inventario]\ndias_aviso_caducidad = 4\n\n"));
}

TEST_F(Configuracion, ArchivoIrregularSeLeeSinPerderLoLegible) {
    // A byte-order mark, a key before any section, a section and a key given twice.
    escribir_config(
        "\xEF\xBB\xBFsuelta = 1\n[negocio]\nnombre = A\n[admin]\nmaster_key = k\n"
        "[negocio]\nnombre = B\nmoneda = cop\n");
    auto config = logica::obtener_configuracion();
    EXPECT_EQ(config.nombre, "B");
    EXPECT_EQ(config.moneda, "COP");
    ASSERT_TRUE(logica::guardar_configuracion("C", "COP", "$"));
    EXPECT_EQ(leer_config(),
              "[negocio]\nnombre = C\nmoneda = COP\nsimbolo = $\nlogo = \n\n"
              "[admin]\nmaster_key = k\n\n");
}

TEST_F(Configuracion, GuardarRechazaCamposEnBlancoSinEscribir) {
    EXPECT_FALSE(logica::guardar_configuracion("  ", "MXN", "$"));
    EXPECT_FALSE(logica::guardar_configuracion("N", "", "$"));
    EXPECT_FALSE(logica::guardar_configuracion("N", "MXN", " "));
    EXPECT_FALSE(std::filesystem::exists(conexion::RUTA_CONFIG()));
    for (const char* dias : {"abc", "-1", "2.5", ""}) {
        EXPECT_FALSE(logica::guardar_configuracion_inventario(dias)) << dias;
    }
    EXPECT_FALSE(std::filesystem::exists(conexion::RUTA_CONFIG()));
    EXPECT_THROW(conexion::guardar_dias_aviso_caducidad("x"), std::invalid_argument);
}

TEST_F(Configuracion, FalloAlEscribirDejaElArchivoIntactoYSinTemporales) {
    // A folder standing where config.ini goes makes the final rename fail.
    std::filesystem::create_directory(conexion::RUTA_CONFIG());
    testing::internal::CaptureStdout();
    EXPECT_FALSE(logica::guardar_configuracion("N", "MXN", "$"));
    EXPECT_TRUE(
        testing::internal::GetCapturedStdout().starts_with("Error al guardar configuracion: "));
    EXPECT_FALSE(logica::guardar_configuracion_inventario("5"));
    EXPECT_TRUE(std::filesystem::is_directory(conexion::RUTA_CONFIG()));
    int archivos = 0;
    for (const auto& entrada : std::filesystem::directory_iterator(base_)) {
        archivos += entrada.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(archivos, 0);
}

}  // namespace
