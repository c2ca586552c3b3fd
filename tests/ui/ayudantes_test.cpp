// Shared screen helpers on real widgets: validators, progress bar, month selector, wallet
// selector and the movement tables.
#include <map>

#include "app/ayudantes.hpp"
#include "app/estado.hpp"
#include "app/shell.hpp"
#include "app/tabla.hpp"
#include "estilos/estilos.hpp"
#include "logica/carteras.hpp"
#include "logica/movimientos.hpp"
#include "ui/interfaz.hpp"

namespace prueba {
namespace {

using app::app;
using estilos::COLORES;

// Builds each helper's widgets in the emptied content area of a signed-in session and reads the
// outcome back from Tk: sizes, colours, cell values, tags and list entries. Data comes from the
// logic layer or from direct inserts, and presses go through the visible captions. Geometry is
// real, so pending events must be processed before a width is read. The column-sharing arithmetic
// is tested apart, as a plain function that needs no window.
class Ayudantes : public Interfaz {
  protected:
    void SetUp() override {
        Interfaz::SetUp();
        cuenta_ = nueva_cuenta("ana");
        entrar("ana");
        // An empty content area: sign-in leaves the dashboard in it.
        app::limpiar_frame();
        // Kept for the whole test, even across later calls to limpiar_frame: SelectorDeMes clears
        // the area and draws into this same frame again, so clearing must empty it and not destroy
        // it.
        frame_ = app().shell.frame;
    }
    // Cells follow -displaycolumns, the order on screen, so index 1 is the amount and 3 the
    // wallet. The local filas hides the method of that name here, and at() throws for a row that
    // does not exist.
    std::vector<std::string> fila(const tk::Widget& tabla, std::size_t i) {
        auto filas = tabla.llamar({"children", ""}).elementos();
        // Whole values: a narrow table shows names cut short.
        std::vector<std::string> celdas;
        for (const tk::Obj& c : tk::Obj(tabla.cget("-displaycolumns")).elementos()) {
            celdas.push_back(app::valor_completo(tabla, filas.at(i).texto(), c.texto()));
        }
        return celdas;
    }
    // Returns the whole -tags value, so a row with a second tag would not equal the single name
    // the tests expect.
    std::string etiqueta(const tk::Widget& tabla, std::size_t i) {
        auto filas = tabla.llamar({"children", ""}).elementos();
        return tabla.llamar({"item", filas.at(i), "-tags"}).texto();
    }
    std::size_t filas(const tk::Widget& tabla) {
        return tabla.llamar({"children", ""}).elementos().size();
    }
    std::int64_t cuenta_ = 0;
    tk::Widget frame_;
};

TEST_F(Ayudantes, Validadores) {
    EXPECT_EQ(app::_cantidad_positiva(" 12 "), 12);
    EXPECT_TRUE(dialogos_->mostrados.empty());
    struct Caso {
        const char* texto;
        const char* mensaje;
    };
    // Whole-number syntax is checked before the sign: "12.0" and "1,000" are refused as not whole,
    // while "0" and "-4" parse and fail as not positive.
    for (const Caso& c :
         std::initializer_list<Caso>{{"12.0", "La cantidad debe ser un numero entero."},
                                     {"1,000", "La cantidad debe ser un numero entero."},
                                     {"doce", "La cantidad debe ser un numero entero."},
                                     {"", "La cantidad debe ser un numero entero."},
                                     {"0", "La cantidad debe ser positiva."},
                                     {"-4", "La cantidad debe ser positiva."}}) {
        EXPECT_FALSE(app::_cantidad_positiva(c.texto)) << c.texto;
        EXPECT_EQ(dialogos_->ultimo(),
                  (tk::DialogoMostrado{"error", "Cantidad invalida", c.mensaje}));
    }
    dialogos_->mostrados.clear();
    EXPECT_TRUE(app::_contrasena_valida("123456"));
    EXPECT_TRUE(app::_texto_obligatorio(" x ", "El nombre"));
    EXPECT_TRUE(dialogos_->mostrados.empty());
    EXPECT_FALSE(app::_contrasena_valida("12345"));
    EXPECT_FALSE(app::_texto_obligatorio(" \t ", "La categoria"));
    // The label is put in front of a fixed ending, so "La categoria" is followed by the same
    // "vacío" as "El nombre".
    EXPECT_EQ(dialogos_->ultimo().texto, "La categoria no puede estar vacío.");
}

TEST_F(Ayudantes, BarraDeProgreso) {
    struct Caso {
        double porcentaje;
        int relleno;
        const char* color;
    };
    // On a 300-pixel track 50 % gives 150. 0.1 % would be 0.3 pixels but is drawn as 3, so that a
    // little progress can be seen, and 150 % stops at the full 300 and changes colour.
    for (const Caso& c : std::initializer_list<Caso>{{0, 0, COLORES.acento},
                                                     {0.1, 3, COLORES.acento},
                                                     {50, 150, COLORES.acento},
                                                     {150, 300, COLORES.exito}}) {
        tk::Widget barra = app::_crear_barra_progreso(frame_, c.porcentaje);
        barra.configurar({"-width", 300});
        // Packed without -fill, so the bar keeps the 300 pixels the expected widths are worked out
        // from.
        barra.pack({"-anchor", "w"});
        procesar();
        EXPECT_EQ(barra.winfo("height"), 9);
        tk::Widget relleno = barra.hijos().at(0);
        EXPECT_EQ(relleno.cget("-bg"), c.color);
        // A window that was never mapped still reports a width of 1 in Tk, so an unmapped fill is
        // counted as 0.
        int ancho = relleno.winfo("ismapped") ? relleno.winfo("width") : 0;
        EXPECT_EQ(ancho, c.relleno) << c.porcentaje;
    }
    // The fill follows the track when it is resized.
    tk::Widget barra = frame_.hijos().at(2);
    // Child 2 is the 50 % bar, so cutting its track from 300 to 100 pixels must take the fill from
    // 150 to 50.
    barra.configurar({"-width", 100});
    procesar();
    EXPECT_EQ(barra.hijos().at(0).winfo("width"), 50);
}

TEST_F(Ayudantes, SelectorDeMes) {
    // January, so that one step back also has to change the year.
    app().mes_vista = std::chrono::year{2025} / std::chrono::January / 1;
    int redibujos = 0;
    // A named std::function and not auto, because the body hands the function itself to the
    // selector as its callback.
    std::function<void()> redibujar = [&] {
        ++redibujos;
        app::limpiar_frame();
        app::_selector_mes(frame_, redibujar);
    };
    redibujar();
    EXPECT_TRUE(buscar_texto(frame_, "Enero 2025").valido());
    pulsar("‹");
    EXPECT_TRUE(buscar_texto(frame_, "Diciembre 2024").valido());
    pulsar("›");
    pulsar("›");
    EXPECT_TRUE(buscar_texto(frame_, "Febrero 2025").valido());
    pulsar("Este mes");  // the fixture's clock stands in March 2024
    EXPECT_TRUE(buscar_texto(frame_, "Marzo 2024").valido());
    // One direct call and four presses: each press redraws exactly once.
    EXPECT_EQ(redibujos, 5);
}

TEST_F(Ayudantes, SelectorDeCarteras) {
    auto banco = logica::crear_cartera(cuenta_, "Banco", "banco");
    ASSERT_TRUE(banco);
    ASSERT_TRUE(logica::ingreso1(1500, "sueldo", "", std::nullopt, cuenta_, banco));
    tk::Variable variable(tk());
    // A leftover entry that must be gone afterwards: the helper replaces the map's content instead
    // of adding to it.
    std::map<std::string, std::int64_t> carteras{{"vieja", 99}};
    tk::Widget selector = app::_agregar_selector_cartera(frame_, variable, carteras);
    EXPECT_EQ(variable.get(), "Efectivo · $0.00");
    EXPECT_EQ(selector.cget("-state"), "readonly");
    std::map<std::string, std::int64_t> esperado{{"Efectivo · $0.00", cartera_principal(cuenta_)},
                                                 {"Banco · $1,500.00", *banco}};
    EXPECT_EQ(carteras, esperado);
    // Tcl braces each entry because it contains blanks. This also checks the order offered, which
    // the map cannot show since it sorts Banco before Efectivo.
    EXPECT_EQ(selector.cget("-values"), "{Efectivo · $0.00} {Banco · $1,500.00}");
}

TEST_F(Ayudantes, FilasDeLaTabla) {
    auto banco = logica::crear_cartera(cuenta_, "Banco", "banco");
    auto ahorro = logica::crear_cartera(cuenta_, "Ahorro", "ahorro");
    ASSERT_TRUE(logica::ingreso1(1000, "sueldo", "marzo", std::nullopt, cuenta_, banco));
    ASSERT_TRUE(logica::transferir_entre_carteras(cuenta_, *banco, *ahorro, 250.5));
    // Brackets, a dollar sign, an open brace and a backslash would be run or would break the
    // command if the texts were pasted into a Tcl script; they must show up literally. No wallet
    // 999 is created here, and the row is expected to read "Efectivo".
    ejecutar(
        "INSERT INTO movimientos (nombre, comentario, cantidad, tipo, cuenta_id, fecha, "
        "cartera_id) VALUES ('[exit 1]', '$env(HOME) {\"\\;}', 5, 'AJUSTE', %s, "
        "'2024-03-20 09:05:00', 999)",
        {cuenta_});
    tk::Widget tabla = app::_crear_tabla(frame_);
    // An income, a transfer and the inserted adjustment: the transfer takes one row, not one for
    // each wallet.
    ASSERT_EQ(filas(tabla), 3u);
    // Newest first.
    EXPECT_EQ(fila(tabla, 0), (std::vector<std::string>{"[exit 1]", "$5.00", "Ajuste", "Efectivo",
                                                        "$env(HOME) {\"\\;}", "20 mar 2024 09:05",
                                                        fila(tabla, 0).back()}));
    EXPECT_EQ(etiqueta(tabla, 0), "egreso");
    EXPECT_EQ(fila(tabla, 1)[2], "Transferencia");
    // A transfer names both wallets in one cell, source first.
    EXPECT_EQ(fila(tabla, 1)[3], "Banco → Ahorro");
    EXPECT_EQ(etiqueta(tabla, 1), "transferencia");
    EXPECT_EQ(fila(tabla, 2)[1], "$1,000.00");
    EXPECT_EQ(etiqueta(tabla, 2), "ingreso");
    EXPECT_EQ(tabla.llamar({"tag", "configure", "transferencia", "-foreground"}).texto(),
              COLORES.acento);
    EXPECT_EQ(tabla.llamar({"heading", "cartera", "-text"}).texto(), "Cuenta");
    EXPECT_EQ(tabla.llamar({"column", "fecha", "-width"}).texto(), "175");
    EXPECT_EQ(tabla.cget("-show"), "headings");

    tk::Widget vacia = app::_crear_tabla(frame_, std::vector<logica::Movimiento>{});
    EXPECT_EQ(filas(vacia), 0u);
}

TEST(AnchosDeColumna, ElSobranteVaALosTextosYLoQueFaltaSaleSoloDeEllos) {
    // Name, amount, comment, date.
    const std::vector<int> anchos = {130, 90, 160, 175};
    // The texts ask for 130 + 160 = 290 pixels and the fixed columns for 90 + 175 = 265, 555 in
    // all.
    const std::vector<bool> flexibles = {true, false, true, false};
    struct Caso {
        int disponible;
        std::vector<int> esperado;
    };
    // At 845 the spare 290 is shared 130 to 160, doubling both texts. At 425 the texts have 425 -
    // 265 = 160: the first gets 160 * 130 / 290 = 71 rounded down and the last the remaining 89,
    // so no pixel is lost. Their joint minimum is 2 * 60 = 120, split 53 and 67; at 170 that still
    // holds and the total of 385 exceeds the space.
    for (const Caso& c : std::initializer_list<Caso>{
             {555, {130, 90, 160, 175}},  // exactly what they ask
             {845, {260, 90, 320, 175}},  // spare width to the texts, in their measure
             {425, {71, 90, 89, 175}},    // the texts give up width first
             {385, {53, 90, 67, 175}},    // down to 60 a column on average
             {170, {53, 90, 67, 175}},    // never the figures: the table scrolls
             {0, {130, 90, 160, 175}},    // not laid out yet
         }) {
        std::vector<int> r = app::repartir_anchos(anchos, flexibles, c.disponible);
        EXPECT_EQ(r, c.esperado) << c.disponible;
    }
}

TEST_F(Ayudantes, LaTablaReparteSuAnchoEntreSusColumnas) {
    tk::Widget tabla = app::_crear_tabla(frame_);
    // The same table serves both widths, so the second pass checks that the columns are shared out
    // again after a resize.
    for (int ancho : {640, 900}) {
        tk().llamar({"wm", "geometry", ".", std::to_string(ancho + 420) + "x650"});
        procesar();
        int suma = 0;
        for (const tk::Obj& columna : tk::Obj(tabla.cget("-displaycolumns")).elementos()) {
            suma += std::stoi(tabla.llamar({"column", columna, "-width"}).texto());
        }
        // The columns fill the table, less its frame, without scrolling sideways.
        EXPECT_LE(suma, tabla.winfo("width")) << ancho;
        EXPECT_GE(suma, tabla.winfo("width") - 8) << ancho;
        // "0.0 1.0" is Tk's way of saying that the whole width is in view.
        EXPECT_EQ(tabla.llamar({"xview"}).texto(), "0.0 1.0") << ancho;
    }
}

// A text is cut exactly where Tk's own measure of it stops fitting, whatever its characters:
// accents, a symbol beyond the basic plane, a byte that is no UTF-8, a tab.
TEST_F(Ayudantes, RecorteJustoEnElAnchoQueTkMide) {
    for (const std::string& fuente :
         {estilos::fuente("cuerpo").texto(), estilos::fuente("titulo").texto()}) {
        // The blank after \xff matters: a hexadecimal escape takes in every hex digit that follows
        // it.
        for (const std::string texto :
             {"Supermercado del centro", "Café con leche · ñandú", "Fiesta 🎉 de fin de año",
              "Bytes \xff sueltos", "Con\ttabulador", "WWW iii"}) {
            // The text's exact width is the boundary: at that width it must come back untouched,
            // and with one pixel less it must be cut.
            int ancho = std::stoi(tk().llamar({"font", "measure", fuente, texto}).texto());
            EXPECT_EQ(app::recortar_a(tk(), tk::Obj(fuente), texto, ancho), texto) << texto;
            std::string corto = app::recortar_a(tk(), tk::Obj(fuente), texto, ancho - 1);
            EXPECT_TRUE(corto.ends_with("…")) << texto;
            // The shortened text is measured with its ellipsis, which has to fit within the limit
            // too.
            EXPECT_LE(std::stoi(tk().llamar({"font", "measure", fuente, corto}).texto()), ancho - 1)
                << corto;
        }
    }
}

// Exactly one full page: the button is offered because 200 rows came back, and only pressing it
// shows that nothing is left. The press adds no row and removes the button.
TEST_F(Ayudantes, TablaPaginadaCon200) {
    insertar_movimientos(cuenta_, 200);
    app::cargar_tabla_en(frame_);
    tk::Widget mas = buscar_texto(frame_, "Cargar más movimientos", "Button");
    ASSERT_TRUE(mas.valido());
    // The table is the first child of the first thing drawn in the frame, its container.
    tk::Widget tabla = frame_.hijos().at(0).hijos().at(0);
    EXPECT_EQ(filas(tabla), 200u);
    pulsar("Cargar más movimientos");
    EXPECT_EQ(filas(tabla), 200u);
    EXPECT_FALSE(mas.existe());
}

// Pages of 200 give 200, 400 and 450 rows; the last brings only 50, which is how the end is known
// and the button goes.
TEST_F(Ayudantes, TablaPaginadaCon450) {
    insertar_movimientos(cuenta_, 450);
    app::cargar_tabla_en(frame_);
    tk::Widget tabla = frame_.hijos().at(0).hijos().at(0);
    tk::Widget mas = buscar_texto(frame_, "Cargar más movimientos", "Button");
    EXPECT_EQ(filas(tabla), 200u);
    pulsar("Cargar más movimientos");
    EXPECT_EQ(filas(tabla), 400u);
    EXPECT_TRUE(mas.existe());
    pulsar("Cargar más movimientos");
    EXPECT_EQ(filas(tabla), 450u);
    EXPECT_FALSE(mas.existe());
}

TEST_F(Ayudantes, TablaConMenosDe200NoTieneBoton) {
    insertar_movimientos(cuenta_, 3);
    app::cargar_tabla_en(frame_);
    // buscar_texto gives a widget that is not valid when nothing matches: a first page of 3 rows
    // is already the last.
    EXPECT_FALSE(buscar_texto(frame_, "Cargar más movimientos", "Button").valido());
}

}  // namespace
}  // namespace prueba
