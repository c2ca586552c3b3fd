// The income and expense entry screens, opened from the sidebar and driven by their buttons.
#include "app/ingreso_egreso.hpp"

#include "app/estado.hpp"
#include "estilos/estilos.hpp"
#include "logica/carteras.hpp"
#include "ui/libro.hpp"

namespace prueba {
namespace {

using app::app;

// Holds what differs between the two screens, so one test body can drive both: the position in
// NAV_BUTTONS, the text of the submit button, the value expected in movimientos.tipo and the text
// of the success label.
struct Pantalla {
    int indice;
    const char* boton;
    const char* tipo;
    const char* exito;
};
const Pantalla EGRESO = {2, "Añadir egreso", "egreso", "Egreso registrado correctamente"};
const Pantalla INGRESO = {1, "Añadir ingreso", "ingreso", "Ingreso registrado correctamente"};

// Drives one form at a time on top of the signed-in account. Widgets are looked up on each call
// rather than cached, so the helpers still work after a screen has been rebuilt.
class Entrada : public Libro {
  protected:
    void abrir(const Pantalla& p) {
        // `invoke` runs the button's command without a pointer event. The events it leaves must be
        // handled before the tests look for the new screen's widgets or focus.
        app().shell.NAV_BUTTONS.at(p.indice).llamar({"invoke"});
        procesar();
    }
    // Fills the form; `fila` < 0 leaves the category list without a selection.
    void llenar(const std::string& nombre, int fila, const std::string& cantidad,
                const std::string& comentario) {
        escribir(entrada("Nombre / concepto"), nombre);
        if (fila >= 0) {
            // Goes through elegir_fila because setting a listbox selection from a script raises no
            // <<ListboxSelect>> by itself.
            elegir_fila(primero("Listbox"), fila);
        }
        escribir(entrada("Cantidad ($)"), cantidad);
        escribir(entrada("Comentario"), comentario);
    }
    // Counts the rows of all accounts, so 0 means that nothing was stored under any of them.
    std::int64_t movimientos() { return contar("SELECT COUNT(*) FROM movimientos"); }
};

// Makes two entries on each screen: the first fills in everything, and the second relies on the
// category and wallet left selected by the first.
TEST_F(Entrada, RegistraEnLaCarteraElegidaYDejaCategoriaYCarteraParaLaSiguiente) {
    for (const Pantalla& p : {EGRESO, INGRESO}) {
        SCOPED_TRACE(p.tipo);
        // The balance check needs an empty ledger. Without this, the 125 spent in the first pass
        // would make the second show $-5.00 instead of $120.00.
        ejecutar("DELETE FROM movimientos");
        // The wallet must exist before the screen opens, because the selector is filled when the
        // screen is built.
        ASSERT_TRUE(logica::crear_cartera(cuenta_, "Banco", "banco"));
        abrir(p);
        EXPECT_EQ(app().shell.NAV_BUTTONS[p.indice].cget("-bg"), estilos::COLORES.acento_suave);
        EXPECT_EQ(enfocado(), entrada("Nombre / concepto").ruta());
        EXPECT_EQ(filas_lista(primero("Listbox")).at(3), "Alimentacion");
        tk::Widget selector = primero("TCombobox");
        EXPECT_EQ(tk().llamar({selector.ruta(), "get"}).texto(), "Efectivo · $0.00");
        tk().llamar({selector.ruta(), "current", 1});
        // Scrolling the page over the selector keeps the chosen wallet.
        despachar(selector, "<Button-4>");
        // Wheel-up arrives as Button-4 on X11 and as a positive MouseWheel delta elsewhere, 120
        // being one notch. A combobox that reacted to either would go from index 1 back to
        // Efectivo.
        despachar(selector, "<MouseWheel>", "120");
        EXPECT_EQ(tk().llamar({selector.ruta(), "get"}).texto(), "Banco · $0.00");

        // Row 3 is the Alimentacion row checked above. The blanks around 120 must be ignored.
        llenar("Super", 3, " 120 ", "semana");
        pulsar(p.boton);
        // Rejections appear as dialogs and success as a label. The streamed ultimo() is evaluated
        // only if the check fails, which is when there is a dialog to read.
        EXPECT_TRUE(dialogos_->mostrados.empty()) << dialogos_->ultimo().texto;
        EXPECT_TRUE(muestra(p.exito));
        EXPECT_EQ(entrada("Nombre / concepto").llamar({"get"}).texto(), "");
        EXPECT_EQ(entrada("Cantidad ($)").llamar({"get"}).texto(), "");
        EXPECT_EQ(entrada("Comentario").llamar({"get"}).texto(), "");
        // The std::string makes == compare characters; two const char* would compare addresses.
        // The sign follows the currency symbol, as in $-120.00.
        std::string signo = p.tipo == std::string("egreso") ? "-" : "";
        EXPECT_EQ(texto(app().shell.label_saldo_topbar), "Saldo actual:  $" + signo + "120.00");
        // The selector keeps the balances read when the screen was built.
        EXPECT_EQ(tk().llamar({selector.ruta(), "get"}).texto(), "Banco · $0.00");

        // The second entry needs only name, amount and comment.
        escribir(entrada("Nombre / concepto"), "Pan");
        escribir(entrada("Cantidad ($)"), "5");
        escribir(entrada("Comentario"), "tarde");
        pulsar(p.boton);
        // llenar is avoided for the second entry because it would select the category again.
        // Finding both 120 and 5 under Alimentacion and Banco therefore shows that the selections
        // survived the first submit. The date is the fixture's fixed clock.
        EXPECT_EQ(contar("SELECT COUNT(*) FROM movimientos WHERE tipo = %s AND cantidad IN "
                         "(120, 5) AND categoria_id = %s AND cartera_id = "
                         "(SELECT id FROM carteras WHERE nombre = 'Banco') AND cuenta_id = %s "
                         "AND fecha = '2024-03-15 10:30:00'",
                         {p.tipo, categoria(cuenta_, "Alimentacion"), cuenta_}),
                  2);
        // Leaves no Banco behind, so the next pass creates its own and finds it at index 1, after
        // Efectivo.
        ejecutar("DELETE FROM carteras WHERE nombre = 'Banco'");
    }
}

TEST_F(Entrada, CentavosConPuntoOComaHastaDoceCifras) {
    abrir(EGRESO);
    for (const char* cantidad : {"12.50", " 12,5 ", "999999999999.99"}) {
        llenar("Cafe", 0, cantidad, "c");
        pulsar("Añadir egreso");
        EXPECT_TRUE(dialogos_->mostrados.empty()) << cantidad << ": " << dialogos_->ultimo().texto;
    }
    // "12.50" and " 12,5 " must both be stored as 12.5, hence two rows.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM movimientos WHERE cantidad = 12.5"), 2);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM movimientos WHERE cantidad = 999999999999.99"), 1);
    // 12.50 + 12.50 + 999,999,999,999.99 gives 1,000,000,000,024.99: the limit applies to each
    // entry, not to the balance, and no cent is lost.
    EXPECT_EQ(texto(app().shell.label_saldo_topbar), "Saldo actual:  $-1,000,000,000,024.99");
}

TEST_F(Entrada, IntroEnCualquierCampoRegistra) {
    abrir(INGRESO);
    // The handles are taken once and used in all rounds, so this also requires that registering an
    // entry keeps the form's widgets instead of rebuilding them.
    std::vector<tk::Widget> campos = {entrada("Nombre / concepto"), primero("Listbox"),
                                      primero("TCombobox"), entrada("Cantidad ($)"),
                                      entrada("Comentario")};
    for (const tk::Widget& campo : campos) {
        // A successful entry empties the text fields, so each round has to fill them again.
        llenar("Pan", 0, "5", "tarde");
        intro_en(campo);
        procesar();
    }
    EXPECT_TRUE(dialogos_->mostrados.empty()) << dialogos_->ultimo().texto;
    EXPECT_EQ(movimientos(), static_cast<std::int64_t>(campos.size()));
}

TEST_F(Entrada, ElCursorDeLaListaEmpiezaEnLaCategoriaElegidaOLaPrimera) {
    abrir(EGRESO);
    tk::Widget lista = primero("Listbox");
    // Runs the focus bindings directly, without depending on which window really holds the
    // keyboard focus. The active row is where the arrow keys start from.
    despachar(lista, "<FocusIn>");
    EXPECT_EQ(lista.llamar({"index", "active"}).texto(), "0");
    elegir_fila(lista, 3);
    // Moves the cursor away while row 3 stays selected, so the 3 expected below can only come from
    // the <FocusIn> binding.
    lista.llamar({"activate", "end"});
    despachar(lista, "<FocusIn>");
    EXPECT_EQ(lista.llamar({"index", "active"}).texto(), "3");
}

TEST_F(Entrada, ElAvisoDeExitoQuedaALaVista) {
    const tk::Widget& canvas = app().shell.contenido_canvas;
    // The window's initial size and its minimum size, the latter leaving the least room for the
    // notice.
    for (const char* geometria : {"1000x650", "960x620"}) {
        tk().llamar({"wm", "geometry", ".", geometria});
        procesar();
        abrir(EGRESO);
        llenar("Pan", 0, "5", "tarde");
        pulsar("Añadir egreso");
        procesar();
        tk::Widget aviso = buscar_texto(contenido(), EGRESO.exito, "Label");
        ASSERT_TRUE(aviso.valido()) << geometria;
        // Both positions are in screen coordinates: the label's top may not lie above the canvas's
        // top, nor its bottom below the canvas's bottom.
        EXPECT_GE(aviso.winfo("rooty"), canvas.winfo("rooty")) << geometria;
        EXPECT_LE(aviso.winfo("rooty") + aviso.winfo("height"),
                  canvas.winfo("rooty") + canvas.winfo("height"))
            << geometria;
    }
}

TEST_F(Entrada, RechazosEnSuOrdenSinGuardarNada) {
    struct Caso {
        std::string nombre;
        int fila;
        std::string cantidad;
        std::string comentario;
        std::string titulo;
        std::string texto;
    };
    const std::string entero = "La cantidad debe ser un numero entero.";
    const std::string positiva = "La cantidad debe ser positiva.";
    const std::string decimales = "La cantidad admite como máximo dos decimales.";
    const std::string grande = "La cantidad no puede ser mayor que 999,999,999,999.99.";
    // Some rows break several rules to pin down which message wins: the first breaks all four and
    // must report the name, and "abc" without a category must report the category. A comma is
    // accepted only as a decimal mark, so "1,250.00" fails although "12,5" passes elsewhere.
    const std::vector<Caso> casos = {
        {"", -1, "x", "", "Dato inválido", "El nombre no puede estar vacío."},
        {"   ", 0, "5", "c", "Dato inválido", "El nombre no puede estar vacío."},
        {"n", 0, "5", " ", "Dato inválido", "El comentario no puede estar vacío."},
        {"n", -1, "abc", "c", "Categoria invalida", "Selecciona una categoria de la lista."},
        {"n", 0, "1e3", "c", "Cantidad invalida", entero},
        {"n", 0, "", "c", "Cantidad invalida", entero},
        {"n", 0, "٣", "c", "Cantidad invalida", entero},
        {"n", 0, "1,250.00", "c", "Cantidad invalida", entero},
        {"n", 0, "12.505", "c", "Cantidad invalida", decimales},
        {"n", 0, "99999999999999999999999", "c", "Cantidad invalida", grande},
        {"n", 0, "0", "c", "Cantidad invalida", positiva},
        {"n", 0, "-3", "c", "Cantidad invalida", positiva},
    };
    abrir(EGRESO);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre + "|" + c.cantidad + "|" + c.comentario);
        // The dialog list accumulates, so it is emptied to make the count of one refer to this
        // case alone.
        dialogos_->mostrados.clear();
        // With a negative `fila`, llenar leaves the selection alone, so the row chosen in the
        // previous case would otherwise still count as the category.
        primero("Listbox").llamar({"selection", "clear", 0, "end"});
        llenar(c.nombre, c.fila, c.cantidad, c.comentario);
        pulsar("Añadir egreso");
        ASSERT_EQ(dialogos_->mostrados.size(), 1u);
        EXPECT_EQ(dialogos_->ultimo(), (tk::DialogoMostrado{"error", c.titulo, c.texto}));
        // A refused entry leaves the typed amount exactly as it was, ready to be corrected.
        EXPECT_EQ(entrada("Cantidad ($)").llamar({"get"}).texto(), c.cantidad);
        EXPECT_EQ(movimientos(), 0);
    }
    EXPECT_EQ(texto(app().shell.label_saldo_topbar), "Saldo actual:  $0.00");
}

TEST_F(Entrada, SinCarteraActivaOCarteraDadaDeBajaNoRegistra) {
    // With no active wallet when the screen is built, there is nothing to select and the form
    // reports the missing wallet.
    ejecutar("UPDATE carteras SET activa = 0");
    abrir(INGRESO);
    llenar("n", 0, "5", "c");
    pulsar("Añadir ingreso");
    EXPECT_EQ(dialogos_->ultimo(), (tk::DialogoMostrado{"error", "Cartera inválida",
                                                        "Selecciona una cuenta o cartera."}));
    // A wallet withdrawn after the screen was built: the domain refuses it.
    ejecutar("UPDATE carteras SET activa = 1");
    // Opening the screen again refills the selector while the wallet is active, so the next UPDATE
    // makes that choice stale.
    abrir(INGRESO);
    ejecutar("UPDATE carteras SET activa = 0");
    llenar("n", 0, "5", "c");
    pulsar("Añadir ingreso");
    EXPECT_EQ(dialogos_->ultimo(),
              (tk::DialogoMostrado{"error", "Error", "No se pudo registrar el ingreso."}));
    EXPECT_EQ(entrada("Nombre / concepto").llamar({"get"}).texto(), "n");
    EXPECT_EQ(movimientos(), 0);
}

TEST_F(Entrada, TextosHostilesSeGuardanTalCual) {
    abrir(EGRESO);
    for (const std::string& t : TEXTOS_HOSTILES) {
        llenar(t, 1, "1", t);
        pulsar("Añadir egreso");
        // The text is bound as a parameter and must match in both columns. A count of one also
        // relies on the sample texts all being different.
        EXPECT_EQ(contar("SELECT COUNT(*) FROM movimientos WHERE nombre = %s AND comentario = %s",
                         {t, t}),
                  1)
            << t;
    }
    EXPECT_TRUE(dialogos_->mostrados.empty());
}

TEST_F(Entrada, CancelarVuelveAlInicio) {
    abrir(EGRESO);
    escribir(entrada("Nombre / concepto"), "algo");
    pulsar("Cancelar");
    // Button 0 leads to the home screen, and the highlight marks the current section.
    EXPECT_EQ(app().shell.NAV_BUTTONS[0].cget("-bg"), estilos::COLORES.acento_suave);
    EXPECT_FALSE(muestra("Añadir egreso"));
    EXPECT_TRUE(dialogos_->mostrados.empty());
}

}  // namespace
}  // namespace prueba
