/*
 * Loads a font file through FreeType and replays glyph outlines as cairo path segments. The face
 * has a single glyph slot: cargar() fills it, and medir() and trazar() read it straight
 * afterwards. These const methods therefore change shared state, and one object must not be used
 * from two threads at once. trazar() only extends the path; filling or stroking it is left to the
 * caller.
 */
#include "graficas/glifos.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace graficas {
namespace {

// FreeType's outlines are in 26.6 fixed point, with y growing upwards.
constexpr double UNIDAD = 64.0;

// The context and baseline origin that FreeType hands back to each callback through its untyped
// pointer.
struct Trazo {
    cairo_t* cr;
    double x;
    double y;
};

double px(const Trazo& t, const FT_Vector* v) {
    return t.x + static_cast<double>(v->x) / UNIDAD;
}
// Subtracts because cairo's y grows downwards by default.
double py(const Trazo& t, const FT_Vector* v) {
    return t.y - static_cast<double>(v->y) / UNIDAD;
}

// FreeType announces the start of a contour but not its end, so each start closes the contour
// before it. Returning 0 lets the decomposition go on.
int mover(const FT_Vector* a, void* dato) {
    const auto& t = *static_cast<Trazo*>(dato);
    cairo_close_path(t.cr);
    cairo_move_to(t.cr, px(t, a), py(t, a));
    return 0;
}

int linea(const FT_Vector* a, void* dato) {
    const auto& t = *static_cast<Trazo*>(dato);
    cairo_line_to(t.cr, px(t, a), py(t, a));
    return 0;
}

// A quadratic piece as the cubic that draws the same curve.
int conica(const FT_Vector* control, const FT_Vector* a, void* dato) {
    const auto& t = *static_cast<Trazo*>(dato);
    double x0 = 0;
    double y0 = 0;
    // FreeType does not pass the starting point, so it comes from cairo's current point. Each
    // cubic control lies two thirds of the way from its end to the quadratic one: ends 0 and 6
    // with control 3 give 2 and 4.
    cairo_get_current_point(t.cr, &x0, &y0);
    const double cx = px(t, control);
    const double cy = py(t, control);
    const double x3 = px(t, a);
    const double y3 = py(t, a);
    cairo_curve_to(t.cr, x0 + 2.0 / 3.0 * (cx - x0), y0 + 2.0 / 3.0 * (cy - y0),
                   x3 + 2.0 / 3.0 * (cx - x3), y3 + 2.0 / 3.0 * (cy - y3), x3, y3);
    return 0;
}

int cubica(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* a, void* dato) {
    const auto& t = *static_cast<Trazo*>(dato);
    cairo_curve_to(t.cr, px(t, c1), py(t, c1), px(t, c2), py(t, c2), px(t, a), py(t, a));
    return 0;
}

}  // namespace

struct FuenteDeArchivo::Estado {
    std::vector<unsigned char> bytes;  // FreeType reads the face from them while it lives
    FT_Library biblioteca = nullptr;
    FT_Face cara = nullptr;

    // The face goes before its library, and both before `bytes`, which is destroyed after this
    // body. The null checks cover a constructor that threw halfway.
    ~Estado() {
        if (cara != nullptr) {
            FT_Done_Face(cara);
        }
        if (biblioteca != nullptr) {
            FT_Done_FreeType(biblioteca);
        }
    }

    // The glyph of `punto` loaded unhinted at `pixeles`; false when the font lacks it.
    bool cargar(char32_t punto, double pixeles) const {
        const FT_UInt indice = FT_Get_Char_Index(cara, punto);
        // Index 0 is the missing glyph. At 72 dpi a point is a pixel, so 16 pixels are passed as
        // 1024.
        if (indice == 0 ||
            FT_Set_Char_Size(cara, 0, static_cast<FT_F26Dot6>(pixeles * UNIDAD), 72, 72) != 0) {
            return false;
        }
        // Bitmaps are refused because trazar() can only walk an outline.
        return FT_Load_Glyph(cara, indice, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
               cara->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
    }
};

FuenteDeArchivo::FuenteDeArchivo(const std::filesystem::path& archivo)
    : estado_(std::make_unique<Estado>()) {
    std::ifstream entrada(archivo, std::ios::binary);
    estado_->bytes.assign(std::istreambuf_iterator<char>(entrada), {});
    if (!entrada.good() && !entrada.eof()) {
        estado_->bytes.clear();
    }
    // A file that could not be opened yields no bytes and ends here, like an empty one.
    if (estado_->bytes.empty()) {
        throw std::runtime_error("No se pudo leer la fuente " + archivo.filename().string());
    }
    // FreeType does not copy the buffer, so `bytes` must not change once the face is open. If this
    // throws, `estado_` still releases what was created.
    if (FT_Init_FreeType(&estado_->biblioteca) != 0 ||
        FT_New_Memory_Face(estado_->biblioteca, estado_->bytes.data(),
                           static_cast<FT_Long>(estado_->bytes.size()), 0, &estado_->cara) != 0) {
        throw std::runtime_error("El archivo " + archivo.filename().string() +
                                 " no es una fuente valida");
    }
}

// Defined here because unique_ptr needs the complete Estado to delete it.
FuenteDeArchivo::~FuenteDeArchivo() = default;

bool FuenteDeArchivo::tiene(char32_t punto) const {
    return FT_Get_Char_Index(estado_->cara, punto) != 0;
}

// Ascent and descent come from the whole face and are set even when the glyph cannot be loaded;
// the advance then stays 0. FreeType's descender is normally negative, hence the sign change.
FuenteDeArchivo::Medidas FuenteDeArchivo::medir(char32_t punto, double pixeles) const {
    Medidas m;
    const FT_Face cara = estado_->cara;
    const double escala = pixeles / static_cast<double>(cara->units_per_EM);
    m.ascenso = static_cast<double>(cara->ascender) * escala;
    m.descenso = -static_cast<double>(cara->descender) * escala;
    if (estado_->cargar(punto, pixeles)) {
        m.avance = static_cast<double>(cara->glyph->advance.x) / UNIDAD;
    }
    return m;
}

void FuenteDeArchivo::trazar(cairo_t* cr, char32_t punto, double pixeles, double x,
                             double y) const {
    if (!estado_->cargar(punto, pixeles)) {
        return;
    }
    FT_Outline_Funcs funciones{};
    funciones.move_to = mover;
    funciones.line_to = linea;
    funciones.conic_to = conica;
    funciones.cubic_to = cubica;
    Trazo trazo{cr, x, y};
    // Leaves no current point, so the first close in mover() does not touch a sub-path the caller
    // left open.
    cairo_new_sub_path(cr);
    FT_Outline_Decompose(&estado_->cara->glyph->outline, &funciones, &trazo);
    // Closes the last contour, which no later start would close.
    cairo_close_path(cr);
}

}  // namespace graficas
