/*
 * Turns texts into positioned glyphs and paints them in batches. natural first asks the font's
 * alphabet table whether the text can be assembled from glyphs measured earlier; failing that it
 * looks in the cache, and only then lays the text out and reads the glyphs back with glifos_de.
 * en_ancho reuses that one-line result when it fits and otherwise lays out again with wrapping.
 * The layouts of a Formador go through one shared PangoLayout, so a result must be read out before
 * the next text is set. LoteGlifos collects results at page positions until dibujar paints them
 * and empties its groups.
 */
#include "logica/pdf_formador.hpp"

#include <algorithm>
#include <cstring>

#include "logica/caracteres.hpp"

namespace logica::pdf {
namespace {

// Characters of ids, dates and amounts. Letters are left to the layout path: their shaping
// depends on their neighbours (kerning) in most fonts.
constexpr std::string_view SIMPLES = "0123456789 .,:;-/+$%()#*";

// More distinct texts than this and the cache starts over; a table's repeated texts come back
// at once, and memory stays bounded for tables of unique texts.
constexpr std::size_t MAXIMO_CACHE = 16384;

double puntos(int unidades) {
    return unidades / static_cast<double>(PANGO_SCALE);
}

}  // namespace

PangoContext* nuevo_contexto(cairo_t* cr) {
    PangoContext* contexto = pango_cairo_create_context(cr);
    pango_cairo_context_set_resolution(contexto, 72);
    // At 72 units to the inch, rounding glyph positions to whole units would put each glyph up
    // to half a point off its true advance: uneven spacing, and a position correction written
    // into the file for nearly every glyph.
    pango_context_set_round_glyph_positions(contexto, FALSE);
    return contexto;
}

void poner_texto(PangoLayout* l, std::string_view texto) {
    const std::string limpio = caracteres_validos(texto);
    // Pango copies the text, so limpio may end with this function; the explicit length means no
    // terminating null is relied on.
    pango_layout_set_text(l, limpio.data(), static_cast<int>(limpio.size()));
}

Formador::Formador(PangoContext* contexto) : layout_(pango_layout_new(contexto)) {}

Formador::~Formador() = default;

PangoLayout* disponer(PangoLayout* l, std::string_view texto, const PangoFontDescription* fuente,
                      double ancho, double alto_max, PangoAlignment alineacion) {
    // The layout is reused from text to text, so each setting is written on each call; one skipped
    // here would carry over from the previous text.
    pango_layout_set_font_description(l, fuente);
    // Points become pango units: 100 points is 102400, and -1 turns wrapping off.
    pango_layout_set_width(l, ancho > 0 ? static_cast<int>(ancho * PANGO_SCALE) : -1);
    pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(l, alineacion);
    // A height limit acts only together with an ellipsize mode, so alto_max switches both.
    pango_layout_set_height(l, alto_max > 0 ? static_cast<int>(alto_max * PANGO_SCALE) : -1);
    pango_layout_set_ellipsize(l, alto_max > 0 ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
    poner_texto(l, texto);
    return l;
}

PangoLayout* Formador::disposicion(const std::string& texto, const PangoFontDescription* fuente,
                                   double ancho) {
    // The result is the shared layout itself, still owned by layout_; the next call overwrites its
    // content.
    return disponer(layout_.get(), texto, fuente, ancho, 0);
}

// Each run starts at its logical left edge on its line's baseline; each glyph is advanced by
// the widths before it plus its own offset.
TextoFormado glifos_de(PangoLayout* l) {
    TextoFormado t;
    PangoRectangle logico;
    pango_layout_get_extents(l, nullptr, &logico);
    t.ancho = logico.width;
    t.alto = logico.height;
    PangoLayoutIter* it = pango_layout_get_iter(l);
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
        // A null run marks the end of a line. In a do-while, continue jumps to the condition, so
        // the iterator still moves on.
        if (run == nullptr) {
            continue;
        }
        PangoRectangle extension;
        pango_layout_iter_get_run_extents(it, nullptr, &extension);
        int linea_base = pango_layout_iter_get_baseline(it);
        // Pango only lends the scaled font; FuenteEscalada takes its own reference, which keeps
        // the glyphs drawable after the layout is given another text.
        FuenteEscalada fuente(
            pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(run->item->analysis.font)));
        if (t.tramos.empty() || t.tramos.back().fuente.get() != fuente.get()) {
            t.tramos.push_back({fuente, {}});
        }
        auto& glifos = t.tramos.back().glifos;
        // x stays an integer in pango units and is converted glyph by glyph, so no rounding error
        // builds up along the run.
        int x = extension.x;
        for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
            const PangoGlyphInfo& g = run->glyphs->glyphs[i];
            // A glyph flagged unknown is not stored, only reported through necesita_pango. An
            // empty glyph is left out too, but both still advance x.
            if ((g.glyph & PANGO_GLYPH_UNKNOWN_FLAG) != 0 && g.glyph != PANGO_GLYPH_EMPTY) {
                t.necesita_pango = true;
            } else if (g.glyph != PANGO_GLYPH_EMPTY) {
                glifos.push_back({g.glyph, puntos(x + g.geometry.x_offset),
                                  puntos(linea_base + g.geometry.y_offset)});
            }
            x += g.geometry.width;
        }
    } while (pango_layout_iter_next_run(it));
    pango_layout_iter_free(it);
    // An iterator only moves forward, so the line bottoms need a second pass. Two lines of 12
    // points each give 12288 and 24576.
    it = pango_layout_get_iter(l);
    do {
        int arriba = 0, abajo = 0;
        pango_layout_iter_get_line_yrange(it, &arriba, &abajo);
        t.lineas.push_back(abajo);
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    return t;
}

const Formador::Alfabeto& Formador::alfabeto(const PangoFontDescription* fuente) {
    // The key is the address of the description, not its content, so a description must stay alive
    // and unchanged while this object is in use. References into the map survive later insertions,
    // so callers may hold the result.
    auto [it, nuevo] = alfabetos_.try_emplace(fuente);
    Alfabeto& a = it->second;
    if (!nuevo) {
        return a;
    }
    // One glyph per character, all from the same font and with the same line box; a
    // character that shapes otherwise is simply left to the layout path.
    for (char c : SIMPLES) {
        auto u = static_cast<unsigned char>(c);
        TextoFormado t = glifos_de(disposicion(std::string(1, c), fuente, 0));
        // Read at once, while layout_ still holds this character.
        int linea_base = pango_layout_get_baseline(layout_.get());
        // A glyph with its own x offset is refused because de_alfabeto overwrites x with the
        // summed advances and would lose it.
        if (t.necesita_pango || t.tramos.size() != 1 || t.tramos[0].glifos.size() != 1 ||
            t.tramos[0].glifos[0].x != 0) {
            continue;
        }
        // The first accepted character sets the font, height and baseline that the later ones must
        // match.
        if (a.fuente.get() == nullptr) {
            a.fuente = t.tramos[0].fuente;
            a.alto = t.alto;
            a.linea_base = linea_base;
        } else if (a.fuente.get() != t.tramos[0].fuente.get() || a.alto != t.alto ||
                   a.linea_base != linea_base) {
            continue;
        }
        a.glifo[u] = t.tramos[0].glifos[0];
        a.avance[u] = t.ancho;
        a.simple.set(u);
    }
    // A pair qualifies when shaped together it is exactly its two glyphs side by side.
    for (char c1 : SIMPLES) {
        for (char c2 : SIMPLES) {
            auto u1 = static_cast<unsigned char>(c1), u2 = static_cast<unsigned char>(c2);
            if (!a.simple.test(u1) || !a.simple.test(u2)) {
                continue;
            }
            // At most 24 x 24 = 576 short layouts, done once per font. A pair with advances 600
            // and 500 that measures 1080 together is kerned and fails the width test.
            TextoFormado t = glifos_de(disposicion({c1, c2}, fuente, 0));
            bool igual = !t.necesita_pango && t.tramos.size() == 1 &&
                         t.tramos[0].fuente.get() == a.fuente.get() &&
                         t.tramos[0].glifos.size() == 2 && t.alto == a.alto &&
                         t.ancho == a.avance[u1] + a.avance[u2];
            if (igual) {
                const auto& g = t.tramos[0].glifos;
                igual = g[0].index == a.glifo[u1].index && g[1].index == a.glifo[u2].index &&
                        g[0].x == 0 && g[1].x == puntos(a.avance[u1]) && g[0].y == a.glifo[u1].y &&
                        g[1].y == a.glifo[u2].y;
            }
            // compone computes the same index: "1/" is 49 * 128 + 47 = 6319.
            a.par.set(u1 * 128 + u2, igual);
        }
    }
    a.valido = a.simple.any();
    return a;
}

// Requires that compone accepted the text: the bytes index the 128-entry tables unchecked. With
// advances of 6144, "123" gets its glyphs at 0, 6 and 12 points and a width of 18432 units; y
// comes from the stored glyph.
Formado Formador::de_alfabeto(std::string_view texto, const Alfabeto& a) const {
    auto t = std::make_shared<TextoFormado>();
    t->alto = a.alto;
    t->lineas = {a.alto};
    t->tramos.push_back({a.fuente, {}});
    auto& glifos = t->tramos.back().glifos;
    glifos.reserve(texto.size());
    int x = 0;
    for (char c : texto) {
        auto u = static_cast<unsigned char>(c);
        cairo_glyph_t g = a.glifo[u];
        g.x = puntos(x);
        glifos.push_back(g);
        x += a.avance[u];
    }
    t->ancho = x;
    return t;
}

bool Formador::Alfabeto::compone(std::string_view texto) const {
    if (!valido || texto.empty()) {
        return false;
    }
    unsigned char anterior = 0;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        auto u = static_cast<unsigned char>(texto[i]);
        // The range test must come first, since bitset::test throws for 128 and above. The pair
        // test starts at the second character.
        if (u >= 128 || !simple.test(u) || (i > 0 && !par.test(anterior * 128 + u))) {
            return false;
        }
        anterior = u;
    }
    return true;
}

int Formador::ancho_natural(const std::string& texto, const PangoFontDescription* fuente) {
    const Alfabeto& a = alfabeto(fuente);
    if (!a.compone(texto)) {
        return natural(texto, fuente)->ancho;
    }
    int x = 0;
    for (char c : texto) {
        x += a.avance[static_cast<unsigned char>(c)];
    }
    return x;
}

Formado Formador::natural(const std::string& texto, const PangoFontDescription* fuente) {
    const Alfabeto& a = alfabeto(fuente);
    if (a.compone(texto)) {
        return de_alfabeto(texto, a);
    }
    // The pointer's raw bytes have a fixed length, so the same text in two fonts, or two texts in
    // one font, cannot share a key.
    std::string clave(reinterpret_cast<const char*>(&fuente), sizeof fuente);
    clave += texto;
    if (auto it = cache_.find(clave); it != cache_.end()) {
        return it->second;
    }
    // Results already handed out survive the clearing through their shared pointers.
    if (cache_.size() >= MAXIMO_CACHE) {
        cache_.clear();
    }
    auto t = std::make_shared<const TextoFormado>(glifos_de(disposicion(texto, fuente, 0)));
    cache_.emplace(std::move(clave), t);
    return t;
}

Formado Formador::en_ancho(const std::string& texto, const PangoFontDescription* fuente,
                           double ancho) {
    Formado una_linea = natural(texto, fuente);
    // Compared in pango units: at 50 points a text of 51200 units stays on one line and one of
    // 51201 wraps. Wrapped forms are not cached, as they depend on the width.
    if (ancho <= 0 || una_linea->ancho <= static_cast<int>(ancho * PANGO_SCALE)) {
        return una_linea;
    }
    return std::make_shared<const TextoFormado>(glifos_de(disposicion(texto, fuente, ancho)));
}

void LoteGlifos::agregar(const TextoFormado& t, double x, double y, Color color, double desde,
                         double hasta) {
    for (const auto& tramo : t.tramos) {
        auto grupo = std::find_if(grupos_.begin(), grupos_.end(), [&](const Grupo& g) {
            return g.fuente.get() == tramo.fuente.get() && g.color.r == color.r &&
                   g.color.g == color.g && g.color.b == color.b;
        });
        if (grupo == grupos_.end()) {
            grupo = grupos_.insert(grupos_.end(), {tramo.fuente, color, {}});
        }
        // Copied by value, because the TextoFormado may be shared with the cache and must keep its
        // own positions.
        for (cairo_glyph_t g : tramo.glifos) {
            // The upper limit is exclusive and the lower one inclusive, so a baseline exactly on a
            // page cut lands in one part only. With desde 100 and y 40, a baseline at 150 is drawn
            // at 90.
            if ((desde > 0 && g.y <= desde) || g.y > hasta) {
                continue;
            }
            g.x += x;
            g.y += y - desde;
            grupo->glifos.push_back(g);
        }
    }
}

void LoteGlifos::dibujar(cairo_t* cr) {
    for (auto& g : grupos_) {
        if (!g.glifos.empty()) {
            cairo_set_source_rgb(cr, g.color.r, g.color.g, g.color.b);
            cairo_set_scaled_font(cr, g.fuente.get());
            cairo_show_glyphs(cr, g.glifos.data(), static_cast<int>(g.glifos.size()));
            // Only the glyphs go; the group keeps its font, colour and buffer for the next page.
            g.glifos.clear();
        }
    }
}

}  // namespace logica::pdf
