#include "estilos/estilos.hpp"

#include <algorithm>
#include <memory>

#include "estilos/simbolos.hpp"

namespace estilos {
namespace {

// Binding tag of links: it ends the keys that run a link, so that they go no further.
constexpr const char* ETIQUETA_ENLACE = "FondaraEnlace";

struct ColoresBoton {
    std::string_view tipo;
    const char* fondo;
    const char* fondo_hover;
    const char* texto;
};
constexpr std::array<ColoresBoton, 5> BOTONES = {{
    {"primario", COLORES.acento, COLORES.acento_hover, BLANCO},
    {"exito", COLORES.exito, COLORES.exito_hover, BLANCO},
    {"peligro", COLORES.peligro, COLORES.peligro_hover, BLANCO},
    {"secundario", COLORES.bg_card_alt, COLORES.borde, COLORES.texto_primario},
    {"fantasma", COLORES.bg_sidebar, COLORES.bg_card_alt, COLORES.texto_secundario},
}};

struct ColoresTinte {
    std::string_view tipo;
    const char* fondo;
    const char* texto;
};
constexpr std::array<ColoresTinte, 4> BADGES = {{
    {"info", COLORES.acento_suave, COLORES.acento},
    {"exito", COLORES.exito_suave, COLORES.exito},
    {"peligro", COLORES.peligro_suave, COLORES.peligro},
    {"advertencia", COLORES.advertencia_suave, COLORES.advertencia},
}};
constexpr std::array<ColoresTinte, 3> ALERTAS = {{
    {"error", COLORES.peligro_suave, COLORES.peligro},
    {"exito", COLORES.exito_suave, COLORES.exito},
    {"info", COLORES.acento_suave, COLORES.acento},
}};

// The entry of `tabla` for `tipo`, or its first entry (the default kind) when there is none.
template <typename T, std::size_t N>
const T& de_tipo(const std::array<T, N>& tabla, std::string_view tipo) {
    for (const T& fila : tabla) {
        if (fila.tipo == tipo) {
            return fila;
        }
    }
    return tabla[0];
}

// A list {state value} for ttk::style map.
tk::Obj estados(std::initializer_list<tk::Obj> pares) {
    return tk::Obj::lista(pares);
}

std::string& familia_elegida() {
    static std::string familia = FAMILIA;
    return familia;
}

}  // namespace

const std::string& familia() {
    return familia_elegida();
}

void fijar_familia(std::string familia) {
    familia_elegida() = std::move(familia);
}

const Fuente& datos_fuente(std::string_view tipo) {
    for (const Fuente& f : FUENTES) {
        if (f.clave == tipo) {
            return f;
        }
    }
    return FUENTES[3];  // cuerpo
}

tk::Obj fuente(std::string_view tipo) {
    const Fuente& elegida = datos_fuente(tipo);
    return tk::Obj::lista({familia(), elegida.tamano, elegida.negrita ? "bold" : "normal"});
}

std::string fondo(const tk::Widget& widget) {
    try {
        return widget.cget("-background");
    } catch (const tk::Error&) {
        return COLORES.bg_card;
    }
}

tk::Widget crear_label(const tk::Widget& parent, std::string_view texto,
                       const OpcionesLabel& opciones) {
    const std::string color = opciones.fg.empty() ? COLORES.texto_primario : opciones.fg;
    tk::Argumentos args = opciones_de_texto(parent.tk(), texto, opciones.tipo, color);
    args.insert(args.end(), {"-font", fuente(opciones.tipo), "-fg", color, "-bg",
                             opciones.bg ? *opciones.bg : fondo(parent)});
    args.insert(args.end(), opciones.extra.begin(), opciones.extra.end());
    return tk::crear(parent, "label", args);
}

tk::Widget crear_entry(const tk::Widget& parent, int ancho, std::string_view show) {
    // clang-format off
    return tk::crear(parent, "entry", {
        "-font", fuente("cuerpo"),
        "-width", ancho,
        "-show", show,
        "-bg", COLORES.bg_input,
        "-fg", COLORES.texto_primario,
        "-insertbackground", COLORES.texto_primario,
        "-relief", "flat",
        "-bd", 6,  // inner border that acts as padding
        "-highlightthickness", 1,
        "-highlightbackground", COLORES.borde,  // the ring without focus
        "-highlightcolor", COLORES.acento});  // and with it
    // clang-format on
}

tk::Argumentos opciones_boton_plano() {
    return {"-relief", "flat", "-bd", 0, "-highlightthickness", 0, "-cursor", "hand2"};
}

void anillo_foco(const tk::Widget& widget) {
    widget.configurar({"-highlightthickness", GROSOR_ANILLO_FOCO, "-highlightbackground",
                       fondo(widget.padre()), "-highlightcolor", COLORES.acento});
}

tk::Widget crear_boton(const tk::Widget& parent, std::string_view texto, OpcionesBoton opciones) {
    const ColoresBoton& c = de_tipo(BOTONES, opciones.tipo);
    tk::Argumentos args = opciones_boton_plano();
    // clang-format off
    args.insert(args.end(), {
        "-text", texto,
        "-font", opciones.font ? *opciones.font : fuente("boton"),
        "-width", opciones.ancho,
        "-pady", opciones.pady,
        "-bg", c.fondo,
        "-fg", c.texto,
        "-activebackground", c.fondo_hover,
        "-activeforeground", c.texto});
    // clang-format on
    tk::Widget boton = tk::crear(parent, "button", args);
    anillo_foco(boton);
    if (opciones.comando) {
        boton.configurar({"-command", boton.comando(std::move(opciones.comando))});
    }
    // The pointer over the button and the keyboard on it both show the hover background; on a
    // button of the accent colour the ring alone would not stand out.
    struct Estado {
        bool puntero = false;
        bool foco = false;
    };
    auto estado = std::make_shared<Estado>();
    auto pintar = [boton, estado, normal = c.fondo, hover = c.fondo_hover] {
        boton.configurar({"-bg", estado->puntero || estado->foco ? hover : normal});
    };
    auto al = [pintar, estado](bool Estado::*campo, bool valor) {
        return [pintar, estado, campo, valor](const tk::Evento&) {
            (*estado).*campo = valor;
            pintar();
        };
    };
    boton.bind("<Enter>", al(&Estado::puntero, true));
    boton.bind("<Leave>", al(&Estado::puntero, false));
    boton.bind("<FocusIn>", al(&Estado::foco, true));
    boton.bind("<FocusOut>", al(&Estado::foco, false));
    return boton;
}

tk::Widget crear_enlace(const tk::Widget& parent, std::string_view texto,
                        std::function<void()> accion) {
    tk::Widget link = crear_label(
        parent, texto,
        {.tipo = "pequeno", .fg = COLORES.acento, .extra = {"-cursor", "hand2", "-takefocus", 1}});
    anillo_foco(link);
    auto ejecutar = [accion = std::move(accion)](const tk::Evento&) { accion(); };
    for (const char* evento : {"<Button-1>", "<Key-Return>", "<Key-KP_Enter>", "<Key-space>"}) {
        link.bind(evento, ejecutar);
    }
    // The link's own bindings run first, then its class, then the tag that stops the keys
    // before the window's bindings see them.
    tk::Interprete& tk = parent.tk();
    tk::Obj etiquetas = tk.llamar({"bindtags", link.ruta()});
    std::vector<tk::Obj> nuevas = etiquetas.elementos();
    nuevas.insert(nuevas.begin() + 2, ETIQUETA_ENLACE);
    tk.llamar({"bindtags", link.ruta(), tk::Obj::lista(nuevas)});
    return link;
}

void preparar_teclado(const tk::Widget& root) {
    tk::Interprete& tk = root.tk();
    // Fixed scripts of Tk's own procedures and percent fields; nothing from outside.
    for (const char* tecla : {"<Key-Return>", "<Key-KP_Enter>"}) {
        tk.llamar({"bind", "Button", tecla, "%W invoke; break"});
    }
    for (const char* tecla : {"<Key-Return>", "<Key-KP_Enter>", "<Key-space>"}) {
        tk.llamar({"bind", ETIQUETA_ENLACE, tecla, "break"});
    }
    // The main window has key bindings of its own, which would make Tab stop on it.
    root.configurar({"-takefocus", 0});
}

tk::Widget crear_card(const tk::Widget& parent, std::optional<int> ancho, std::optional<int> alto,
                      std::optional<std::string> bg) {
    tk::Argumentos args = {
        "-bg",         bg ? *bg : COLORES.bg_card, "-highlightthickness", 1, "-highlightbackground",
        COLORES.borde, "-highlightcolor",          COLORES.borde};
    if (ancho) {
        args.insert(args.end(), {"-width", *ancho});
    }
    if (alto) {
        args.insert(args.end(), {"-height", *alto});
    }
    tk::Widget card = tk::crear(parent, "frame", args);
    if (alto) {
        card.fijar_tamano();
    }
    return card;
}

StatCard crear_stat_card(const tk::Widget& parent, std::string_view titulo, std::string_view valor,
                         std::string_view color_valor, int ancho, int alto) {
    tk::Widget card = crear_card(parent, ancho, alto);
    crear_label(card, titulo, {.tipo = "etiqueta", .fg = COLORES.texto_secundario})
        .pack({"-anchor", "w", "-padx", 16, "-pady", tk::Obj::lista({14, 2})});
    tk::Widget etiqueta_valor =
        crear_label(card, valor, {.tipo = "numero", .fg = std::string(color_valor)});
    etiqueta_valor.pack({"-anchor", "w", "-padx", 16, "-pady", tk::Obj::lista({0, 10})});
    return {card, etiqueta_valor};
}

tk::Widget crear_separador(const tk::Widget& parent, std::string_view bg) {
    return tk::crear(parent, "frame",
                     {"-height", 1, "-bg", bg.empty() ? std::string_view(COLORES.borde) : bg});
}

CampoFormulario crear_campo_formulario(const tk::Widget& parent, std::string_view etiqueta_texto,
                                       int ancho, std::string_view show,
                                       std::optional<std::string> bg) {
    tk::Widget contenedor = tk::crear(parent, "frame", {"-bg", bg ? *bg : fondo(parent)});
    crear_label(contenedor, etiqueta_texto, {.tipo = "etiqueta", .fg = COLORES.texto_secundario})
        .pack({"-anchor", "w", "-pady", tk::Obj::lista({0, 4})});
    tk::Widget entry = crear_entry(contenedor, ancho, show);
    entry.pack({"-fill", "x", "-ipady", 4});
    return {contenedor, entry};
}

tk::Widget crear_badge(const tk::Widget& parent, std::string_view texto, std::string_view tipo) {
    const ColoresTinte& c = de_tipo(BADGES, tipo);
    return crear_label(
        parent, texto,
        {.tipo = "pequeno", .fg = c.texto, .bg = c.fondo, .extra = {"-padx", 10, "-pady", 4}});
}

namespace {

constexpr int AJUSTE_ALERTA = 340;  // pixels
constexpr int RELLENO_ALERTA_X = 8;
constexpr int RELLENO_ALERTA_Y = 6;

// Pixels the geometry manager leaves at the sides of `w` (its -padx, one or two values).
int margen_lateral(const tk::Widget& w) {
    tk::Interprete& tk = w.tk();
    std::string gestor = tk.llamar({"winfo", "manager", w.ruta()}).texto();
    if (gestor != "pack" && gestor != "grid") {
        return 0;
    }
    std::vector<tk::Obj> info = tk.llamar({gestor, "info", w.ruta()}).elementos();
    for (std::size_t i = 0; i + 1 < info.size(); i += 2) {
        if (info[i].texto() == "-padx") {
            std::vector<tk::Obj> valores = info[i + 1].elementos();
            int total = 0;
            for (const tk::Obj& v : valores) {
                total += std::stoi(v.texto());
            }
            return valores.size() == 1 ? 2 * total : total;
        }
    }
    return 0;
}

// A message wraps at 340 pixels, or narrower when its container is narrower, so that a long
// message never widens the card it stands in.
void ajustar_alerta(const tk::Widget& label) {
    if (label.cget("-text").empty()) {
        return;
    }
    int ajuste = AJUSTE_ALERTA;
    int ancho = label.padre().winfo("width");
    if (ancho > 1) {
        ajuste = std::clamp(ancho - margen_lateral(label) - 2 * RELLENO_ALERTA_X, 1, AJUSTE_ALERTA);
    }
    if (label.cget("-wraplength") != std::to_string(ajuste)) {
        label.configurar({"-wraplength", ajuste});
    }
}

}  // namespace

void ajustar_al_ancho(const tk::Widget& label) {
    label.bind("<Configure>", [label](const tk::Evento& e) {
        int ajuste = std::max(1, e.ancho - 2 * std::stoi(label.cget("-padx")));
        if (label.cget("-wraplength") != std::to_string(ajuste)) {
            label.configurar({"-wraplength", ajuste});
        }
    });
}

tk::Widget crear_alerta(const tk::Widget& parent, std::optional<std::string> bg) {
    tk::Widget alerta = crear_label(parent, "",
                                    {.tipo = "etiqueta",
                                     .fg = COLORES.texto_secundario,
                                     .bg = bg ? *bg : COLORES.bg_card,
                                     .extra = {"-wraplength", AJUSTE_ALERTA, "-justify", "left"}});
    alerta.bind("<Configure>", [alerta](const tk::Evento&) { ajustar_alerta(alerta); });
    return alerta;
}

void set_alerta(const tk::Widget& label, std::string_view texto, std::string_view tipo) {
    if (texto.empty()) {
        label.configurar({"-text", "", "-bg", fondo(label.padre()), "-padx", 0, "-pady", 0});
        return;
    }
    const ColoresTinte& c = de_tipo(ALERTAS, tipo);
    label.configurar({"-text", texto, "-bg", c.fondo, "-fg", c.texto, "-padx", RELLENO_ALERTA_X,
                      "-pady", RELLENO_ALERTA_Y});
    ajustar_alerta(label);
    // Whoever holds the form in a scrolling area brings the answer into view.
    label.tk().llamar({"event", "generate", label.ruta(), EVENTO_ALERTA});
}

tk::Estilo aplicar_tema_ttk(const tk::Widget& root) {
    tk::Estilo style(root.tk());
    style.usar_tema("clam");
    preparar_teclado(root);
    style.configurar("Treeview",
                     {"-background", COLORES.bg_card, "-fieldbackground", COLORES.bg_card,
                      "-foreground", COLORES.texto_primario, "-bordercolor", COLORES.borde,
                      // clam draws a table's outer frame with its light and dark edge colours,
                      // white and grey unless told.
                      "-lightcolor", COLORES.borde, "-darkcolor", COLORES.borde, "-borderwidth", 0,
                      "-rowheight", 30, "-font", fuente("cuerpo")});
    style.mapear("Treeview", {"-background", estados({"selected", COLORES.acento}), "-foreground",
                              estados({"selected", BLANCO})});
    style.configurar("Treeview.Heading",
                     {"-background", COLORES.bg_sidebar, "-foreground", COLORES.texto_secundario,
                      "-font", fuente("cuerpo_bold"), "-relief", "flat", "-borderwidth", 0,
                      // Room at both ends, so that a right-aligned heading never runs into the
                      // next one.
                      "-padding", tk::Obj::lista({ESPACIO_ENCABEZADO, 4})});
    style.mapear("Treeview.Heading", {"-background", estados({"active", COLORES.bg_sidebar})});
    style.configurar(
        "TCombobox",
        {"-fieldbackground", COLORES.bg_input, "-background", COLORES.bg_card_alt, "-foreground",
         COLORES.texto_primario, "-arrowcolor", COLORES.texto_primario, "-bordercolor",
         COLORES.borde, "-lightcolor", COLORES.borde, "-darkcolor", COLORES.borde, "-padding", 8});
    style.mapear("TCombobox", {"-fieldbackground", estados({"readonly", COLORES.bg_input}),
                               "-foreground", estados({"readonly", COLORES.texto_primario}),
                               "-selectbackground", estados({"readonly", COLORES.bg_input}),
                               "-selectforeground", estados({"readonly", COLORES.texto_primario})});
    // The drop-down list of a combobox is a plain listbox: it takes the option database.
    tk::Interprete& tk = root.tk();
    tk.llamar({"option", "add", "*TCombobox*Listbox.background", COLORES.bg_input});
    tk.llamar({"option", "add", "*TCombobox*Listbox.foreground", COLORES.texto_primario});
    tk.llamar({"option", "add", "*TCombobox*Listbox.selectBackground", COLORES.acento});
    tk.llamar({"option", "add", "*TCombobox*Listbox.selectForeground", BLANCO});
    // clam bevels the thumb with light and dark edges; both take the thumb's colour. The
    // horizontal bar of a wide table looks like the vertical ones.
    for (const char* barra : {"Vertical.TScrollbar", "Horizontal.TScrollbar"}) {
        style.configurar(barra,
                         {"-background", COLORES.bg_card_alt, "-troughcolor", COLORES.bg_main,
                          "-bordercolor", COLORES.bg_main, "-arrowcolor", COLORES.texto_secundario,
                          "-lightcolor", COLORES.bg_card_alt, "-darkcolor", COLORES.bg_card_alt});
        // A scrollbar with nothing to scroll is disabled, and clam paints disabled and hovered
        // thumbs light: the thumb keeps its colour in every state.
        style.mapear(barra, {"-background", estados({"disabled", COLORES.bg_card_alt, "active",
                                                     COLORES.bg_card_alt})});
    }
    tk.llamar({"ttk::style", "layout", ESTILO_BARRA_DELGADA,
               tk::Obj::lista({"Vertical.Scrollbar.trough", "-sticky", "ns", "-children",
                               tk::Obj::lista({"Vertical.Scrollbar.thumb", "-expand", 1, "-sticky",
                                               "nswe"})})});
    return style;
}

void estilizar_grafica(graficas::Figura& fig, graficas::Ejes& ax) {
    using graficas::color;
    fig.fondo = color(COLORES.bg_card);
    // Pango finds what stands in for the family the way Tk does (fontconfig, or the fonts the
    // program registered on Windows).
    fig.familia = familia();
    ax.fondo = color(COLORES.bg_card);
    ax.marco = color(COLORES.borde);
    ax.color_ticks = color(COLORES.texto_secundario);
    ax.tamano_ticks = 9;
    ax.color_titulo = color(COLORES.texto_primario);
    ax.color_etiquetas = color(COLORES.texto_secundario);
    ax.rejilla = color(COLORES.texto_secundario, 0.15);
}

}  // namespace estilos
