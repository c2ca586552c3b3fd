/*
 * Lays out text, images and tables from top to bottom on a cairo PDF surface, with `y` as the
 * shared position in points. Text blocks and images ask `reservar` for their height, which may
 * turn the page, then draw at `y` and move it down. Tables work partly in arrears: row fills are
 * painted at once, while batched cell text and the grid wait for `completar_tabla` at the end of
 * the page or table. `terminar` comes last, because it releases the text objects and finishes the
 * surface.
 */
#include "logica/pdf_flujo.hpp"

#include "logica/pdf_formador.hpp"

#include <cairo-pdf.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "plataforma/archivos.hpp"

namespace logica::pdf {
namespace {

// Sizes are in points: a page of 612 by 792 with margins of 36 leaves an area of 540 by 720.
constexpr double ANCHO_PAGINA = 8.5 * PULGADA;
constexpr double ALTO_PAGINA = 11 * PULGADA;
constexpr double MARGEN = 0.5 * PULGADA;
constexpr double ANCHO_UTIL = ANCHO_PAGINA - 2 * MARGEN;
constexpr double RELLENO_H = 5;  // inside a cell, left and right
constexpr double RELLENO_V = 3;  // inside a cell, above and below
constexpr double REJILLA = 0.5;
// A cell's text is cut beyond this, leaving room for the header row on a page.
constexpr double ALTO_MAXIMO_CELDA = ALTO_PAGINA - 2 * MARGEN - 40;

// The release function is a template argument, so the deleter has no state and the `unique_ptr`
// stays as small as a raw pointer.
template <class T, void (*Liberar)(T*)>
struct Borrar {
    void operator()(T* p) const { Liberar(p); }
};
void liberar_objeto(void* p) {
    g_object_unref(p);
}
using Superficie = std::unique_ptr<cairo_surface_t, Borrar<cairo_surface_t, cairo_surface_destroy>>;
using Contexto = std::unique_ptr<cairo_t, Borrar<cairo_t, cairo_destroy>>;
using Fuente = std::unique_ptr<PangoFontDescription,
                               Borrar<PangoFontDescription, pango_font_description_free>>;
// Taking `void*` lets one deleter serve the pango and pixbuf types alike, since they are all
// GObjects released by dropping a reference.
struct BorrarObjeto {
    void operator()(void* p) const { liberar_objeto(p); }
};
using Layout = std::unique_ptr<PangoLayout, BorrarObjeto>;
using ContextoPango = std::unique_ptr<PangoContext, BorrarObjeto>;
using Pixbuf = std::unique_ptr<GdkPixbuf, BorrarObjeto>;

Fuente fuente(const char* descripcion) {
    return Fuente(pango_font_description_from_string(descripcion));
}

void poner_color(cairo_t* cr, Color c) {
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

// The pixbuf as a cairo image: cairo wants premultiplied native-endian ARGB.
Superficie imagen_cairo(GdkPixbuf* pixbuf) {
    int ancho = gdk_pixbuf_get_width(pixbuf);
    int alto = gdk_pixbuf_get_height(pixbuf);
    int canales = gdk_pixbuf_get_n_channels(pixbuf);
    bool alfa = gdk_pixbuf_get_has_alpha(pixbuf);
    // Rows may end in padding, so each row is found through its stride rather than width times
    // channels. Source and destination have separate strides.
    int paso_origen = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* origen = gdk_pixbuf_read_pixels(pixbuf);
    Superficie sup(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, ancho, alto));
    if (cairo_surface_status(sup.get()) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error(cairo_status_to_string(cairo_surface_status(sup.get())));
    }
    // Cairo requires a flush before its pixels are written directly and a dirty mark afterwards;
    // otherwise it may work from stale contents.
    cairo_surface_flush(sup.get());
    unsigned char* destino = cairo_image_surface_get_data(sup.get());
    int paso_destino = cairo_image_surface_get_stride(sup.get());
    for (int y = 0; y < alto; ++y) {
        const guchar* p = origen + static_cast<std::ptrdiff_t>(y) * paso_origen;
        auto* q = reinterpret_cast<std::uint32_t*>(destino +
                                                   static_cast<std::ptrdiff_t>(y) * paso_destino);
        for (int x = 0; x < ancho; ++x, p += canales) {
            std::uint32_t a = alfa ? p[3] : 255;
            // Adding 127 before dividing rounds to the nearest value: 100 at alpha 50 gives 5127 /
            // 255 = 20, where plain division would give 19. At alpha 255 the channel is unchanged.
            auto mult = [a](guchar c) { return (static_cast<std::uint32_t>(c) * a + 127) / 255; };
            q[x] = (a << 24) | (mult(p[0]) << 16) | (mult(p[1]) << 8) | mult(p[2]);
        }
    }
    cairo_surface_mark_dirty(sup.get());
    return sup;
}

}  // namespace

// Reads two hex digits at positions 1, 3 and 5, skipping the "#": "#B0B7C8" gives 176, 183 and
// 200, each divided by 255. A string that ends before a channel starts makes `substr` or `stoi`
// throw.
Color color(std::string_view hex) {
    auto canal = [&](std::size_t i) {
        return std::stoi(std::string(hex.substr(i, 2)), nullptr, 16) / 255.0;
    };
    return {canal(1), canal(3), canal(5)};
}

// Member order matters: construction runs downwards, so the surface exists before its context, and
// destruction runs upwards, so the text objects go before the context and surface they were built
// from.
struct Documento::Impl {
    Superficie superficie;
    Contexto cr;
    ContextoPango contexto;
    Layout layout;  // one layout, reused for every piece of text
    Fuente titulo = fuente("DejaVu Sans Bold 18");
    Fuente h2 = fuente("DejaVu Sans Bold 14");
    Fuente h3 = fuente("DejaVu Sans Bold 12");
    Fuente cuerpo = fuente("DejaVu Sans 10");
    Fuente celda = fuente("DejaVu Sans 8");
    Fuente celda_negrita = fuente("DejaVu Sans Bold 8");
    double y = MARGEN;
    // Lets `reservar` accept a piece taller than the page on a fresh page instead of leaving a
    // blank one behind.
    bool pagina_vacia = true;
    std::unique_ptr<Formador> formador;
    LoteGlifos glifos;  // table text of the current page, drawn when the page is done

    // The grid of the table part on the current page, stroked when the page is done.
    struct Rejilla {
        double x0 = 0;
        std::vector<double> anchos;
        std::vector<double> ys;  // the top of the first row, then each row's bottom
        Color color{};
    } rejilla;

    // Cairo reports failure through an object in an error state, not a null pointer, so the
    // context can be created first and both checked together before pango is set up on them.
    explicit Impl(const std::filesystem::path& ruta)
        : superficie(cairo_pdf_surface_create(plataforma::texto_ruta(ruta).c_str(), ANCHO_PAGINA,
                                              ALTO_PAGINA)),
          cr(cairo_create(superficie.get())) {
        comprobar();
        contexto.reset(nuevo_contexto(cr.get()));
        layout.reset(pango_layout_new(contexto.get()));
        formador = std::make_unique<Formador>(contexto.get());
    }

    void comprobar() {
        // The surface is asked first, so its own error is the one reported when both have failed.
        cairo_status_t estado = cairo_surface_status(superficie.get());
        if (estado == CAIRO_STATUS_SUCCESS) {
            estado = cairo_status(cr.get());
        }
        if (estado != CAIRO_STATUS_SUCCESS) {
            throw std::runtime_error(cairo_status_to_string(estado));
        }
    }

    // Draws what a table left pending on the page: its text, then its grid over the fills.
    void completar_tabla() {
        glifos.dibujar(cr.get());
        // The first painted row adds two entries, its top and its bottom, so fewer than two means
        // there is no grid to draw.
        if (rejilla.ys.size() > 1) {
            cairo_t* c = cr.get();
            double x1 = rejilla.x0;
            for (double a : rejilla.anchos) {
                x1 += a;
            }
            for (double yl : rejilla.ys) {
                cairo_move_to(c, rejilla.x0, yl);
                cairo_line_to(c, x1, yl);
            }
            double x = rejilla.x0;
            // There is one more vertical line than there are columns, hence `<=`; the inner test
            // keeps the last pass from reading beyond the widths.
            for (std::size_t i = 0; i <= rejilla.anchos.size(); ++i) {
                cairo_move_to(c, x, rejilla.ys.front());
                cairo_line_to(c, x, rejilla.ys.back());
                if (i < rejilla.anchos.size()) {
                    x += rejilla.anchos[i];
                }
            }
            poner_color(c, rejilla.color);
            cairo_set_line_width(c, REJILLA);
            cairo_stroke(c);
        }
        // Only the row positions are dropped. The left edge, widths and colour stay for the rest
        // of the table on the next page.
        rejilla.ys.clear();
    }

    void nueva_pagina() {
        // Pending table text and grid must be drawn before the page is emitted, or they would land
        // on the following one.
        completar_tabla();
        cairo_show_page(cr.get());
        y = MARGEN;
        pagina_vacia = true;
    }

    // Makes room for `alto` points, starting a page when the current one has too little left.
    void reservar(double alto) {
        // The limit is 792 - 36 = 756 points: at `y` 700 a piece of 60 starts a new page and one
        // of 50 stays.
        if (!pagina_vacia && y + alto > ALTO_PAGINA - MARGEN) {
            nueva_pagina();
        }
        // Set after the possible page turn, which marks the page empty, because the caller is
        // about to draw on it.
        pagina_vacia = false;
    }

    // Pango measures in units of 1/PANGO_SCALE point. The logical rectangle covers the full line
    // height and not just the ink, so spacing does not depend on which letters occur.
    static double alto(PangoLayout* l) {
        PangoRectangle logico;
        pango_layout_get_extents(l, nullptr, &logico);
        return logico.height / static_cast<double>(PANGO_SCALE);
    }
    static double ancho(PangoLayout* l) {
        PangoRectangle logico;
        pango_layout_get_extents(l, nullptr, &logico);
        return logico.width / static_cast<double>(PANGO_SCALE);
    }

    // `x` and `y_texto` give the top left corner of the layout, not the baseline.
    void dibujar(PangoLayout* l, double x, double y_texto, Color c = {0, 0, 0}) {
        poner_color(cr.get(), c);
        cairo_move_to(cr.get(), x, y_texto);
        pango_cairo_show_layout(cr.get(), l);
    }

    // A block of text across the page's width, followed by `despues` points of space.
    void bloque(const std::string& texto, const Fuente& f, PangoAlignment alineacion,
                double despues) {
        PangoLayout* l = disponer(layout.get(), texto, f.get(), ANCHO_UTIL,
                                  ALTO_PAGINA - 2 * MARGEN, alineacion);
        double h = alto(l);
        // Must come before `y` is read for drawing, since a page turn resets it. The shared layout
        // is measured and drawn before another block can replace its text.
        reservar(h);
        dibujar(l, MARGEN, y);
        // The space after the block is not reserved, so it can carry `y` beyond the margin; the
        // next `reservar` then turns the page.
        y += h + despues;
    }

    std::vector<double> anchos_columnas(const std::vector<std::string>& encabezado,
                                        const std::vector<std::vector<std::string>>& filas) {
        std::size_t n = encabezado.size();
        std::vector<double> natural(n, 0);
        auto medir = [&](const std::string& texto, const Fuente& f) {
            return formador->ancho_natural(texto, f.get()) / static_cast<double>(PANGO_SCALE);
        };
        for (std::size_t c = 0; c < n; ++c) {
            natural[c] = medir(encabezado[c], celda_negrita);
        }
        for (const auto& fila : filas) {
            // Cells beyond the header's columns are ignored, and a short row simply does not widen
            // the columns it lacks.
            for (std::size_t c = 0; c < n && c < fila.size(); ++c) {
                natural[c] = std::max(natural[c], medir(fila[c], celda));
            }
        }
        for (double& a : natural) {
            a = std::ceil(a) + 2 * RELLENO_H;
        }
        // Too wide for the page: columns narrower than an even share keep their width, the
        // others share what is left in proportion to their width.
        std::vector<double> anchos = natural;
        double total = 0;
        for (double a : anchos) {
            total += a;
        }
        if (total <= ANCHO_UTIL) {
            return anchos;
        }
        std::vector<bool> fija(n, false);
        // Fixing a narrow column raises the even share of the others, so passes repeat until none
        // changes. Widths 50, 200 and 600 in 540 points: the share of 180 fixes 50, then 490 / 2 =
        // 245 fixes 200, and the last column gets the remaining 290.
        for (bool cambio = true; cambio;) {
            cambio = false;
            double libre = ANCHO_UTIL, pedido = 0;
            std::size_t restantes = 0;
            for (std::size_t c = 0; c < n; ++c) {
                if (fija[c]) {
                    libre -= natural[c];
                } else {
                    pedido += natural[c];
                    ++restantes;
                }
            }
            for (std::size_t c = 0; c < n; ++c) {
                if (!fija[c] && natural[c] <= libre / static_cast<double>(restantes)) {
                    fija[c] = true;
                    cambio = true;
                }
            }
            if (!cambio) {
                for (std::size_t c = 0; c < n; ++c) {
                    // At least one column is still free here: if all had fitted their share, the
                    // total would not have exceeded the page. So `pedido` is above zero, and the
                    // widths add up to the usable width.
                    anchos[c] = fija[c] ? natural[c] : libre * natural[c] / pedido;
                }
            }
        }
        return anchos;
    }

    // A row's cells shaped for their columns, and the row's height.
    struct FilaFormada {
        std::vector<Formado> celdas;
        double alto = 0;
    };

    FilaFormada formar_fila(const std::vector<std::string>& celdas,
                            const std::vector<double>& anchos, const Fuente& f) {
        static const std::string vacia;
        FilaFormada fila;
        fila.celdas.reserve(anchos.size());
        int alto_texto = 0;
        for (std::size_t c = 0; c < anchos.size(); ++c) {
            // Missing cells are shaped as empty text, so the row has one entry per column and
            // `pintar_fila` can index it by column. The static string gives the reference
            // something lasting to bind to.
            const std::string& t = c < celdas.size() ? celdas[c] : vacia;
            fila.celdas.push_back(
                formador->en_ancho(t, f.get(), anchos[c] - 2 * RELLENO_H, ALTO_MAXIMO_CELDA));
            alto_texto = std::max(alto_texto, fila.celdas.back()->alto);
        }
        // The tallest cell sets the height for the whole row, converted from pango units to
        // points, plus 3 points above and below.
        fila.alto = alto_texto / static_cast<double>(PANGO_SCALE) + 2 * RELLENO_V;
        return fila;
    }

    // Draws a formed row at `y` on a `fondo` background (none for white) and moves below it.
    void pintar_fila(const std::vector<std::string>& celdas, const FilaFormada& fila,
                     const std::vector<double>& anchos, double x0, const Fuente& f,
                     std::optional<Color> fondo, Color texto) {
        cairo_t* c_ = cr.get();
        // The fill is painted before any text of the row, so text drawn directly by pango ends up
        // on top of it, as the batched text does later.
        if (fondo) {
            double total = 0;
            for (double a : anchos) {
                total += a;
            }
            poner_color(c_, *fondo);
            cairo_rectangle(c_, x0, y, total, fila.alto);
            cairo_fill(c_);
        }
        double x = x0;
        for (std::size_t c = 0; c < anchos.size(); ++c) {
            const TextoFormado& t = *fila.celdas[c];
            // Text flagged for pango is laid out again from the original string and drawn at once;
            // the rest joins the page's batch. The size test guards `celdas`, which can be shorter
            // than the row's shaped cells.
            if (t.necesita_pango && c < celdas.size()) {
                dibujar(formador->disposicion(celdas[c], f.get(), anchos[c] - 2 * RELLENO_H,
                                              ALTO_MAXIMO_CELDA),
                        x + RELLENO_H, y + RELLENO_V, texto);
            } else {
                glifos.agregar(t, x + RELLENO_H, y + RELLENO_V, texto);
            }
            x += anchos[c];
        }
        // True for the first row painted on a page, whose top edge opens the grid; after that,
        // each row adds only its bottom.
        if (rejilla.ys.empty()) {
            rejilla.ys.push_back(y);
        }
        y += fila.alto;
        rejilla.ys.push_back(y);
    }
};

Documento::Documento(const std::filesystem::path& ruta) : impl_(std::make_unique<Impl>(ruta)) {}
// Defined here because deleting `Impl` needs its complete type, which the header only declares.
Documento::~Documento() = default;

void Documento::imagen(const std::filesystem::path& ruta, double ancho, double alto) {
    GError* error = nullptr;
    Pixbuf pixbuf(gdk_pixbuf_new_from_file(plataforma::texto_ruta(ruta).c_str(), &error));
    if (!pixbuf) {
        // The message is copied before `g_clear_error` frees it.
        std::string motivo = error ? error->message : "imagen no valida";
        g_clear_error(&error);
        throw std::runtime_error(motivo);
    }
    // Loading and converting come before `reservar`, so an image that fails leaves the page and
    // `y` as they were.
    Superficie imagen = imagen_cairo(pixbuf.get());
    impl_->reservar(alto);
    cairo_t* cr = impl_->cr.get();
    // Save and restore confine the transformation to the image. Translating before scaling keeps
    // the offset in page points; an image 800 pixels wide shown at 400 points is then scaled by
    // 0.5.
    cairo_save(cr);
    cairo_translate(cr, MARGEN + (ANCHO_UTIL - ancho) / 2, impl_->y);
    cairo_scale(cr, ancho / gdk_pixbuf_get_width(pixbuf.get()),
                alto / gdk_pixbuf_get_height(pixbuf.get()));
    cairo_set_source_surface(cr, imagen.get(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    impl_->y += alto + 6;
}

void Documento::titulo(const std::string& texto) {
    impl_->bloque(texto, impl_->titulo, PANGO_ALIGN_CENTER, 10);
}
void Documento::encabezado2(const std::string& texto) {
    impl_->bloque(texto, impl_->h2, PANGO_ALIGN_LEFT, 8);
}
void Documento::encabezado3(const std::string& texto) {
    impl_->bloque(texto, impl_->h3, PANGO_ALIGN_LEFT, 6);
}
void Documento::parrafo(const std::string& texto) {
    impl_->bloque(texto, impl_->cuerpo, PANGO_ALIGN_LEFT, 4);
}
void Documento::espacio(double puntos) {
    // No page is turned here: space that runs past the margin makes the next piece on a used page
    // start a new one. On a page still marked empty, it only pushes that piece down.
    impl_->y += puntos;
}

void Documento::tabla(const std::vector<std::string>& encabezado,
                      const std::vector<std::vector<std::string>>& filas,
                      const EstiloTabla& estilo) {
    Impl& d = *impl_;
    // Widths are settled once from the header and all rows, so the columns line up on every page
    // of the table.
    auto anchos = d.anchos_columnas(encabezado, filas);
    double total = 0;
    for (double a : anchos) {
        total += a;
    }
    double x0 = MARGEN + (ANCHO_UTIL - total) / 2;
    // The grid must be set up before the first row is painted, since `pintar_fila` only adds row
    // positions to it.
    d.rejilla = {x0, anchos, {}, estilo.rejilla};
    const Color negro{0, 0, 0};
    // The header is shaped once and painted again from the same result on each page.
    auto cabecera = d.formar_fila(encabezado, anchos, d.celda_negrita);
    auto poner_encabezado = [&] {
        d.pintar_fila(encabezado, cabecera, anchos, x0, d.celda_negrita, estilo.fondo_encabezado,
                      estilo.texto_encabezado);
    };
    // Shaped early because its height is needed to keep it with the header. With no rows its
    // height is 0 and only the header is reserved.
    Impl::FilaFormada primera =
        filas.empty() ? Impl::FilaFormada{} : d.formar_fila(filas[0], anchos, d.celda);
    // The header never stands alone at the foot of a page.
    d.reservar(cabecera.alto + primera.alto);
    poner_encabezado();
    for (std::size_t i = 0; i < filas.size(); ++i) {
        auto fila = i == 0 ? std::move(primera) : d.formar_fila(filas[i], anchos, d.celda);
        // The fit is tested here rather than through `reservar` because a page turn inside a table
        // must also repaint the header. The new page is marked as used since that header goes on
        // it straight away.
        if (d.y + fila.alto > ALTO_PAGINA - MARGEN) {
            d.nueva_pagina();
            d.pagina_vacia = false;
            poner_encabezado();
        }
        // Counting from 0, odd rows get the alternate fill. The index runs on across pages, so the
        // striping does not restart after a page turn.
        d.pintar_fila(filas[i], fila, anchos, x0, d.celda,
                      i % 2 == 0 ? std::nullopt : std::optional<Color>(estilo.fila_alterna), negro);
    }
    // Must run before another table replaces `rejilla`, and it puts the pending text and lines on
    // the table's last page.
    d.completar_tabla();
}

void Documento::terminar() {
    // The order counts: pending table content is drawn first, then the text objects are released,
    // the one that uses the pango context before the context itself. The first check reports
    // drawing errors; the second catches those that appear only when finishing writes out the rest
    // of the file. Nothing can be drawn on the surface afterwards.
    impl_->completar_tabla();
    impl_->formador.reset();
    impl_->layout.reset();
    impl_->contexto.reset();
    impl_->comprobar();
    cairo_surface_finish(impl_->superficie.get());
    impl_->comprobar();
}

}  // namespace logica::pdf
