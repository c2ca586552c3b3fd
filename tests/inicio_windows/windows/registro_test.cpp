// Start with Windows through the real registry (Wine's, under the tests) and the preferences
// file in a roaming folder whose name has accents.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "inicio_windows/autostart.hpp"
#include "inicio_windows/preferencias.hpp"
#include "plataforma/archivos.hpp"
#include "plataforma/windows/texto_ancho.hpp"

namespace {

namespace fs = std::filesystem;
namespace iw = inicio_windows;

// The Run value as Windows holds it, or no value.
std::optional<std::wstring> valor_run() {
    // The size passed is in bytes, not characters. A value too long for the buffer, or of a type
    // other than REG_SZ, fails the call and so reads as no value.
    wchar_t valor[4096];
    DWORD bytes = sizeof valor;
    const LSTATUS estado = ::RegGetValueW(
        HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
        L"Fondara Personales", RRF_RT_REG_SZ, nullptr, valor, &bytes);
    if (estado != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // RegGetValueW guarantees the terminating null for string types, so building from the bare
    // pointer stops at the right place.
    return std::wstring(valor);
}

// A missing file reads as an empty string.
std::string leer(const fs::path& ruta) {
    std::ifstream archivo(ruta, std::ios::binary);
    return {std::istreambuf_iterator<char>(archivo), std::istreambuf_iterator<char>()};
}

// Only the preferences are redirected to a temporary folder. The Run value is the current user's
// real one, shared by every test here, so it is cleared before and after each and the tests cannot
// run side by side for one user.
class Registro : public ::testing::Test {
  protected:
    void SetUp() override {
        // The literal is split before "ez" because a hex escape takes every hex digit that
        // follows, and e is one. The random suffix keeps runs apart.
        base_ = fs::temp_directory_path() /
                plataforma::ruta_utf8("Jos\xC3\xA9 N\xC3\xBA\xC3\xB1" "ez " +
                                      plataforma::sufijo_aleatorio());
        fs::create_directories(base_);
        // The result of the deletion below is ignored, since having no value is the state wanted.
        iw::fijar_carpeta_preferencias(base_);
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER,
                             L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                             L"Fondara Personales");
    }
    void TearDown() override {
        // This must come while the override is in place: it also stores the preference, which
        // would otherwise go to the user's own file.
        iw::configurar_inicio_windows(false);
        iw::fijar_carpeta_preferencias(std::nullopt);
        fs::remove_all(base_);
    }
    fs::path base_;
};

TEST_F(Registro, ElValorRunSigueALaPreferencia) {
    EXPECT_FALSE(iw::estado_inicio_windows());
    // A first start turns it on.
    EXPECT_TRUE(iw::preparar_inicio_windows());
    const std::string comando = iw::crear_comando_inicio();
    // The registry holds UTF-16 and the command is UTF-8, so it is converted before the exact
    // comparison.
    EXPECT_EQ(valor_run(), plataforma::a_utf16(comando));
    EXPECT_TRUE(iw::estado_inicio_windows());
    EXPECT_EQ(leer(base_ / "Fondara Personales" / "preferencias.json"),
              "{\n  \"inicio_windows\": true\n}");

    iw::configurar_inicio_windows(false);
    EXPECT_EQ(valor_run(), std::nullopt);
    EXPECT_FALSE(iw::estado_inicio_windows());
    iw::configurar_inicio_windows(false);  // already gone: no failure
    // The stored false wins over a new start, and the Run value stays absent.
    EXPECT_FALSE(iw::preparar_inicio_windows());
    EXPECT_EQ(valor_run(), std::nullopt);
}

TEST_F(Registro, UnComandoDeOtraRutaNoCuentaComoEncendido) {
    iw::configurar_inicio_windows(true);
    // The length given below is in bytes and includes the terminating null, as REG_SZ data
    // requires.
    const std::wstring otro = L"\"C:\\Otra carpeta\\fondara.exe\" --start-minimized";
    ::RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                      L"Fondara Personales", REG_SZ, otro.c_str(),
                      static_cast<DWORD>((otro.size() + 1) * sizeof(wchar_t)));
    EXPECT_FALSE(iw::estado_inicio_windows());
}

TEST(ComandoInicio, RutasConEspaciosYAcentosVanEntreComillas) {
    const std::string carpeta = "C:\\Users\\Jos\xC3\xA9 N\xC3\xBA\xC3\xB1" "ez\\AppData\\Local\\Programs";
    // The space in the user's name brings the quotes, and the accented letters come through as the
    // same UTF-8 bytes. The path without spaces below stays bare.
    EXPECT_EQ(iw::crear_comando_inicio(plataforma::ruta_utf8(carpeta + "\\Fondara\\fondara.exe")),
              "\"" + carpeta + "\\Fondara\\fondara.exe\" --start-minimized");
    EXPECT_EQ(iw::crear_comando_inicio(plataforma::ruta_utf8("C:\\Fondara\\fondara.exe")),
              "C:\\Fondara\\fondara.exe --start-minimized");
}

}  // namespace
