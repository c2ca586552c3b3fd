// The budgets screen on real widgets: limits set, replaced, deleted and copied from the month
// before, the coloured rows, and the refusals of the form.
#include "app/pantalla_presupuestos.hpp"
#include "app/estado.hpp"
#include "app/formatos.hpp"
#include "app/shell.hpp"
#include "estilos/estilos.hpp"
#include "logica/categorias.hpp"
#include "logica/movimientos.hpp"
#include "logica/presupuestos.hpp"
#include "ui/planes.hpp"

namespace prueba {
namespace {

using app::app;
using estilos::COLORES;
using tk::DialogoMostrado;

// Drives the budgets page through its widgets and checks the stored limits through the logic
// layer. A test either saves with guardar(), which fills in the form and presses the button, or
// writes limits directly and calls app::presupuestos() followed by procesar() to have them drawn.
// Rows are then found by their label, and clicks on them feed the same form. Answers to questions
// must be queued in dialogos_ before the click that asks them.
class PantallaPresupuestos : public Planes {
  protected:
    void SetUp() override {
        // The base set-up goes first because the category lookups use cuenta_, which this class
        // does not set itself.
        Planes::SetUp();  // the clock stands on 2024-03-15
        alimentacion_ = categoria(cuenta_, "Alimentacion");
        transporte_ = categoria(cuenta_, "Transporte");
        abrir_entrada(5);
    }
    // The form's list and entry are looked up on each call, so the accessors can still be used
    // after the page has been drawn again.
    tk::Widget categorias() const { return lista(0); }
    tk::Widget limite() { return entrada("Limite mensual"); }
    // The position of category `id` among the options.
    std::size_t opcion_de(std::int64_t id) {
        // Matches the id that closes the option, not the name, so categories with odd names can be
        // chosen as well. The # keeps id 2 from matching an option that ends in "#12".
        return opcion_que_termina(categorias(), "  ·  #" + std::to_string(id));
    }
    // Goes through the form on purpose, so its validation applies. Tests that need a limit already
    // in place call logica::guardar_presupuesto instead.
    void guardar(std::int64_t categoria_id, const std::string& limite_texto) {
        elegir(categorias(), opcion_de(categoria_id));
        escribir(limite(), limite_texto);
        pulsar("Guardar presupuesto");
    }
    // The progress bars of the rows, top to bottom.
    std::vector<tk::Widget> barras() const { return de_clase(frame(), "TProgressbar"); }
    // The row card holding label `texto`.
    tk::Widget fila_de(const std::string& texto) {
        // Climbs a fixed number of levels from the label to the card, which carries the click
        // binding and the selection border. Another frame in the row layout would change the
        // count.
        tk::Widget l = buscar_texto(frame(), texto, "Label");
        EXPECT_TRUE(l.valido()) << texto;
        return l.padre().padre().padre();  // header, inner frame, card
    }
    // Reads the stored limits, not the screen. The default month is the one the test's clock
    // stands in.
    std::vector<logica::Presupuesto> guardados(const std::string& mes = "2024-03") {
        return logica::leer_presupuestos(cuenta_, mes);
    }
    std::int64_t alimentacion_ = 0;
    std::int64_t transporte_ = 0;
};

TEST_F(PantallaPresupuestos, AbreDesdeLaBarraVaciaYGuardaUnLimite) {
    EXPECT_EQ(app().shell.NAV_BUTTONS[5].cget("-bg"), COLORES.acento_suave);
    EXPECT_TRUE(muestra(frame(), "Presupuestos"));
    EXPECT_TRUE(muestra(frame(), "Marzo 2024"));
    EXPECT_TRUE(muestra(frame(), "Aun no hay presupuestos para este mes."));
    EXPECT_EQ(mostrado(categorias()), "");
    auto textos = opciones(categorias());
    // Every category of the account is offered, whether or not it has a limit.
    ASSERT_EQ(textos.size(), logica::leer_categorias(cuenta_).size());
    EXPECT_EQ(textos[0], "Sueldo  ·  #" + std::to_string(categoria(cuenta_, "Sueldo")));

    // The blanks are ignored when the number is read: 500 is stored, while the entry keeps " 500 "
    // as typed.
    guardar(alimentacion_, " 500 ");
    EXPECT_TRUE(dialogos_->mostrados.empty());
    ASSERT_EQ(guardados().size(), 1u);
    EXPECT_EQ(guardados()[0].monto, 500);
    EXPECT_FALSE(muestra(frame(), "Aun no hay presupuestos para este mes."));
    EXPECT_TRUE(muestra(frame(), "$0.00 de $500.00  ·  0%"));
    // The form keeps what was saved; saving again replaces the limit, the rows do not grow.
    EXPECT_EQ(texto_entrada(limite()), " 500 ");
    escribir(limite(), "650.5");
    // Return in the entry saves just as the button does.
    intro_en(limite());
    // There is one limit per category and month, so the second save updates the first: 500 becomes
    // 650.5 and a single bar remains.
    ASSERT_EQ(guardados().size(), 1u);
    EXPECT_EQ(guardados()[0].monto, 650.5);
    EXPECT_EQ(barras().size(), 1u);
}

TEST_F(PantallaPresupuestos, ColorYBarraSegunLoGastado) {
    struct Caso {
        double gastado;
        const char* cabecera;
        const char* color;
        const char* estilo;
        // The expected bar position, a percentage that stops at 100 even when more was spent.
        double valor;
    };
    // Green below 80 percent, amber from 80, red from 100. The colour follows the exact share and
    // not the rounded one: 79.50 of 100 reads "80%" and is still green. At 150 the heading says
    // 150% while the bar stays at 100.
    for (const Caso& c : std::initializer_list<Caso>{
             {0, "$0.00 de $100.00  ·  0%", COLORES.exito,
              "PresupuestoVerde.Horizontal.TProgressbar", 0},
             {79.5, "$79.50 de $100.00  ·  80%", COLORES.exito,
              "PresupuestoVerde.Horizontal.TProgressbar", 79.5},
             {80, "$80.00 de $100.00  ·  80%", COLORES.advertencia,
              "PresupuestoAmarillo.Horizontal.TProgressbar", 80},
             {100, "$100.00 de $100.00  ·  100%", COLORES.peligro,
              "PresupuestoRojo.Horizontal.TProgressbar", 100},
             {150, "$150.00 de $100.00  ·  150%", COLORES.peligro,
              "PresupuestoRojo.Horizontal.TProgressbar", 100},
         }) {
        // Spending would add up from case to case otherwise: 79.50 and then 80 would read as
        // 159.50.
        ejecutar("DELETE FROM movimientos");
        ASSERT_TRUE(logica::guardar_presupuesto(cuenta_, alimentacion_, "2024-03", 100.0));
        // The first case is about a limit with no expense at all, so none is recorded.
        if (c.gastado > 0) {
            ASSERT_TRUE(logica::egreso1(c.gastado, cuenta_, "super", "", alimentacion_));
        }
        // An income of the category and an expense of the month before do not count.
        ASSERT_TRUE(logica::ingreso1(999, "reembolso", "", alimentacion_, cuenta_));
        // The data was written through the logic layer, so the page has to be drawn again before
        // its labels are read.
        app::presupuestos();
        procesar();
        tk::Widget cabecera = buscar_texto(frame(), c.cabecera, "Label");
        ASSERT_TRUE(cabecera.valido()) << c.cabecera;
        EXPECT_EQ(cabecera.cget("-fg"), c.color) << c.cabecera;
        ASSERT_EQ(barras().size(), 1u);
        EXPECT_EQ(barras()[0].cget("-style"), c.estilo) << c.cabecera;
        // Tk returns option values as text; comparing them as numbers keeps the check independent
        // of how Tk writes the value.
        EXPECT_DOUBLE_EQ(std::stod(barras()[0].cget("-value")), c.valor) << c.cabecera;
        EXPECT_EQ(barras()[0].cget("-maximum"), "100");
    }
    // The three styles exist with the trough and the colour of their state.
    EXPECT_EQ(tk().llamar({"ttk::style", "lookup", "PresupuestoAmarillo.Horizontal.TProgressbar",
                           "-background"})
                  .texto(),
              COLORES.advertencia);
    EXPECT_EQ(tk().llamar({"ttk::style", "lookup", "PresupuestoRojo.Horizontal.TProgressbar",
                           "-troughcolor"})
                  .texto(),
              COLORES.bg_card_alt);
}

TEST_F(PantallaPresupuestos, RechazosDelFormulario) {
    struct Caso {
        bool con_categoria;
        const char* limite;
        DialogoMostrado dialogo;
    };
    // For text that gives no usable number: words, blanks, two decimal marks, infinity, nan, and
    // values outside the range of a double at either end.
    const DialogoMostrado invalido{"error", "Limite invalido",
                                   "Escribe un monto numerico mayor que cero."};
    // For input that is a number but not above zero, and for a valid limit without a category.
    const DialogoMostrado datos{"error", "Datos inválidos",
                                "Selecciona una categoría e indica un límite mayor que cero."};
    const DialogoMostrado decimales{"error", "Cantidad invalida",
                                    "La cantidad admite como máximo dos decimales."};
    const DialogoMostrado grande{"error", "Cantidad invalida",
                                 "La cantidad no puede ser mayor que 999,999,999,999.99."};
    // "1000000000000" is one cent above the largest amount allowed. "1e-400" is too small for a
    // double and is refused as not numeric, whereas a plain "0" gets the message about the value.
    for (const Caso& c : std::initializer_list<Caso>{
             // A comma is the decimal mark: three digits after it are too many decimals.
             {true, "1,500", decimales},
             {true, "12.505", decimales},
             {true, "1000000000000", grande},
             {true, "doce", invalido},
             {true, "", invalido},
             {true, "   ", invalido},
             {true, "12.5.1", invalido},
             {true, "[exit 1]", invalido},
             {true, "0", datos},
             {true, "-5", datos},
             {true, "1e-400", invalido},
             {false, "100", datos},
             {true, "1e400", invalido},
             {true, "inf", invalido},
             {true, "nan", invalido},
         }) {
        // Starts each case on an empty form. The case without a category depends on it, because
        // the cases before it pick one.
        app::presupuestos();
        procesar();
        if (c.con_categoria) {
            elegir(categorias(), opcion_de(alimentacion_));
        }
        escribir(limite(), c.limite);
        pulsar("Guardar presupuesto");
        EXPECT_EQ(tomar_dialogos(), std::vector<DialogoMostrado>{c.dialogo}) << c.limite;
        // Checked after every case, so a refusal that still stored something would be pinned to
        // its input.
        EXPECT_TRUE(guardados().empty()) << c.limite;
        // The refused text stays in the entry to be corrected, even when it is only blanks.
        EXPECT_EQ(texto_entrada(limite()), c.limite);
    }
}

TEST_F(PantallaPresupuestos, SeleccionarUnaFilaLlenaElFormulario) {
    struct Caso {
        double limite;
        const char* texto;
    };
    // The entry shows the number the way a person would type it: no trailing ".0", no thousands
    // separators and no exponent for 1000000. The 0.125 is written through the logic layer; the
    // form itself accepts two decimals at most.
    for (const Caso& c : std::initializer_list<Caso>{
             {150.0, "150"},
             {99.99, "99.99"},
             {1234567.0, "1234567"},
             {1000000.0, "1000000"},
             {12.5, "12.5"},
             {0.125, "0.125"},
         }) {
        // The same category every time, so each limit replaces the previous one and there is a
        // single row to click.
        ASSERT_TRUE(logica::guardar_presupuesto(cuenta_, transporte_, "2024-03", c.limite));
        app::presupuestos();
        procesar();
        tk::Widget nombre = buscar_texto(frame(), "Transporte", "Label");
        ASSERT_TRUE(nombre.valido());
        // The click lands on the name label and not on the card, so the row must react to clicks
        // on its children too.
        tk().llamar({"event", "generate", nombre.ruta(), "<Button-1>"});
        procesar();
        EXPECT_EQ(texto_entrada(limite()), c.texto);
        EXPECT_EQ(mostrado(categorias()), opciones(categorias())[opcion_de(transporte_)]);
        // The border in the accent colour marks the selected row.
        EXPECT_EQ(fila_de("Transporte").cget("-highlightbackground"), COLORES.acento);
    }
}

TEST_F(PantallaPresupuestos, EliminarConYSinSeleccion) {
    // Neither a row nor a category is chosen, so there is nothing to delete and no question is
    // asked.
    pulsar("Eliminar presupuesto seleccionado");
    EXPECT_EQ(tomar_dialogos(),
              (std::vector<DialogoMostrado>{
                  {"error", "Seleccion invalida", "Selecciona un presupuesto de la lista."}}));

    ASSERT_TRUE(logica::guardar_presupuesto(cuenta_, alimentacion_, "2024-03", 300.0));
    ASSERT_TRUE(logica::guardar_presupuesto(cuenta_, transporte_, "2024-03", 80.0));
    app::presupuestos();
    procesar();
    // Nothing selected, a category chosen: its limit goes, after the question.
    elegir(categorias(), opcion_de(transporte_));
    // With no answer queued the question counts as refused, and both limits must survive.
    pulsar("Eliminar presupuesto seleccionado");  // answered "no"
    EXPECT_EQ(guardados().size(), 2u);
    dialogos_->respuestas_si_no = {true};
    pulsar("Eliminar presupuesto seleccionado");
    ASSERT_EQ(guardados().size(), 1u);
    EXPECT_EQ(guardados()[0].categoria_id, alimentacion_);
    // Two identical questions, one for each press. The successful deletion shows no further
    // message.
    EXPECT_EQ(
        tomar_dialogos(),
        (std::vector<DialogoMostrado>{
            {"si_no", "Eliminar presupuesto", "Eliminar el limite mensual de esta categoria?"},
            {"si_no", "Eliminar presupuesto", "Eliminar el limite mensual de esta categoria?"}}));
    // A chosen category without a limit this month.
    dialogos_->respuestas_si_no = {true};
    // Transporte is still chosen but its limit has just been deleted. The question is asked anyway
    // and the failure shows only after the "yes".
    pulsar("Eliminar presupuesto seleccionado");
    EXPECT_EQ(tomar_dialogos().back(),
              (DialogoMostrado{"error", "Error", "No se pudo eliminar el presupuesto."}));

    // A selected row wins over the chosen category; afterwards the limit entry is emptied
    // and the category stays chosen.
    tk().llamar({"event", "generate", fila_de("Alimentacion").ruta(), "<Button-1>"});
    procesar();
    // Clicking the row loads its limit into the form, replacing what was there.
    EXPECT_EQ(texto_entrada(limite()), "300");
    dialogos_->respuestas_si_no = {true};
    pulsar("Eliminar presupuesto seleccionado");
    EXPECT_TRUE(guardados().empty());
    EXPECT_EQ(texto_entrada(limite()), "");
    EXPECT_EQ(mostrado(categorias()), opciones(categorias())[opcion_de(alimentacion_)]);
    EXPECT_TRUE(muestra(frame(), "Aun no hay presupuestos para este mes."));
}

TEST_F(PantallaPresupuestos, FilaDeCategoriaEliminada) {
    ASSERT_TRUE(logica::guardar_presupuesto(cuenta_, transporte_, "2024-03", 80.0));
    // Deleting the category leaves its limit behind, and the row goes on under a substitute name.
    ASSERT_TRUE(logica::eliminar_categoria(transporte_, cuenta_));
    app::presupuestos();
    procesar();
    // A double click fills in the form here, as a single click does in the other tests.
    despachar(fila_de("Categoria eliminada"), "<Double-Button-1>");
    procesar();
    EXPECT_EQ(mostrado(categorias()), "Categoria eliminada  ·  #" + std::to_string(transporte_));
    // The form names the deleted category by its id, yet saving to it is refused. Deleting its
    // limit still works, so the leftover row can be removed.
    pulsar("Guardar presupuesto");
    EXPECT_EQ(tomar_dialogos().back().titulo, "Datos inválidos");
    dialogos_->respuestas_si_no = {true};
    pulsar("Eliminar presupuesto seleccionado");
    EXPECT_TRUE(guardados().empty());
}

TEST_F(PantallaPresupuestos, CopiarElMesAnterior) {
    // With no limits in February the copy only informs; it is not treated as an error.
    pulsar("Copiar presupuestos del mes anterior");
    EXPECT_EQ(
        tomar_dialogos(),
        (std::vector<DialogoMostrado>{
            {"info", "Sin presupuestos", "El mes anterior no tiene presupuestos para copiar."}}));
    std::int64_t vivienda = categoria(cuenta_, "Vivienda");
    std::int64_t salud = categoria(cuenta_, "Salud");
    // February has three limits and March two, with Alimentacion in both. The copy overwrites its
    // 500 with 400, adds Transporte and Vivienda, and leaves Salud alone.
    ASSERT_TRUE(logica::guardar_presupuesto(cuenta_, alimentacion_, "2024-02", 400.0));
    ASSERT_TRUE(logica::guardar_presupuesto(cuenta_, transporte_, "2024-02", 100.0));
    ASSERT_TRUE(logica::guardar_presupuesto(cuenta_, vivienda, "2024-02", 900.0));
    ASSERT_TRUE(logica::guardar_presupuesto(cuenta_, alimentacion_, "2024-03", 500.0));
    ASSERT_TRUE(logica::guardar_presupuesto(cuenta_, salud, "2024-03", 50.0));
    pulsar("Copiar presupuestos del mes anterior");
    // The 3 counts what was taken from February, both new and updated, and not the limits March
    // ends up with.
    EXPECT_EQ(tomar_dialogos(), (std::vector<DialogoMostrado>{
                                    {"info", "Presupuestos copiados",
                                     "Se copiaron o actualizaron 3 presupuestos desde 2024-02."}}));
    // Three copied limits plus Salud, which existed only in March.
    EXPECT_EQ(guardados().size(), 4u);
    EXPECT_EQ(barras().size(), 4u);
    EXPECT_TRUE(muestra(frame(), "$0.00 de $400.00  ·  0%"));
}

TEST_F(PantallaPresupuestos, CambiarDeMesOlvidaLaSeleccion) {
    ASSERT_TRUE(logica::guardar_presupuesto(cuenta_, alimentacion_, "2024-03", 300.0));
    ASSERT_TRUE(logica::guardar_presupuesto(cuenta_, alimentacion_, "2024-02", 200.0));
    app::presupuestos();
    procesar();
    tk().llamar({"event", "generate", fila_de("Alimentacion").ruta(), "<Button-1>"});
    procesar();
    // Goes back one month. Row selection, category and limit are all dropped, so a choice made in
    // March cannot act on February.
    pulsar("‹");
    EXPECT_TRUE(muestra(frame(), "Febrero 2024"));
    EXPECT_EQ(app::_mes_iso(app().mes_vista), "2024-02");
    EXPECT_EQ(mostrado(categorias()), "");
    EXPECT_EQ(texto_entrada(limite()), "");
    EXPECT_TRUE(muestra(frame(), "$0.00 de $200.00  ·  0%"));
    // The viewed month is the one saved into and deleted from.
    pulsar("Eliminar presupuesto seleccionado");
    EXPECT_EQ(tomar_dialogos().back().titulo, "Seleccion invalida");
    // Saved into February, which now has two limits, while March keeps its one.
    guardar(transporte_, "40");
    EXPECT_EQ(guardados("2024-02").size(), 2u);
    EXPECT_EQ(guardados("2024-03").size(), 1u);
    pulsar("Este mes");
    EXPECT_TRUE(muestra(frame(), "Marzo 2024"));
}

TEST_F(PantallaPresupuestos, LaRuedaSobreUnaListaDesplazaLaPaginaSinCambiarLaEleccion) {
    // One row per category makes the page taller than the window; with nothing to scroll, the view
    // could not move.
    for (const logica::Categoria& c : logica::leer_categorias(cuenta_)) {
        ASSERT_TRUE(logica::guardar_presupuesto(cuenta_, c.id, "2024-03", 10.0));
    }
    app::presupuestos();
    procesar();
    // An option with others before it, so a wheel step reaching the list could change the choice.
    elegir(categorias(), 3);
    const tk::Widget& canvas = app().shell.contenido_canvas;
    // The scroll position as text; it only needs to differ afterwards.
    std::string antes = canvas.llamar({"yview"}).texto();
    // Both forms of turning the wheel down: a MouseWheel event with a negative delta, and button
    // 5, which X11 uses for the same movement.
    despachar(categorias(), "<MouseWheel>", "-120");
    despachar(categorias(), "<Button-5>");
    EXPECT_EQ(mostrado(categorias()), opciones(categorias())[3]);
    EXPECT_NE(canvas.llamar({"yview"}).texto(), antes);
    // Its other bindings stay: a click still opens the list.
    EXPECT_FALSE(tk().llamar({"bind", "TCombobox", "<ButtonPress-1>"}).texto().empty());
}

TEST_F(PantallaPresupuestos, NombresHostilesSeMuestranTalCual) {
    // Names with Tcl syntax in them: a command, an open brace, a variable, quotes and a trailing
    // backslash. They pass through row labels, list options and the form.
    for (const char* nombre : {"[exit 1]", "{", "$env(HOME)", "\"comillas\"", "🍕 Pizza \\"}) {
        ASSERT_TRUE(logica::agregar_categoria1(nombre, cuenta_)) << nombre;
        std::int64_t id = categoria(cuenta_, nombre);
        ASSERT_TRUE(logica::guardar_presupuesto(cuenta_, id, "2024-03", 10.0));
    }
    app::presupuestos();
    procesar();
    for (const char* nombre : {"[exit 1]", "{", "$env(HOME)", "\"comillas\"", "🍕 Pizza \\"}) {
        std::int64_t id = categoria(cuenta_, nombre);
        EXPECT_TRUE(muestra(frame(), nombre)) << nombre;
        // Chosen by id, then compared in full, so a name altered on its way into the list would
        // show up here.
        elegir(categorias(), opcion_de(id));
        EXPECT_EQ(mostrado(categorias()), std::string(nombre) + "  ·  #" + std::to_string(id));
        escribir(limite(), "25");
        pulsar("Guardar presupuesto");
    }
    // Five saves through the form without a message mean that none of the names kept its category
    // from being recognised.
    EXPECT_TRUE(dialogos_->mostrados.empty());
    for (const logica::Presupuesto& p : guardados()) {
        if (p.categoria_id != alimentacion_) {
            EXPECT_EQ(p.monto, 25) << p.categoria;
        }
    }
    // "[exit 1]" would have closed the application if Tcl had run it.
    EXPECT_TRUE(app().tk->ventana_principal_existe());
}

}  // namespace
}  // namespace prueba
