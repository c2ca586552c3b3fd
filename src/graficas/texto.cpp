/*
 * Sets up a pango context for a resolution and lays single lines of text out in it. A Texto builds
 * its layout and measures it at once; limitar_ancho() may shorten it and measures again. The
 * stored width and height must always match the layout, so any new change to it has to end in
 * medir(). Drawing reuses that same layout, with the colour kept in the style.
 */
#include "graficas/texto.hpp"

#include <cmath>

namespace graficas {

ContextoTexto::ContextoTexto(std::string familia, double dpi)
    : contexto_(pango_font_map_create_context(pango_cairo_font_map_get_default())),
      familia_(std::move(familia)),
      dpi_(dpi) {
    cairo_font_options_t* opciones = cairo_font_options_create();
    cairo_font_options_set_antialias(opciones, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(opciones, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(opciones, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(contexto_.get(), opciones);
    cairo_font_options_destroy(opciones);
    // Turns points into pixels: 10 points at 100 dpi are about 13.9 pixels to the em.
    pango_cairo_context_set_resolution(contexto_.get(), dpi);
}

Texto::Texto(const ContextoTexto& contexto, std::string_view texto, const EstiloTexto& estilo)
    : layout_(pango_layout_new(contexto.crudo())), estilo_(estilo) {
    PangoFontDescription* fuente = pango_font_description_new();
    pango_font_description_set_family(fuente, contexto.familia().c_str());
    pango_font_description_set_weight(fuente,
                                      estilo.negrita ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // Pango counts 1024 units to the point, so 10.5 points become 10752.
    pango_font_description_set_size(fuente,
                                    static_cast<gint>(std::lround(estilo.tamano * PANGO_SCALE)));
    pango_layout_set_font_description(layout_.get(), fuente);
    pango_font_description_free(fuente);
    // Keeps line breaks inside the text from starting a new line.
    pango_layout_set_single_paragraph_mode(layout_.get(), TRUE);
    // The length is passed because a string_view need not end in a null. The result is a new
    // terminated string, to be freed here.
    gchar* valido = g_utf8_make_valid(texto.data(), static_cast<gssize>(texto.size()));
    pango_layout_set_text(layout_.get(), valido, -1);
    g_free(valido);
    medir();
}

void Texto::medir() {
    PangoRectangle logico;
    // The logical box, not the ink, so the height does not depend on which letters have tails.
    pango_layout_get_pixel_extents(layout_.get(), nullptr, &logico);
    ancho_ = logico.width;
    alto_ = logico.height;
}

void Texto::limitar_ancho(double ancho) {
    // A text that fits is left alone, so a later, wider limit does not bring back what was cut.
    if (ancho_ <= ancho) {
        return;
    }
    // Rounded down to stay within the limit, 99.7 giving 99, and at least 1 because pango takes a
    // negative width as no limit.
    pango_layout_set_width(layout_.get(),
                           static_cast<int>(std::max(1.0, std::floor(ancho))) * PANGO_SCALE);
    pango_layout_set_ellipsize(layout_.get(), PANGO_ELLIPSIZE_END);
    medir();
}

std::string Texto::visible() const {
    // The layout's lines hold what is shown, "…" included, as runs of glyphs over the text.
    std::string resultado;
    PangoLayoutIter* it = pango_layout_get_iter(layout_.get());
    const char* base = pango_layout_get_text(layout_.get());
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
        // A null run marks the end of a line. In a do-while, `continue` still evaluates the
        // condition, so the iterator moves on.
        if (!run) {
            continue;
        }
        PangoItem* item = run->item;
        // The ellipsis is a run of its own over the hidden part of the text.
        bool es_elipsis = (item->analysis.flags & PANGO_ANALYSIS_FLAG_IS_ELLIPSIS) != 0;
        if (es_elipsis) {
            resultado += "…";
        } else {
            // Offset and length count bytes, not characters, which suits UTF-8.
            resultado.append(base + item->offset, static_cast<std::size_t>(item->length));
        }
    } while (pango_layout_iter_next_run(it));
    pango_layout_iter_free(it);
    return resultado;
}

void Texto::dibujar(cairo_t* cr) const {
    const Color& c = estilo_.color;
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    // Adapts the layout to the current transformation and surface of `cr`, so it must come before
    // showing it.
    pango_cairo_update_layout(cr, layout_.get());
    pango_cairo_show_layout(cr, layout_.get());
}

}  // namespace graficas
