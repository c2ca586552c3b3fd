// The design system's factories on real widgets.
#include "estilos/estilos.hpp"

#include "estilos/simbolos.hpp"
#include "ui/interfaz.hpp"

namespace prueba {
namespace {

using app::app;
using estilos::COLORES;

// Builds widgets with the style factories and reads their options back from Tk, so that the
// colours, sizes and fonts checked are the ones really applied. Most widgets hang from one plain
// frame whose background differs from a card's, which shows whether a colour was inherited or set.
// Sizes are read only after pending events have run, since Tk works out geometry when idle. The
// last tests cover the splitting of a leading symbol from its text and its drawing as an image.
class Estilos : public Interfaz {
  protected:
    void SetUp() override {
        Interfaz::SetUp();
        lienzo_ = tk::crear(app().root, "frame", {"-bg", COLORES.bg_main});
        // The placer does not resize the container to fit, so whatever a test puts in this frame
        // leaves the root window's size alone.
        lienzo_.place({"-x", 0, "-y", 0});
    }
    tk::Widget lienzo_;
};

TEST_F(Estilos, TiposDeBotonConSusColoresYElDesconocidoComoPrimario) {
    struct Caso {
        const char* tipo;
        const char* fondo;
        const char* hover;
        const char* texto;
    };
    // Each row gives the kind, the resting background, the hover background and the text colour.
    // The last kind does not exist and must look exactly like the first.
    for (const Caso& c : std::initializer_list<Caso>{
             {"primario", COLORES.acento, COLORES.acento_hover, estilos::BLANCO},
             {"exito", COLORES.exito, COLORES.exito_hover, estilos::BLANCO},
             {"peligro", COLORES.peligro, COLORES.peligro_hover, estilos::BLANCO},
             {"secundario", COLORES.bg_card_alt, COLORES.borde, COLORES.texto_primario},
             {"fantasma", COLORES.bg_sidebar, COLORES.bg_card_alt, COLORES.texto_secundario},
             {"raro", COLORES.acento, COLORES.acento_hover, estilos::BLANCO}}) {
        tk::Widget b = estilos::crear_boton(lienzo_, "x", {.tipo = c.tipo});
        EXPECT_EQ(b.cget("-bg"), c.fondo) << c.tipo;
        EXPECT_EQ(b.cget("-fg"), c.texto) << c.tipo;
        EXPECT_EQ(b.cget("-activebackground"), c.hover) << c.tipo;
        EXPECT_EQ(b.cget("-activeforeground"), c.texto) << c.tipo;
        // The hover colour is set by the button's own handlers, separately from -activebackground,
        // so entering and leaving are both sent to see it change and come back.
        despachar(b, "<Enter>");
        EXPECT_EQ(b.cget("-bg"), c.hover) << c.tipo;
        despachar(b, "<Leave>");
        EXPECT_EQ(b.cget("-bg"), c.fondo) << c.tipo;
    }
    tk::Widget b = estilos::crear_boton(lienzo_, "x");
    EXPECT_EQ(b.cget("-width"), "18");
    EXPECT_EQ(b.cget("-pady"), "9");
    EXPECT_EQ(b.cget("-relief"), "flat");
    EXPECT_EQ(b.cget("-cursor"), "hand2");
}

TEST_F(Estilos, BadgesYAlertas) {
    EXPECT_EQ(estilos::crear_badge(lienzo_, "x", "advertencia").cget("-bg"),
              COLORES.advertencia_suave);
    // An unknown kind and an omitted one differ: the first falls back to the accent colours, the
    // second to the success ones.
    tk::Widget raro = estilos::crear_badge(lienzo_, "x", "raro");
    EXPECT_EQ(raro.cget("-bg"), COLORES.acento_suave);
    EXPECT_EQ(raro.cget("-fg"), COLORES.acento);
    EXPECT_EQ(estilos::crear_badge(lienzo_, "x").cget("-bg"), COLORES.exito_suave);

    tk::Widget card = estilos::crear_card(lienzo_, 300);
    // The frame between card and alert has a third colour, so the checks can tell whether the
    // alert took its background from the card colour or from its direct parent.
    tk::Widget marco = tk::crear(card, "frame", {"-bg", COLORES.bg_input});
    tk::Widget alerta = estilos::crear_alerta(marco);
    EXPECT_EQ(alerta.cget("-bg"), COLORES.bg_card);  // not the parent's
    EXPECT_EQ(alerta.cget("-wraplength"), "340");
    // For alerts an unknown kind falls back to the danger colours, unlike badges. Showing a text
    // also adds the padding that makes the tinted box.
    estilos::set_alerta(alerta, "mal", "raro");
    EXPECT_EQ(alerta.cget("-bg"), COLORES.peligro_suave);
    EXPECT_EQ(alerta.cget("-fg"), COLORES.peligro);
    EXPECT_EQ(alerta.cget("-padx"), "8");
    EXPECT_EQ(alerta.cget("-pady"), "6");
    // An empty text is how an alert is hidden: the label remains, but it blends into its container
    // and loses its padding.
    estilos::set_alerta(alerta, "");
    EXPECT_EQ(alerta.cget("-text"), "");
    EXPECT_EQ(alerta.cget("-bg"), COLORES.bg_input);  // the container's: no tinted box
    EXPECT_EQ(alerta.cget("-padx"), "0");
    EXPECT_EQ(alerta.cget("-pady"), "0");
    EXPECT_EQ(alerta.cget("-fg"), COLORES.peligro);  // the text colour stays
}

TEST_F(Estilos, EtiquetasTomanElFondoDeLoQueLasContiene) {
    tk::Widget card = estilos::crear_card(lienzo_);
    EXPECT_EQ(estilos::crear_label(card, "x").cget("-bg"), COLORES.bg_card);
    tk::Widget entrada = tk::crear(lienzo_, "frame", {"-bg", COLORES.bg_input});
    // Neither the unknown type nor the empty colour is an error: the label gets the body font and
    // the primary text colour.
    tk::Widget l = estilos::crear_label(entrada, "x", {.tipo = "nada", .fg = ""});
    EXPECT_EQ(l.cget("-bg"), COLORES.bg_input);
    EXPECT_EQ(l.cget("-fg"), COLORES.texto_primario);
    EXPECT_EQ(l.cget("-font"), estilos::fuente("cuerpo").texto());
    // The design's family, or the one start-up chose where the system lacks it.
    EXPECT_EQ(estilos::fuente("titulo").texto(),
              tk::Obj::lista({estilos::familia(), 22, "bold"}).texto());
    // A ttk frame has no -bg option to read, so the lookup has to fall back to the card colour.
    EXPECT_EQ(estilos::fondo(tk::crear(lienzo_, "ttk::frame")), COLORES.bg_card);
}

TEST_F(Estilos, TarjetasDeTamanoFijoYAjustado) {
    // With both width and height the card keeps its size; with the width alone it follows its
    // content. Both get the same oversized child, 400 by 300, to show the difference.
    tk::Widget fija = estilos::crear_card(lienzo_, 120, 80);
    tk::Widget ajustada = estilos::crear_card(lienzo_, 120);
    for (const tk::Widget& card : {fija, ajustada}) {
        tk::crear(card, "frame", {"-width", 400, "-height", 300}).pack();
        card.pack();
    }
    // Requested sizes are updated by the packer in idle time; read before this, they would not yet
    // reflect the children.
    procesar();
    EXPECT_EQ(fija.winfo("reqwidth"), 120);
    EXPECT_EQ(fija.winfo("reqheight"), 80);
    // 400 of content plus 1 pixel on each side gives 402, so the 120 passed in does not hold the
    // card down.
    EXPECT_EQ(ajustada.winfo("reqwidth"), 402);  // content plus the 1-pixel ring
    EXPECT_EQ(ajustada.cget("-highlightbackground"), COLORES.borde);
    EXPECT_EQ(ajustada.cget("-highlightcolor"), COLORES.borde);

    estilos::StatCard s = estilos::crear_stat_card(lienzo_, "Saldo", "$0.00", COLORES.exito);
    s.card.pack();
    procesar();
    // The size is fixed at 200 by 100 whatever the texts inside.
    EXPECT_EQ(s.card.winfo("reqwidth"), 200);
    EXPECT_EQ(s.card.winfo("reqheight"), 100);
    EXPECT_EQ(s.valor.cget("-fg"), COLORES.exito);
    EXPECT_EQ(s.valor.cget("-font"), estilos::fuente("numero").texto());
}

TEST_F(Estilos, CampoDeContrasenaMuestraAsteriscos) {
    estilos::CampoFormulario c = estilos::crear_campo_formulario(lienzo_, "Contrasena", 30, "*");
    EXPECT_EQ(c.entry.padre(), c.contenedor);
    EXPECT_EQ(c.contenedor.cget("-bg"), COLORES.bg_main);
    // The mask affects only what is drawn: the entry still returns the real text, including
    // letters of more than one byte in UTF-8.
    c.entry.llamar({"insert", 0, "ñandú1"});
    EXPECT_EQ(c.entry.cget("-show"), "*");
    EXPECT_EQ(c.entry.llamar({"get"}).texto(), "ñandú1");
    EXPECT_EQ(c.entry.cget("-highlightbackground"), COLORES.borde);
    EXPECT_EQ(c.entry.cget("-highlightcolor"), COLORES.acento);
    EXPECT_EQ(c.entry.cget("-width"), "30");
}

TEST_F(Estilos, TemaDeLosControles) {
    tk::Interprete& t = tk();
    EXPECT_EQ(t.llamar({"ttk::style", "theme", "use"}).texto(), "clam");
    EXPECT_EQ(t.llamar({"ttk::style", "configure", "Treeview", "-rowheight"}).texto(), "30");
    // A style map reads back as pairs of state and value, here a single pair for selected rows.
    EXPECT_EQ(t.llamar({"ttk::style", "map", "Treeview", "-background"}).texto(),
              std::string("selected ") + COLORES.acento);
    // Fields that are read-only are looked up in that state, because ttk can give each state its
    // own colour.
    EXPECT_EQ(
        t.llamar({"ttk::style", "lookup", "TCombobox", "-fieldbackground", "readonly"}).texto(),
        COLORES.bg_input);
    // The drop-down list of a combobox takes its colours from the option database.
    tk::Widget combo = tk::crear(app().root, "ttk::combobox", {"-values", "a b"});
    // Tk creates the drop-down window on demand and returns its path; the list is the widget .f.l
    // inside it. Asking for it here builds the list without opening it on screen.
    std::string lista = t.llamar({"ttk::combobox::PopdownWindow", combo.ruta()}).texto() + ".f.l";
    EXPECT_EQ(t.llamar({lista, "cget", "-background"}).texto(), COLORES.bg_input);
    EXPECT_EQ(t.llamar({lista, "cget", "-selectbackground"}).texto(), COLORES.acento);
}

TEST_F(Estilos, LasTablasTienenMarcoDelColorDeBordeYEncabezadosConMargen) {
    tk::Interprete& t = tk();
    // clam draws a table's frame with its light and dark edges: white and grey by default.
    for (const char* borde : {"-bordercolor", "-lightcolor", "-darkcolor"}) {
        EXPECT_EQ(t.llamar({"ttk::style", "lookup", "Treeview", borde}).texto(), COLORES.borde)
            << borde;
    }
    // Side room in every heading, so that a right-aligned one never touches the next.
    std::vector<tk::Obj> margen =
        t.llamar({"ttk::style", "lookup", "Treeview.Heading", "-padding"}).elementos();
    // front() on an empty vector is undefined, so the test must stop here if the style has no
    // padding. The first element is the left side.
    ASSERT_FALSE(margen.empty());
    EXPECT_EQ(margen.front().texto(), std::to_string(estilos::ESPACIO_ENCABEZADO));
    for (const char* barra : {"Vertical.TScrollbar", "Horizontal.TScrollbar"}) {
        EXPECT_EQ(t.llamar({"ttk::style", "lookup", barra, "-troughcolor"}).texto(),
                  COLORES.bg_main)
            << barra;
    }
}

// The two parts joined always give back the input: the blanks after the symbol stay with the text,
// and an invisible variation selector stays with the symbol, as in the label for categories.
// Accented letters, "$" and symbols further on are not split off.
TEST(Simbolos, SeSeparaSoloUnPictogramaInicial) {
    using estilos::separar_simbolo;
    using Partes = std::pair<std::string_view, std::string_view>;
    EXPECT_EQ(separar_simbolo("💰 Fondara"), (Partes{"💰", " Fondara"}));
    EXPECT_EQ(separar_simbolo("🏷️  Categorías"), (Partes{"🏷️", "  Categorías"}));
    EXPECT_EQ(separar_simbolo("⚙ Editar"), (Partes{"⚙", " Editar"}));  // first plane too
    EXPECT_EQ(separar_simbolo("⬆️ Ingreso"), (Partes{"⬆️", " Ingreso"}));
    EXPECT_EQ(separar_simbolo("Árbol"), (Partes{"", "Árbol"}));
    EXPECT_EQ(separar_simbolo("$ 100"), (Partes{"", "$ 100"}));
    EXPECT_EQ(separar_simbolo("Inicio 🏠"), (Partes{"", "Inicio 🏠"}));
    // The first two bytes of a four-byte sequence: the incomplete character must be returned as
    // plain text, without reading beyond the end.
    EXPECT_EQ(separar_simbolo("\xF0\x9F"), (Partes{"", "\xF0\x9F"}));  // cut short
    EXPECT_EQ(separar_simbolo(""), (Partes{"", ""}));
}

TEST_F(Estilos, ConSimbolosComoImagenElIconoVaEnUnaFotoDelColorDelTexto) {
    ASSERT_TRUE(estilos::fijar_fuente_de_simbolos(FONDARA_FUENTE_SIMBOLOS));
    tk::Widget marca = estilos::crear_label(lienzo_, "💰 Fondara", {.tipo = "titulo"});
    tk::Widget otra = estilos::crear_label(lienzo_, "💰 Otra", {.tipo = "titulo"});
    tk::Widget llano = estilos::crear_label(lienzo_, "Sin icono", {.tipo = "titulo"});
    tk::Widget grafica = estilos::crear_label(lienzo_, "📊 Estadisticas", {.tipo = "titulo"});
    // A symbol the font lacks (U+1FFFD is unassigned) stays text.
    tk::Widget ajeno = estilos::crear_label(lienzo_, "\U0001FFFD Otra", {.tipo = "titulo"});
    // Undone as soon as the labels exist, before any check that could end the test early, so that
    // later tests do not inherit the symbol font. The labels made above keep their images.
    estilos::fijar_fuente_de_simbolos({});
    EXPECT_EQ(ajeno.cget("-image"), "");
    // The symbol leaves the text and becomes the image at its left; the blank that followed it
    // stays and separates the two.
    EXPECT_EQ(marca.cget("-text"), " Fondara");
    EXPECT_EQ(marca.cget("-compound"), "left");
    EXPECT_EQ(llano.cget("-image"), "");
    // One image per symbol, font and colour, shared by the labels that show it.
    const std::string foto = marca.cget("-image");
    ASSERT_FALSE(foto.empty());
    EXPECT_EQ(otra.cget("-image"), foto);
    // Symbols of one size are equally wide, so that texts after them line up.
    const auto ancho_de = [&](const std::string& imagen) {
        return std::stoi(tk().llamar({"image", "width", imagen}).texto());
    };
    // Two different symbols are compared here, since equal widths for one shared image would prove
    // nothing.
    EXPECT_EQ(ancho_de(grafica.cget("-image")), ancho_de(foto));
    // As tall as a line of the font, with the glyph in the text's colour on a clear ground.
    const int alto = std::stoi(tk().llamar({"image", "height", foto}).texto());
    const int linea = std::stoi(
        tk().llamar({"font", "metrics", estilos::fuente("titulo"), "-linespace"}).texto());
    // An image taller than the line would make labels with a symbol taller than those without.
    EXPECT_EQ(alto, linea);
    int tinta = 0;
    const int ancho = ancho_de(foto);
    for (int y = 0; y < alto; ++y) {
        for (int x = 0; x < ancho; ++x) {
            // Transparency "0" means the pixel is drawn. Only drawn pixels with exactly the text
            // colour count, so blended edges are left out.
            if (tk().llamar({foto, "transparency", "get", x, y}).texto() == "0" &&
                tk().llamar({foto, "get", x, y}).texto() == "242 244 250") {  // texto_primario
                ++tinta;
            }
        }
    }
    // Asking for more than a handful of pixels rules out an image that is blank or holds only a
    // few stray dots.
    EXPECT_GT(tinta, 20);
    // The corner lies outside the glyph and must be see-through, so the label's background shows
    // around the symbol.
    EXPECT_EQ(tk().llamar({foto, "transparency", "get", 0, 0}).texto(), "1");
}

}  // namespace
}  // namespace prueba
