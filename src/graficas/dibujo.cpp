/*
 * Paints a figure by first asking for its layout and then drawing what the layout holds, in layers
 * where later ones cover earlier ones. The drawing entry point fills the background, hands the
 * axes to the pie or the bars-and-lines painter, and puts the texts on top; a figure that carries
 * a message gets the background and texts alone. The painters take their positions from the
 * layout, through its value-to-pixel functions, so drawing and layout agree. They all share one
 * cairo context, whose line width, dash, source and path pass from one step to the next, hence the
 * resets between steps. The image class owns the cairo surface that the in-memory version draws
 * on.
 */
#include "graficas/dibujo.hpp"

#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>
#include <utility>

#include "plataforma/archivos.hpp"

namespace graficas {
namespace {

// Degrees to radians: the figures and texts keep their angles in degrees, cairo takes radians.
constexpr double RAD = std::numbers::pi / 180.0;

void fuente(cairo_t* cr, const Color& c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

void rellenar(cairo_t* cr, const Rect& r, const Color& c) {
    fuente(cr, c);
    cairo_rectangle(cr, r.x, r.y, r.ancho, r.alto);
    cairo_fill(cr);
}

// A crisp one-pixel line sits on half pixels.
double medio(double v) {
    return std::floor(v) + 0.5;
}

// Each text is drawn from its own origin, so the context is moved there and turned, then restored
// before the next. The sign flips because `giro` counts counter-clockwise while positive cairo
// angles turn clockwise on a y axis that grows downwards.
void dibujar_textos(cairo_t* cr, const Disposicion& d) {
    for (const TextoColocado& t : d.textos) {
        cairo_save(cr);
        cairo_translate(cr, t.origen.x, t.origen.y);
        cairo_rotate(cr, -t.giro * RAD);
        t.texto.dibujar(cr);
        cairo_restore(cr);
    }
}

// Slices are shares of the sum of the finite positive values; the others take no angle. The values
// 50, 25 and 25 sweep 180, 90 and 90 degrees from `angulo_inicio`. The layout skips values by the
// same test, so a change to it here must be made there too, or the labels would drift from their
// slices.
void dibujar_pastel(cairo_t* cr, const Figura& f, const Ejes& e, const Disposicion& d) {
    const Pastel& p = *e.pastel;
    double total = 0.0;
    for (double v : p.valores) {
        if (std::isfinite(v) && v > 0.0) {
            total += v;
        }
    }
    // Written as a negated comparison, this also stops a NaN. It guards the division by `total`
    // and the modulo by the number of colours below.
    if (!(total > 0.0) || p.colores.empty()) {
        return;
    }
    double angulo = p.angulo_inicio;
    cairo_set_line_width(cr, 1.0);
    for (std::size_t i = 0; i < p.valores.size(); ++i) {
        double v = p.valores[i];
        if (!std::isfinite(v) || v <= 0.0) {
            continue;
        }
        double barrido = v / total * 360.0;
        // Counter-clockwise on screen is towards negative cairo angles.
        cairo_move_to(cr, d.centro.x, d.centro.y);
        cairo_arc_negative(cr, d.centro.x, d.centro.y, d.radio, -angulo * RAD,
                           -(angulo + barrido) * RAD);
        cairo_close_path(cr);
        // The colour follows the value's index, not the count of slices drawn, so a skipped zero
        // does not shift the colours after it. With three colours, the fourth value takes the
        // first again.
        fuente(cr, p.colores[i % p.colores.size()]);
        // The path is kept after the fill so that the same outline can be stroked in the
        // background colour, which parts neighbouring slices with a thin line.
        cairo_fill_preserve(cr);
        fuente(cr, f.fondo);
        cairo_stroke(cr);
        angulo += barrido;
    }
}

// Calls `tramo(desde, hasta)` for each run of consecutive finite values.
template <typename F>
void por_tramos(const std::vector<double>& valores, F tramo) {
    std::size_t i = 0;
    while (i < valores.size()) {
        while (i < valores.size() && !std::isfinite(valores[i])) {
            ++i;
        }
        std::size_t inicio = i;
        while (i < valores.size() && std::isfinite(valores[i])) {
            ++i;
        }
        // Non-finite values at the end leave an empty run, which must not reach `tramo`: its users
        // read the value at `desde` and the index `hasta - 1`.
        if (inicio < i) {
            tramo(inicio, i);
        }
    }
}

// Draws the fill down to zero, then the line, then the markers, each over the one before. `k` is
// pixels per point and scales the line width and the marker.
void dibujar_linea(cairo_t* cr, const Linea& l, const Disposicion& d, double k) {
    const Color& c = l.color;
    if (l.relleno_alfa > 0.0) {
        double cero = d.px_y(0.0);
        // Each run becomes a closed shape of its own that starts and ends on the zero line, so a
        // gap in the values is not filled across. All the shapes wait in the path for the single
        // fill below.
        por_tramos(l.valores, [&](std::size_t a, std::size_t b) {
            cairo_move_to(cr, d.px_x(static_cast<double>(a)), cero);
            for (std::size_t i = a; i < b; ++i) {
                cairo_line_to(cr, d.px_x(static_cast<double>(i)), d.px_y(l.valores[i]));
            }
            cairo_line_to(cr, d.px_x(static_cast<double>(b - 1)), cero);
            cairo_close_path(cr);
        });
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * l.relleno_alfa);
        // The fill's jagged top lies under the opaque line drawn next, which hides its edge;
        // unsmoothed, the faint fill costs a third.
        bool tapada = c.a >= 1.0 && l.grosor * k >= 1.0;
        if (tapada) {
            cairo_save(cr);
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        }
        cairo_fill(cr);
        // Smoothing must come back before the line is stroked, hence the save and restore around
        // the unsmoothed fill.
        if (tapada) {
            cairo_restore(cr);
        }
    }
    fuente(cr, c);
    cairo_set_line_width(cr, l.grosor * k);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // An opaque line is stroked a segment at a time: round-capped segments laid over each other
    // make the same round joins, and a thousand small strokes cost a third of one path whose
    // outline crosses itself at every spike. A translucent one would darken where they overlap.
    bool por_segmentos = c.a >= 1.0;
    por_tramos(l.valores, [&](std::size_t a, std::size_t b) {
        double x = d.px_x(static_cast<double>(a));
        double y = d.px_y(l.valores[a]);
        // A run of a single point leaves just this move in the path, which strokes nothing; such a
        // point shows through its marker, if there is one.
        cairo_move_to(cr, x, y);
        for (std::size_t i = a + 1; i < b; ++i) {
            double x2 = d.px_x(static_cast<double>(i));
            double y2 = d.px_y(l.valores[i]);
            cairo_line_to(cr, x2, y2);
            if (por_segmentos) {
                cairo_stroke(cr);
                // Stroking clears the path and its current point, so the next segment has to start
                // again from here.
                cairo_move_to(cr, x2, y2);
            }
        }
    });
    // A translucent line is stroked here, with all its runs in one path so that its joins do not
    // darken. For an opaque one this clears the last move left over.
    cairo_stroke(cr);
    if (l.marcador > 0.0) {
        // One marker drawn once and stamped on every point: a thousand arcs filled one by one
        // cost ten times as much. Points land on whole pixels, which the eye cannot tell.
        double r = l.marcador * k / 2;
        // The stamp has about a pixel to spare on each side for the smoothed edge. A marker of 6
        // points at 100 dpi is 8.33 pixels wide, so `lado` is 9 + 2 = 11.
        int lado = static_cast<int>(std::ceil(2 * r)) + 2;
        cairo_surface_t* marcador = cairo_surface_create_similar_image(
            cairo_get_target(cr), CAIRO_FORMAT_ARGB32, lado, lado);
        cairo_t* m = cairo_create(marcador);
        cairo_arc(m, lado / 2.0, lado / 2.0, r, 0, 2 * std::numbers::pi);
        fuente(m, c);
        cairo_fill(m);
        cairo_destroy(m);
        for (std::size_t i = 0; i < l.valores.size(); ++i) {
            if (std::isfinite(l.valores[i])) {
                double x = std::round(d.px_x(static_cast<double>(i)) - lado / 2.0);
                double y = std::round(d.px_y(l.valores[i]) - lado / 2.0);
                // The source's origin is the stamp's top-left corner, which is why half of `lado`
                // was taken off the point's position.
                cairo_set_source_surface(cr, marcador, x, y);
                cairo_paint(cr);
            }
        }
        cairo_surface_destroy(marcador);
    }
}

// The order sets what covers what: grid under bars, bars under lines, then frame and ticks over
// the data, and the legend last.
void dibujar_cartesiano(cairo_t* cr, const Figura& f, const Ejes& e, const Disposicion& d) {
    double k = f.dpi() / 72.0;
    const Rect& a = d.area;
    rellenar(cr, a, e.fondo);
    // The frame, grid and ticks all pass through `medio`, so that grid lines and ticks meet the
    // frame on the same pixels.
    double izq = medio(a.x), der = medio(a.derecha()), arr = medio(a.y), aba = medio(a.abajo());
    cairo_set_line_width(cr, 1.0);
    if (e.rejilla) {
        double trazo[] = {3.7 * k, 1.6 * k};
        cairo_set_dash(cr, trazo, 2, 0);
        for (double v : d.marcas_y) {
            double y = medio(d.px_y(v));
            cairo_move_to(cr, izq, y);
            cairo_line_to(cr, der, y);
        }
        for (std::size_t i : d.categorias_visibles) {
            double x = medio(d.px_x(static_cast<double>(i)));
            cairo_move_to(cr, x, arr);
            cairo_line_to(cr, x, aba);
        }
        fuente(cr, *e.rejilla);
        cairo_stroke(cr);
        // The dash stays in the context until it is changed; without this reset the lines, the
        // frame and the ticks would be dashed too.
        cairo_set_dash(cr, nullptr, 0, 0);
    }
    for (const Barras& b : e.barras) {
        for (std::size_t i = 0; i < b.posiciones.size() && i < b.alturas.size(); ++i) {
            if (!std::isfinite(b.posiciones[i]) || !std::isfinite(b.alturas[i])) {
                continue;
            }
            double x0 = d.px_x(b.posiciones[i] - b.ancho / 2);
            double x1 = d.px_x(b.posiciones[i] + b.ancho / 2);
            double y0 = d.px_y(0.0), y1 = d.px_y(b.alturas[i]);
            // On screen a positive bar ends above the zero line, at a smaller y, and a negative
            // one below it. Taking the lesser y and the absolute height gives both the same kind
            // of rectangle.
            cairo_rectangle(cr, x0, std::min(y0, y1), x1 - x0, std::abs(y1 - y0));
        }
        fuente(cr, b.color);
        cairo_fill(cr);
    }
    for (const Linea& l : e.lineas) {
        dibujar_linea(cr, l, d, k);
    }
    cairo_set_line_width(cr, 1.0);
    cairo_rectangle(cr, izq, arr, der - izq, aba - arr);
    fuente(cr, e.marco);
    cairo_stroke(cr);
    for (double v : d.marcas_y) {
        double y = medio(d.px_y(v));
        cairo_move_to(cr, izq, y);
        cairo_line_to(cr, izq - d.largo_marca, y);
    }
    for (std::size_t i : d.categorias_visibles) {
        double x = medio(d.px_x(static_cast<double>(i)));
        cairo_move_to(cr, x, aba);
        cairo_line_to(cr, x, aba + d.largo_marca);
    }
    fuente(cr, e.color_ticks);
    cairo_stroke(cr);
    // The layout sets its legend box only when the axes have a legend, so `e.leyenda` can be read
    // here without a test of its own.
    if (d.leyenda) {
        rellenar(cr, *d.leyenda, e.leyenda->fondo);
        const Rect& r = *d.leyenda;
        // The size is rounded to whole pixels so that the far edges land on half pixels as the
        // near ones do.
        cairo_rectangle(cr, medio(r.x), medio(r.y), std::round(r.ancho), std::round(r.alto));
        Color borde = e.leyenda->texto;
        borde.a *= 0.25;
        fuente(cr, borde);
        cairo_stroke(cr);
        for (const EntradaLeyenda& entrada : d.entradas_leyenda) {
            rellenar(cr, entrada.muestra, entrada.color);
        }
    }
}

}  // namespace

Imagen::Imagen(int ancho, int alto)
    : superficie_(
          cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, ancho), std::max(1, alto))) {
    // The destructor does not run for an object whose constructor throws, so the surface is
    // released here first.
    if (cairo_surface_status(superficie_) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(superficie_);
        superficie_ = nullptr;
        throw std::runtime_error("No se pudo crear la imagen de la grafica");
    }
    ancho_ = cairo_image_surface_get_width(superficie_);
    alto_ = cairo_image_surface_get_height(superficie_);
    paso_ = cairo_image_surface_get_stride(superficie_);
}

Imagen::~Imagen() {
    if (superficie_) {
        cairo_surface_destroy(superficie_);
    }
}

Imagen::Imagen(Imagen&& otra) noexcept
    : superficie_(std::exchange(otra.superficie_, nullptr)),
      ancho_(otra.ancho_),
      alto_(otra.alto_),
      paso_(otra.paso_) {}

Imagen& Imagen::operator=(Imagen&& otra) noexcept {
    if (this != &otra) {
        if (superficie_) {
            cairo_surface_destroy(superficie_);
        }
        superficie_ = std::exchange(otra.superficie_, nullptr);
        ancho_ = otra.ancho_;
        alto_ = otra.alto_;
        paso_ = otra.paso_;
    }
    return *this;
}

const unsigned char* Imagen::datos() const {
    // Cairo may still hold drawing that has not reached memory; it asks for a flush before the
    // pixels are read directly.
    cairo_surface_flush(superficie_);
    return cairo_image_surface_get_data(superficie_);
}

// Undoes the premultiplied alpha. The pixel 0x80400000 has alpha 128 and stored red 64, so its red
// is 64 / 128 = 0.5. A fully transparent pixel keeps no colour and answers zeros.
Color Imagen::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= ancho_ || y >= alto_) {
        throw std::out_of_range("Pixel fuera de la imagen");
    }
    std::uint32_t p;
    // The offset counts in bytes, `paso_` for each row and four for each pixel. The row product is
    // widened first so that it does not overflow an int, and the copy avoids reading the bytes
    // through a pointer of another type.
    std::memcpy(&p, datos() + static_cast<std::ptrdiff_t>(y) * paso_ + x * 4, 4);
    double a = ((p >> 24) & 0xFF) / 255.0;
    auto canal = [&](int desplazamiento) {
        double v = ((p >> desplazamiento) & 0xFF) / 255.0;
        return a > 0 ? std::min(1.0, v / a) : 0.0;
    };
    return {canal(16), canal(8), canal(0), a};
}

void Imagen::guardar_png(const std::filesystem::path& archivo) const {
    if (cairo_surface_write_to_png(superficie_, plataforma::texto_ruta(archivo).c_str()) !=
        CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("No se pudo escribir " + plataforma::texto_ruta(archivo));
    }
}

Disposicion dibujar(const Figura& figura, cairo_t* cr) {
    ContextoTexto contexto(figura.familia, figura.dpi());
    Disposicion d = disponer(figura, contexto);
    // Line width, caps, source and the rest go back to the caller's values at the end.
    cairo_save(cr);
    rellenar(cr, {0, 0, static_cast<double>(d.ancho), static_cast<double>(d.alto)}, figura.fondo);
    if (const Ejes* e = figura.ejes(); e && !figura.mensaje()) {
        if (e->pastel) {
            dibujar_pastel(cr, figura, *e, d);
        } else {
            dibujar_cartesiano(cr, figura, *e, d);
        }
    }
    dibujar_textos(cr, d);
    cairo_restore(cr);
    return d;
}

Imagen renderizar(const Figura& figura) {
    Imagen imagen(figura.ancho_px(), figura.alto_px());
    cairo_t* cr = cairo_create(imagen.superficie());
    dibujar(figura, cr);
    // The context is released before the image is handed over, and the flush then leaves its
    // pixels ready to be read.
    cairo_destroy(cr);
    cairo_surface_flush(imagen.superficie());
    return imagen;
}

}  // namespace graficas
