// The Home dashboard and the statistics screen: their figures, texts, colours, charts and
// tables over a small account with movements on known days.
#include "app/ayudantes.hpp"
#include "app/canvas_grafica.hpp"
#include "app/estadisticas.hpp"
#include "app/graficas_finanzas.hpp"
#include "app/panel_inicio.hpp"
#include "app/pantallas.hpp"
#include "app/shell.hpp"
#include "app/tabla.hpp"
#include "estilos/estilos.hpp"
#include "logica/presupuestos.hpp"
#include "ui/interfaz.hpp"

namespace prueba {
namespace {

using app::app;
using estilos::COLORES;
using std::chrono::day;
using std::chrono::month;
using std::chrono::year;

// Logs into a fresh account on a fixed day, writes movements straight into the database, redraws a
// screen and reads the result back from the live Tk widgets or from the figure a chart was drawn
// on. The clock, the session and the month in view are shared state of the program, so SetUp puts
// them in place before each test. Inserting a movement redraws nothing: a test must call the
// screen function again, and then look its labels up again, before it checks a figure. Selections,
// tab changes and resizes also need procesar() so that their events are handled first.
class Pantallas : public Interfaz {
  protected:
    void SetUp() override {
        Interfaz::SetUp();
        // The clock is set before the login because the dashboard's projection depends on today's
        // date. The tenth of March leaves ten days spent out of 31.
        fijar_hora(2026, 3, 10);
        cuenta_ = nueva_cuenta("ana");
        entrar("ana");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without a
        // session.
        ASSERT_TRUE(app().cuenta_id_actual);
        // The month in view is set when the program starts, before the clock moved here.
        app().mes_vista = year{2026} / month{3} / day{1};
        // Drawn again because the month in view has just changed under the screen.
        app::panel_inicio();
    }
    // Inserts one movement in the account's main wallet. Amounts are passed as positive numbers
    // here and the type tells income from expense; without a category the column is NULL, which
    // the screens show as "Sin categoria".
    void mov(const std::string& tipo, double cantidad, const std::string& fecha,
             std::optional<std::int64_t> categoria = std::nullopt,
             const std::string& nombre = "m") {
        ejecutar(
            "INSERT INTO movimientos (nombre, comentario, cantidad, tipo, categoria_id, "
            "cuenta_id, fecha, cartera_id) VALUES (%s, '', %s, %s, %s, %s, %s, %s)",
            {nombre, cantidad, tipo,
             categoria ? conexion::Valor(*categoria) : conexion::Valor(nullptr), cuenta_, fecha,
             cartera_principal(cuenta_)});
    }
    std::int64_t cat(const std::string& nombre) { return categoria(cuenta_, nombre); }
    tk::Widget frame() const { return app().shell.frame; }
    // The value and context lines of the figure card titled `titulo`.
    std::pair<tk::Widget, tk::Widget> tarjeta(const std::string& titulo) {
        // The card is found through its title label: the parent is the card, and its children are
        // the title, the value and the context line, in that order. A change of that order in the
        // screen breaks this helper.
        tk::Widget t = buscar_texto(frame(), titulo);
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
        EXPECT_TRUE(t.valido()) << titulo;
        auto hijos = t.padre().hijos();
        return {hijos.at(1), hijos.at(2)};
    }
    // The table itself, given it or the frame that holds it with its scrollbars.
    tk::Widget arbol(const tk::Widget& w) {
        if (tk().llamar({"winfo", "class", w.ruta()}).texto() == "Treeview") {
            return w;
        }
        // Only direct children are searched; a table nested deeper is not found.
        for (const tk::Widget& hijo : w.hijos()) {
            if (tk().llamar({"winfo", "class", hijo.ruta()}).texto() == "Treeview") {
                return hijo;
            }
        }
        // An invalid widget tells the caller that there is no table.
        return {};
    }
    // Whole values of every row: a narrow table shows names cut short.
    std::vector<std::vector<std::string>> filas(const tk::Widget& contenedor) {
        tk::Widget tabla = arbol(contenedor);
        std::vector<std::vector<std::string>> r;
        // The empty item is the root of a Treeview, so this walks the top-level rows in the order
        // shown.
        for (const tk::Obj& item : tabla.llamar({"children", ""}).elementos()) {
            std::vector<std::string> celdas;
            // Reads the displayed columns in their display order, so the expected rows in the
            // tests follow what the user sees from left to right.
            for (const tk::Obj& c : tk::Obj(tabla.cget("-displaycolumns")).elementos()) {
                celdas.push_back(app::valor_completo(tabla, item.texto(), c.texto()));
            }
            r.push_back(celdas);
        }
        return r;
    }
    // Account created in SetUp; the helpers and the direct calls to logica use it.
    std::int64_t cuenta_ = 0;
};

// The change is divided by the absolute value of the previous month, so the sign tells better from
// worse even after a negative balance: from -200 to 100 is 300 / 200, +150 %, and from -200 to
// -300 is -50 %. A previous value of zero cannot be divided by and gets a text of its own.
TEST(VariacionTexto, Casos) {
    struct Caso {
        double actual, anterior;
        const char* esperado;
    };
    for (const Caso& c : std::vector<Caso>{{0, 0, "Sin cambios vs. mes anterior"},
                                           {50, 0, "Nuevo vs. mes anterior"},
                                           {-50, 0, "Nuevo vs. mes anterior"},
                                           {112.5, 100, "+12.5% vs. mes anterior"},
                                           {97, 100, "-3.0% vs. mes anterior"},
                                           {100, 100, "+0.0% vs. mes anterior"},
                                           {100, -200, "+150.0% vs. mes anterior"},
                                           {-300, -200, "-50.0% vs. mes anterior"},
                                           {0, 80, "-100.0% vs. mes anterior"}}) {
        EXPECT_EQ(app::_variacion_texto(c.actual, c.anterior), c.esperado)
            << c.actual << " " << c.anterior;
    }
}

TEST_F(Pantallas, IniciarSesionMuestraElTableroConSusTarjetas) {
    // A fresh account: every figure zero.
    EXPECT_TRUE(buscar_texto(frame(), "Resumen del mes").valido());
    EXPECT_EQ(texto(tarjeta("INGRESOS").first), "$0.00");
    for (const char* t : {"INGRESOS", "GASTOS", "BALANCE DEL MES"}) {
        EXPECT_EQ(texto(tarjeta(t).second), "Sin cambios vs. mes anterior") << t;
    }
    tk::Widget tasa = buscar_texto(frame(), "Tasa de ahorro: sin ingresos este mes");
    ASSERT_TRUE(tasa.valido());
    // Without income there is no rate to compute, and the line is shown in the danger colour.
    EXPECT_EQ(tasa.cget("-fg"), COLORES.peligro);

    // February has income and no expenses, which gives March one figure to compare with and one
    // that is new.
    mov("ingreso", 800, "2026-02-03 09:00:00");
    mov("ingreso", 1000, "2026-03-02 09:00:00");
    mov("egreso", 1000, "2026-03-05 20:00:00", cat("Alimentacion"));
    // The last second of December falls outside both February and March, so this expense counts
    // only in the all-time balance.
    mov("egreso", 250, "2025-12-31 23:59:59");
    // A transfer is neither income nor expense: the 400 must not show up in any of the figures
    // below.
    mov("transferencia", 400, "2026-03-06 10:00:00");
    app::panel_inicio();
    auto [ingresos, ctx_ingresos] = tarjeta("INGRESOS");
    EXPECT_EQ(texto(ingresos), "$1,000.00");
    EXPECT_EQ(ingresos.cget("-fg"), COLORES.exito);
    // From 800 in February to 1000 in March: 200 / 800.
    EXPECT_EQ(texto(ctx_ingresos), "+25.0% vs. mes anterior");
    auto [gastos, ctx_gastos] = tarjeta("GASTOS");
    EXPECT_EQ(texto(gastos), "$1,000.00");
    EXPECT_EQ(gastos.cget("-fg"), COLORES.peligro);
    EXPECT_EQ(texto(ctx_gastos), "Nuevo vs. mes anterior");
    // A balance of exactly zero is green, and so is its savings rate of 0.0.
    auto [balance, ctx_balance] = tarjeta("BALANCE DEL MES");
    EXPECT_EQ(texto(balance), "$0.00");
    EXPECT_EQ(balance.cget("-fg"), COLORES.exito);
    // February closed at 800 and March at 0, a fall of the whole amount.
    EXPECT_EQ(texto(ctx_balance), "-100.0% vs. mes anterior");
    auto [disponible, ctx_disponible] = tarjeta("DISPONIBLE HOY");
    // Over all dates: 800 + 1000 - 1000 - 250.
    EXPECT_EQ(texto(disponible), "$550.00");
    EXPECT_EQ(disponible.cget("-fg"), COLORES.texto_primario);
    EXPECT_EQ(texto(ctx_disponible), "Saldo acumulado");
    tasa = buscar_texto(frame(), "Tasa de ahorro: 0.0%");
    ASSERT_TRUE(tasa.valido());
    EXPECT_EQ(tasa.cget("-fg"), COLORES.exito);
    // On 10 March: 1000 / 10 × 31.
    EXPECT_TRUE(buscar_texto(frame(), "Gasto proyectado al cierre: $3,100.00").valido());

    // Another month: the projection waits for the current one; the all-time balance stays.
    pulsar("‹");
    EXPECT_TRUE(buscar_texto(frame(), "La proyección se muestra para el mes actual").valido());
    EXPECT_EQ(texto(tarjeta("DISPONIBLE HOY").first), "$550.00");
    // The comparison moves with the month in view: February's 800 is set against an empty January.
    EXPECT_EQ(texto(tarjeta("INGRESOS").second), "Nuevo vs. mes anterior");
    // February has 800 in and nothing out, so all of it counts as saved.
    tasa = buscar_texto(frame(), "Tasa de ahorro: 100.0%");
    EXPECT_TRUE(tasa.valido());
}

// The projection is the spending so far divided by the day and multiplied by the days of the
// month. It appears from day 7 on: 700 / 7 × 31 is 3,100, and on the last day 700 / 31 × 31 is
// just what was spent.
TEST_F(Pantallas, ProyeccionSegunElDiaDelMes) {
    mov("egreso", 700, "2026-03-01 10:00:00");
    struct Caso {
        unsigned dia;
        const char* esperado;
    };
    for (const Caso& c : std::vector<Caso>{{1, "Proyección de gastos disponible después de 7 días"},
                                           {6, "Proyección de gastos disponible después de 7 días"},
                                           {7, "Gasto proyectado al cierre: $3,100.00"},
                                           {31, "Gasto proyectado al cierre: $700.00"}}) {
        // Only the clock moves; the month in view stays March, so the current-month condition
        // holds in each case.
        fijar_hora(2026, 3, c.dia);
        app::panel_inicio();
        EXPECT_TRUE(buscar_texto(frame(), c.esperado).valido()) << c.dia;
    }
}

TEST_F(Pantallas, AvisosDePresupuestoYColorDelBanner) {
    // Sets a March limit for a category and spends against it in one go. A failed ASSERT leaves
    // only this lambda, not the test.
    auto limite = [&](const char* categoria, double monto, double gastado) {
        ASSERT_TRUE(logica::guardar_presupuesto(cuenta_, cat(categoria), "2026-03", monto));
        mov("egreso", gastado, "2026-03-04 10:00:00", cat(categoria));
    };
    limite("Alimentacion", 100, 80);      // exactly 80 %: warned
    // 79.9 % would round to 80 % in the banner's text, so this case shows that the threshold is
    // applied to the unrounded share.
    limite("Transporte", 1000, 799);      // 79.9 %: not
    limite("Entretenimiento", 200, 150);  // 75 %: not
    app::panel_inicio();
    tk::Widget banner = buscar_texto(frame(), "Atención: Alimentacion: 80% del límite");
    ASSERT_TRUE(banner.valido());
    // The spending is at the warning level but below the limit, so the amber pair of colours is
    // used.
    EXPECT_EQ(banner.cget("-fg"), COLORES.advertencia);
    EXPECT_EQ(banner.cget("-bg"), COLORES.advertencia_suave);

    // Four warnings: the first three by name, red because the fourth is over its limit.
    limite("Educacion", 100, 90);
    limite("Salud", 100, 85);
    limite("Vivienda", 100, 150);
    app::panel_inicio();
    banner = buscar_texto(frame(),
                          "Atención: Alimentacion: 80% del límite · Educacion: 90% del límite · "
                          "Salud: 85% del límite");
    ASSERT_TRUE(banner.valido());
    // The colour is decided over all the warnings, not just the three named: Vivienda at 150 % is
    // absent from the text and still turns it red.
    EXPECT_EQ(banner.cget("-fg"), COLORES.peligro);
    EXPECT_EQ(banner.cget("-bg"), COLORES.peligro_suave);

    // Without budgets no banner at all; the 150 % budget is named with its percentage.
    ASSERT_TRUE(logica::eliminar_presupuesto(cuenta_, cat("Alimentacion"), "2026-03"));
    ASSERT_TRUE(logica::eliminar_presupuesto(cuenta_, cat("Educacion"), "2026-03"));
    app::panel_inicio();
    EXPECT_TRUE(buscar_texto(frame(), "Atención: Salud: 85% del límite · Vivienda: 150% del límite")
                    .valido());
    // April has no budgets. The banner is looked for among the frame's direct children by how its
    // text starts, whatever categories it might name.
    pulsar("›");
    for (const tk::Widget& w : frame().hijos()) {
        if (tk().llamar({"winfo", "class", w.ruta()}).texto() == "Label") {
            EXPECT_FALSE(texto(w).starts_with("Atención")) << texto(w);
        }
    }
}

// Nine categories: the pie shows the six largest and "Otros" with the other three; the table
// lists all nine; choosing a line lists its movements, also for "Sin categoria".
TEST_F(Pantallas, DesgloseDelMesConOtrosYDetalle) {
    const char* nombres[] = {"Alimentacion",
                             "Transporte",
                             "Vivienda",
                             "Salud",
                             "Educacion",
                             "Servicios",
                             "Ropa y cuidado personal",
                             "Deudas"};
    double total = 0;
    for (int i = 0; i < 8; ++i) {
        // Amounts fall from 900 to 200 in steps of 100, one per day from the first to the eighth,
        // so both the size order and the date of each row are known. They add up to 4,400.
        mov("egreso", 100.0 * (9 - i), "2026-03-0" + std::to_string(1 + i % 8) + " 10:00:00",
            cat(nombres[i]), std::string("gasto ") + nombres[i]);
        total += 100.0 * (9 - i);
    }
    mov("egreso", 50, "2026-03-09 08:00:00", std::nullopt, "sin categoria 1");
    // Braces, quotes and backslashes are special to Tcl; the name must reach the table as plain
    // text and come back unchanged.
    mov("egreso", 25, "2026-03-09 09:30:00", std::nullopt, "[exit 1] {\"\\");
    // February's expense is left out of the total on purpose: it must appear in neither the chart
    // nor the tables.
    mov("egreso", 999, "2026-02-09 09:30:00", std::nullopt, "otro mes");
    total += 75;

    // The chart is drawn on a figure of its own first, so its slices can be read as data without
    // going through the screen.
    auto filas_mes = logica::obtener_gastos_categoria_mes(cuenta_, "2026-03");
    graficas::Figura f(7, 4.2, 100, {});
    app::grafica_gastos_mes(f, filas_mes);
    // Stops here if there is no pie, since the next line dereferences both pointers.
    ASSERT_TRUE(f.ejes() && f.ejes()->pastel);
    const graficas::Pastel& p = *f.ejes()->pastel;
    EXPECT_EQ(p.etiquetas, (std::vector<std::string>{"Alimentacion", "Transporte", "Vivienda",
                                                     "Salud", "Educacion", "Servicios", "Otros"}));
    // The rest after the six largest: Ropa y cuidado personal, Deudas and the uncategorised 50 +
    // 25.
    EXPECT_EQ(p.valores.back(), 300.0 + 200.0 + 75.0);
    EXPECT_EQ(p.colores.front(), graficas::color(COLORES.acento));
    EXPECT_EQ(p.decimales, 0);

    app::panel_inicio();
    tk::Widget titulo = buscar_texto(frame(), "Categorías · total " + app::_dinero(total));
    ASSERT_TRUE(titulo.valido());
    // The title shares its parent with the two tables: child 1 holds the categories and child 3
    // the movements of the chosen one.
    auto columna = titulo.padre().hijos();
    tk::Widget categorias = arbol(columna.at(1)), detalle = arbol(columna.at(3));
    auto lineas = filas(categorias);
    ASSERT_EQ(lineas.size(), 9u);
    EXPECT_EQ(lineas[0],
              (std::vector<std::string>{"Alimentacion", "$900.00", "20.1%"}));  // 900 / 4,475
    // 75 / 4,475 is 1.676 %, shown with one decimal.
    EXPECT_EQ(lineas[8], (std::vector<std::string>{"Sin categoria", "$75.00", "1.7%"}));

    auto items = categorias.llamar({"children", ""}).elementos();
    categorias.llamar({"selection", "set", items[1]});
    // Tk delivers the selection event through its event loop; until it is handled the detail table
    // still shows the earlier content.
    procesar();
    EXPECT_EQ(
        filas(detalle),
        (std::vector<std::vector<std::string>>{{"2026-03-02", "gasto Transporte", "$800.00"}}));
    categorias.llamar({"selection", "set", items[8]});
    procesar();
    // The later movement comes first, 09:30 before 08:00, although the table shows only the day.
    EXPECT_EQ(filas(detalle),
              (std::vector<std::vector<std::string>>{{"2026-03-09", "[exit 1] {\"\\", "$25.00"},
                                                     {"2026-03-09", "sin categoria 1", "$50.00"}}));
}

// With January 2026 in view the window runs from August 2025 to January 2026, across the year end.
// Months without movements keep their place with a height of zero, so the bars stay aligned with
// the labels.
TEST_F(Pantallas, SeisMesesTerminanEnElMesVisto) {
    mov("ingreso", 300, "2025-08-15 10:00:00");
    mov("egreso", 120, "2025-08-20 10:00:00");
    mov("egreso", 40, "2026-01-20 10:00:00");
    mov("ingreso", 999, "2026-02-01 10:00:00");  // after the window
    graficas::Figura f(7, 4.2, 100, {});
    app::grafica_totales_por_mes(f, logica::obtener_totales_por_mes(cuenta_),
                                 year{2026} / month{1} / day{1});
    const graficas::Ejes* e = f.ejes();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->categorias,
              (std::vector<std::string>{"08/25", "09/25", "10/25", "11/25", "12/25", "01/26"}));
    ASSERT_EQ(e->barras.size(), 2u);
    EXPECT_EQ(e->barras[0].alturas, (std::vector<double>{300, 0, 0, 0, 0, 0}));
    EXPECT_EQ(e->barras[1].alturas, (std::vector<double>{120, 0, 0, 0, 0, 40}));
    // Both kinds in August: side by side. Only an expense in January: centred.
    EXPECT_DOUBLE_EQ(e->barras[0].posiciones[0], -0.19);
    // A pair of bars stands 0.19 to each side of its month's index. A bar alone in its month sits
    // on the index itself, as in January at 5.0.
    EXPECT_DOUBLE_EQ(e->barras[1].posiciones[0], 0.19);
    EXPECT_DOUBLE_EQ(e->barras[1].posiciones[5], 5.0);
    EXPECT_EQ(e->barras[0].color, graficas::color(COLORES.exito));
    EXPECT_EQ(e->titulo->texto, "Ingresos y gastos · últimos 6 meses");
    EXPECT_EQ(e->etiqueta_y, "Cantidad $");

    // A window of six empty months: the message instead of axes.
    app::grafica_totales_por_mes(f, logica::obtener_totales_por_mes(cuenta_),
                                 year{2025} / month{7} / day{1});
    EXPECT_FALSE(f.ejes());
    ASSERT_TRUE(f.mensaje());
    EXPECT_EQ(f.mensaje()->texto, "No hay movimientos registrados");
}

// The chart surface draws when shown, and once for a burst of resizes.
TEST_F(Pantallas, LienzoRedibujaUnaVezPorRafagaDeCambios) {
    // Removes the dashboard so that the chart under test is the one drawn in the frame.
    app::limpiar_frame();
    tk::Widget marco = tk::crear(frame(), "frame", {"-bg", COLORES.bg_card});
    marco.pack({"-fill", "x"});
    app::CanvasGrafica g = app::_crear_canvas_grafica(marco);
    EXPECT_EQ(g.canvas.cget("-bg"), COLORES.bg_card);
    EXPECT_EQ(g.canvas.cget("-highlightthickness"), "0");
    // The size in pixels is inches by resolution: 7 × 100 and 4.2 × 100.
    EXPECT_EQ(g.figura->ancho_px(), 700);
    EXPECT_EQ(g.figura->alto_px(), 420);
    app::grafica_gastos_mes(*g.figura, {});
    g.dibujar();
    procesar();
    // The explicit request and the events of the first showing must add up to one drawing, not
    // two.
    EXPECT_EQ(g.veces_dibujada(), 1);
    // The name of the Tk image behind canvas item 1 is kept, to follow the same image through the
    // resize and the removal below.
    std::string foto = g.canvas.llamar({"itemcget", 1, "-image"}).texto();
    // The picture follows the width the canvas really got, which the layout may make different
    // from the nominal 700.
    EXPECT_EQ(tk().llamar({"image", "width", foto}).texto(),
              std::to_string(g.canvas.winfo("width")));

    // Each height is processed on its own, so the canvas does see four changes; the count stays at
    // 1 because the redraw waits for the burst to end.
    for (int alto : {300, 310, 320, 330}) {
        g.canvas.configurar({"-height", alto});
        procesar();
    }
    EXPECT_EQ(g.veces_dibujada(), 1);
    // "after" without a script blocks and handles no events. The pending redraw falls due
    // meanwhile and runs in the procesar() that follows.
    tk().llamar({"after", 150});
    procesar();
    EXPECT_EQ(g.veces_dibujada(), 2);
    // One redraw was enough to reach the last of the four heights, in the same named image.
    EXPECT_EQ(tk().llamar({"image", "height", foto}).texto(), "330");

    // The image goes with its canvas.
    app::limpiar_frame();
    procesar();
    auto imagenes = tk().llamar({"image", "names"}).elementos();
    // Tk does not free a named image when the widget showing it is destroyed, so it has to be
    // deleted explicitly or each visit to a chart would leave one behind.
    for (const tk::Obj& i : imagenes) {
        EXPECT_NE(i.texto(), foto);
    }
}

TEST_F(Pantallas, EstadisticasConCuatroPestanas) {
    // The navigation entry and the button checked below share index 4: opening the screen must
    // also highlight its button.
    app::NAVEGACION[4].abrir();
    EXPECT_TRUE(buscar_texto(frame(), "Estadísticas", "Label").valido());
    tk::Widget pestanas;
    // A std::function, because the lambda has to call itself to go down the widget tree to the
    // notebook.
    std::function<void(const tk::Widget&)> buscar = [&](const tk::Widget& w) {
        if (tk().llamar({"winfo", "class", w.ruta()}).texto() == "TNotebook") {
            pestanas = w;
        }
        for (const tk::Widget& h : w.hijos()) {
            buscar(h);
        }
    };
    buscar(frame());
    ASSERT_TRUE(pestanas.valido());
    std::vector<std::string> titulos;
    for (const tk::Obj& t : pestanas.llamar({"tabs"}).elementos()) {
        titulos.push_back(pestanas.llamar({"tab", t, "-text"}).texto());
    }
    EXPECT_EQ(titulos,
              (std::vector<std::string>{"Por dia", "Por categoría", "Por mes", "Ranking"}));
    EXPECT_EQ(pestanas.llamar({"index", "current"}).texto(), "0");
    EXPECT_EQ(app().shell.NAV_BUTTONS[4].cget("-bg"), COLORES.acento_suave);

    // Only the tab in view is drawn at first; each other tab is filled when first chosen, once.
    procesar();
    // Counts the direct children of a tab's page: 0 means not filled yet, 1 filled once, and 2
    // would mean filled again.
    auto contenido = [&](int indice) {
        tk::Widget pestana(tk(), pestanas.llamar({"tabs"}).elementos().at(indice).texto());
        return pestana.hijos().size();
    };
    EXPECT_EQ(contenido(0), 1u);
    for (int i : {1, 2, 3}) {
        EXPECT_EQ(contenido(i), 0u) << titulos[i];
    }
    // Tabs 3 and 1 are chosen twice and tab 0 is returned to, so a tab that was filled on every
    // visit would end with more than one child.
    for (int i : {3, 1, 2, 0, 3, 1}) {
        pestanas.llamar({"select", i});
        // The tab-changed event is what fills a tab, so it has to be handled before the next
        // selection.
        procesar();
    }
    for (int i : {0, 1, 2, 3}) {
        EXPECT_EQ(contenido(i), 1u) << titulos[i];
    }
}

// Without movements, or with transfers only, the four tabs show their empty states.
TEST_F(Pantallas, EstadisticasVaciasYSoloTransferencias) {
    // The second round adds a transfer and expects the same empty states, as transfers are left
    // out of these charts and the ranking.
    for (bool con_transferencia : {false, true}) {
        if (con_transferencia) {
            mov("transferencia", 500, "2026-03-02 10:00:00");
        }
        app::limpiar_frame();
        tk::Widget marco = tk::crear(frame(), "frame", {"-bg", COLORES.bg_card});
        marco.pack({"-fill", "x"});
        app::CanvasGrafica dia = app::_crear_canvas_grafica(marco);
        app::CanvasGrafica categoria = app::_crear_canvas_grafica(marco);
        app::CanvasGrafica mes = app::_crear_canvas_grafica(marco);
        app::mostrar_grafica(dia);
        app::mostrar_gastos_por_categoria(categoria);
        app::mostrar_totales_por_mes(mes);
        app::mostrar_ranking_categorias(marco);
        EXPECT_FALSE(dia.figura->ejes());
        // With nothing to plot, the daily chart stays blank: it has neither axes nor the message
        // that the other two show.
        EXPECT_FALSE(dia.figura->mensaje());
        ASSERT_TRUE(categoria.figura->mensaje());
        EXPECT_EQ(categoria.figura->mensaje()->texto, "No hay gastos registrados");
        ASSERT_TRUE(mes.figura->mensaje());
        EXPECT_EQ(mes.figura->mensaje()->texto, "No hay movimientos registrados");
        // The ranking is added as the last child of the frame, and its table exists even when it
        // has no rows.
        EXPECT_TRUE(filas(marco.hijos().back()).empty());
    }
}

TEST_F(Pantallas, EstadisticasConDatos) {
    // A day of 100 in and 40 out plots 140.
    mov("ingreso", 100, "2026-03-02 09:00:00");
    mov("egreso", 40, "2026-03-02 18:00:00", cat("Salud"));
    const char* nombres[] = {"Alimentacion", "Transporte", "Vivienda", "Educacion",
                             "Servicios",    "Deudas",     "Ahorro"};
    // Seven expenses on one day, from 1,000 down to 400; together 4,900, the first point of the
    // daily line.
    for (int i = 0; i < 7; ++i) {
        mov("egreso", 1000.0 - 100 * i, "2026-01-05 10:00:00", cat(nombres[i]));
    }
    app::limpiar_frame();
    tk::Widget marco = tk::crear(frame(), "frame", {"-bg", COLORES.bg_card});
    marco.pack({"-fill", "x"});
    app::CanvasGrafica dia = app::_crear_canvas_grafica(marco);
    app::mostrar_grafica(dia);
    ASSERT_TRUE(dia.figura->ejes());
    // Only days with movements become points, in date order; the weeks between the two leave no
    // gaps.
    EXPECT_EQ(dia.figura->ejes()->categorias,
              (std::vector<std::string>{"2026-01-05", "2026-03-02"}));
    EXPECT_EQ(dia.figura->ejes()->lineas.at(0).valores, (std::vector<double>{4900, 140}));
    EXPECT_DOUBLE_EQ(dia.figura->ejes()->giro_categorias, 30.0);

    // Eight categories: six slices and "Otros" with the other two, in the statistics colours.
    app::CanvasGrafica categoria = app::_crear_canvas_grafica(marco);
    app::mostrar_gastos_por_categoria(categoria);
    const graficas::Pastel& p = *categoria.figura->ejes()->pastel;
    ASSERT_EQ(p.etiquetas.size(), 7u);
    EXPECT_EQ(p.etiquetas.back(), "Otros");
    // Ahorro with 400 and Salud with 40 are the two smallest of the eight.
    EXPECT_DOUBLE_EQ(p.valores.back(), 400 + 40);
    EXPECT_EQ(p.colores.front(), graficas::color(COLORES.peligro));
    EXPECT_EQ(p.decimales, 1);

    app::mostrar_ranking_categorias(marco);
    auto ranking = filas(marco.hijos().back());
    // The ranking stops at five rows, the largest first, so Deudas with 500 is left out.
    ASSERT_EQ(ranking.size(), 5u);
    EXPECT_EQ(ranking[0], (std::vector<std::string>{"Alimentacion", "$1,000.00"}));
    EXPECT_EQ(ranking[4], (std::vector<std::string>{"Servicios", "$600.00"}));

    // Exactly six categories: no "Otros".
    ejecutar("DELETE FROM movimientos WHERE categoria_id IN (%s, %s)",
             {cat("Ahorro"), cat("Deudas")});
    app::mostrar_gastos_por_categoria(categoria);
    EXPECT_EQ(categoria.figura->ejes()->pastel->etiquetas.size(), 6u);

    // The "Por mes" tab ends with the month the dashboard was moved to.
    app::panel_inicio();
    pulsar("‹");
    pulsar("‹");
    app::estadisticas();
    // Opening the statistics must leave the month in view where the dashboard put it, two steps
    // back from March.
    EXPECT_EQ(app::_mes_iso(app().mes_vista), "2026-01");
    app::limpiar_frame();
    marco = tk::crear(frame(), "frame", {"-bg", COLORES.bg_card});
    app::CanvasGrafica mes = app::_crear_canvas_grafica(marco);
    app::mostrar_totales_por_mes(mes);
    // January has the seven expenses, so the window is not empty and there are axes to read.
    EXPECT_EQ(mes.figura->ejes()->categorias.back(), "01/26");
}

}  // namespace
}  // namespace prueba
