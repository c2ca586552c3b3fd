#include "app/shell.hpp"

#include "app/arranque.hpp"
#include "app/auth.hpp"
#include "app/ayudantes.hpp"
#include "app/estado.hpp"
#include "app/foco.hpp"
#include "app/pantallas.hpp"
#include "estilos/estilos.hpp"
#include "logica/cuentas.hpp"

namespace app {
namespace {

using estilos::COLORES;
using tk::Obj;

tk::Widget crear_entrada_nav(const tk::Widget& sidebar, const EntradaNav& entrada) {
    tk::Argumentos args = estilos::opciones_boton_plano();
    // clang-format off
    args.insert(args.end(), {
        "-text", entrada.etiqueta,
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

void construir_sidebar(Shell& s) {
    s.sidebar = tk::crear(s.shell_contenedor, "frame", {"-bg", COLORES.bg_sidebar, "-width", 210});
    s.sidebar.fijar_tamano();
    s.sidebar.pack({"-side", "left", "-fill", "y"});
    // The two action buttons are packed first, from the bottom, so that they keep their room
    // when the window is too short for every entry: the last entries are clipped instead.
    estilos::crear_boton(s.sidebar, "Cerrar sesión",
                         {.comando = salirCuenta, .tipo = "peligro", .pady = 8})
        .pack({"-side", "bottom", "-padx", 10, "-pady", Obj::lista({0, 20})});
    estilos::crear_boton(s.sidebar, "Eliminar registro",
                         {.comando = eliminar_registro, .tipo = "fantasma", .pady = 8})
        .pack({"-side", "bottom", "-padx", 10, "-pady", Obj::lista({0, 6})});
    estilos::crear_label(s.sidebar, "💰 Brivala", {.tipo = "subtitulo", .bg = COLORES.bg_sidebar})
        .pack({"-anchor", "w", "-padx", 20, "-pady", Obj::lista({22, 26})});
    s.NAV_BUTTONS.clear();
    for (const EntradaNav& entrada : NAVEGACION) {
        tk::Widget boton = crear_entrada_nav(s.sidebar, entrada);
        boton.pack({"-fill", "x", "-padx", 10, "-pady", 1});
        s.NAV_BUTTONS.push_back(boton);
    }
    // The filler between the entries and the buttons.
    tk::crear(s.sidebar, "frame", {"-bg", COLORES.bg_sidebar})
        .pack({"-fill", "both", "-expand", 1});
}

void construir_area_derecha(Shell& s) {
    tk::Widget derecha = tk::crear(s.shell_contenedor, "frame", {"-bg", COLORES.bg_main});
    derecha.pack({"-side", "left", "-fill", "both", "-expand", 1});

    s.topbar = tk::crear(derecha, "frame", {"-bg", COLORES.bg_main});
    s.topbar.pack({"-fill", "x", "-padx", 28, "-pady", Obj::lista({20, 0})});
    s.label_usuario_topbar = estilos::crear_label(s.topbar, "", {.tipo = "cuerpo_bold"});
    s.label_usuario_topbar.pack({"-side", "left"});
    s.label_saldo_topbar =
        estilos::crear_label(s.topbar, "", {.tipo = "cuerpo_bold", .fg = COLORES.acento});
    s.label_saldo_topbar.pack({"-side", "right"});
    estilos::crear_separador(derecha).pack(
        {"-fill", "x", "-padx", 28, "-pady", Obj::lista({14, 0})});

    tk::Widget area = tk::crear(derecha, "frame", {"-bg", COLORES.bg_main});
    area.pack({"-fill", "both", "-expand", 1, "-padx", 28, "-pady", 20});
    s.contenido_canvas =
        tk::crear(area, "canvas", {"-bg", COLORES.bg_main, "-bd", 0, "-highlightthickness", 0});
    tk::Widget barra = tk::crear(area, "ttk::scrollbar",
                                 {"-orient", "vertical", "-command",
                                  Obj::lista({s.contenido_canvas.ruta(), "yview"}).texto()});
    s.contenido_canvas.configurar({"-yscrollcommand", Obj::lista({barra.ruta(), "set"}).texto()});
    barra.pack({"-side", "right", "-fill", "y"});
    s.contenido_canvas.pack({"-side", "left", "-fill", "both", "-expand", 1});

    s.frame = tk::crear(s.contenido_canvas, "frame", {"-bg", COLORES.bg_main});
    std::string ventana =
        s.contenido_canvas
            .llamar({"create", "window", 0, 0, "-anchor", "nw", "-window", s.frame.ruta()})
            .texto();
    tk::Widget canvas = s.contenido_canvas;
    s.frame.bind("<Configure>", [canvas](const tk::Evento&) {
        canvas.configurar({"-scrollregion", canvas.llamar({"bbox", "all"})});
    });
    s.contenido_canvas.bind("<Configure>", [canvas, ventana](const tk::Evento& e) {
        canvas.llamar({"itemconfigure", ventana, "-width", e.ancho});
        // One scroll unit is a tenth of the visible height.
        canvas.configurar({"-yscrollincrement", std::max(1, e.alto / 10)});
    });
}

// The wheel scrolls the content area from anywhere in the application, dialogs included.
void ligar_rueda(tk::Interprete& tk) {
    tk.ligar(
        "all", "<MouseWheel>",
        [](const tk::Evento& e) {
            if (e.delta != 0) {
                desplazar_contenido(unidades_rueda(e.delta));
            }
        },
        ".", true);
    tk.ligar(
        "all", "<Button-4>", [](const tk::Evento&) { desplazar_contenido(-1); }, ".", true);
    tk.ligar(
        "all", "<Button-5>", [](const tk::Evento&) { desplazar_contenido(1); }, ".", true);
}

}  // namespace

tk::Widget construir_shell() {
    Shell& s = app().shell;
    s.shell_contenedor = tk::crear(app().root, "frame", {"-bg", COLORES.bg_main});
    s.shell_contenedor.pack({"-fill", "both", "-expand", 1});
    construir_sidebar(s);
    construir_area_derecha(s);
    ligar_rueda(*app().tk);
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
    for (std::size_t i = 0; i < botones.size(); ++i) {
        bool activo = static_cast<int>(i) == indice_activo;
        botones[i].configurar({"-bg", activo ? COLORES.acento_suave : COLORES.bg_sidebar, "-fg",
                               activo ? COLORES.texto_primario : COLORES.texto_secundario});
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
        estilos::crear_label(marco, subtitulo, {.fg = COLORES.texto_secundario})
            .pack({"-anchor", "w", "-pady", Obj::lista({2, 0})});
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
        s.label_usuario_topbar.configurar({"-text", "Hola, " + datos.front().nombre});
    }
}

void desplazar_contenido(int unidades) {
    const tk::Widget& canvas = app().shell.contenido_canvas;
    if (unidades == 0 || !canvas.valido() || !canvas.existe()) {
        return;
    }
    canvas.llamar({"yview", "scroll", unidades, "units"});
}

}  // namespace app
