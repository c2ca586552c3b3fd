#include "app/shell.hpp"

#include "app/arranque.hpp"
#include "app/auth.hpp"
#include "app/ayudantes.hpp"
#include "app/columna.hpp"
#include "app/estado.hpp"
#include "app/foco.hpp"
#include "app/pantallas.hpp"
#include "app/tabla.hpp"
#include "estilos/estilos.hpp"
#include "estilos/simbolos.hpp"
#include "logica/cuentas.hpp"

namespace app {
namespace {

using estilos::COLORES;
using tk::Obj;

tk::Widget crear_entrada_nav(const tk::Widget& sidebar, const EntradaNav& entrada) {
    tk::Argumentos args = estilos::opciones_boton_plano();
    tk::Argumentos texto = estilos::opciones_de_texto(sidebar.tk(), entrada.etiqueta, "cuerpo",
                                                      COLORES.texto_secundario);
    args.insert(args.end(), texto.begin(), texto.end());
    // clang-format off
    args.insert(args.end(), {
        "-anchor", "w",
        "-font", estilos::fuente("cuerpo"),
        "-bg", COLORES.bg_sidebar,
        "-fg", COLORES.texto_secundario,
        "-activebackground", COLORES.acento_suave,
        "-activeforeground", COLORES.texto_primario,
        "-padx", 18,
        "-pady", 10});
    // clang-format on
    tk::Widget boton = tk::crear(sidebar, "button", args);
    if (!boton.cget("-image").empty()) {
        // Tk puts the padding between a button's image and its text: the spaces that set the
        // symbol apart from the text would add to it.
        std::string_view resto = estilos::separar_simbolo(entrada.etiqueta).second;
        resto.remove_prefix(std::min(resto.find_first_not_of(' '), resto.size()));
        boton.configurar({"-text", resto});
    }
    estilos::anillo_foco(boton);
    if (entrada.abrir) {
        boton.configurar({"-command", boton.comando(entrada.abrir)});
    }
    // Tk on X11 paints the active colours under the pointer; the entries have no hover colour,
    // so they show their own colours until pressed.
    boton.bind("<Enter>", [boton](const tk::Evento&) {
        boton.configurar(
            {"-activebackground", boton.cget("-bg"), "-activeforeground", boton.cget("-fg")});
    });
    boton.bind("<ButtonPress-1>", [boton](const tk::Evento&) {
        boton.configurar({"-activebackground", COLORES.acento_suave, "-activeforeground",
                          COLORES.texto_primario});
    });
    return boton;
}

// The sidebar's spacing at full size, and the least it gives up to as the window shrinks.
struct EspaciosBarra {
    int marca_arriba = 22;
    int marca_abajo = 26;
    int entrada = 10;  // above and below each entry's text
    int pie = 20;      // under "Cerrar sesión"
};
constexpr EspaciosBarra ESPACIOS_PLENOS;
constexpr EspaciosBarra ESPACIOS_MINIMOS = {8, 8, 4, 10};

// The largest spacing with which the brand, the entries and the two buttons fit in `alto`
// pixels: the room comes first from around the brand, then from inside the entries, then from
// under the last button. `fijo` is what the texts themselves take; `entradas` their number.
EspaciosBarra espacios_para(int alto, int fijo, int entradas) {
    EspaciosBarra e = ESPACIOS_PLENOS;
    auto total = [&] {
        return fijo + e.marca_arriba + e.marca_abajo + entradas * 2 * e.entrada + e.pie;
    };
    int sobra = total() - alto;
    auto ceder = [&sobra](int& espacio, int minimo, int paso) {
        while (sobra > 0 && espacio > minimo) {
            --espacio;
            sobra -= paso;
        }
    };
    ceder(e.marca_abajo, ESPACIOS_MINIMOS.marca_abajo, 1);
    ceder(e.marca_arriba, ESPACIOS_MINIMOS.marca_arriba, 1);
    ceder(e.entrada, ESPACIOS_MINIMOS.entrada, 2 * entradas);
    ceder(e.pie, ESPACIOS_MINIMOS.pie, 1);
    return e;
}

// Fits the sidebar to its height; below what the least spacing needs, its column scrolls.
void ajustar_barra(const Shell& s, const tk::Widget& marca, const tk::Widget& cerrar, int alto) {
    if (s.NAV_BUTTONS.empty()) {
        return;
    }
    int entrada_pady = std::stoi(s.NAV_BUTTONS.front().cget("-pady"));
    // Heights without the spacing being changed: texts, focus rings, the fixed gaps.
    int fijo = marca.winfo("reqheight") +
               static_cast<int>(s.NAV_BUTTONS.size()) *
                   (s.NAV_BUTTONS.front().winfo("reqheight") - 2 * entrada_pady + 2) +
               cerrar.winfo("reqheight") * 2 + 6;
    EspaciosBarra e = espacios_para(alto, fijo, static_cast<int>(s.NAV_BUTTONS.size()));
    if (e.entrada != entrada_pady) {
        for (const tk::Widget& boton : s.NAV_BUTTONS) {
            boton.configurar({"-pady", e.entrada});
        }
    }
    marca.pack({"-pady", Obj::lista({e.marca_arriba, e.marca_abajo})});
    cerrar.pack({"-pady", Obj::lista({0, e.pie})});
}

void construir_sidebar(Shell& s) {
    s.sidebar = tk::crear(s.shell_contenedor, "frame", {"-bg", COLORES.bg_sidebar, "-width", 210});
    s.sidebar.fijar_tamano();
    s.sidebar.pack({"-side", "left", "-fill", "y"});
    // The brand and the entries scroll when the window is too short for them all; the two
    // action buttons stay pinned at the bottom. Made in the order Tab visits them.
    tk::Widget marco = tk::crear(s.sidebar, "frame", {"-bg", COLORES.bg_sidebar});
    ColumnaDesplazable columna =
        crear_columna(marco, COLORES.bg_sidebar, BarraColumna::superpuesta);
    s.sidebar_canvas = columna.canvas;
    tk::Widget marca = estilos::crear_label(columna.interior, "💰 Brivala",
                                            {.tipo = "subtitulo", .bg = COLORES.bg_sidebar});
    marca.pack({"-anchor", "w", "-padx", 20, "-pady",
                Obj::lista({ESPACIOS_PLENOS.marca_arriba, ESPACIOS_PLENOS.marca_abajo})});
    s.NAV_BUTTONS.clear();
    for (const EntradaNav& entrada : NAVEGACION) {
        tk::Widget boton = crear_entrada_nav(columna.interior, entrada);
        boton.pack({"-fill", "x", "-padx", 10, "-pady", 1});
        boton.configurar({"-pady", ESPACIOS_PLENOS.entrada});
        s.NAV_BUTTONS.push_back(boton);
    }
    tk::Widget eliminar =
        estilos::crear_boton(s.sidebar, "Eliminar registro",
                             {.comando = eliminar_registro, .tipo = "fantasma", .pady = 8});
    tk::Widget cerrar = estilos::crear_boton(
        s.sidebar, "Cerrar sesión", {.comando = salirCuenta, .tipo = "peligro", .pady = 8});
    // Packed before the column, from the bottom, so that they keep their room.
    cerrar.pack({"-side", "bottom", "-padx", 10, "-pady", Obj::lista({0, ESPACIOS_PLENOS.pie})});
    eliminar.pack({"-side", "bottom", "-padx", 10, "-pady", Obj::lista({0, 6})});
    marco.pack({"-fill", "both", "-expand", 1});
    // The window's own sizes show every entry without scrolling.
    s.sidebar.bind("<Configure>", [marca, cerrar](const tk::Evento& e) {
        ajustar_barra(app().shell, marca, cerrar, e.alto);
    });
}

// Space left between the greeting and the balance.
constexpr int SEPARACION_TOPBAR = 16;

void construir_area_derecha(Shell& s) {
    tk::Widget derecha = tk::crear(s.shell_contenedor, "frame", {"-bg", COLORES.bg_main});
    derecha.pack({"-side", "left", "-fill", "both", "-expand", 1});

    s.topbar = tk::crear(derecha, "frame", {"-bg", COLORES.bg_main});
    s.topbar.pack({"-fill", "x", "-padx", 28, "-pady", Obj::lista({20, 0})});
    s.label_usuario_topbar = estilos::crear_label(s.topbar, "", {.tipo = "cuerpo_bold"});
    s.label_saldo_topbar =
        estilos::crear_label(s.topbar, "", {.tipo = "cuerpo_bold", .fg = COLORES.acento});
    // The balance is packed first so that it always has its whole width; the greeting gets the
    // rest and is shortened to fit it.
    s.label_saldo_topbar.pack({"-side", "right"});
    s.label_usuario_topbar.pack({"-side", "left"});
    s.topbar.bind("<Configure>", [](const tk::Evento&) { ajustar_saludo(); });
    estilos::crear_separador(derecha).pack(
        {"-fill", "x", "-padx", 28, "-pady", Obj::lista({14, 0})});

    tk::Widget area = tk::crear(derecha, "frame", {"-bg", COLORES.bg_main});
    area.pack({"-fill", "both", "-expand", 1, "-padx", 28, "-pady", 20});
    ColumnaDesplazable columna = crear_columna(area, COLORES.bg_main, BarraColumna::fija);
    s.contenido_canvas = columna.canvas;
    s.frame = columna.interior;
}

bool dentro_de(const std::string& ruta, const tk::Widget& w) {
    return w.valido() && (ruta == w.ruta() || ruta.starts_with(w.ruta() + "."));
}

// The column the wheel scrolls for an event over `ruta`: the sign-in screen's over it; the
// sidebar's over the sidebar while some entry is out of sight; otherwise the content area.
tk::Widget columna_de_la_rueda(const std::string& ruta) {
    const Shell& s = app().shell;
    if (dentro_de(ruta, s.sidebar) && columna_desborda(s.sidebar_canvas)) {
        return s.sidebar_canvas;
    }
    if (dentro_de(ruta, app().auth.auth_contenedor)) {
        return app().auth.auth_canvas;
    }
    return s.contenido_canvas;
}

// The column that holds `ruta`, if any.
tk::Widget columna_que_contiene(const std::string& ruta) {
    for (const tk::Widget& canvas :
         {app().shell.sidebar_canvas, app().auth.auth_canvas, app().shell.contenido_canvas}) {
        if (dentro_de(ruta, canvas) && ruta != canvas.ruta()) {
            return canvas;
        }
    }
    return {};
}

}  // namespace

tk::Widget construir_shell() {
    Shell& s = app().shell;
    s.shell_contenedor = tk::crear(app().root, "frame", {"-bg", COLORES.bg_main});
    s.shell_contenedor.pack({"-fill", "both", "-expand", 1});
    construir_sidebar(s);
    construir_area_derecha(s);
    ligar_columnas(*app().tk);
    return s.shell_contenedor;
}

void mostrar_app() {
    ocultar_auth();
    Shell& s = app().shell;
    if (!s.shell_contenedor.valido() || !s.shell_contenedor.existe()) {
        construir_shell();
    } else {
        s.shell_contenedor.pack({"-fill", "both", "-expand", 1});
    }
    refrescar_topbar();
    panel_inicio();
    tk::Interprete& tk = *app().tk;
    tk.llamar({"wm", "deiconify", "."});
    tk.llamar({"wm", "state", ".", "normal"});
    tk.llamar({"raise", "."});
}

void ocultar_app() {
    const tk::Widget& contenedor = app().shell.shell_contenedor;
    if (contenedor.valido() && contenedor.existe()) {
        contenedor.pack_forget();
    }
}

void resaltar_nav(int indice_activo) {
    const std::vector<tk::Widget>& botones = app().shell.NAV_BUTTONS;
    if (botones.empty()) {
        return;
    }
    std::string foco = botones.front().tk().llamar({"focus", "-lastfor", "."}).texto();
    for (std::size_t i = 0; i < botones.size(); ++i) {
        bool activo = static_cast<int>(i) == indice_activo;
        const char* fondo = activo ? COLORES.acento_suave : COLORES.bg_sidebar;
        const char* texto = activo ? COLORES.texto_primario : COLORES.texto_secundario;
        // The colours under the pointer too: an entry left under it kept the highlight it had
        // when the pointer came, beside the newly highlighted one.
        botones[i].configurar(
            {"-bg", fondo, "-fg", texto, "-activebackground", fondo, "-activeforeground", texto});
        // The keyboard's ring on an entry left behind would make two entries look chosen:
        // the keyboard moves on to the highlighted one (or to the screen, once it is built).
        if (!activo && foco == botones[i].ruta()) {
            bool hay_activa =
                indice_activo >= 0 && indice_activo < static_cast<int>(botones.size());
            botones[i].tk().llamar(
                {"focus", hay_activa ? botones[indice_activo].ruta() : app().shell.frame.ruta()});
        }
    }
}

void limpiar_frame() {
    const tk::Widget& frame = app().shell.frame;
    if (!frame.valido()) {
        return;
    }
    for (const tk::Widget& hijo : frame.hijos()) {
        hijo.destruir();
    }
    // The next screen starts at its top, wherever the last one was scrolled to.
    ir_al_inicio(app().shell.contenido_canvas);
    // Once the new screen is built: unless it put the focus somewhere itself, its first field
    // takes it, or failing one, the highlighted entry, so that the keyboard is never lost.
    frame.al_quedar_libre(enfocar_pantalla);
}

void enfocar_pantalla() {
    const Shell& s = app().shell;
    if (!app().cuenta_id_actual || !s.frame.valido() || foco_dentro_de(s.frame) ||
        enfocar_primer_campo(s.frame)) {
        return;
    }
    tk::Interprete& tk = *app().tk;
    std::string foco = tk.llamar({"focus", "-lastfor", s.frame.ruta()}).texto();
    if (!foco.empty() && foco != "." && tk.llamar({"winfo", "viewable", foco}).texto() == "1") {
        return;
    }
    for (const tk::Widget& entrada : s.NAV_BUTTONS) {
        if (entrada.cget("-bg") == COLORES.acento_suave) {
            tk.llamar({"focus", entrada.ruta()});
            return;
        }
    }
}

tk::Widget encabezado_seccion(const tk::Widget& parent, const std::string& titulo,
                              const std::string& subtitulo) {
    tk::Widget marco = tk::crear(parent, "frame", {"-bg", estilos::fondo(parent)});
    marco.pack({"-fill", "x", "-pady", Obj::lista({0, 18})});
    estilos::crear_label(marco, titulo, {.tipo = "titulo"}).pack({"-anchor", "w"});
    if (!subtitulo.empty()) {
        tk::Widget linea = estilos::crear_label(
            marco, subtitulo,
            {.fg = COLORES.texto_secundario, .extra = {"-anchor", "w", "-justify", "left"}});
        linea.pack({"-anchor", "w", "-fill", "x", "-pady", Obj::lista({2, 0})});
        estilos::ajustar_al_ancho(linea);
    }
    return marco;
}

void refrescar_topbar() {
    const Shell& s = app().shell;
    if (!app().cuenta_id_actual || !s.shell_contenedor.valido()) {
        return;
    }
    s.label_saldo_topbar.configurar({"-text", "Saldo actual:  " + _dinero(_saldo_seguro().saldo)});
    auto datos = logica::obtenerDatos(*app().cuenta_id_actual);
    if (!datos.empty()) {
        app().shell.saludo = "Hola, " + datos.front().nombre;
    }
    ajustar_saludo();
}

void ajustar_saludo() {
    const Shell& s = app().shell;
    if (!s.label_usuario_topbar.valido()) {
        return;
    }
    int ancho =
        s.topbar.winfo("width") - s.label_saldo_topbar.winfo("reqwidth") - SEPARACION_TOPBAR;
    std::string texto = s.saludo;
    // Until the top bar has its size, the greeting shows whole.
    if (s.topbar.winfo("width") > 1) {
        texto = recortar_a(*app().tk, tk::Obj(s.label_usuario_topbar.cget("-font")), s.saludo,
                           std::max(0, ancho));
    }
    if (s.label_usuario_topbar.cget("-text") != texto) {
        s.label_usuario_topbar.configurar({"-text", texto});
    }
}

void desplazar_contenido(int unidades) {
    desplazar_columna(app().shell.contenido_canvas, unidades);
}

void ligar_columnas(tk::Interprete& tk) {
    // Replacing, not adding: the sign-in screen and the shell both ask for it.
    tk.ligar(
        "all", "<MouseWheel>",
        [](const tk::Evento& e) {
            if (e.delta != 0) {
                desplazar_columna(columna_de_la_rueda(e.widget), unidades_rueda(e.delta));
            }
        },
        ".", false);
    tk.ligar(
        "all", "<Button-4>",
        [](const tk::Evento& e) { desplazar_columna(columna_de_la_rueda(e.widget), -1); }, ".",
        false);
    tk.ligar(
        "all", "<Button-5>",
        [](const tk::Evento& e) { desplazar_columna(columna_de_la_rueda(e.widget), 1); }, ".",
        false);
    // Tk's drop-down lists turn a wheel notch into the next or previous option, which changed a
    // form's choice (a wallet, a category) while the user scrolled the page. Without their own
    // wheel bindings the handler above scrolls the page over them too; the open list of options
    // is a listbox and keeps its wheel.
    for (const char* evento : {"<MouseWheel>", "<Button-4>", "<Button-5>"}) {
        tk.llamar({"bind", "TCombobox", evento, ""});
    }
    // An inline alert that a form shows is brought into view once laid out.
    tk.ligar(
        "all", estilos::EVENTO_ALERTA,
        [&tk](const tk::Evento& e) {
            tk::Widget canvas = columna_que_contiene(e.widget);
            if (canvas.valido()) {
                tk::Widget w(tk, e.widget);
                w.al_quedar_libre([canvas, w] {
                    // The alert's new height reaches the scroll region only through the
                    // pending geometry work.
                    w.tk().llamar({"update", "idletasks"});
                    mostrar_en_columna(canvas, w);
                });
            }
        },
        ".", false);
    // Tab, or a click, onto a control out of sight brings it into view once laid out.
    tk.ligar(
        "all", "<FocusIn>",
        [&tk](const tk::Evento& e) {
            // Every ancestor of the focused control gets a FocusIn of its own; following them
            // would scroll a tall card's top into view after the control itself.
            if (tk.llamar({"focus", "-lastfor", e.widget}).texto() != e.widget) {
                return;
            }
            tk::Widget canvas = columna_que_contiene(e.widget);
            if (canvas.valido()) {
                tk::Widget w(tk, e.widget);
                w.al_quedar_libre([canvas, w] { mostrar_en_columna(canvas, w); });
            }
        },
        ".", false);
}

}  // namespace app
