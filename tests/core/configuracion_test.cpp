/*
 * Checks how settings are read from and written to an INI file, both through the logica calls and
 * directly on the model that parses it. Reading is lenient: missing or unusable values give
 * defaults, and irregular files keep what can be read. Writing is strict: a refused or failed save
 * must leave what was on disk as it was. A save rewrites the file from the parsed model, so
 * sections it does not know survive while comments do not. The last test also puts a limit on the
 * processor time of a large read.
 */
#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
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
    // Binary mode keeps line ends and the byte-order mark exactly as given. The temporary stream
    // closes at the end of the statement, so the text is on disk before the code under test opens
    // the file.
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
    // Asking for settings must not create the file as a side effect.
    EXPECT_FALSE(std::filesystem::exists(conexion::RUTA_CONFIG()));
}

TEST_F(Configuracion, NormalizaAlLeer) {
    // Keys match whatever their case, and either '=' or ':' separates them from the value. A blank
    // symbol falls back to "$", and a blank master_key counts as no key at all.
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
    // A negative number is raised to 0, while anything that is not a whole number in range gives
    // the default of 3. So "2.5" is not cut to 2, and the twenty nines do not overflow into some
    // other value.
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
    // Keys already present keep their place ("nombre", then "extra") and new ones are added after
    // them. Keys come out in lower case, ':' becomes '=', and a blank line closes each section.
    EXPECT_EQ(leer_config(),
              "[admin]\nmaster_key = secreta\n\n"
              "[negocio]\nnombre = Nuevo\nextra = x\nmoneda = EUR\nsimbolo = €\nlogo = \n\n"
              "[otra]\nclave = valor\n\n");
    ASSERT_TRUE(logica::guardar_configuracion_inventario("4"));
    EXPECT_EQ(conexion::obtener_clave_admin(), "secreta");
    // The section did not exist, so it is appended after the others.
    EXPECT_TRUE(leer_config().ends_with("[inventario]\ndias_aviso_caducidad = 4\n\n"));
}

TEST_F(Configuracion, ArchivoIrregularSeLeeSinPerderLoLegible) {
    // A byte-order mark, a key before any section, a section and a key given twice.
    escribir_config(
        "\xEF\xBB\xBFsuelta = 1\n[negocio]\nnombre = A\n[admin]\nmaster_key = k\n"
        "[negocio]\nnombre = B\nmoneda = cop\n");
    // The repeated [negocio] is merged into the first one and the later value wins, so the name is
    // B and not A.
    auto config = logica::obtener_configuracion();
    EXPECT_EQ(config.nombre, "B");
    EXPECT_EQ(config.moneda, "COP");
    ASSERT_TRUE(logica::guardar_configuracion("C", "COP", "$"));
    // The key before any section is gone, and [negocio] keeps the position of its first
    // appearance.
    EXPECT_EQ(leer_config(),
              "[negocio]\nnombre = C\nmoneda = COP\nsimbolo = $\nlogo = \n\n"
              "[admin]\nmaster_key = k\n\n");
}

TEST_F(Configuracion, GuardarRechazaCamposEnBlancoSinEscribir) {
    EXPECT_FALSE(logica::guardar_configuracion("  ", "MXN", "$"));
    EXPECT_FALSE(logica::guardar_configuracion("N", "", "$"));
    EXPECT_FALSE(logica::guardar_configuracion("N", "MXN", " "));
    EXPECT_FALSE(std::filesystem::exists(conexion::RUTA_CONFIG()));
    // Saving is stricter than reading: "-1" is refused here, although a file that holds a negative
    // number is read as 0.
    for (const char* dias : {"abc", "-1", "2.5", ""}) {
        EXPECT_FALSE(logica::guardar_configuracion_inventario(dias)) << dias;
    }
    EXPECT_FALSE(std::filesystem::exists(conexion::RUTA_CONFIG()));
    // The conexion layer throws for a bad value; the logica call above answers false.
    EXPECT_THROW(conexion::guardar_dias_aviso_caducidad("x"), std::invalid_argument);
}

TEST_F(Configuracion, FalloAlEscribirDejaElArchivoIntactoYSinTemporales) {
    // A folder standing where config.ini goes makes the final rename fail.
    std::filesystem::create_directory(conexion::RUTA_CONFIG());
    testing::internal::CaptureStdout();
    EXPECT_FALSE(logica::guardar_configuracion("N", "MXN", "$"));
    // Only the prefix is compared, because the rest of the message depends on the system.
    EXPECT_TRUE(
        testing::internal::GetCapturedStdout().starts_with("Error al guardar configuracion: "));
    EXPECT_FALSE(logica::guardar_configuracion_inventario("5"));
    EXPECT_TRUE(std::filesystem::is_directory(conexion::RUTA_CONFIG()));
    int archivos = 0;
    // Counts regular files only, so the folder standing in for config.ini is left out and a
    // leftover temporary file would show.
    for (const auto& entrada : std::filesystem::directory_iterator(base_)) {
        archivos += entrada.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(archivos, 0);
}

TEST_F(Configuracion, SaltosDeLineaONulosNoReescribenElArchivo) {
    const std::string original =
        "; soporte\n[admin]\nmaster_key = secreta\n[negocio]\nnombre = Tienda\n";
    escribir_config(original);
    // Written as it is, this would add a second [admin] section, and since the last value wins on
    // reading, master_key would become x.
    const std::string inyeccion = "\n[admin]\nmaster_key = x";
    struct Caso {
        std::string nombre, moneda, simbolo, logo;
    };
    // Each case spoils a single field and keeps the others valid. The symbol is built with an
    // explicit length of 3 because a plain C string would end at the NUL.
    for (const auto& [nombre, moneda, simbolo, logo] : {
             Caso{"Mi Tienda" + inyeccion, "MXN", "$", ""},
             Caso{"Mi Tienda", "MXN\r[admin]", "$", ""},
             Caso{"Mi Tienda", "MXN", std::string("$\0x", 3), ""},
             Caso{"Mi Tienda", "MXN", "$", "/tmp/logo.png" + inyeccion},
         }) {
        SCOPED_TRACE(nombre + "|" + moneda + "|" + simbolo + "|" + logo);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(logica::guardar_configuracion(nombre, moneda, simbolo, logo));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        // The whole text is compared, comment included. Even a rewrite with the same values would
        // drop the "; soporte" line and be noticed.
        EXPECT_EQ(leer_config(), original);
        EXPECT_EQ(conexion::obtener_clave_admin(), "secreta");
    }
    // Line breaks around a value are blanks, trimmed before anything is written.
    ASSERT_TRUE(logica::guardar_configuracion("\r\nTienda Nueva\n", "mxn\n", "$", ""));
    EXPECT_EQ(logica::obtener_configuracion().nombre, "Tienda Nueva");
    EXPECT_EQ(conexion::obtener_clave_admin(), "secreta");
}

TEST_F(Configuracion, ElModeloRechazaSaltosDeLineaYNulosEnSeccionClaveYValor) {
    conexion::ModeloIni ini;
    for (const std::string& malo :
         {std::string("a\nb"), std::string("a\rb"), std::string("a\0b", 3)}) {
        EXPECT_THROW(ini.fijar(malo, "clave", "v"), std::invalid_argument);
        EXPECT_THROW(ini.fijar("s", malo, "v"), std::invalid_argument);
        EXPECT_THROW(ini.fijar("s", "clave", malo), std::invalid_argument);
    }
    // The checks come before any change: not even the section of a refused call is left behind.
    EXPECT_TRUE(ini.secciones().empty());

    // Reading stays lenient: a hand-edited line holding a lone CR or a NUL is kept as it is.
    auto leido = conexion::ModeloIni::desde_texto(std::string("[s]\nk = a\rb\nn = c\0d\n", 20));
    EXPECT_EQ(leido.valor("s", "k"), "a\rb");
    EXPECT_EQ(leido.valor("s", "n"), std::string("c\0d", 3));
}

TEST_F(Configuracion, ValoresConSignosDelFormatoSeLeenComoSeEscribieron) {
    for (const std::string valor : {"[admin]", ";no es comentario", "#tampoco", "a = b", "=",
                                    "clave: valor", "[x] = y", "  "}) {
        SCOPED_TRACE(valor);
        conexion::ModeloIni ini;
        ini.fijar("negocio", "logo", valor);
        // A second key after the awkward value shows that the value neither swallowed the next
        // line nor opened a section of its own.
        ini.fijar("negocio", "siguiente", "queda");
        auto leido = conexion::ModeloIni::desde_texto(ini.a_texto());
        // Compared with what the model returns, not with the raw literal: the rule tested is that
        // writing and reading back changes nothing.
        EXPECT_EQ(leido.valor("negocio", "logo"), ini.valor("negocio", "logo"));
        EXPECT_EQ(leido.valor("negocio", "siguiente"), "queda");
        EXPECT_EQ(leido.secciones().size(), 1u);
    }
    ASSERT_TRUE(logica::guardar_configuracion("[admin]", ";MXN", "=", "a = b"));
    auto config = logica::obtener_configuracion();
    EXPECT_EQ(config.nombre, "[admin]");
    EXPECT_EQ(config.moneda, ";MXN");
    EXPECT_EQ(config.simbolo, "=");
    EXPECT_EQ(config.logo, "a = b");
    // The name "[admin]" was stored as a value, so no admin section came into being.
    EXPECT_EQ(conexion::obtener_clave_admin(), std::nullopt);
    // Unlike the name, currency and symbol, the logo may be blank; it is read back as empty.
    ASSERT_TRUE(logica::guardar_configuracion("N", "MXN", "$", "   "));
    EXPECT_EQ(logica::obtener_configuracion().logo, "");
}

// Processor time of this thread, which other work on the machine barely changes.
std::chrono::nanoseconds tiempo_de_cpu() {
    timespec ahora{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ahora);
    // The clock reports whole seconds and the remaining nanoseconds apart, so both are added.
    return std::chrono::seconds(ahora.tv_sec) + std::chrono::nanoseconds(ahora.tv_nsec);
}

TEST_F(Configuracion, LeerUnArchivoGrandeTardaLoQueSuTamano) {
    // Many keys in one section and many sections: both once cost a search of everything read
    // so far for every line (several seconds for these files; now a few tens of milliseconds).
    std::string claves = "[negocio]\n";
    std::string secciones;
    for (int i = 0; i < 60000; ++i) {
        claves += "clave" + std::to_string(i) + " = valor " + std::to_string(i) + "\n";
        secciones += "[seccion" + std::to_string(i) + "]\nclave = " + std::to_string(i) + "\n";
    }
    for (const std::string* texto : {&claves, &secciones}) {
        // The wanted section goes last, so the big part has to be read first. The 9 differs from
        // the default of 3, so a failed read cannot pass for a good one.
        escribir_config(*texto + "[inventario]\ndias_aviso_caducidad = 9\n");
        // Started after the file is written, so that only the reading is measured.
        const auto inicio = tiempo_de_cpu();
        EXPECT_EQ(conexion::obtener_dias_aviso_caducidad(), 9);
        EXPECT_LT(tiempo_de_cpu() - inicio, std::chrono::milliseconds(1000));
    }
    auto ini = conexion::ModeloIni::leer(conexion::RUTA_CONFIG());
    // The file still holds the second text of the loop: 60000 numbered sections plus [inventario].
    EXPECT_EQ(ini.secciones().size(), 60001u);
    EXPECT_EQ(ini.valor("seccion59999", "CLAVE"), "59999");
}

}  // namespace
