// Charts drawn into images in memory and read back the way a reader would see them.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "graficas/dibujo.hpp"
#include "graficas/escala.hpp"
#include "plataforma/archivos.hpp"

namespace graficas {
namespace {

// The tests recognise slices, bars and lines in the image by these colours, so they have to stay
// further apart than the tolerance of parecido().
const Color FONDO = color("#1B1F2B");
const Color MARCO = color("#2B3145");
const Color ROJO = color("#F0555A");
const Color VERDE = color("#33C481");
const Color AZUL = color("#5B8CFF");
const Color TEXTO = color("#F2F4FA");

// Compares channel by channel, opacity included. The default of 0.02 is about five steps of an
// 8-bit channel, room for rounding but not for another colour of the palette above.
bool parecido(const Color& a, const Color& b, double tolerancia = 0.02) {
    return std::abs(a.r - b.r) < tolerancia && std::abs(a.g - b.g) < tolerancia &&
           std::abs(a.b - b.b) < tolerancia && std::abs(a.a - b.a) < tolerancia;
}

std::string nombre(const Color& c) {
    char t[64];
    std::snprintf(t, sizeof t, "(%.3f %.3f %.3f %.3f)", c.r, c.g, c.b, c.a);
    return t;
}

// A figure styled as the program styles its charts, at 100 dpi.
Figura figura(int ancho = 700, int alto = 420) {
    // The size is given in inches, so pixels are divided by the 100 dpi: 700 px go in as 7 and
    // come back as 700.
    Figura f(ancho / 100.0, alto / 100.0, 100, FONDO);
    f.familia = "DejaVu Sans";
    f.ajuste_compacto = true;
    return f;
}

// Returns a reference to the axes added to `f`, so what a test sets through it is what gets laid
// out and drawn. It must not be used after `f` is gone.
Ejes& ejes(Figura& f) {
    Ejes& e = f.agregar_ejes();
    e.fondo = FONDO;
    e.marco = MARCO;
    e.color_ticks = TEXTO;
    e.tamano_ticks = 9;
    e.color_titulo = TEXTO;
    e.color_etiquetas = TEXTO;
    e.rejilla = color("#8A93A8", 0.15);
    return e;
}

std::vector<std::string> dias(int n) {
    std::vector<std::string> r;
    for (int i = 0; i < n; ++i) {
        char t[40];  // room for any int in each field, so no output can be cut
        // Shaped like dates but not a calendar: the month changes every 31 entries and the day
        // wraps every 28, so entry 28 reads 2023-01-01 again, like entry 0. The tests need the
        // width of the text, not the order of the days.
        std::snprintf(t, sizeof t, "%04d-%02d-%02d", 2023 + i / 365, 1 + (i / 31) % 12, 1 + i % 28);
        r.emplace_back(t);
    }
    return r;
}

// The pointers lead into `d.textos`, so the layout has to be kept in a variable that outlives the
// result. They keep the order of the layout, which lets the tests index labels by position.
std::vector<const TextoColocado*> de_rol(const Disposicion& d, Rol rol) {
    std::vector<const TextoColocado*> r;
    for (const TextoColocado& t : d.textos) {
        if (t.rol == rol) {
            r.push_back(&t);
        }
    }
    return r;
}

// Two convex quadrilaterals overlap unless some edge's normal separates them.
bool se_solapan(const std::array<Punto, 4>& a, const std::array<Punto, 4>& b) {
    // The edges of both shapes have to be tried, since the separating direction may belong to
    // either one.
    for (const auto* forma : {&a, &b}) {
        for (int i = 0; i < 4; ++i) {
            Punto p = (*forma)[i], q = (*forma)[(i + 1) % 4];
            // The edge turned by a quarter gives its normal. Both shapes are projected on it as
            // intervals, and a gap between the intervals proves them apart.
            double nx = q.y - p.y, ny = p.x - q.x;
            double amin = INFINITY, amax = -INFINITY, bmin = INFINITY, bmax = -INFINITY;
            for (const Punto& v : a) {
                amin = std::min(amin, v.x * nx + v.y * ny);
                amax = std::max(amax, v.x * nx + v.y * ny);
            }
            for (const Punto& v : b) {
                bmin = std::min(bmin, v.x * nx + v.y * ny);
                bmax = std::max(bmax, v.x * nx + v.y * ny);
            }
            // Touching counts as apart, with a little slack for rounding. Two unit squares side by
            // side project to 0..1 and 1..2 on a shared edge's normal, so they don't overlap.
            if (amax <= bmin + 1e-6 || bmax <= amin + 1e-6) {
                return false;
            }
        }
    }
    return true;
}

// Draws `f` in the middle of a larger transparent image: what lands in the band around it was
// drawn outside the figure.
int pixeles_fuera(const Figura& f) {
    // renderizar() gives an image of the figure itself, where stray ink would simply be lost,
    // hence the larger one here. Ink more than 30 pixels outside isn't seen.
    constexpr int BANDA = 30;
    Imagen grande(f.ancho_px() + 2 * BANDA, f.alto_px() + 2 * BANDA);
    cairo_t* cr = cairo_create(grande.superficie());
    // Moves the figure's corner to (30, 30), the same offset that the test for `dentro` uses
    // below.
    cairo_translate(cr, BANDA, BANDA);
    dibujar(f, cr);
    cairo_destroy(cr);
    int fuera = 0;
    for (int y = 0; y < grande.alto(); ++y) {
        for (int x = 0; x < grande.ancho(); ++x) {
            bool dentro =
                x >= BANDA && y >= BANDA && x < BANDA + f.ancho_px() && y < BANDA + f.alto_px();
            // Even the faintest trace counts, because the band starts out fully transparent.
            if (!dentro && grande.pixel(x, y).a > 0.0) {
                ++fuera;
            }
        }
    }
    return fuera;
}

// Lays the figure out without drawing it. The text is measured with the figure's own family and
// resolution, so the positions can be used to look up pixels in the image from renderizar().
Disposicion disposicion(const Figura& f) {
    ContextoTexto ctx(f.familia, f.dpi());
    return disponer(f, ctx);
}

TEST(Escala, TextoDeLasMarcas) {
    struct Caso {
        double valor, paso;
        const char* esperado;
    };
    // The step, not the value, sets the decimals: a step of 0.25 shows two and one of 0.5 shows
    // one. The last case rounds to zero and must lose its minus sign, giving "0.0" instead of
    // "-0.0".
    for (const Caso& c : std::vector<Caso>{{0, 200, "0"},
                                           {1000000000, 200000000, "1,000,000,000"},
                                           {-200, 100, "-200"},
                                           {0.25, 0.25, "0.25"},
                                           {0.5, 0.5, "0.5"},
                                           {2.5, 2.5, "2.5"},
                                           {1500, 500, "1,500"},
                                           {-0.0000001, 0.5, "0.0"}}) {
        EXPECT_EQ(texto_marca(c.valor, c.paso), c.esperado) << c.valor << " " << c.paso;
    }
}

TEST(Escala, RangoYMarcasConValoresExtremos) {
    std::vector<double> v = {0.01, 1e9, NAN, INFINITY};
    // NaN and infinity are left out of the range. The bottom is zero although the smallest value
    // is 0.01, and the top is the largest value plus 5 %, or 1.05e9.
    Rango r = rango_valores({&v});
    EXPECT_EQ(r.min, 0.0);
    EXPECT_NEAR(r.max, 1.05e9, 1e3);
    std::vector<double> m = marcas(r);
    ASSERT_GE(m.size(), 3u);
    EXPECT_EQ(m.front(), 0.0);
    EXPECT_LE(m.back(), r.max);
    std::vector<double> negativos = {-300, 100};
    r = rango_valores({&negativos});
    // With values on both sides of zero there is room beyond both ends.
    EXPECT_LT(r.min, -300);
    EXPECT_GT(r.max, 100);
    // Nothing but zeros or nothing finite: a range that is never empty.
    std::vector<double> nada = {0, NAN};
    r = rango_valores({&nada});
    EXPECT_LT(r.min, r.max);
    EXPECT_FALSE(marcas(r).empty());
}

TEST(Escala, RotulosVisiblesUniformesConPrimeroYUltimo) {
    struct Caso {
        std::size_t n;
        double separacion, necesario;
        std::vector<std::size_t> esperado;
    };
    // With 11 labels 10 apart that need 25 each, the gap is at least 3 places; the ten places
    // split into 3, 3 and 4, giving 0, 3, 6 and 10. The last case keeps both ends even though they
    // are closer than the text needs.
    for (const Caso& c : std::vector<Caso>{{0, 10, 5, {}},
                                           {1, 10, 50, {0}},
                                           {6, 100, 40, {0, 1, 2, 3, 4, 5}},
                                           {11, 10, 25, {0, 3, 6, 10}},
                                           {5, 1, 100, {0, 4}}}) {
        EXPECT_EQ(indices_visibles(c.n, c.separacion, c.necesario), c.esperado) << c.n;
    }
    // Labels 0.6 apart that need 30 must be at least 50 places from each other.
    std::vector<std::size_t> muchos = indices_visibles(1100, 0.6, 30);
    ASSERT_GE(muchos.size(), 2u);
    EXPECT_EQ(muchos.front(), 0u);
    EXPECT_EQ(muchos.back(), 1099u);
    for (std::size_t i = 1; i < muchos.size(); ++i) {
        std::size_t hueco = muchos[i] - muchos[i - 1];
        EXPECT_GE(static_cast<double>(hueco) * 0.6, 30.0 - 1e-9);
        // The 1099 places don't divide evenly by 50, so the remainder has to be spread: a gap may
        // exceed the first one by a single place, which rules out one long or short gap at the
        // end.
        EXPECT_LE(hueco, (muchos[1] - muchos[0]) + 1);
    }
}

// The pie's first slice starts at the top and runs counter-clockwise; the last one closes the
// circle just right of the top.
TEST(Pastel, LaPorcionMayorEmpiezaArribaConSuColor) {
    Figura f = figura();
    Ejes& e = ejes(f);
    e.pastel = Pastel{
        {60, 30, 10}, {"Comida", "Renta", "Otros"}, {AZUL, VERDE, ROJO}, 0, {8, false, TEXTO}};
    e.titulo = Titulo{"Gastos por categoría", 12, true, 10};
    // The image and the layout come from the same unchanged figure, so the layout's centre and
    // radius point at the right pixels.
    Imagen img = renderizar(f);
    Disposicion d = disposicion(f);
    // Angles start at the right and grow counter-clockwise. The sine is subtracted because image
    // rows grow downwards, so 90 degrees lands above the centre.
    auto en_angulo = [&](double grados, double fraccion_radio) {
        double a = grados * std::numbers::pi / 180.0;
        return img.pixel(static_cast<int>(d.centro.x + fraccion_radio * d.radio * std::cos(a)),
                         static_cast<int>(d.centro.y - fraccion_radio * d.radio * std::sin(a)));
    };
    // 60 % of the circle from 90° to 306°, then 30 % to 414° (54°), then 10 % back to 90°.
    EXPECT_TRUE(parecido(en_angulo(100, 0.9), AZUL)) << nombre(en_angulo(100, 0.9));
    EXPECT_TRUE(parecido(en_angulo(300, 0.9), AZUL));
    EXPECT_TRUE(parecido(en_angulo(320, 0.9), VERDE));
    // 50 degrees is 410 after a full turn, still before the 414 where the second slice ends; 80 is
    // 440 and falls in the third.
    EXPECT_TRUE(parecido(en_angulo(50, 0.9), VERDE));
    EXPECT_TRUE(parecido(en_angulo(80, 0.9), ROJO));

    std::vector<std::string> cuotas;
    for (const TextoColocado* t : de_rol(d, Rol::porcentaje)) {
        cuotas.push_back(t->texto.visible());
    }
    EXPECT_EQ(cuotas, (std::vector<std::string>{"60%", "30%", "10%"}));
    EXPECT_EQ(de_rol(d, Rol::porcion).size(), 3u);
    ASSERT_EQ(de_rol(d, Rol::titulo).size(), 1u);
    EXPECT_EQ(de_rol(d, Rol::titulo)[0]->texto.visible(), "Gastos por categoría");
}

TEST(Pastel, NombresLargosSeAcortanYNadaSaleDeLaFigura) {
    Figura f = figura(340, 420);
    Ejes& e = ejes(f);
    std::string largo(200, 'x');
    // Beside 1e9 the other six values, 15.01 together, take up almost no angle, so their labels
    // all point at nearly the same spot and have to be moved apart. There are also fewer colours
    // than slices.
    e.pastel =
        Pastel{{5, 4, 3, 2, 1, 0.01, 1e9},
               {largo, "[exit 1] $env(HOME) {\"\\", "Café ☕ · €", largo + "y", "b", "c", "Otros"},
               {AZUL, VERDE, ROJO},
               1,
               {9, false, TEXTO}};
    e.titulo = Titulo{"Gastos por categoría", 13, true, 12};
    Disposicion d = disposicion(f);
    for (const TextoColocado& t : d.textos) {
        // The upright box around the text; half a pixel of slack on every side absorbs rounding.
        Rect c = t.caja();
        EXPECT_GE(c.x, -0.5) << t.texto.visible();
        EXPECT_LE(c.derecha(), f.ancho_px() + 0.5) << t.texto.visible();
        EXPECT_GE(c.y, -0.5) << t.texto.visible();
        EXPECT_LE(c.abajo(), f.alto_px() + 0.5) << t.texto.visible();
    }
    auto nombres = de_rol(d, Rol::porcion);
    // An ASSERT, since the lines below index the first labels.
    ASSERT_EQ(nombres.size(), 7u);
    EXPECT_EQ(nombres[0]->texto.visible().substr(0, 3), "xxx");
    EXPECT_TRUE(nombres[0]->texto.visible().ends_with("…")) << nombres[0]->texto.visible();
    EXPECT_LT(nombres[0]->texto.visible().size(), largo.size());
    // Brackets, a dollar sign, quotes and a backslash are plain text here and must come out
    // unchanged, as must the accents and symbols of the next name.
    EXPECT_EQ(nombres[1]->texto.visible(), "[exit 1] $env(HOME) {\"\\");
    EXPECT_EQ(nombres[2]->texto.visible(), "Café ☕ · €");
    // Labels of one side never cover each other.
    for (std::size_t i = 0; i < nombres.size(); ++i) {
        for (std::size_t j = i + 1; j < nombres.size(); ++j) {
            EXPECT_FALSE(se_solapan(nombres[i]->esquinas(), nombres[j]->esquinas()))
                << nombres[i]->texto.visible() << " / " << nombres[j]->texto.visible();
        }
    }
    EXPECT_EQ(pixeles_fuera(f), 0);
}

// Bars stand at heights proportional to their values, from the same base line.
TEST(Barras, AlturasRelativasYColores) {
    Figura f = figura();
    Ejes& e = ejes(f);
    e.categorias = {"01/26", "02/26", "03/26"};
    // Bars 0.38 wide set 0.19 to either side of a category meet at its centre. In the third
    // category both stand at 2, where the green one is zero, so the red one is seen alone.
    e.barras.push_back({{0 - 0.19, 1 - 0.19, 2}, {100, 50, 0}, 0.38, VERDE, "Ingresos"});
    e.barras.push_back({{0 + 0.19, 1 + 0.19, 2}, {25, 75, 200}, 0.38, ROJO, "Egresos"});
    e.leyenda = Leyenda{FONDO, TEXTO};
    Imagen img = renderizar(f);
    Disposicion d = disposicion(f);
    // The height of the coloured run in the column at `x`, going up from the zero line.
    int cero = static_cast<int>(std::floor(d.px_y(0))) - 1;
    auto altura = [&](double x, const Color& c) {
        int px = static_cast<int>(d.px_x(x));
        int h = 0;
        // Counts matching pixels upwards until the colour changes, so a bar of another colour or
        // of no height gives 0.
        while (cero - h >= 0 && parecido(img.pixel(px, cero - h), c)) {
            ++h;
        }
        return h;
    };
    double verde0 = altura(-0.19, VERDE), verde1 = altura(1 - 0.19, VERDE);
    double rojo0 = altura(0.19, ROJO), rojo1 = altura(1.19, ROJO), rojo2 = altura(2, ROJO);
    // The ratios follow the values: 100/50 = 2, 75/25 = 3 and 200/100 = 2. The margins allow for
    // heights being whole pixels.
    EXPECT_NEAR(verde0 / verde1, 2.0, 0.05);
    EXPECT_NEAR(rojo1 / rojo0, 3.0, 0.1);
    EXPECT_NEAR(rojo2 / verde0, 2.0, 0.05);
    EXPECT_GT(rojo2, 200);  // the tallest bar takes most of the plot's height
    // A legend entry per series, and its box over no bar.
    auto leyenda = de_rol(d, Rol::leyenda);
    ASSERT_EQ(leyenda.size(), 2u);
    EXPECT_EQ(leyenda[0]->texto.visible(), "Ingresos");
    EXPECT_EQ(leyenda[1]->texto.visible(), "Egresos");
    ASSERT_TRUE(d.leyenda);
    EXPECT_GT(d.leyenda->abajo(), d.area.y);
    std::vector<std::string> rotulos;
    for (const TextoColocado* t : de_rol(d, Rol::marca_x)) {
        rotulos.push_back(t->texto.visible());
    }
    // Three short labels fit, so none may be thinned out.
    EXPECT_EQ(rotulos, e.categorias);
}

TEST(Barras, ValoresExtremosNegativosYNoFinitosSiguenLegibles) {
    Figura f = figura();
    Ejes& e = ejes(f);
    e.categorias = {"a", "b", "c", "d"};
    e.barras.push_back({{0, 1, 2, 3}, {0.01, 1e9, -5e8, NAN}, 0.38, ROJO, "Egresos"});
    e.etiqueta_y = "Cantidad $";
    e.titulo = Titulo{"Ingresos y gastos · últimos 6 meses", 13, true, 12};
    Disposicion d = disposicion(f);
    // A NaN let into the range would spread to every position computed from it, so the plot area
    // is checked along with the limits.
    for (double v : {d.area.x, d.area.y, d.area.ancho, d.area.alto, d.rango_y.min, d.rango_y.max}) {
        EXPECT_TRUE(std::isfinite(v));
    }
    EXPECT_LT(d.rango_y.min, -5e8);
    EXPECT_GT(d.rango_y.max, 1e9);
    // This local list hides the function marcas() for the rest of the test.
    std::vector<std::string> marcas;
    for (const TextoColocado* t : de_rol(d, Rol::marca_y)) {
        marcas.push_back(t->texto.visible());
        EXPECT_EQ(t->texto.visible().find("nan"), std::string::npos);
    }
    EXPECT_NE(std::find(marcas.begin(), marcas.end(), "1,000,000,000"), marcas.end());
    EXPECT_EQ(pixeles_fuera(f), 0);
}

// A thousand days of a daily line: every point drawn, labels turned and thinned so that none
// covers another, the first and the last always shown, everything inside the figure.
TEST(Linea, MilDiasConRotulosQueNoSeSolapan) {
    // The narrow figure leaves far less room per day, so the thinning is tried at two densities.
    for (int ancho : {700, 360}) {
        Figura f = figura(ancho, 420);
        Ejes& e = ejes(f);
        e.categorias = dias(1100);
        std::vector<double> valores(1100);
        for (std::size_t i = 0; i < valores.size(); ++i) {
            // Every seventh day drops to zero and the others climb from 10 to 1970, which makes a
            // jagged line that reaches the bottom of the plot again and again.
            valores[i] = (i % 7 == 3) ? 0.0 : 10.0 + static_cast<double>(i % 50) * 40.0;
        }
        e.lineas.push_back({valores, AZUL, 2, 5, 0.08, ""});
        e.titulo = Titulo{"Movimientos por dia", 13, true, 12};
        e.etiqueta_x = "Fecha";
        e.etiqueta_y = "Cantidad $";
        // Has to come before the layout, which is where the 30 degree turn of the labels is
        // checked.
        f.fechas_automaticas();
        Disposicion d = disposicion(f);
        auto rotulos = de_rol(d, Rol::marca_x);
        ASSERT_GE(rotulos.size(), 2u) << ancho;
        EXPECT_LT(rotulos.size(), 60u);
        EXPECT_EQ(rotulos.front()->texto.visible(), e.categorias.front());
        EXPECT_EQ(rotulos.back()->texto.visible(), e.categorias.back());
        for (std::size_t i = 1; i < rotulos.size(); ++i) {
            // The turned corners are compared rather than the upright boxes: the boxes of slanted
            // neighbours can overlap while the texts themselves don't.
            EXPECT_FALSE(se_solapan(rotulos[i - 1]->esquinas(), rotulos[i]->esquinas()))
                << ancho << " " << rotulos[i]->texto.visible();
            EXPECT_NEAR(rotulos[i]->giro, 30.0, 1e-9);
        }
        for (const TextoColocado& t : d.textos) {
            Rect c = t.caja();
            EXPECT_GE(c.x, -0.5) << t.texto.visible();
            EXPECT_LE(c.abajo(), f.alto_px() + 0.5) << t.texto.visible();
        }
        EXPECT_EQ(pixeles_fuera(f), 0) << ancho;

        // The line's colour at the first and the last point.
        Imagen img = renderizar(f);
        // The ends are 10 and 1970, neither of them a day that drops to zero. The wider tolerance
        // allows for smoothing where the line is drawn.
        for (std::size_t i : {std::size_t{0}, std::size_t{1099}}) {
            Color c = img.pixel(static_cast<int>(d.px_x(static_cast<double>(i))),
                                static_cast<int>(d.px_y(valores[i])));
            EXPECT_TRUE(parecido(c, AZUL, 0.08)) << i << nombre(c);
        }
    }
}

// Without data: the centred text and no axes.
TEST(Mensaje, TextoCentradoSinEjes) {
    Figura f = figura();
    // Axes are added first on purpose: the message has to take their place, so `hay_ejes` must
    // come out false.
    ejes(f);
    f.mostrar_mensaje("No hay movimientos registrados", {12, false, color("#8A93A8")});
    Disposicion d = disposicion(f);
    EXPECT_FALSE(d.hay_ejes);
    ASSERT_EQ(d.textos.size(), 1u);
    EXPECT_EQ(d.textos[0].texto.visible(), "No hay movimientos registrados");
    Rect c = d.textos[0].caja();
    // The centre of a 700 by 420 figure is (350, 210).
    EXPECT_NEAR(c.x + c.ancho / 2, 350, 1);
    EXPECT_NEAR(c.y + c.alto / 2, 210, 1);
    Imagen img = renderizar(f);
    int texto = 0;
    for (int y = 0; y < img.alto(); ++y) {
        for (int x = 0; x < img.ancho(); ++x) {
            Color p = img.pixel(x, y);
            // The frame colour at a tolerance of about one 8-bit step, so a single pixel left from
            // the axes' frame ends the test.
            ASSERT_FALSE(parecido(p, MARCO, 0.004)) << x << "," << y;
            // Counts the pixels that differ from the background, smoothed edges included.
            texto += parecido(p, FONDO, 0.004) ? 0 : 1;
        }
    }
    EXPECT_GT(texto, 100);  // the text is there
    // A cleared figure shows only its face.
    f.limpiar();
    Imagen vacia = renderizar(f);
    EXPECT_TRUE(parecido(vacia.pixel(350, 210), FONDO, 0.004));
    EXPECT_TRUE(disposicion(f).textos.empty());
}

TEST(Imagen, GuardaUnPngLegible) {
    Figura f = figura(200, 120);
    f.mostrar_mensaje("Sin gastos registrados este mes", {10, false, TEXTO});
    auto archivo = std::filesystem::temp_directory_path() / "fondara_grafica_prueba.png";
    renderizar(f).guardar_png(archivo);
    cairo_surface_t* leida =
        cairo_image_surface_create_from_png(plataforma::texto_ruta(archivo).c_str());
    // Cairo reports a file it can't read through the status of the surface it returns, not through
    // a null pointer, so the status is checked before the size.
    EXPECT_EQ(cairo_surface_status(leida), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(leida), 200);
    EXPECT_EQ(cairo_image_surface_get_height(leida), 120);
    cairo_surface_destroy(leida);
    std::filesystem::remove(archivo);
    // The folder doesn't exist, so the write fails, and that has to reach the caller as an
    // exception.
    EXPECT_THROW(renderizar(f).guardar_png("/nonexistent/dir/x.png"), std::runtime_error);
}

}  // namespace
}  // namespace graficas
