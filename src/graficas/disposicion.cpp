/*
 * Works out where everything in a figure goes, in pixels, without drawing anything. It splits
 * three ways: a message alone, a pie, or axes with bars and lines. Texts are measured first, the
 * margins and the plot area follow from those sizes, and only then are the texts placed, since
 * their anchors depend on the final area. The value-to-pixel functions read the area and the
 * ranges stored in the layout, so both must be set before anything calls them; the legend comes
 * last because it uses them to look for a free corner. Sizes given in points are scaled once by
 * the figure's dpi and passed along together.
 */
#include "graficas/disposicion.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace graficas {
namespace {

constexpr double RAD = std::numbers::pi / 180.0;

// Sizes in points, turned into pixels through the figure's dpi.
constexpr double BORDE_PT = 6.0;        // free band inside the figure's edge
constexpr double MARCA_PT = 3.5;        // tick length
constexpr double HUECO_PT = 3.5;        // between a tick and its label, a label and the next
constexpr double TEXTO_EJE_PT = 10.0;   // axis labels and legend
constexpr double ENTRE_ROTULOS_PT = 2;  // least room between two category labels

// Corners of a text box turned about its own top-left corner, in the order top-left, top-right,
// bottom-right, bottom-left of the text as it reads. A box of 40 by 10 turned 90 degrees at (0, 0)
// gives (0, 0), (0, -40), (10, -40) and (10, 0): it reads upwards and lies to the right of its
// origin.
std::array<Punto, 4> esquinas_de(Punto origen, double ancho, double alto, double giro) {
    double c = std::cos(giro * RAD);
    double s = std::sin(giro * RAD);
    // Counter-clockwise on screen, where y grows downwards.
    auto girar = [&](double x, double y) {
        return Punto{origen.x + x * c + y * s, origen.y - x * s + y * c};
    };
    return {girar(0, 0), girar(ancho, 0), girar(ancho, alto), girar(0, alto)};
}

Rect caja_de(const std::array<Punto, 4>& p) {
    // Starting from the first corner and not from zero keeps the box tight when all the corners
    // lie to one side of the origin.
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Punto& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Size of the upright box around a text turned by `giro` degrees.
Punto caja_girada(const Texto& t, double giro) {
    Rect r = caja_de(esquinas_de({0, 0}, t.ancho(), t.alto(), giro));
    return {r.ancho, r.alto};
}

// Places `texto` so that the point at fractions (fh, fv) of its upright box is at `ancla`.
void colocar(Disposicion& d, Rol rol, Texto texto, Punto ancla, double fh, double fv,
             double giro = 0.0) {
    std::array<Punto, 4> p = esquinas_de({0, 0}, texto.ancho(), texto.alto(), giro);
    Rect caja = caja_de(p);
    Punto origen{ancla.x - (caja.x + fh * caja.ancho), ancla.y - (caja.y + fv * caja.alto)};
    d.textos.push_back({rol, std::move(texto), origen, giro});
}

// Measures shared by the layout steps, already in pixels. The two styles are filled in once there
// are axes to take them from, so the message layout must not rely on them.
struct Medidas {
    double k;  // pixels per point
    double borde, marca, hueco;
    EstiloTexto estilo_marcas;
    EstiloTexto estilo_etiquetas;
};

void disponer_mensaje(Disposicion& d, const Figura& f, const ContextoTexto& ctx, const Medidas& m) {
    Texto t(ctx, f.mensaje()->texto, f.mensaje()->estilo);
    t.limitar_ancho(d.ancho - 2 * m.borde);
    colocar(d, Rol::mensaje, std::move(t), {d.ancho / 2.0, d.alto / 2.0}, 0.5, 0.5);
}

// An empty title counts as none, so callers reserve neither its height nor its separation. The
// width is limited to the figure inside its border, not to the plot area, which is not known yet.
std::optional<Texto> titulo_de(const Ejes& e, const ContextoTexto& ctx, const Disposicion& d,
                               const Medidas& m) {
    if (!e.titulo || e.titulo->texto.empty()) {
        return std::nullopt;
    }
    Texto t(ctx, e.titulo->texto, {e.titulo->tamano, e.titulo->negrita, e.color_titulo});
    t.limitar_ancho(d.ancho - 2 * m.borde);
    return t;
}

// ---- Pie ------------------------------------------------------------------------------------

double suma_positiva(const std::vector<double>& valores) {
    double total = 0.0;
    for (double v : valores) {
        if (std::isfinite(v) && v > 0.0) {
            total += v;
        }
    }
    return total;
}

// Takes a share from 0 to 1: 0.256 with one decimal gives "25.6%". Clamping the decimals keeps
// such a text well within the buffer.
std::string porcentaje(double fraccion, int decimales) {
    char texto[32];
    std::snprintf(texto, sizeof texto, "%.*f%%", std::clamp(decimales, 0, 6), fraccion * 100.0);
    return texto;
}

// Labels on one side of the pie, pushed apart so that none covers the next, and kept inside
// the figure's height.
void separar_en_vertical(std::vector<TextoColocado*>& lado, double arriba, double abajo) {
    if (lado.empty()) {
        return;
    }
    // Sorting by height on screen keeps the labels in the order of their slices on that side, so
    // pushing them apart does not make them change places.
    std::sort(lado.begin(), lado.end(), [](const TextoColocado* a, const TextoColocado* b) {
        return a->origen.y < b->origen.y;
    });
    double siguiente = arriba;
    for (TextoColocado* t : lado) {
        t->origen.y = std::max(t->origen.y, siguiente);
        siguiente = t->origen.y + t->texto.alto();
    }
    double limite = abajo;
    for (auto it = lado.rbegin(); it != lado.rend(); ++it) {
        TextoColocado* t = *it;
        t->origen.y = std::min(t->origen.y, limite - t->texto.alto());
        limite = t->origen.y;
    }
}

// Sets the area, the centre and the radius first, then walks the slices with the angles that the
// drawing will use.
void disponer_pastel(Disposicion& d, const Ejes& e, const ContextoTexto& ctx, const Medidas& m) {
    d.es_pastel = true;
    const Pastel& p = *e.pastel;
    double arriba = m.borde;
    std::optional<Texto> titulo = titulo_de(e, ctx, d, m);
    if (titulo) {
        arriba += titulo->alto() + e.titulo->separacion * m.k;
    }
    d.area = {m.borde, arriba, d.ancho - 2 * m.borde, d.alto - arriba - m.borde};
    if (titulo) {
        // The title's bottom edge sits `separacion` above the area, which undoes the part of
        // `arriba` that was added for that gap.
        colocar(d, Rol::titulo, std::move(*titulo),
                {d.ancho / 2.0, arriba - e.titulo->separacion * m.k}, 0.5, 1.0);
    }
    d.centro = {d.area.x + d.area.ancho / 2, d.area.y + d.area.alto / 2};

    double total = suma_positiva(p.valores);
    double alto_texto = Texto(ctx, "0", p.texto).alto();
    // Room for the labels around the circle: a line above and below it, and beside it the
    // widest label up to a third of the half width.
    double ancho_etiquetas = 0.0;
    for (const std::string& etiqueta : p.etiquetas) {
        ancho_etiquetas = std::max(ancho_etiquetas, Texto(ctx, etiqueta, p.texto).ancho());
    }
    // Past this cap a long name no longer shrinks the circle; it is shortened to the room beside
    // its anchor further down.
    ancho_etiquetas = std::min(ancho_etiquetas, d.area.ancho / 2 / 3);
    // Names are anchored at 1.1 times the radius, hence the division. With half the height at 150,
    // a text 15 tall and a gap of 5, the radius is 130 / 1.1 = 118.2, so the anchors stay within
    // 130 of the centre.
    double r_alto = (d.area.alto / 2 - alto_texto - m.hueco) / 1.1;
    double r_ancho = (d.area.ancho / 2 - ancho_etiquetas - m.hueco) / 1.1;
    // In a very small figure the room can come out negative; the circle keeps a radius of at least
    // 4 pixels.
    d.radio = std::max(4.0, std::min(r_alto, r_ancho));
    // Without a positive value there are no slices to label and the shares would divide by zero;
    // the centre and the radius are already set.
    if (!(total > 0.0)) {
        return;
    }

    std::vector<TextoColocado*> izquierda, derecha;
    std::vector<std::size_t> nombres;
    double angulo = p.angulo_inicio;
    for (std::size_t i = 0; i < p.valores.size(); ++i) {
        double v = p.valores[i];
        if (!std::isfinite(v) || v <= 0.0) {
            continue;
        }
        double barrido = v / total * 360.0;
        // Both texts of a slice lie on the ray through its middle angle. Sines are subtracted from
        // y below because the angle counts counter-clockwise and y grows downwards.
        double medio = (angulo + barrido / 2) * RAD;
        angulo += barrido;
        double c = std::cos(medio), s = std::sin(medio);

        Texto cuota(ctx, porcentaje(v / total, p.decimales), p.texto);
        // A share is written only where its slice has room for it.
        double arco = barrido * RAD * 0.6 * d.radio;
        if (arco >= cuota.alto() * 0.9 || barrido >= 180.0) {
            colocar(d, Rol::porcentaje, std::move(cuota),
                    {d.centro.x + 0.6 * d.radio * c, d.centro.y - 0.6 * d.radio * s}, 0.5, 0.5);
        }

        if (i < p.etiquetas.size() && !p.etiquetas[i].empty()) {
            Texto nombre(ctx, p.etiquetas[i], p.texto);
            Punto ancla{d.centro.x + 1.1 * d.radio * c, d.centro.y - 1.1 * d.radio * s};
            // A name to the right of the centre starts at its anchor and one to the left ends
            // there, so both grow away from the circle and their room runs to the figure's border.
            bool a_la_derecha = c >= 0.0;
            double sitio = a_la_derecha ? d.ancho - m.borde - ancla.x : ancla.x - m.borde;
            nombre.limitar_ancho(std::max(1.0, sitio));
            colocar(d, Rol::porcion, std::move(nombre), ancla, a_la_derecha ? 0.0 : 1.0, 0.5);
            // Indices are kept instead of pointers because later additions to `d.textos` may move
            // its elements. The pointers are taken in the loop below, once no more texts are
            // added.
            nombres.push_back(d.textos.size() - 1);
        }
    }
    for (std::size_t i : nombres) {
        TextoColocado& t = d.textos[i];
        (t.origen.x + t.texto.ancho() / 2 >= d.centro.x ? derecha : izquierda).push_back(&t);
    }
    separar_en_vertical(izquierda, m.borde, d.alto - m.borde);
    separar_en_vertical(derecha, m.borde, d.alto - m.borde);
}

// ---- Axes with bars and lines ---------------------------------------------------------------

Rango rango_categorias(const Ejes& e) {
    double lo = INFINITY, hi = -INFINITY;
    for (const Barras& b : e.barras) {
        for (double x : b.posiciones) {
            if (std::isfinite(x)) {
                lo = std::min(lo, x - b.ancho / 2);
                hi = std::max(hi, x + b.ancho / 2);
            }
        }
    }
    for (const Linea& l : e.lineas) {
        if (!l.valores.empty()) {
            lo = std::min(lo, 0.0);
            hi = std::max(hi, static_cast<double>(l.valores.size() - 1));
        }
    }
    if (!e.categorias.empty()) {
        lo = std::min(lo, 0.0);
        hi = std::max(hi, static_cast<double>(e.categorias.size() - 1));
    }
    // The limits start out crossed, so this holds when nothing was found, and a range of one unit
    // around zero stands in.
    if (!(lo <= hi)) {
        return {-0.5, 0.5};
    }
    double span = hi - lo;
    // A single point has no span to take a share of, so it gets half a unit on each side, which
    // puts it in the middle of the area.
    double margen = span > 0 ? 0.05 * span : 0.5;
    return {lo - margen, hi + margen};
}

// Category labels: the room each needs along the axis, and the widest and tallest of them.
struct Rotulos {
    double tope = 0;  // longest a label may be; longer ones are shortened with "…"
    double necesario = 0;
    double ancho = 0;  // of the widest upright box among the measured ones
    double alto = 0;
};

Rotulos medir_rotulos(const Ejes& e, const ContextoTexto& ctx, const Medidas& m, double tope) {
    Rotulos r;
    r.tope = std::max(1.0, tope);
    const std::vector<std::string>& c = e.categorias;
    if (c.empty()) {
        return r;
    }
    // Many labels are measured through the longest few: measuring a thousand dates to learn
    // that they are all as wide would cost more than drawing the chart.
    std::vector<std::size_t> medir;
    if (c.size() <= 64) {
        for (std::size_t i = 0; i < c.size(); ++i) {
            medir.push_back(i);
        }
    } else {
        std::size_t largo = 0;
        for (const std::string& s : c) {
            largo = std::max(largo, s.size());
        }
        for (std::size_t i = 0; i < c.size() && medir.size() < 8; ++i) {
            if (c[i].size() + 2 >= largo) {
                medir.push_back(i);
            }
        }
    }
    double ancho_texto = 0, alto_texto = 0;
    for (std::size_t i : medir) {
        Texto t(ctx, c[i], m.estilo_marcas);
        // Shortened before measuring, so that one very long label does not widen the room reserved
        // for all.
        t.limitar_ancho(r.tope);
        ancho_texto = std::max(ancho_texto, t.ancho());
        alto_texto = std::max(alto_texto, t.alto());
        Punto caja = caja_girada(t, e.giro_categorias);
        r.ancho = std::max(r.ancho, caja.x);
        r.alto = std::max(r.alto, caja.y);
    }
    double entre = ENTRE_ROTULOS_PT * m.k;
    double s = std::sin(e.giro_categorias * RAD);
    // Turned labels lie side by side like slats: what parts them is their distance across.
    r.necesario = s > 0.1 ? (alto_texto + entre) / s : ancho_texto + entre;
    return r;
}

// Needs the final area and both ranges, as it tests its corners against the marks in pixels. Bars
// are listed before lines, and a series without a label gets no entry; with no entries there is no
// box either.
void disponer_leyenda(Disposicion& d, const Ejes& e, const ContextoTexto& ctx, const Medidas& m) {
    if (!e.leyenda) {
        return;
    }
    struct Fuente {
        // Points into the axes' own strings, which outlive this call, so the labels are not
        // copied.
        const std::string* etiqueta;
        Color color;
    };
    std::vector<Fuente> fuentes;
    for (const Barras& b : e.barras) {
        if (!b.etiqueta.empty()) {
            fuentes.push_back({&b.etiqueta, b.color});
        }
    }
    for (const Linea& l : e.lineas) {
        if (!l.etiqueta.empty()) {
            fuentes.push_back({&l.etiqueta, l.color});
        }
    }
    if (fuentes.empty()) {
        return;
    }
    EstiloTexto estilo{TEXTO_EJE_PT, false, e.leyenda->texto};
    double em = TEXTO_EJE_PT * m.k;
    double muestra_ancho = 1.6 * em, muestra_alto = 0.7 * em;
    double relleno = 0.4 * em;
    std::vector<Texto> textos;
    double ancho_texto = 0, alto_fila = 0;
    for (const Fuente& f : fuentes) {
        Texto t(ctx, *f.etiqueta, estilo);
        t.limitar_ancho(std::max(1.0, d.area.ancho * 0.4));
        ancho_texto = std::max(ancho_texto, t.ancho());
        alto_fila = std::max(alto_fila, t.alto());
        textos.push_back(std::move(t));
    }
    // Padding, sample, padding, text and padding again. At 72 dpi `em` is 10, so the sample is 16
    // by 7 and the padding 4; with texts up to 50 wide the box is 8 + 16 + 4 + 50 = 78 wide.
    double ancho = relleno * 2 + muestra_ancho + relleno + ancho_texto;
    double alto = relleno * 2 + alto_fila * static_cast<double>(textos.size());
    double margen = 0.5 * em;

    // The corner that covers the least of the marks.
    const Rect& a = d.area;
    // The order is also the preference: top right, top left, top middle, bottom left, bottom
    // right. A later place wins only by covering strictly less, and the search ends at the first
    // that covers nothing.
    std::array<Punto, 5> candidatos = {{
        {a.derecha() - margen - ancho, a.y + margen},
        {a.x + margen, a.y + margen},
        {a.x + (a.ancho - ancho) / 2, a.y + margen},
        {a.x + margen, a.abajo() - margen - alto},
        {a.derecha() - margen - ancho, a.abajo() - margen - alto},
    }};
    // Cost of putting the box at `p`, in square pixels. Bars count by the area they share with it;
    // a line has no area of its own, so each of its points inside counts as a small square, 49 for
    // a sample 7 tall.
    auto cubierto = [&](Punto p) {
        double total = 0.0;
        for (const Barras& b : e.barras) {
            for (std::size_t i = 0; i < b.posiciones.size() && i < b.alturas.size(); ++i) {
                if (!std::isfinite(b.posiciones[i]) || !std::isfinite(b.alturas[i])) {
                    continue;
                }
                double x0 = d.px_x(b.posiciones[i] - b.ancho / 2);
                double x1 = d.px_x(b.posiciones[i] + b.ancho / 2);
                double y0 = std::min(d.px_y(0), d.px_y(b.alturas[i]));
                double y1 = std::max(d.px_y(0), d.px_y(b.alturas[i]));
                double w = std::min(x1, p.x + ancho) - std::max(x0, p.x);
                double h = std::min(y1, p.y + alto) - std::max(y0, p.y);
                // Both must be positive: a bar apart from the box in both directions gives two
                // negative lengths whose product would count as covered.
                if (w > 0 && h > 0) {
                    total += w * h;
                }
            }
        }
        for (const Linea& l : e.lineas) {
            for (std::size_t i = 0; i < l.valores.size(); ++i) {
                double x = d.px_x(static_cast<double>(i));
                double y = d.px_y(l.valores[i]);
                if (x >= p.x && x <= p.x + ancho && y >= p.y && y <= p.y + alto) {
                    total += muestra_alto * muestra_alto;
                }
            }
        }
        return total;
    };
    Punto mejor = candidatos[0];
    double menor = cubierto(mejor);
    for (std::size_t i = 1; i < candidatos.size() && menor > 0.0; ++i) {
        double c = cubierto(candidatos[i]);
        if (c < menor) {
            menor = c;
            mejor = candidatos[i];
        }
    }
    d.leyenda = Rect{mejor.x, mejor.y, ancho, alto};
    double y = mejor.y + relleno;
    for (std::size_t i = 0; i < textos.size(); ++i) {
        d.entradas_leyenda.push_back(
            {{mejor.x + relleno, y + (alto_fila - muestra_alto) / 2, muestra_ancho, muestra_alto},
             fuentes[i].color});
        colocar(d, Rol::leyenda, std::move(textos[i]),
                {mejor.x + relleno * 2 + muestra_ancho, y + alto_fila / 2}, 0.0, 0.5);
        y += alto_fila;
    }
}

// The order matters: the ranges give the ticks, the ticks' texts give the left margin, and the
// margins give the area on which all the later positions rest. `compacto` chooses between margins
// measured from the texts and fixed shares of the figure.
void disponer_cartesiano(Disposicion& d, const Ejes& e, const ContextoTexto& ctx, const Medidas& m,
                         bool compacto) {
    d.largo_marca = m.marca;
    d.rango_x = rango_categorias(e);
    std::vector<const std::vector<double>*> series;
    for (const Barras& b : e.barras) {
        series.push_back(&b.alturas);
    }
    for (const Linea& l : e.lineas) {
        series.push_back(&l.valores);
    }
    d.rango_y = rango_valores(series);
    d.marcas_y = marcas(d.rango_y);
    // The distance between ticks is passed along with each value when its text is made; with fewer
    // than two ticks there is none to measure, and 1 is used.
    double paso_y = d.marcas_y.size() > 1 ? d.marcas_y[1] - d.marcas_y[0] : 1.0;

    std::vector<Texto> textos_y;
    double ancho_y = 0, alto_y = 0;
    for (double v : d.marcas_y) {
        Texto t(ctx, texto_marca(v, paso_y), m.estilo_marcas);
        ancho_y = std::max(ancho_y, t.ancho());
        alto_y = std::max(alto_y, t.alto());
        textos_y.push_back(std::move(t));
    }
    std::optional<Texto> titulo = titulo_de(e, ctx, d, m);
    std::optional<Texto> etiqueta_x, etiqueta_y;
    if (!e.etiqueta_x.empty()) {
        etiqueta_x.emplace(ctx, e.etiqueta_x, m.estilo_etiquetas);
        etiqueta_x->limitar_ancho(d.ancho - 2 * m.borde);
    }
    if (!e.etiqueta_y.empty()) {
        etiqueta_y.emplace(ctx, e.etiqueta_y, m.estilo_etiquetas);
        // This label is turned 90 degrees, so its length runs along the figure's height. For the
        // same reason the left margin below makes room for its height and not its width.
        etiqueta_y->limitar_ancho(d.alto - 2 * m.borde);
    }
    // One label far longer than the others must not take the plot's room.
    Rotulos rotulos = medir_rotulos(e, ctx, m, 0.25 * d.ancho);

    double izquierda, derecha, arriba, abajo;
    if (compacto) {
        izquierda = m.borde + ancho_y + m.hueco + m.marca;
        if (etiqueta_y) {
            izquierda += etiqueta_y->alto() + m.hueco;
        }
        // Without a title, half a tick label still needs room, because a label is centred on its
        // tick and one at the top of the axis reaches above the area.
        arriba = m.borde + (titulo ? titulo->alto() + e.titulo->separacion * m.k : alto_y / 2);
        abajo = m.borde + m.marca + m.hueco + rotulos.alto;
        if (etiqueta_x) {
            abajo += m.hueco + etiqueta_x->alto();
        }
        derecha = m.borde;
    } else {
        // Fixed margins, whatever the texts measure. A figure of 640 by 480 gets 80 on the left,
        // 64 on the right, 57.6 above and 52.8 below, which leaves an area of 496 by 369.6.
        izquierda = 0.125 * d.ancho;
        derecha = 0.1 * d.ancho;
        arriba = 0.12 * d.alto;
        abajo = 0.11 * d.alto;
    }
    auto fijar_area = [&] {
        // The area stays at least one pixel wide and tall even when the margins use up the figure,
        // so positions are not mirrored by a negative size.
        d.area = {izquierda, arriba, std::max(1.0, d.ancho - izquierda - derecha),
                  std::max(1.0, d.alto - arriba - abajo)};
    };
    fijar_area();
    double giro = e.giro_categorias;
    if (compacto && !e.categorias.empty()) {
        // The first label (turned labels reach left of their tick) and the last one (upright
        // labels reach half their width right of it) must stay inside the figure.
        for (int pasada = 0; pasada < 2; ++pasada) {
            double x0 = d.px_x(0.0);
            double xn = d.px_x(static_cast<double>(e.categorias.size() - 1));
            double sobra_izq = (giro > 0 ? rotulos.ancho : rotulos.ancho / 2) - (x0 - m.borde);
            double sobra_der = giro > 0 ? 0.0 : xn + rotulos.ancho / 2 - (d.ancho - m.borde);
            if (sobra_izq <= 0.5 && sobra_der <= 0.5) {
                break;
            }
            izquierda += std::max(0.0, sobra_izq);
            derecha += std::max(0.0, sobra_der);
            fijar_area();
        }
    }

    // Category labels that fit.
    if (!e.categorias.empty()) {
        // Pixels between neighbouring categories; a lone one has the whole area to itself.
        // Together with the room a label needs, it decides which labels are kept, and the drawing
        // puts ticks and vertical grid lines at those same indices.
        double separacion = e.categorias.size() > 1 ? d.px_x(1.0) - d.px_x(0.0) : d.area.ancho;
        d.categorias_visibles =
            indices_visibles(e.categorias.size(), separacion, rotulos.necesario);
        double y = d.area.abajo() + m.marca + m.hueco;
        for (std::size_t i : d.categorias_visibles) {
            Texto t(ctx, e.categorias[i], m.estilo_marcas);
            t.limitar_ancho(rotulos.tope);
            Punto ancla{d.px_x(static_cast<double>(i)), y};
            if (giro > 0) {
                // A turned label hangs from the top right corner of its box, so that its end meets
                // the tick; an upright one is centred under it.
                colocar(d, Rol::marca_x, std::move(t), ancla, 1.0, 0.0, giro);
            } else {
                colocar(d, Rol::marca_x, std::move(t), ancla, 0.5, 0.0);
            }
        }
    }
    for (std::size_t i = 0; i < textos_y.size(); ++i) {
        // Right edge at the gap beside the tick and middle at its height, so labels of different
        // widths line up against the axis.
        colocar(d, Rol::marca_y, std::move(textos_y[i]),
                {d.area.x - m.marca - m.hueco, d.px_y(d.marcas_y[i])}, 1.0, 0.5);
    }
    if (titulo) {
        // Centred over the plot area, not over the figure, so it follows the area when the margins
        // differ.
        colocar(d, Rol::titulo, std::move(*titulo),
                {d.area.x + d.area.ancho / 2, d.area.y - e.titulo->separacion * m.k}, 0.5, 1.0);
    }
    if (etiqueta_x) {
        colocar(d, Rol::etiqueta_x, std::move(*etiqueta_x),
                {d.area.x + d.area.ancho / 2, d.alto - m.borde}, 0.5, 1.0);
    }
    if (etiqueta_y) {
        colocar(d, Rol::etiqueta_y, std::move(*etiqueta_y),
                {compacto ? m.borde : d.area.x - ancho_y - m.marca - 2 * m.hueco,
                 d.area.y + d.area.alto / 2},
                compacto ? 0.0 : 1.0, 0.5, 90.0);
    }
    disponer_leyenda(d, e, ctx, m);
}

}  // namespace

std::array<Punto, 4> TextoColocado::esquinas() const {
    return esquinas_de(origen, texto.ancho(), texto.alto(), giro);
}

Rect TextoColocado::caja() const {
    return caja_de(esquinas());
}

// The range is spread evenly over the area's width. With a range of -0.5 to 2.5 and an area 300
// wide that starts at 50, the value 1 falls at 50 + 1.5 / 3 * 300 = 200. A range without span
// divides by 1, so the result stays finite.
double Disposicion::px_x(double valor) const {
    double span = rango_x.max - rango_x.min;
    return area.x + (valor - rango_x.min) / (span > 0 ? span : 1.0) * area.ancho;
}

// Measured up from the bottom edge because y grows downwards. With a range of 0 to 100, a bottom
// at 400 and a height of 300, the value 25 falls at 325.
double Disposicion::px_y(double valor) const {
    double span = rango_y.max - rango_y.min;
    // A NaN or an infinity takes the position of zero, so it does not spread into the coordinates;
    // the drawing leaves such values out by its own tests.
    if (!std::isfinite(valor)) {
        valor = 0.0;
    }
    return area.abajo() - (valor - rango_y.min) / (span > 0 ? span : 1.0) * area.alto;
}

Disposicion disponer(const Figura& figura, const ContextoTexto& contexto) {
    Disposicion d;
    d.ancho = figura.ancho_px();
    d.alto = figura.alto_px();
    // A point is 1/72 of an inch, so at 100 dpi the border of 6 points becomes 8.33 pixels.
    double k = figura.dpi() / 72.0;
    Medidas m{k, BORDE_PT * k, MARCA_PT * k, HUECO_PT * k, {}, {}};
    // A message takes the place of any axes: the layout then has the figure's size and one text,
    // and `hay_ejes` is not set.
    if (figura.mensaje()) {
        disponer_mensaje(d, figura, contexto, m);
        return d;
    }
    const Ejes* e = figura.ejes();
    if (!e) {
        return d;
    }
    d.hay_ejes = true;
    m.estilo_marcas = {e->tamano_ticks, false, e->color_ticks};
    m.estilo_etiquetas = {TEXTO_EJE_PT, false, e->color_etiquetas};
    if (e->pastel) {
        disponer_pastel(d, *e, contexto, m);
    } else {
        disponer_cartesiano(d, *e, contexto, m, figura.ajuste_compacto);
    }
    return d;
}

}  // namespace graficas
