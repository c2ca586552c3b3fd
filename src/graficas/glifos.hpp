#pragma once
// Glyphs read from a font file and drawn as cairo paths, for symbols that must look the same
// whatever fonts the system offers (Windows draws no pictograph beyond the first Unicode plane
// in its controls, and its font fallback varies from one machine to the next).

#include <cairo.h>

#include <filesystem>
#include <memory>
#include <string>

namespace graficas {

class FuenteDeArchivo {
  public:
    // Reads the whole file (any path, accents included). Throws std::runtime_error with a
    // Spanish message when it cannot be read or is not a font FreeType knows.
    explicit FuenteDeArchivo(const std::filesystem::path& archivo);
    ~FuenteDeArchivo();
    FuenteDeArchivo(const FuenteDeArchivo&) = delete;
    FuenteDeArchivo& operator=(const FuenteDeArchivo&) = delete;

    // Whether the font draws `punto` (a Unicode code point) with a glyph of its own.
    bool tiene(char32_t punto) const;

    // A glyph's box at `pixeles` pixels to the em: its advance, and the font's line (ascent
    // above the baseline plus descent below it), so that symbols of one size line up.
    struct Medidas {
        double avance = 0;
        double ascenso = 0;
        double descenso = 0;
    };
    Medidas medir(char32_t punto, double pixeles) const;

    // Adds the outline of `punto` at `pixeles` to the current path of `cr`, its origin on the
    // baseline at (x, y). Nothing is added for a code point the font lacks.
    void trazar(cairo_t* cr, char32_t punto, double pixeles, double x, double y) const;

  private:
    struct Estado;
    std::unique_ptr<Estado> estado_;
};

}  // namespace graficas
