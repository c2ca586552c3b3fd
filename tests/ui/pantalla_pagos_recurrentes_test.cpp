// The recurring payments screen on real widgets: scheduling from the form, the fixed-expense
// estimate and the due marks, confirming a due payment into a movement, and stopping one.
#include "app/pantalla_pagos_recurrentes.hpp"
#include "app/estado.hpp"
#include "app/shell.hpp"
#include "estilos/estilos.hpp"
#include "logica/carteras.hpp"
#include "logica/movimientos.hpp"
#include "logica/pagos_recurrentes.hpp"
#include "ui/planes.hpp"

namespace prueba {
namespace {

using app::app;
using estilos::COLORES;
using tk::DialogoMostrado;

// DialogoMostrado holds the kind, title and text of a dialog, and the tests compare all three, so
// a change of wording breaks them. This one answers a blank concept, an amount that is empty,
// zero, negative or not a finite number, a missing category and a missing wallet.
const DialogoMostrado FALTAN_DATOS{"error", "Datos inválidos",
                                   "Indica concepto, monto mayor que cero y una categoria."};
// Expected when concept, amount and category pass but the date is impossible, lacks its zero
// padding or is empty.
const DialogoMostrado FECHA_MALA{"error", "Datos inválidos",
                                 "No se pudo crear el pago. Revisa el vencimiento AAAA-MM-DD."};
const DialogoMostrado DECIMALES{"error", "Cantidad invalida",
                                "La cantidad admite como máximo dos decimales."};
const DialogoMostrado GRANDE{"error", "Cantidad invalida",
                             "La cantidad no puede ser mayor que 999,999,999,999.99."};

// Drives the recurring payments page through its widgets and checks the result in the logic layer.
// A test either fills in the form and presses the button, or stores payments with pago() and calls
// redibujar() so that the page shows them; boton_de() then reaches the buttons of one card.
// Answers to questions are queued in dialogos_ before the click that asks them, and what was shown
// is read back afterwards.
class PantallaPagos : public Planes {
  protected:
    void SetUp() override {
        // The base set-up goes first because the category lookups below use cuenta_, which this
        // class does not set itself.
        Planes::SetUp();  // the clock stands on 2024-03-15
        renta_ = categoria(cuenta_, "Vivienda");
        sueldo_ = categoria(cuenta_, "Sueldo");
        abrir_entrada(7);
    }
    // The accessors look the widget up on every call instead of keeping a handle, so a test can go
    // on using them after a redraw.
    tk::Widget concepto() { return entrada("Concepto (por ejemplo: renta)"); }
    tk::Widget monto() { return entrada("Monto"); }
    tk::Widget vencimiento() { return entrada("Proximo vencimiento (AAAA-MM-DD)"); }
    // The lists are told apart only by their position in the form: type, category, frequency,
    // wallet. Reordering them on the screen means renumbering here.
    tk::Widget tipo() const { return lista(0); }
    tk::Widget categorias() const { return lista(1); }
    tk::Widget frecuencia() const { return lista(2); }
    tk::Widget carteras() const { return lista(3); }
    // Matches on the id at the end of the option, not on the name. The # keeps ids apart: " · #2"
    // is not the end of an option that closes with "#12".
    std::size_t opcion_de(std::int64_t id) {
        return opcion_que_termina(categorias(), " · #" + std::to_string(id));
    }
    // Stores a payment through the logic layer, past the form. An "ingreso" gets the Sueldo
    // category and every other type gets Vivienda, which is why a gym fee appears under Vivienda
    // in the card texts.
    std::int64_t pago(const std::string& nombre, double cantidad, const std::string& tipo_pago,
                      const std::string& frec, const std::string& fecha) {
        auto id = logica::crear_pago_recurrente(cuenta_, tipo_pago == "ingreso" ? sueldo_ : renta_,
                                                nombre, cantidad, tipo_pago, frec, fecha);
        // EXPECT and not ASSERT, since a fatal GoogleTest assertion can only be used in a function
        // returning void. A refused payment is reported and yields id 0.
        EXPECT_TRUE(id) << nombre;
        return id.value_or(0);
    }
    // Opens the page again and lets Tk process its events. Needed after data was changed behind
    // the screen's back.
    void redibujar() {
        app::pagos_recurrentes();
        procesar();
    }
    // The card whose first line starts with `nombre`, and one of its buttons.
    tk::Widget boton_de(const std::string& nombre, const std::string& boton) {
        for (const tk::Widget& l : de_clase(frame(), "Label")) {
            // The separator and the dollar sign are part of the match, so "Renta" does not pick up
            // a payment called "Renta de la oficina".
            if (texto(l).starts_with(nombre + " · $")) {
                // Two levels up from the title label is the frame that also contains the buttons.
                // This depends on how the card nests its frames.
                tk::Widget interior = l.padre().padre();
                // The search is limited to this card because the button captions repeat from card
                // to card.
                tk::Widget b = buscar_texto(interior, boton, "Button");
                EXPECT_TRUE(b.valido()) << boton;
                return b;
            }
        }
        ADD_FAILURE() << "no hay tarjeta de " << nombre;
        return {};
    }
    std::int64_t renta_ = 0;
    std::int64_t sueldo_ = 0;
};

TEST_F(PantallaPagos, ProgramarDesdeElFormulario) {
    EXPECT_EQ(app().shell.NAV_BUTTONS[7].cget("-bg"), COLORES.acento_suave);
    EXPECT_TRUE(muestra(frame(), "Gastos fijos estimados: $0.00 al mes"));
    EXPECT_TRUE(muestra(frame(), "Aun no tienes pagos recurrentes programados."));
    EXPECT_FALSE(muestra(frame(), "Tienes 1 pago(s) pendiente(s) de confirmar."));
    // The form opens as a monthly expense due today, with the wallet already chosen but no
    // category, so the user has to pick one.
    EXPECT_EQ(mostrado(tipo()), "egreso");
    EXPECT_EQ(mostrado(frecuencia()), "mensual");
    EXPECT_EQ(mostrado(categorias()), "");
    EXPECT_EQ(texto_entrada(vencimiento()), "2024-03-15");
    EXPECT_EQ(opciones(carteras()), std::vector<std::string>{"Efectivo · $0.00"});
    EXPECT_EQ(mostrado(carteras()), "Efectivo · $0.00");

    // The blanks around the concept are trimmed before saving, and the comma in the amount counts
    // as the decimal mark: "1000,5" is stored as 1000.5.
    escribir(concepto(), " Renta ");
    escribir(monto(), "1000,5");
    elegir(categorias(), opcion_de(renta_));
    frecuencia().llamar({"set", "quincenal"});
    escribir(vencimiento(), "2024-04-01");
    pulsar("Programar");
    EXPECT_TRUE(dialogos_->mostrados.empty());
    auto pagos = logica::leer_pagos_recurrentes(cuenta_);
    ASSERT_EQ(pagos.size(), 1u);
    EXPECT_EQ(pagos[0].nombre, "Renta");
    // Exact comparison is fine here because 1000.5 has an exact binary representation.
    EXPECT_EQ(pagos[0].cantidad, 1000.5);
    EXPECT_EQ(pagos[0].frecuencia, "quincenal");
    EXPECT_EQ(pagos[0].siguiente_fecha, "2024-04-01");
    EXPECT_EQ(pagos[0].cartera_id, cartera_principal(cuenta_));
    // Concept and amount empty; the rest stays for the next entry.
    EXPECT_EQ(texto_entrada(concepto()), "");
    EXPECT_EQ(texto_entrada(monto()), "");
    EXPECT_EQ(mostrado(frecuencia()), "quincenal");
    EXPECT_EQ(mostrado(categorias()), opciones(categorias())[opcion_de(renta_)]);
    EXPECT_EQ(texto_entrada(vencimiento()), "2024-04-01");
    EXPECT_EQ(mostrado(carteras()), "Efectivo · $0.00");
    EXPECT_TRUE(muestra(frame(), "Renta · $1,000.50"));
    EXPECT_TRUE(muestra(frame(), "Egreso · Vivienda · quincenal · Efectivo · Vence: 2024-04-01"));

    // Return in the form schedules too; an income does not count in the estimate.
    tipo().llamar({"set", "ingreso"});
    // The category is still Vivienda from the first entry; the income is accepted with it.
    escribir(concepto(), "Sueldo");
    escribir(monto(), "5000");
    intro_en(monto());
    EXPECT_EQ(logica::leer_pagos_recurrentes(cuenta_).size(), 2u);
    // A fortnightly payment counts 26 times a year: 1000.50 * 26 / 12 = 2167.75. The income of
    // 5000 is left out.
    EXPECT_TRUE(muestra(frame(), "Gastos fijos estimados: $2,167.75 al mes"));
}

TEST_F(PantallaPagos, RechazosDelFormulario) {
    struct Caso {
        const char* concepto;
        const char* monto;
        bool con_categoria;
        const char* fecha;
        DialogoMostrado dialogo;
    };
    // "1e400" overflows a double and "nan" is not above zero, so both count as a missing amount.
    // "2025-02-30" has the right shape but is no real day, "2026-3-5" lacks the zero padding, and
    // "[exit 1]" would be a command if Tcl evaluated it.
    for (const Caso& c : std::initializer_list<Caso>{
             {"", "10", true, "2024-03-20", FALTAN_DATOS},
             {"  ", "10", true, "2024-03-20", FALTAN_DATOS},
             {"Luz", "", true, "2024-03-20", FALTAN_DATOS},
             {"Luz", "0", true, "2024-03-20", FALTAN_DATOS},
             {"Luz", "-5", true, "2024-03-20", FALTAN_DATOS},
             {"Luz", "diez", true, "2024-03-20", FALTAN_DATOS},
             {"Luz", "1e400", true, "2024-03-20", FALTAN_DATOS},
             {"Luz", "nan", true, "2024-03-20", FALTAN_DATOS},
             {"Luz", "12.505", true, "2024-03-20", DECIMALES},
             {"Luz", "99999999999999999999999", true, "2024-03-20", GRANDE},
             {"Luz", "10", false, "2024-03-20", FALTAN_DATOS},
             {"Luz", "10", true, "2025-02-30", FECHA_MALA},
             {"Luz", "10", true, "2026-3-5", FECHA_MALA},
             {"Luz", "10", true, "", FECHA_MALA},
             {"Luz", "10", true, "[exit 1]", FECHA_MALA},
         }) {
        // Each case starts on a fresh form. Without this the category picked in one case would
        // still be chosen in the one that needs none.
        redibujar();
        escribir(concepto(), c.concepto);
        escribir(monto(), c.monto);
        if (c.con_categoria) {
            elegir(categorias(), opcion_de(renta_));
        }
        escribir(vencimiento(), c.fecha);
        pulsar("Programar");
        // Exactly one dialog per case: a bad field must not set off a second message.
        EXPECT_EQ(tomar_dialogos(), std::vector<DialogoMostrado>{c.dialogo}) << c.monto << c.fecha;
        // A refusal leaves the entries as typed, blanks included, so the user can correct them.
        EXPECT_EQ(texto_entrada(concepto()), c.concepto);
        EXPECT_EQ(texto_entrada(monto()), c.monto);
        EXPECT_EQ(texto_entrada(vencimiento()), c.fecha);
    }
    EXPECT_TRUE(logica::leer_pagos_recurrentes(cuenta_).empty());

    // Without a wallet the form refuses as for a missing category.
    ejecutar("UPDATE carteras SET activa = 0");
    // The wallets were switched off directly in the database, so the page has to be drawn again to
    // read them.
    redibujar();
    EXPECT_EQ(mostrado(carteras()), "");
    escribir(concepto(), "Luz");
    escribir(monto(), "10");
    elegir(categorias(), opcion_de(renta_));
    pulsar("Programar");
    EXPECT_EQ(tomar_dialogos(), std::vector<DialogoMostrado>{FALTAN_DATOS});
}

TEST_F(PantallaPagos, EstimacionYVencimientos) {
    pago("Gimnasio", 100, "egreso", "semanal", "2024-03-16");
    pago("Renta", 1000, "egreso", "mensual", "2024-03-15");
    pago("Sueldo", 5000, "ingreso", "mensual", "2024-03-14");
    redibujar();
    // A weekly payment counts 52 times a year: 100 * 52 / 12 = 433.33, plus the monthly 1000 gives
    // 1433.33. The salary is income and stays out.
    EXPECT_TRUE(muestra(frame(), "Gastos fijos estimados: $1,433.33 al mes"));
    // Pending means due today or earlier: Sueldo (the 14th) and Renta (the 15th) count, Gimnasio
    // (the 16th) does not.
    EXPECT_TRUE(muestra(frame(), "Tienes 2 pago(s) pendiente(s) de confirmar."));
    // "Vencido" is used only once the date has passed. A payment due today is already pending but
    // still reads "Vence".
    EXPECT_TRUE(muestra(frame(), "Ingreso · Sueldo · mensual · Efectivo · Vencido: 2024-03-14"));
    EXPECT_TRUE(muestra(frame(), "Egreso · Vivienda · mensual · Efectivo · Vence: 2024-03-15"));
    EXPECT_TRUE(muestra(frame(), "Egreso · Vivienda · semanal · Efectivo · Vence: 2024-03-16"));
    // The accent colour marks the confirm button of a pending payment; one that is not due yet
    // keeps the muted card colour.
    EXPECT_EQ(boton_de("Sueldo", "Registrar ingreso").cget("-bg"), COLORES.acento);
    EXPECT_EQ(boton_de("Renta", "Registrar como pagado").cget("-bg"), COLORES.acento);
    EXPECT_EQ(boton_de("Gimnasio", "Registrar como pagado").cget("-bg"), COLORES.bg_card_alt);
    EXPECT_EQ(buscar_texto(frame(), "Sueldo · $5,000.00", "Label").cget("-fg"), COLORES.exito);
    EXPECT_EQ(buscar_texto(frame(), "Renta · $1,000.00", "Label").cget("-fg"), COLORES.peligro);

    // Not due yet: the domain refuses and nothing is recorded.
    dialogos_->respuestas_si_no = {true};
    // The "yes" is already queued, so the refusal comes from the logic layer and not from the
    // question.
    boton_de("Gimnasio", "Registrar como pagado").llamar({"invoke"});
    procesar();
    EXPECT_EQ(tomar_dialogos().back(),
              (DialogoMostrado{"error", "No se pudo confirmar",
                               "El pago ya no esta pendiente o hubo un error al guardarlo."}));
    EXPECT_TRUE(logica::leer_movimientos(cuenta_).empty());
}

TEST_F(PantallaPagos, ConfirmarUnPagoVencidoHaceTresPeriodos) {
    // Three further monthly dates, 10 January, February and March, have passed since this one by
    // the test's clock.
    std::int64_t id = pago("Internet", 80, "egreso", "mensual", "2023-12-10");
    ASSERT_TRUE(logica::ingreso1(1000, "inicial", "", sueldo_, cuenta_));
    redibujar();
    tk::Widget boton = boton_de("Internet", "Registrar como pagado");
    boton.llamar({"invoke"});  // answered "no"
    procesar();
    EXPECT_EQ(logica::leer_movimientos(cuenta_).size(), 1u);
    dialogos_->respuestas_si_no = {true};
    // The button is looked up again rather than reusing the handle taken before the first click.
    boton_de("Internet", "Registrar como pagado").llamar({"invoke"});
    procesar();
    // One question per click, the refused and the accepted one. Success adds no dialog of its own.
    EXPECT_EQ(tomar_dialogos(),
              std::vector<DialogoMostrado>(
                  2, {"si_no", "Confirmar movimiento",
                      "Registrar 'Internet' por $80.00 como un movimiento real?"}));
    auto movimientos = logica::leer_movimientos(cuenta_);
    // The opening income plus a single movement: confirming once does not record each missed
    // period.
    ASSERT_EQ(movimientos.size(), 2u);
    EXPECT_EQ(logica::leer_pagos_recurrentes(cuenta_).at(0).id, id);
    // The same payment moves on past today, skipping the missed dates. ISO dates sort as text in
    // calendar order, so comparing strings is enough.
    EXPECT_GT(logica::leer_pagos_recurrentes(cuenta_).at(0).siguiente_fecha, "2024-03-15");
    // 1000 of income less the 80 just confirmed; the top bar is refreshed along with the page.
    EXPECT_EQ(texto(app().shell.label_saldo_topbar), "Saldo actual:  $920.00");
    EXPECT_FALSE(muestra(frame(), "Tienes 1 pago(s) pendiente(s) de confirmar."));
    EXPECT_EQ(boton_de("Internet", "Registrar como pagado").cget("-bg"), COLORES.bg_card_alt);
}

TEST_F(PantallaPagos, DejarDeRepetir) {
    pago("Cable", 30, "egreso", "mensual", "2024-03-01");
    pago("Agua", 20, "egreso", "mensual", "2024-04-01");
    redibujar();
    boton_de("Cable", "Dejar de repetir").llamar({"invoke"});  // answered "no"
    procesar();
    EXPECT_EQ(logica::leer_pagos_recurrentes(cuenta_).size(), 2u);
    dialogos_->respuestas_si_no = {true};
    boton_de("Cable", "Dejar de repetir").llamar({"invoke"});
    procesar();
    EXPECT_EQ(tomar_dialogos().back(),
              (DialogoMostrado{"si_no", "Dejar de repetir",
                               "Dejar de programar 'Cable'? Los movimientos existentes se "
                               "conservan."}));
    auto quedan = logica::leer_pagos_recurrentes(cuenta_);
    ASSERT_EQ(quedan.size(), 1u);
    EXPECT_EQ(quedan[0].nombre, "Agua");
    EXPECT_FALSE(muestra(frame(), "Cable · $30.00"));
    // Cable was the only payment due, so the notice goes with it, and the estimate falls from 50
    // to the 20 of Agua.
    EXPECT_FALSE(muestra(frame(), "Tienes 1 pago(s) pendiente(s) de confirmar."));
    EXPECT_TRUE(muestra(frame(), "Gastos fijos estimados: $20.00 al mes"));
}

TEST_F(PantallaPagos, UnNombreLargoYUnMontoDeDoceCifrasSeLeenEnteros) {
    const std::string nombre = "Renta de la oficina corporativa del centro";
    pago(nombre, 999999999999.99, "egreso", "mensual", "2024-03-20");
    for (const char* geometria : {"1000x650", "960x620"}) {
        // Resized before the redraw, so the card is laid out and measured at this window size.
        tk().llamar({"wm", "geometry", ".", geometria});
        redibujar();
        tk::Widget titulo = buscar_texto(frame(), nombre + " · $999,999,999,999.99", "Label");
        ASSERT_TRUE(titulo.valido()) << geometria;
        // Beside the card's buttons it wraps, rather than lose both ends.
        EXPECT_GE(titulo.winfo("width"), titulo.winfo("reqwidth")) << geometria;
        // A label given less room than it requests is clipped. Width and height are both checked
        // because wrapping trades one for the other.
        EXPECT_GE(titulo.winfo("height"), titulo.winfo("reqheight")) << geometria;
    }
}

TEST_F(PantallaPagos, NombresHostiles) {
    // Each name contains something Tcl treats specially: a command, an unbalanced brace, a
    // variable, quotes, a trailing backslash. They have to travel as plain data.
    for (const char* n : {"[exit 1]", "{", "$env(HOME)", "'comillas' \"dobles\"", "💡 Luz \\"}) {
        escribir(concepto(), n);
        escribir(monto(), "10");
        elegir(categorias(), opcion_de(renta_));
        pulsar("Programar");
    }
    EXPECT_TRUE(dialogos_->mostrados.empty());
    auto pagos = logica::leer_pagos_recurrentes(cuenta_);
    ASSERT_EQ(pagos.size(), 5u);
    for (const auto& p : pagos) {
        EXPECT_TRUE(muestra(frame(), p.nombre + " · $10.00")) << p.nombre;
    }
    dialogos_->respuestas_si_no = {true};
    // The date was left at its default, today, so this payment can be confirmed at once.
    boton_de("[exit 1]", "Registrar como pagado").llamar({"invoke"});
    procesar();
    EXPECT_EQ(logica::leer_movimientos(cuenta_).at(0).nombre, "[exit 1]");
    // Had the name been evaluated as Tcl, "[exit 1]" would have ended the program.
    EXPECT_TRUE(app().tk->ventana_principal_existe());
}

}  // namespace
}  // namespace prueba
