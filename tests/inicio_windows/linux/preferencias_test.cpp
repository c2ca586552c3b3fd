// The preferences file and the autostart entry, in a temporary folder of each test.

#include "inicio_windows/preferencias.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "inicio_windows/autostart.hpp"
#include "inicio_windows/linux/entrada_desktop.hpp"

namespace {

namespace iw = inicio_windows;
namespace fs = std::filesystem;

// These tests run the preferences file and the autostart entry against real files under a fresh
// temporary folder. SetUp redirects both module folders there, so RUTA_PREFERENCIAS() and
// RUTA_AUTOSTART() resolve inside it, and TearDown undoes the redirection. A typical test plants
// raw bytes with escribir, calls the module, then compares the exact bytes that leer returns or
// the message that error_de captures. The two ComandoInicio tests at the end stand apart: they use
// no folder and check only how argument lists are quoted.
class Preferencias : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string plantilla = (fs::temp_directory_path() / "fondara-pref-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the string's own writable buffer, and
        // base_ can only be taken from it afterwards.
        ASSERT_NE(::mkdtemp(plantilla.data()), nullptr);
        base_ = plantilla;
        // Neither subfolder is created here, so the module has to make its own on the first write.
        iw::fijar_carpeta_preferencias(base_ / "appdata");
        iw::fijar_carpeta_autostart(base_ / "config");
    }
    void TearDown() override {
        // The overrides outlive the fixture object, so they are cleared before the folder they
        // point to is deleted.
        iw::fijar_carpeta_preferencias(std::nullopt);
        iw::fijar_carpeta_autostart(std::nullopt);
        fs::remove_all(base_);
    }
    // Replaces whatever the file held. The temporary stream closes at the end of its statement, so
    // the bytes are readable as soon as this returns.
    static void escribir(const fs::path& ruta, const std::string& texto) {
        fs::create_directories(ruta.parent_path());
        std::ofstream(ruta, std::ios::binary) << texto;
    }
    // A file that is missing or cannot be opened gives an empty string, just as an empty file
    // does; tests that care about the difference ask fs::exists.
    static std::string leer(const fs::path& ruta) {
        std::ifstream archivo(ruta, std::ios::binary);
        return {std::istreambuf_iterator<char>(archivo), {}};
    }
    // Only the module's own Error becomes text; any other exception escapes and fails the test.
    // The marker returned without an error makes a missing failure show up in the comparison.
    template <class F>
    static std::string error_de(F&& accion) {
        try {
            accion();
        } catch (const iw::Error& error) {
            return error.what();
        }
        return "(sin error)";
    }
    fs::path base_;
};

TEST_F(Preferencias, PrimerArranqueCreaLaEntradaYElArchivo) {
    EXPECT_EQ(iw::RUTA_PREFERENCIAS(),
              base_ / "appdata" / "Fondara Personales" / "preferencias.json");
    EXPECT_EQ(iw::obtener_cuenta_recordatorios(), std::nullopt);
    // Asking for the state must not count as the first start: the entry appears only after
    // preparar_inicio_windows below.
    EXPECT_FALSE(iw::estado_inicio_windows());
    EXPECT_TRUE(iw::preparar_inicio_windows());
    // The comparison is byte for byte: two-space indentation and no newline at the end.
    EXPECT_EQ(leer(iw::RUTA_PREFERENCIAS()), "{\n  \"inicio_windows\": true\n}");
    EXPECT_TRUE(iw::estado_inicio_windows());
    std::string entrada = leer(base_ / "config" / "autostart" / "fondara-personales.desktop");
    EXPECT_NE(entrada.find("[Desktop Entry]\n"), std::string::npos);
    // The newlines on both sides make this match the whole Exec line, so extra arguments after the
    // command would fail it.
    EXPECT_NE(entrada.find("\nExec=" + iw::crear_comando_inicio() + "\n"), std::string::npos);
    // Nothing but the file itself is left in its folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(base_ / "appdata" / "Fondara Personales"),
                            fs::directory_iterator()),
              1);

    // Off removes the entry, also when it is already gone.
    iw::configurar_inicio_windows(false);
    iw::configurar_inicio_windows(false);
    EXPECT_FALSE(fs::exists(iw::RUTA_AUTOSTART()));
    EXPECT_FALSE(iw::estado_inicio_windows());
    // A stored false is a choice already made, so a later start leaves the entry off instead of
    // treating it as a first start.
    EXPECT_FALSE(iw::preparar_inicio_windows());
    EXPECT_EQ(leer(iw::RUTA_PREFERENCIAS()), "{\n  \"inicio_windows\": false\n}");
}

TEST_F(Preferencias, ReescribirConservaOrdenYClavesAjenas) {
    escribir(iw::RUTA_PREFERENCIAS(),
             R"({"tema": "oscuro ñ", "cuenta_recordatorios_id": 3, "x": {"y": [1, 2.5]}})");
    iw::guardar_cuenta_recordatorios(12);
    iw::configurar_inicio_windows(false);
    // The known key changes in its old position, the new one goes last, and the nested object
    // keeps its values though it is laid out again, one element a line. The ñ stays as UTF-8
    // rather than becoming an escape.
    EXPECT_EQ(leer(iw::RUTA_PREFERENCIAS()),
              "{\n  \"tema\": \"oscuro ñ\",\n  \"cuenta_recordatorios_id\": 12,\n  \"x\": {\n"
              "    \"y\": [\n      1,\n      2.5\n    ]\n  },\n  \"inicio_windows\": false\n}");
    EXPECT_EQ(iw::obtener_cuenta_recordatorios(), 12);
    EXPECT_EQ(error_de([] { iw::guardar_cuenta_recordatorios(0); }),
              "El identificador de cuenta debe ser un entero positivo.");
}

TEST_F(Preferencias, ValoresDeCuentaQueNoCuentan) {
    // Unusable values read as no account, not as an error. The two long integers are 2^64 - 1,
    // which fits only an unsigned 64-bit type, and one too large even for that.
    for (const char* valor : {"0", "-4", "2.5", "\"7\"", "1e30", "true", "null", "[7]",
                              "18446744073709551615", "99999999999999999999"}) {
        escribir(iw::RUTA_PREFERENCIAS(),
                 std::string("{\"cuenta_recordatorios_id\": ") + valor + "}");
        EXPECT_EQ(iw::obtener_cuenta_recordatorios(), std::nullopt) << valor;
    }
    // The largest signed 64-bit value, 2^63 - 1, is still accepted.
    escribir(iw::RUTA_PREFERENCIAS(), "{\"cuenta_recordatorios_id\": 9223372036854775807}");
    EXPECT_EQ(iw::obtener_cuenta_recordatorios(), 9223372036854775807);
}

TEST_F(Preferencias, ArchivosMalosDanSuTextoYNoSePierdeNada) {
    const std::string leer_falla = "No se pudieron leer las preferencias: ";
    const std::string no_objeto = "El archivo de preferencias debe contener un objeto JSON.";
    struct Caso {
        std::string nombre;
        std::string contenido;
        std::string error;  // the whole text, or its beginning when it ends in ": "
    };
    // The byte 0xFF can never occur in UTF-8. The huge case holds 2 << 20 = 2,097,152 letters, and
    // the nested one opens 100,000 arrays, enough to threaten the stack of a recursive parser;
    // both must end in an ordinary read error.
    const Caso casos[] = {
        {"vacio", "", leer_falla},
        {"no json", "inicio_windows = si", leer_falla},
        {"utf-8 roto", "{\"a\": \"\xff\"}", leer_falla},
        {"arreglo", "[1, 2]", no_objeto},
        {"texto", "\"hola\"", no_objeto},
        {"enorme", "{\"a\": \"" + std::string(2 << 20, 'x') + "\"}", leer_falla},
        {"anidado", "{\"a\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
         leer_falla},
    };
    for (const Caso& c : casos) {
        escribir(iw::RUTA_PREFERENCIAS(), c.contenido);
        // The unary plus turns each lambda into a plain function pointer, giving the braced list
        // the single element type it needs. Reading, saving and starting must all reject the same
        // file.
        for (auto accion : {+[] { iw::obtener_cuenta_recordatorios(); },
                            +[] { iw::guardar_cuenta_recordatorios(4); },
                            +[] { iw::preparar_inicio_windows(); }}) {
            std::string error = error_de(accion);
            if (c.error.ends_with(": ")) {
                EXPECT_TRUE(error.starts_with(c.error)) << c.nombre << ": " << error;
                // Something must follow the prefix, so the cause of the failure is not lost.
                EXPECT_GT(error.size(), c.error.size()) << c.nombre;
            } else {
                EXPECT_EQ(error, c.error) << c.nombre;
            }
        }
        // Checked after all three actions, so a save that replaced an unreadable file with a new
        // one would be caught.
        EXPECT_EQ(leer(iw::RUTA_PREFERENCIAS()), c.contenido) << c.nombre;
        EXPECT_FALSE(fs::exists(iw::RUTA_AUTOSTART())) << c.nombre;
    }

    // A start-up setting that is not a boolean touches neither the entry nor the file.
    escribir(iw::RUTA_PREFERENCIAS(), R"({"inicio_windows": "si"})");
    EXPECT_EQ(error_de([] { iw::preparar_inicio_windows(); }),
              "La preferencia de inicio con Windows no es valida.");
    EXPECT_FALSE(fs::exists(iw::RUTA_AUTOSTART()));
    EXPECT_EQ(leer(iw::RUTA_PREFERENCIAS()), R"({"inicio_windows": "si"})");
}

TEST_F(Preferencias, FallosDelSistemaDeArchivos) {
    // A folder where the file should be cannot be read.
    fs::create_directories(iw::RUTA_PREFERENCIAS());
    EXPECT_TRUE(error_de([] {
                    iw::obtener_cuenta_recordatorios();
                }).starts_with("No se pudieron leer las preferencias: "));
    // fs::remove deletes a folder only when it is empty, so the inner one goes first; removing its
    // parent next frees that name for a plain file.
    fs::remove(iw::RUTA_PREFERENCIAS());

    // A file where the folder should be cannot be written into.
    fs::remove(iw::RUTA_PREFERENCIAS().parent_path());
    escribir(iw::RUTA_PREFERENCIAS().parent_path(), "");
    EXPECT_EQ(error_de([] { iw::guardar_cuenta_recordatorios(4); }),
              "No se pudieron guardar las preferencias: Not a directory");
    // The entry changes and stays; the preferences' failure is wrapped once more.
    EXPECT_EQ(error_de([] { iw::configurar_inicio_windows(true); }),
              "No se pudo cambiar el inicio con Windows: No se pudieron guardar las "
              "preferencias: Not a directory");
    // The preferences cannot be stored at this point, so a true here shows that the state comes
    // from the entry itself.
    EXPECT_TRUE(iw::estado_inicio_windows());

    // The same for the entry's own folder.
    fs::remove_all(base_ / "config");
    // The preferences folder is still blocked too, yet the message below names only the entry's
    // failure: the entry is written first, and its error ends the call.
    escribir(base_ / "config" / "autostart", "");
    EXPECT_EQ(error_de([] { iw::configurar_inicio_windows(true); }),
              "No se pudo cambiar el inicio con Windows: Not a directory");
}

TEST_F(Preferencias, EjecutableMovidoHastaElSiguienteArranque) {
    iw::configurar_inicio_windows(true);
    std::string entrada = leer(iw::RUTA_AUTOSTART());
    std::string actual = "Exec=" + iw::crear_comando_inicio();
    // If the expected Exec text were absent, find would give npos and replace would throw, so the
    // test cannot go on with an unchanged entry.
    entrada.replace(entrada.find(actual), actual.size(),
                    "Exec=/opt/antes/fondara --start-minimized");
    escribir(iw::RUTA_AUTOSTART(), entrada);
    // An entry that exists but starts another path counts as off; the next start rewrites it
    // because the stored preference is still true.
    EXPECT_FALSE(iw::estado_inicio_windows());
    EXPECT_TRUE(iw::preparar_inicio_windows());
    EXPECT_TRUE(iw::estado_inicio_windows());
}

TEST(ComandoInicio, ComillasDeWindows) {
    const std::pair<std::vector<std::string>, const char*> casos[] = {
        {{R"(C:\Program Files\Fondara\fondara.exe)", "--start-minimized"},
         R"("C:\Program Files\Fondara\fondara.exe" --start-minimized)"},
        {{R"(C:\Fondara\fondara.exe)", "--start-minimized"},
         R"(C:\Fondara\fondara.exe --start-minimized)"},
        {{""}, R"("")"},
        {{R"(a"b)"}, R"(a\"b)"},
        {{R"(a\\"b)"}, R"(a\\\\\"b)"},
        {{R"(dir con\)"}, R"("dir con\\")"},
        {{R"(sin\)"}, R"(sin\)"},
        {{"a\tb", "c"}, "\"a\tb\" c"},
    };
    for (const auto& [argumentos, linea] : casos) {
        EXPECT_EQ(iw::unir_argumentos_windows(argumentos), linea) << linea;
    }
}

TEST(ComandoInicio, ComillasDeDesktopEntry) {
    const std::pair<std::vector<std::string>, const char*> casos[] = {
        {{"/opt/fondara/fondara", "--start-minimized"}, "/opt/fondara/fondara --start-minimized"},
        {{"/opt/mis cosas/fondara"}, R"("/opt/mis cosas/fondara")"},
        {{"/opt/100%/f"}, "/opt/100%%/f"},
        {{"/opt/$HOME/f"}, R"("/opt/\\$HOME/f")"},
        {{R"(/opt/a\b)"}, R"("/opt/a\\\\b")"},
        {{R"(/opt/"q"/f)"}, R"("/opt/\\"q\\"/f")"},
        {{"/opt/ñandú/f"}, "/opt/ñandú/f"},
        {{""}, R"("")"},
    };
    for (const auto& [argumentos, linea] : casos) {
        EXPECT_EQ(iw::unir_argumentos_desktop(argumentos), linea) << linea;
    }
}

}  // namespace
