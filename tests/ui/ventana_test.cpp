// The window at its own sizes: every control of the sign-in screens and of the shell can be
// reached whole, with the wheel or with Tab, and long names do not break the layout.
#include "app/auth.hpp"
#include "app/columna.hpp"
#include "app/editar.hpp"
#include "app/estado.hpp"
#include "app/foco.hpp"
#include "app/formatos.hpp"
#include "app/importar_extracto.hpp"
#include "app/pantallas.hpp"
#include "app/shell.hpp"
#include "app/tabla.hpp"
#include "estilos/estilos.hpp"
#include "logica/movimientos.hpp"
#include "ui/interfaz.hpp"

namespace prueba {
namespace {

using app::app;

struct Tamano {
    int ancho;
    int alto;
};
// The window's minimum and its default size.
constexpr std::array<Tamano, 2> TAMANOS = {{{960, 620}, {1000, 650}}};

std::string nombre_largo() {
    std::string nombre;
    for (int i = 0; i < 50; ++i) {
        nombre += "Bartolome ";  // 500 characters, blanks where a wrap may fall
    }
    return nombre;
}

class Ventana : public Interfaz {
  protected:
    void tamano(Tamano t) {
        tk().llamar(
            {"wm", "geometry", ".", std::to_string(t.ancho) + "x" + std::to_string(t.alto)});
        procesar();
        ASSERT_EQ(app().root.winfo("height"), t.alto);
    }
    std::string clase(const tk::Widget& w) {
        return tk().llamar({"winfo", "class", w.ruta()}).texto();
    }
    // What a user works under `dentro`: buttons, entries and links, on screen.
    void controles(const tk::Widget& dentro, std::vector<tk::Widget>& r) {
        std::string c = clase(dentro);
        bool enlace = c == "Label" && dentro.cget("-takefocus") == "1";
        if ((c == "Button" || c == "Entry" || enlace) && dentro.winfo("ismapped") == 1) {
            r.push_back(dentro);
        }
        for (const tk::Widget& hijo : dentro.hijos()) {
            controles(hijo, r);
        }
    }
    std::vector<tk::Widget> controles(const tk::Widget& dentro) {
        std::vector<tk::Widget> r;
        controles(dentro, r);
        return r;
    }
    // True when `w` shows whole inside `marco` (a column's canvas, or the window).
    bool visible_en(const tk::Widget& w, const tk::Widget& marco) {
        int arriba = marco.winfo("rooty");
        return w.winfo("rooty") >= arriba &&
               w.winfo("rooty") + w.winfo("height") <= arriba + marco.winfo("height");
    }
    // From the top of the column, turns the wheel over `w` until it shows whole.
    bool alcanzar_con_rueda(const tk::Widget& canvas, const tk::Widget& w) {
        canvas.llamar({"yview", "moveto", 0});
        procesar();
        for (int vueltas = 0; vueltas < 40; ++vueltas) {
            if (visible_en(w, canvas)) {
                return true;
            }
            despachar(w, "<MouseWheel>", "-120");
        }
        return false;
    }
    // Every control of the column is reachable with the wheel, whole and at its full height,
    // and the column itself lies inside the window.
    void comprobar_columna(const tk::Widget& canvas, const std::string& caso, std::size_t minimo) {
        EXPECT_TRUE(visible_en(canvas, app().root)) << caso;
        std::vector<tk::Widget> lista = controles(canvas);
        EXPECT_GE(lista.size(), minimo) << caso;
        for (const tk::Widget& w : lista) {
            EXPECT_TRUE(alcanzar_con_rueda(canvas, w)) << caso << ": " << describir(w);
            // Never squashed (entries get extra inner height on top of what they ask).
            EXPECT_GE(w.winfo("height"), w.winfo("reqheight")) << caso << ": " << describir(w);
        }
    }
    std::string describir(const tk::Widget& w) {
        try {
            return clase(w) + " \"" + w.cget("-text") + "\"";
        } catch (const tk::Error&) {
            return clase(w) + " " + w.ruta();
        }
    }
    // Gives `w` the keyboard focus, as Tab or a click does.
    void enfocar(const tk::Widget& w) {
        tk().llamar({"focus", "-force", w.ruta()});
        procesar();
    }
    int ancho_card() { return app().auth.auth_card_frame.winfo("width"); }
    // A window shorter than the program allows, as a large font setting or a small screen
    // leaves it: the sidebar's entries no longer fit.
    void ventana_baja() {
        tk().llamar({"wm", "minsize", ".", 1, 1});
        tamano({960, 420});
    }
};

TEST_F(Ventana, CadaFormularioSeAlcanzaEnteroConYSinAlerta) {
    nueva_cuenta("ana");
    for (Tamano t : TAMANOS) {
        std::string sz = std::to_string(t.ancho) + "x" + std::to_string(t.alto);
        tamano(t);
        tk::Widget canvas = app().auth.auth_canvas;
        comprobar_columna(canvas, sz + " entrar", 5);
        int ancho = ancho_card();
        entrar("ana", "otra123");
        comprobar_columna(canvas, sz + " entrar con alerta", 5);
        EXPECT_EQ(ancho_card(), ancho) << sz;

        pulsar_enlace(" Registrate");
        comprobar_columna(canvas, sz + " registro", 5);
        escribir(campo(0), nombre_largo());
        escribir(campo(1), "clave123");
        escribir(campo(2), "clave123");
        pulsar("Registrarse");
        ASSERT_NE(texto(app().auth.alerta).find("Registro completo"), std::string::npos);
        comprobar_columna(canvas, sz + " registro con alerta", 5);
        // The alert wraps inside the card, which keeps its width.
        EXPECT_EQ(ancho_card(), ancho) << sz;
        tk::Widget alerta = app().auth.alerta;
        EXPECT_LE(alerta.winfo("reqwidth"), alerta.padre().winfo("width")) << sz;
        EXPECT_TRUE(alcanzar_con_rueda(canvas, alerta)) << sz;

        pulsar_enlace(" Inicia sesion");
        pulsar("Modo administrador");
        comprobar_columna(canvas, sz + " restablecer", 5);
        pulsar("Volver al login");
    }
}

TEST_F(Ventana, TabLlevaALaVistaLoQueQuedaFuera) {
    tamano(TAMANOS[0]);
    pulsar_enlace(" Registrate");
    escribir(campo(0), nombre_largo());
    escribir(campo(1), "clave123");
    escribir(campo(2), "clave123");
    pulsar("Registrarse");
    tk::Widget canvas = app().auth.auth_canvas;
    // The success alert came into view; from the top of the form, the link is out of sight.
    canvas.llamar({"yview", "moveto", 0});
    procesar();
    tk::Widget enlace = buscar_texto(app().root, " Inicia sesion", "Label");
    ASSERT_FALSE(visible_en(enlace, canvas));
    enfocar(enlace);
    EXPECT_TRUE(visible_en(enlace, canvas));
    // And back up to the first field.
    enfocar(campo(0));
    EXPECT_TRUE(visible_en(campo(0), canvas));

    nueva_cuenta("ana");
    pulsar_enlace(" Inicia sesion");
    entrar("ana");
    ventana_baja();
    tk::Widget perfil = app().shell.NAV_BUTTONS.back();
    ASSERT_FALSE(visible_en(perfil, app().shell.sidebar_canvas));
    enfocar(perfil);
    EXPECT_TRUE(visible_en(perfil, app().shell.sidebar_canvas));
}

TEST_F(Ventana, UnControlMasAltoQueLaVistaNoSeMueveSiYaAsoma) {
    nueva_cuenta("ana");
    entrar("ana");
    tamano(TAMANOS[1]);
    const app::Shell& s = app().shell;
    app::limpiar_frame();
    tk::crear(s.frame, "frame", {"-height", 400, "-width", 10}).pack();
    // A tall control that takes the focus, such as a chart's tabs, starting 400 pixels down.
    tk::Widget alto = tk::crear(s.frame, "text", {"-height", 80, "-width", 20});
    alto.pack();
    tk::crear(s.frame, "frame", {"-height", 1000, "-width", 10}).pack();
    tk::Widget campo = tk::crear(s.frame, "entry");
    campo.pack();
    procesar();
    auto arriba = [&] { return s.contenido_canvas.llamar({"yview"}).elementos()[0].texto(); };
    // From the top, whatever the screen's own first focus did.
    s.contenido_canvas.llamar({"yview", "moveto", 0});
    procesar();
    enfocar(alto);
    EXPECT_EQ(arriba(), "0.0");
    // Out of sight above the view: its top comes in.
    enfocar(campo);
    ASSERT_TRUE(visible_en(campo, s.contenido_canvas));
    enfocar(alto);
    EXPECT_GE(alto.winfo("rooty"), s.contenido_canvas.winfo("rooty"));
    EXPECT_LT(alto.winfo("rooty"),
              s.contenido_canvas.winfo("rooty") + s.contenido_canvas.winfo("height"));
}

TEST_F(Ventana, ElShellSeAlcanzaEnteroYSusBotonesQuedanAbajo) {
    nueva_cuenta("ana");
    entrar("ana");
    const app::Shell& s = app().shell;
    for (Tamano t : TAMANOS) {
        tamano(t);
        std::string sz = std::to_string(t.ancho) + "x" + std::to_string(t.alto);
        comprobar_columna(s.sidebar_canvas, sz + " barra lateral", 12);
        // At the window's own sizes every entry shows without scrolling.
        s.sidebar_canvas.llamar({"yview", "moveto", 0});
        procesar();
        EXPECT_FALSE(app::columna_desborda(s.sidebar_canvas)) << sz;
        for (const tk::Widget& entrada : s.NAV_BUTTONS) {
            EXPECT_TRUE(visible_en(entrada, s.sidebar_canvas))
                << sz << " " << entrada.cget("-text");
        }
        for (const char* fijo : {"Eliminar registro", "Cerrar sesión"}) {
            tk::Widget b = buscar_texto(s.sidebar, fijo, "Button");
            EXPECT_TRUE(visible_en(b, app().root)) << sz << " " << fijo;
            EXPECT_EQ(b.winfo("height"), b.winfo("reqheight")) << sz << " " << fijo;
        }
        // Pinned under the entries, 20 pixels above the bottom edge.
        tk::Widget cerrar = buscar_texto(s.sidebar, "Cerrar sesión", "Button");
        EXPECT_EQ(cerrar.winfo("rooty") + cerrar.winfo("height") + 20,
                  app().root.winfo("rooty") + t.alto)
            << sz;
        EXPECT_LE(s.sidebar_canvas.winfo("rooty") + s.sidebar_canvas.winfo("height"),
                  buscar_texto(s.sidebar, "Eliminar registro", "Button").winfo("rooty"))
            << sz;
        EXPECT_EQ(s.sidebar.winfo("width"), 210);
    }
}

TEST_F(Ventana, CadaPantallaLlegaArribaYCabeAlAncho) {
    std::int64_t cuenta = nueva_cuenta("ana");
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(logica::egreso1(120 + i, cuenta,
                                    "Supermercado de la esquina " + std::to_string(i),
                                    "despensa de la semana", std::nullopt));
    }
    entrar("ana");
    const app::Shell& s = app().shell;
    for (Tamano t : TAMANOS) {
        tamano(t);
        std::string sz = std::to_string(t.ancho) + "x" + std::to_string(t.alto);
        for (const tk::Widget& entrada : s.NAV_BUTTONS) {
            std::string caso = sz + " " + entrada.cget("-text");
            entrada.llamar({"invoke"});
            procesar();
            EXPECT_EQ(s.contenido_canvas.llamar({"yview"}).elementos()[0].texto(), "0.0") << caso;
            tk::Widget foco(tk(), tk().llamar({"focus", "-lastfor", "."}).texto());
            if (app::foco_dentro_de(s.frame)) {
                EXPECT_TRUE(visible_en(foco, s.contenido_canvas)) << caso;
            }
            int derecha = s.contenido_canvas.winfo("rootx") + s.contenido_canvas.winfo("width");
            std::vector<tk::Widget> pendientes = {s.frame};
            while (!pendientes.empty()) {
                tk::Widget w = pendientes.back();
                pendientes.pop_back();
                if (w.winfo("ismapped") == 0) {
                    continue;
                }
                EXPECT_LE(w.winfo("rootx") + w.winfo("width"), derecha)
                    << caso << ": " << describir(w);
                std::string c = clase(w);
                // Drop-down lists of names narrow with their column, by design.
                if (c == "Button" || c == "Label") {
                    EXPECT_GE(w.winfo("width"), w.winfo("reqwidth"))
                        << caso << ": " << describir(w);
                }
                for (const tk::Widget& hijo : w.hijos()) {
                    // Packed or gridded, yet given no room at all.
                    std::string gestor = tk().llamar({"winfo", "manager", hijo.ruta()}).texto();
                    if (gestor == "pack" || gestor == "grid") {
                        EXPECT_EQ(hijo.winfo("ismapped"), 1) << caso << ": " << describir(hijo);
                    }
                    pendientes.push_back(hijo);
                }
            }
        }
    }
}

TEST_F(Ventana, CadaPantallaAbreConSuEncabezadoArribaAunqueLaAnteriorBajara) {
    std::int64_t cuenta = nueva_cuenta("ana");
    insertar_movimientos(cuenta, 30);
    entrar("ana");
    const app::Shell& s = app().shell;
    // The view shows the content from its very top: the heading's top edge is the canvas's.
    auto arriba = [&](const std::string& caso) {
        EXPECT_EQ(s.contenido_canvas.llamar({"canvasy", 0}).texto(), "0.0") << caso;
        tk::Widget encabezado = s.frame.hijos().front();
        EXPECT_EQ(encabezado.winfo("rooty"), s.contenido_canvas.winfo("rooty")) << caso;
    };
    for (Tamano t : TAMANOS) {
        tamano(t);
        for (const tk::Widget& entrada : s.NAV_BUTTONS) {
            std::string caso = std::to_string(t.ancho) + " " + entrada.cget("-text");
            s.NAV_BUTTONS[0].llamar({"invoke"});
            procesar();
            s.contenido_canvas.llamar({"yview", "moveto", 1});
            procesar();
            entrada.llamar({"invoke"});
            procesar();
            arriba(caso);
        }
    }
    // A window enlarged while scrolled down: no blank band above the heading.
    s.NAV_BUTTONS[1].llamar({"invoke"});
    procesar();
    s.contenido_canvas.llamar({"yview", "moveto", 1});
    procesar();
    tamano({1200, 780});
    arriba("agrandada");
}

TEST_F(Ventana, LasPantallasSinEntradaPropiaAbrenArribaConSuPrimerCampoALaVista) {
    std::int64_t cuenta = nueva_cuenta("ana");
    insertar_movimientos(cuenta, 30);
    entrar("ana");
    const app::Shell& s = app().shell;
    // The deletion and editing screens put a full movement table above their form.
    struct Pantalla {
        const char* nombre;
        void (*abrir)();
    };
    for (Tamano t : TAMANOS) {
        tamano(t);
        for (const Pantalla& p : {Pantalla{"eliminar", app::eliminar_registro},
                                  Pantalla{"editar movimientos", app::ventanaEditarMovimientos},
                                  Pantalla{"editar cuenta", app::ventanaEditarCuenta},
                                  Pantalla{"importar", app::importar_extracto}}) {
            std::string caso = std::to_string(t.ancho) + " " + p.nombre;
            p.abrir();
            procesar();
            EXPECT_EQ(s.contenido_canvas.llamar({"canvasy", 0}).texto(), "0.0") << caso;
            EXPECT_EQ(s.frame.hijos().front().winfo("rooty"), s.contenido_canvas.winfo("rooty"))
                << caso;
            // The keyboard, when in the screen, is in a field in view.
            if (app::foco_dentro_de(s.frame)) {
                tk::Widget foco(tk(), tk().llamar({"focus", "-lastfor", "."}).texto());
                EXPECT_TRUE(visible_en(foco, s.contenido_canvas)) << caso;
            }
        }
    }
}

TEST_F(Ventana, LaRuedaSobreLaBarraLateralLaDesplazaSoloSiNoCabe) {
    nueva_cuenta("ana");
    entrar("ana");
    const app::Shell& s = app().shell;
    tk::crear(s.frame, "frame", {"-height", 3000, "-width", 10}).pack();
    auto arriba = [](const tk::Widget& canvas) {
        return canvas.llamar({"yview"}).elementos()[0].texto();
    };
    ventana_baja();
    despachar(s.NAV_BUTTONS[5], "<MouseWheel>", "-120");
    EXPECT_NE(arriba(s.sidebar_canvas), "0.0");
    EXPECT_EQ(arriba(s.contenido_canvas), "0.0");
    // A window tall enough for every entry: the wheel scrolls the content from there too.
    tamano({1000, 780});
    EXPECT_EQ(arriba(s.sidebar_canvas), "0.0");
    despachar(s.NAV_BUTTONS[5], "<MouseWheel>", "-120");
    EXPECT_EQ(arriba(s.sidebar_canvas), "0.0");
    EXPECT_NE(arriba(s.contenido_canvas), "0.0");
}

TEST_F(Ventana, SoloUnaEntradaDeLaBarraPareceElegida) {
    nueva_cuenta("ana");
    entrar("ana");
    const app::Shell& s = app().shell;
    // The keyboard and the pointer left on "Inicio" (highlighted) while "Estadísticas" opens:
    // the focus ring follows the highlight, and "Inicio" loses its colour under the pointer too.
    enfocar(s.NAV_BUTTONS[0]);
    despachar(s.NAV_BUTTONS[0], "<Enter>");
    s.NAV_BUTTONS[4].llamar({"invoke"});
    procesar();
    std::string foco = tk().llamar({"focus", "-lastfor", "."}).texto();
    for (std::size_t i = 0; i < s.NAV_BUTTONS.size(); ++i) {
        if (i != 4) {
            EXPECT_NE(foco, s.NAV_BUTTONS[i].ruta()) << i;
            EXPECT_EQ(s.NAV_BUTTONS[i].cget("-activebackground"), estilos::COLORES.bg_sidebar) << i;
        }
    }
}

TEST_F(Ventana, LasCifrasDeDoceDigitosSeVenEnterasYLosNombresLargosLlevanPuntos) {
    std::int64_t cuenta = nueva_cuenta("ana");
    const std::string largo = "Transferencia bancaria recibida de la empresa del mes de enero";
    ASSERT_TRUE(logica::ingreso1(999999999999.99, largo, largo, std::nullopt, cuenta));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(logica::egreso1(999999999949.0 + i, cuenta, largo, largo, std::nullopt));
    }
    entrar("ana");
    const app::Shell& s = app().shell;
    for (Tamano t : TAMANOS) {
        tamano(t);
        std::string sz = std::to_string(t.ancho) + "x" + std::to_string(t.alto);
        // The dashboard's cards: every line whole and inside its card.
        s.NAV_BUTTONS[0].llamar({"invoke"});
        procesar();
        for (const char* titulo : {"INGRESOS", "GASTOS", "BALANCE DEL MES", "DISPONIBLE HOY"}) {
            tk::Widget card = buscar_texto(s.frame, titulo, "Label").padre();
            for (const tk::Widget& linea : card.hijos()) {
                std::string caso = sz + " " + titulo + " " + linea.cget("-text");
                EXPECT_GE(linea.winfo("width"), linea.winfo("reqwidth")) << caso;
                EXPECT_LE(linea.winfo("y") + linea.winfo("height"), card.winfo("height")) << caso;
            }
        }
        // The history: figures whole, names cut with "…" and kept whole for the tooltip.
        s.NAV_BUTTONS[3].llamar({"invoke"});
        procesar();
        tk::Widget tabla;
        std::vector<tk::Widget> pendientes = {s.frame};
        while (!pendientes.empty() && !tabla.valido()) {
            tk::Widget w = pendientes.back();
            pendientes.pop_back();
            if (clase(w) == "Treeview") {
                tabla = w;
            }
            for (const tk::Widget& hijo : w.hijos()) {
                pendientes.push_back(hijo);
            }
        }
        ASSERT_TRUE(tabla.valido()) << sz;
        tk::Obj cuerpo = estilos::fuente("cuerpo");
        auto mide = [&](const std::string& texto) {
            return std::stoi(tk().llamar({"font", "measure", cuerpo, texto}).texto());
        };
        std::string item = tabla.llamar({"children", ""}).elementos().front().texto();
        for (const char* columna : {"cantidad", "tipo", "fecha", "id"}) {
            std::string valor = tabla.llamar({"set", item, columna}).texto();
            EXPECT_GT(std::stoi(tabla.llamar({"column", columna, "-width"}).texto()), mide(valor))
                << sz << " " << valor;
        }
        // Every heading whole, in its bold font and the heading's side room.
        tk::Obj negrita = estilos::fuente("cuerpo_bold");
        for (const tk::Obj& c : tk::Obj(tabla.cget("-displaycolumns")).elementos()) {
            std::string encabezado = tabla.llamar({"heading", c, "-text"}).texto();
            int ancho = std::stoi(tk().llamar({"font", "measure", negrita, encabezado}).texto());
            EXPECT_GE(std::stoi(tabla.llamar({"column", c, "-width"}).texto()),
                      ancho + 2 * estilos::ESPACIO_ENCABEZADO)
                << sz << " " << encabezado;
        }
        std::string nombre = tabla.llamar({"set", item, "nombre"}).texto();
        EXPECT_TRUE(nombre.ends_with("…")) << sz << " " << nombre;
        EXPECT_EQ(app::valor_completo(tabla, item, "nombre"), largo);
        // Wider than the table: it scrolls sideways rather than cut a figure.
        std::vector<tk::Obj> vista = tabla.llamar({"xview"}).elementos();
        int suma = 0;
        for (const tk::Obj& c : tk::Obj(tabla.cget("-displaycolumns")).elementos()) {
            suma += std::stoi(tabla.llamar({"column", c, "-width"}).texto());
        }
        if (suma > tabla.winfo("width")) {
            EXPECT_LT(std::stod(vista.at(1).texto()), 1.0) << sz;
        }
    }
}

TEST_F(Ventana, UnNombreLargoSeAcortaYElSaldoSeVeEntero) {
    std::string largo = nombre_largo();
    nueva_cuenta(app::recortar(largo));
    entrar(app::recortar(largo));
    const app::Shell& s = app().shell;
    for (Tamano t : TAMANOS) {
        tamano(t);
        std::string saludo = texto(s.label_usuario_topbar);
        ASSERT_TRUE(saludo.ends_with("…")) << saludo;
        EXPECT_TRUE(saludo.starts_with("Hola, Bartolome")) << saludo;
        EXPECT_EQ(s.label_saldo_topbar.winfo("width"), s.label_saldo_topbar.winfo("reqwidth"));
        EXPECT_LE(s.label_usuario_topbar.winfo("x") + s.label_usuario_topbar.winfo("width"),
                  s.label_saldo_topbar.winfo("x"));
        EXPECT_TRUE(visible_en(s.label_saldo_topbar, app().root));
    }
    // A name that fits shows whole.
    pulsar("Cerrar sesión");
    nueva_cuenta("ana");
    entrar("ana");
    EXPECT_EQ(texto(s.label_usuario_topbar), "Hola, ana");
}

}  // namespace
}  // namespace prueba
