// Case folding, executable matching and the order windows are tried in: no display needed.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "single_instance/candidatas.hpp"
#include "single_instance/plegado.hpp"

namespace {

using single_instance::Candidata;
using single_instance::plegar;

// These tests pin down the text rules for picking a window, using plain strings and made-up window
// numbers. Folding makes letter case irrelevant, and the other two checks show the same tolerance:
// executables match by folded file name, and windows whose title matches the preferred one move to
// the front.
TEST(Plegado, IgualaMayusculasDelEspanolYSusVecinas) {
    // Folding can change the length: ß becomes ss, and İ becomes i plus a combining dot. The micro
    // sign turns into the Greek letter mu.
    const std::pair<std::string, std::string> casos[] = {
        {"Caja Chica 2024", "caja chica 2024"},
        {"AÑO ÁÉÍÓÚÜ", "año áéíóúü"},
        {"ÀÇÈÊÎÔÛ Ÿ Þ", "àçèêîôû ÿ þ"},
        {"ŁÓDŹ ČESKÝ ŐŰ ĞİŞ", "łódź český őű ği\u0307ş"},
        {"Straße ſ µ", "strasse s \u03bc"},
        {"× ÷ ¿¡ €", "× ÷ ¿¡ €"},        // signs and other scripts stay as they are
        {"ABC\xff\xC3", "abc\xff\xC3"},  // bytes that are not UTF-8 pass through
    };
    for (const auto& [texto, plegado] : casos) {
        EXPECT_EQ(plegar(texto), plegado) << texto;
        EXPECT_EQ(plegar(plegado), plegado) << plegado;  // folding twice changes nothing more
    }
}

TEST(Candidatas, ElEjecutableSeComparaPorNombreDeArchivoSinMayusculas) {
    using single_instance::mismo_ejecutable;
    EXPECT_TRUE(mismo_ejecutable("/opt/fondara/Fondara", "fondara"));
    EXPECT_TRUE(mismo_ejecutable("/usr/bin/fondara", "/home/ana/Descargas/FONDARA"));
    EXPECT_TRUE(mismo_ejecutable("/opt/Año/Caja-Ñ", "caja-ñ"));
    EXPECT_FALSE(mismo_ejecutable("/usr/bin/fondara", "fondara2"));
    // Only the last path component counts, so a folder name does not match; the path below ends in
    // a slash and leaves an empty name.
    EXPECT_FALSE(mismo_ejecutable("/usr/bin/fondara", "bin"));
    EXPECT_FALSE(mismo_ejecutable("/usr/bin/fondara", "/usr/bin/"));
}

// The list is taken by value, so sorting it in place leaves the caller's order intact for the next
// call.
std::vector<std::uintptr_t> orden(std::vector<Candidata> candidatas, const std::string& titulo) {
    single_instance::ordenar_candidatas(candidatas, titulo);
    std::vector<std::uintptr_t> ids;
    for (const auto& c : candidatas) {
        ids.push_back(c.ventana);
    }
    return ids;
}

TEST(Candidatas, PrimeroLasDelTituloPreferidoSinCambiarElOrdenDeCadaGrupo) {
    const std::vector<Candidata> halladas = {
        {1, "Inicio de sesión"}, {2, "MI NEGOCIO"}, {3, ""}, {4, "mi negocio"}, {5, "Otra"}};
    // Windows 2 and 4 match once folded and go first in their found order; 1, 3 and 5 follow in
    // theirs.
    EXPECT_EQ(orden(halladas, "Mi Negocio"), (std::vector<std::uintptr_t>{2, 4, 1, 3, 5}));
    EXPECT_EQ(orden(halladas, "INICIO DE SESIÓN"), (std::vector<std::uintptr_t>{1, 2, 3, 4, 5}));
    // An empty title matches only the untitled window 3. The whole title is compared: a substring
    // search would match all five and leave the order as found.
    EXPECT_EQ(orden(halladas, ""), (std::vector<std::uintptr_t>{3, 1, 2, 4, 5}));
    EXPECT_EQ(orden(halladas, "Nadie"), (std::vector<std::uintptr_t>{1, 2, 3, 4, 5}));
}

}  // namespace
