#pragma once
// Text of table cells shaped once and drawn as plain glyph runs.
//
// A long table repeats the same few texts (kinds, names, amounts) and fills the rest with short
// runs of digits and punctuation (ids, dates). Laying each cell out with a full pango layout,
// and drawing each one as a separate text operation, made a report of 100,000 movements take
// tens of seconds. Here:
//   - a text is laid out by pango once and its glyphs are kept (a bounded cache);
//   - a text made only of characters whose shaping is known not to depend on their neighbours
//     in the font (checked once, pair by pair) is put together from each character's glyph,
//     with no layout at all;
//   - the glyphs of a whole page are drawn in one operation per font and colour.
// The glyphs and positions are the ones pango's own renderer would draw.

#include "logica/pdf_flujo.hpp"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <array>
#include <bitset>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace logica::pdf {

// A shared, counted reference to a cairo scaled font.
class FuenteEscalada {
  public:
    FuenteEscalada() = default;
    explicit FuenteEscalada(cairo_scaled_font_t* f) : f_(cairo_scaled_font_reference(f)) {}
    FuenteEscalada(const FuenteEscalada& o) : FuenteEscalada(o.f_) {}
    FuenteEscalada& operator=(FuenteEscalada o) {
        std::swap(f_, o.f_);
        return *this;
    }
    ~FuenteEscalada() { cairo_scaled_font_destroy(f_); }  // accepts null
    cairo_scaled_font_t* get() const { return f_; }

  private:
    cairo_scaled_font_t* f_ = nullptr;
};

// A text shaped for drawing: its glyphs by font, placed from the top-left of its box.
struct TextoFormado {
    struct Tramo {
        FuenteEscalada fuente;
        std::vector<cairo_glyph_t> glifos;
    };
    std::vector<Tramo> tramos;
    int ancho = 0;  // logical size, pango units
    int alto = 0;
    std::vector<int> lineas;  // the bottom of each line, pango units from the top
    // Some character has no glyph in any font; pango draws a box for it, so the text is drawn
    // through pango instead of from `tramos`.
    bool necesita_pango = false;
};
using Formado = std::shared_ptr<const TextoFormado>;

// A new pango context for text drawn on `cr` (the caller unrefs it): points as the unit, so
// 10-point text is 10 units high, and glyphs at their true advances.
PangoContext* nuevo_contexto(cairo_t* cr);

// Sets `l` to hold `texto` in `fuente`, wrapped at word or character boundaries at `ancho`
// points (none for ancho <= 0) and cut with an ellipsis beyond `alto_max` points (none for
// alto_max <= 0). Returns `l`.
PangoLayout* disponer(PangoLayout* l, std::string_view texto, const PangoFontDescription* fuente,
                      double ancho, double alto_max, PangoAlignment alineacion = PANGO_ALIGN_LEFT);

// Puts `texto` in `l`. Unicode noncharacters (U+FFFE, U+FDD0, ...) pass pango but make cairo
// refuse the whole document, so each becomes U+FFFD, the replacement character, as do control
// characters and bytes that are not UTF-8 (caracteres_validos).
void poner_texto(PangoLayout* l, std::string_view texto);

// The glyphs pango's own renderer draws for `l`, placed from the layout's top-left corner.
TextoFormado glifos_de(PangoLayout* l);

class Formador {
  public:
    // `contexto` must outlive the formador.
    explicit Formador(PangoContext* contexto);
    ~Formador();
    Formador(const Formador&) = delete;
    Formador& operator=(const Formador&) = delete;

    // The width of `texto` in `fuente` on one line, pango units.
    int ancho_natural(const std::string& texto, const PangoFontDescription* fuente);

    // `texto` in `fuente` on one line.
    Formado natural(const std::string& texto, const PangoFontDescription* fuente);

    // `texto` in `fuente` within `ancho` points: the one-line form when it fits, otherwise
    // wrapped at word or character boundaries, as many lines as it takes.
    Formado en_ancho(const std::string& texto, const PangoFontDescription* fuente, double ancho);

    // Lays `texto` out as `en_ancho` does, for drawing it through pango.
    PangoLayout* disposicion(const std::string& texto, const PangoFontDescription* fuente,
                             double ancho);

  private:
    // What one font needs for the fast path: each simple character's glyph and advance, and
    // which pairs of them shape exactly as the two glyphs side by side.
    struct Alfabeto {
        bool valido = false;
        FuenteEscalada fuente;
        std::array<cairo_glyph_t, 128> glifo{};
        std::array<int, 128> avance{};
        std::bitset<128 * 128> par;
        std::bitset<128> simple;
        int alto = 0;
        int linea_base = 0;

        // Whether `texto` can be put together from its characters' glyphs.
        bool compone(std::string_view texto) const;
    };

    Formado de_alfabeto(std::string_view texto, const Alfabeto& a) const;
    const Alfabeto& alfabeto(const PangoFontDescription* fuente);

    struct BorrarObjeto {
        void operator()(void* p) const { g_object_unref(p); }
    };
    std::unique_ptr<PangoLayout, BorrarObjeto> layout_;
    std::unordered_map<const PangoFontDescription*, Alfabeto> alfabetos_;
    std::unordered_map<std::string, Formado> cache_;
};

// Glyphs gathered over a page and drawn together, one cairo operation per font and colour.
class LoteGlifos {
  public:
    // The glyphs of `t` whose baseline lies below `desde` and not below `hasta` (points from
    // the top of the text; all of them by default), drawn `desde` points higher: the part of a
    // text that goes on one page.
    void agregar(const TextoFormado& t, double x, double y, Color color, double desde = 0,
                 double hasta = HUGE_VAL);
    void dibujar(cairo_t* cr);

  private:
    struct Grupo {
        FuenteEscalada fuente;
        Color color;
        std::vector<cairo_glyph_t> glifos;
    };
    std::vector<Grupo> grupos_;
};

}  // namespace logica::pdf
