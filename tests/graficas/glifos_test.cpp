// Glyphs read from a font file and drawn as paths: the pictographs the controls show as images.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "graficas/dibujo.hpp"
#include "graficas/glifos.hpp"

namespace graficas {
namespace {

constexpr char32_t BOLSA = 0x1F4B0;  // 💰

// Holds a temporary folder for the life of a test: the constructor creates it and the destructor
// deletes it with its contents, also when a failed ASSERT leaves the test early.
class CarpetaTemporal {
  public:
    CarpetaTemporal() {
        ruta_ =
            std::filesystem::temp_directory_path() /
            ("fondara-glifos-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        std::filesystem::create_directories(ruta_);
    }
    ~CarpetaTemporal() { std::filesystem::remove_all(ruta_); }
    const std::filesystem::path& ruta() const { return ruta_; }

  private:
    std::filesystem::path ruta_;
};

// How many pixels of `imagen` the glyph covered.
int tinta(const Imagen& imagen) {
    int n = 0;
    for (int y = 0; y < imagen.alto(); ++y) {
        for (int x = 0; x < imagen.ancho(); ++x) {
            // Half opacity is the limit, so faint smoothed edges don't count as covered.
            n += imagen.pixel(x, y).a > 0.5 ? 1 : 0;
        }
    }
    return n;
}

TEST(Glifos, UnPictogramaSeDibujaDentroDeSuLineaDesdeUnaRutaConAcentos) {
    // Windows opens narrow paths in the system's code page: the font is read through the path
    // itself, so a user folder with accents works.
    CarpetaTemporal carpeta;
    const auto dentro = carpeta.ruta() / std::filesystem::u8path("José Núñez");
    std::filesystem::create_directories(dentro);
    std::filesystem::copy_file(FONDARA_FUENTE_SIMBOLOS, dentro / "Symbola.ttf");
    const FuenteDeArchivo fuente(dentro / "Symbola.ttf");

    ASSERT_TRUE(fuente.tiene(BOLSA));
    const double pixeles = 30;
    const FuenteDeArchivo::Medidas m = fuente.medir(BOLSA, pixeles);
    // Loose bounds, since the exact width depends on the font: at 30 pixels the advance must fall
    // between 15 and 60.
    EXPECT_GT(m.avance, pixeles / 2);
    EXPECT_LT(m.avance, pixeles * 2);
    EXPECT_GT(m.ascenso, 0);
    EXPECT_GT(m.descenso, 0);

    // Rounded up, so that a fraction of a pixel at the right or the bottom isn't cut off.
    const int ancho = static_cast<int>(std::ceil(m.avance));
    const int alto = static_cast<int>(std::ceil(m.ascenso + m.descenso));
    Imagen imagen(ancho, alto);
    {
        // The inner block destroys the context before the pixels are read.
        std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(imagen.superficie()),
                                                              cairo_destroy);
        cairo_set_source_rgb(cr.get(), 1, 1, 1);
        // The y passed is the baseline. Placing it m.ascenso below the top leaves m.descenso under
        // it, so the glyph fills the height of the image.
        fuente.trazar(cr.get(), BOLSA, pixeles, 0, m.ascenso);
        cairo_fill(cr.get());
    }
    // Symbola's bag is drawn in lines: a share of its box, and nothing on the corners.
    const int cubierto = tinta(imagen);
    // For a 36 by 36 image this asks for more than 108 and fewer than 1166 covered pixels, which
    // tells a drawing from a blank or a filled box.
    EXPECT_GT(cubierto, ancho * alto / 12);
    EXPECT_LT(cubierto, ancho * alto * 9 / 10);
    EXPECT_LT(imagen.pixel(0, 0).a, 0.5);
    EXPECT_LT(imagen.pixel(ancho - 1, alto - 1).a, 0.5);
}

TEST(Glifos, UnPuntoQueLaFuenteNoTieneNoDibujaNada) {
    const FuenteDeArchivo fuente(FONDARA_FUENTE_SIMBOLOS);
    const char32_t sin_asignar = 0x1FFFD;
    EXPECT_FALSE(fuente.tiene(sin_asignar));
    EXPECT_EQ(fuente.medir(sin_asignar, 20).avance, 0);
    Imagen imagen(20, 20);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(imagen.superficie()),
                                                          cairo_destroy);
    // Tracing a character the font lacks must add no path, not even the box many fonts keep for
    // unknown characters.
    fuente.trazar(cr.get(), sin_asignar, 20, 0, 15);
    cairo_fill(cr.get());
    // The context is still alive here, so pending drawing is flushed before the pixels are read.
    cairo_surface_flush(imagen.superficie());
    EXPECT_EQ(tinta(imagen), 0);
}

TEST(Glifos, UnArchivoQueNoEsFuenteOQueFaltaSeRechazaEnEspanol) {
    CarpetaTemporal carpeta;
    const auto texto = carpeta.ruta() / "no-es-fuente.ttf";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // font reader opens the file.
    std::ofstream(texto) << "esto no es una fuente";
    const std::pair<std::filesystem::path, const char*> casos[] = {
        {texto, "no es una fuente valida"},
        {carpeta.ruta() / "falta.ttf", "No se pudo leer la fuente"},
    };
    for (const auto& [ruta, mensaje] : casos) {
        try {
            FuenteDeArchivo fuente(ruta);
            ADD_FAILURE() << ruta << " se acepto";
        } catch (const std::runtime_error& e) {
            // Looks for a fragment, so the message is free to say more around it.
            EXPECT_NE(std::string(e.what()).find(mensaje), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace graficas
