// Segoe UI where Windows has it; otherwise DejaVu Sans, which the program carries. The carried
// fonts are added for this process alone, so Tk's and pango's search for a glyph finds them too;
// the pictographs before the brand and the sidebar's entries are drawn from the carried Symbola.

#include "app/fuentes.hpp"

#include <windows.h>

#include <filesystem>

#include "estilos/estilos.hpp"
#include "estilos/simbolos.hpp"
#include "plataforma/archivos.hpp"
#include "plataforma/windows/texto_ancho.hpp"

namespace app {
namespace {

constexpr const char* FAMILIA_PROPIA = "DejaVu Sans";

bool familia_instalada(const std::string& familia) {
    LOGFONTW buscada{};
    buscada.lfCharSet = DEFAULT_CHARSET;
    const std::wstring nombre = plataforma::a_utf16(familia);
    wcsncpy(buscada.lfFaceName, nombre.c_str(), LF_FACESIZE - 1);
    HDC pantalla = ::GetDC(nullptr);
    bool hallada = false;
    ::EnumFontFamiliesExW(
        pantalla, &buscada,
        [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM dato) -> int {
            *reinterpret_cast<bool*>(dato) = true;
            return 0;
        },
        reinterpret_cast<LPARAM>(&hallada), 0);
    ::ReleaseDC(nullptr, pantalla);
    return hallada;
}

std::filesystem::path carpeta_fuentes_propias() {
    return plataforma::ruta_ejecutable().parent_path() / "resources" / "fuentes";
}

// Every font file in resources/fuentes beside the program, for this process only.
void registrar_fuentes_propias() {
    const auto carpeta = carpeta_fuentes_propias();
    std::error_code sin_carpeta;
    for (const auto& entrada : std::filesystem::directory_iterator(carpeta, sin_carpeta)) {
        if (entrada.path().extension() == ".ttf") {
            ::AddFontResourceExW(entrada.path().c_str(), FR_PRIVATE, nullptr);
        }
    }
}

}  // namespace

std::string preparar_fuentes() {
    static const std::string elegida = [] {
        registrar_fuentes_propias();
        // Tk here draws each half of a pictograph's UTF-16 pair as an empty box.
        estilos::fijar_fuente_de_simbolos(carpeta_fuentes_propias() / "Symbola.ttf");
        return familia_instalada(estilos::FAMILIA) ? std::string(estilos::FAMILIA)
                                                   : std::string(FAMILIA_PROPIA);
    }();
    return elegida;
}

}  // namespace app
