// The application shell: top bar, navigation highlight, scrolling and sign-out.
#include "app/shell.hpp"
#include "app/arranque.hpp"
#include "app/estado.hpp"
#include "app/pantallas.hpp"
#include "estilos/estilos.hpp"
#include "estilos/simbolos.hpp"
#include "logica/movimientos.hpp"
#include "ui/interfaz.hpp"

namespace prueba {
namespace {

using app::app;
using estilos::COLORES;

// Starts each test with a new account signed in and the shell on show. Tests drive the shell
// through app functions or its own widgets, then read the result back from widget options.
class Shell : public Interfaz {
  protected:
    void SetUp() override {
        Interfaz::SetUp();
        cuenta_ = nueva_cuenta("ana");
        entrar("ana");
        ASSERT_TRUE(app().cuenta_id_actual);
    }
    // Indices of the highlighted navigation entries.
    std::vector<int> resaltadas() const {
        std::vector<int> r;
        const auto& botones = app().shell.NAV_BUTTONS;
        for (std::size_t i = 0; i < botones.size(); ++i) {
            // The background decides whether an entry counts as highlighted, and the text colour
            // must agree with it. An entry in neither style fails here even when the returned
            // indices are the expected ones.
            if (botones[i].cget("-bg") == COLORES.acento_suave) {
                EXPECT_EQ(botones[i].cget("-fg"), COLORES.texto_primario);
                r.push_back(static_cast<int>(i));
            } else {
                EXPECT_EQ(botones[i].cget("-bg"), COLORES.bg_sidebar);
                EXPECT_EQ(botones[i].cget("-fg"), COLORES.texto_secundario);
            }
        }
        return r;
    }
    std::int64_t cuenta_ = 0;
};

TEST_F(Shell, PrimeraEntradaMuestraSaludoSaldoYResaltaInicio) {
    const app::Shell& s = app().shell;
    EXPECT_EQ(texto(s.label_usuario_topbar), "Hola, ana");
    EXPECT_EQ(texto(s.label_saldo_topbar), "Saldo actual:  $0.00");
    EXPECT_EQ(resaltadas(), std::vector<int>{0});
    EXPECT_TRUE(buscar_texto(s.frame, "Resumen del mes").valido());
    ASSERT_EQ(s.NAV_BUTTONS.size(), 12u);
    // Where Tk cannot draw the icons, they are images beside the names, every one of them, so
    // that the names line up.
    const bool imagenes = estilos::simbolos_como_imagen();
    EXPECT_EQ(texto(s.NAV_BUTTONS[4]), imagenes ? "Estadísticas" : "📊  Estadísticas");
    EXPECT_EQ(texto(s.NAV_BUTTONS[11]), imagenes ? "Perfil" : "👤  Perfil");
    for (const tk::Widget& entrada : s.NAV_BUTTONS) {
        // Comparing the two booleans checks both cases: an image on every entry when symbols are
        // drawn as images, and on none otherwise.
        EXPECT_EQ(entrada.cget("-image").empty(), !imagenes) << texto(entrada);
    }
}

TEST_F(Shell, TopBarTrasCambiarElSaldo) {
    // These movements are recorded through logica, not through a screen, so the test refreshes the
    // top bar itself before reading it: 1000 - 100 = 900.
    ASSERT_TRUE(logica::ingreso1(1000, "sueldo", "", std::nullopt, cuenta_));
    ASSERT_TRUE(logica::egreso1(100, cuenta_, "luz", "", std::nullopt));
    app::refrescar_topbar();
    EXPECT_EQ(texto(app().shell.label_saldo_topbar), "Saldo actual:  $900.00");
    // Spending more than the balance is accepted: 900 - 980 = -80, shown with the sign after the
    // dollar symbol.
    ASSERT_TRUE(logica::egreso1(980, cuenta_, "renta", "", std::nullopt));
    app::refrescar_topbar();
    EXPECT_EQ(texto(app().shell.label_saldo_topbar), "Saldo actual:  $-80.00");
}

TEST_F(Shell, ResaltarCadaIndice) {
    for (int i = 0; i < 12; ++i) {
        app::resaltar_nav(i);
        // The list must hold exactly `i`, so this also proves that the highlight of the previous
        // round was removed.
        EXPECT_EQ(resaltadas(), std::vector<int>{i});
    }
    // Valid indices are 0 to 11, so -1 and 12 are the nearest ones outside. An index out of range
    // is no error: it leaves no entry highlighted.
    for (int fuera : {-1, 12, 99}) {
        app::resaltar_nav(fuera);
        EXPECT_TRUE(resaltadas().empty()) << fuera;
    }
}

TEST_F(Shell, EntradasSinPantallaNoHacenNada) {
    app::resaltar_nav(0);
    for (std::size_t i = 1; i < 12; ++i) {
        // Only entries with no `abrir` function are pressed; the highlight must stay on entry 0
        // and no dialog may appear.
        if (!app::NAVEGACION[i].abrir) {
            app().shell.NAV_BUTTONS[i].llamar({"invoke"});
        }
    }
    EXPECT_EQ(resaltadas(), std::vector<int>{0});
    EXPECT_TRUE(dialogos_->mostrados.empty());
}

TEST_F(Shell, SalirYEntrarConOtraCuentaReutilizaElShell) {
    std::string ruta = app().shell.shell_contenedor.ruta();
    // Starts empty, so the comparison with cuenta_ below fails if signing out never calls the
    // backup hook.
    std::optional<std::int64_t> respaldada;
    app().integracion.guardar_respaldo_automatico = [&](std::int64_t c) { respaldada = c; };
    pulsar("Cerrar sesión");
    EXPECT_EQ(respaldada, cuenta_);
    EXPECT_FALSE(app().cuenta_id_actual);
    // The reminders' account outlives the session: it still names ana after cuenta_id_actual is
    // cleared.
    EXPECT_EQ(app().cuenta_recordatorios_id, cuenta_);
    EXPECT_EQ(app().shell.shell_contenedor.winfo("ismapped"), 0);
    // A fresh, empty sign-in form.
    ASSERT_EQ(app().auth.campos.size(), 2u);
    EXPECT_EQ(campo(0).llamar({"get"}).texto(), "");

    // The name is full of characters special to Tcl. Evaluated as a script, `[exit 1]` would end
    // the process and `$env(HOME)` would be replaced, so the greeting must show it verbatim.
    nueva_cuenta("[exit 1] $env(HOME) {\"\\;}");
    entrar("[exit 1] $env(HOME) {\"\\;}");
    // The same widget path, hidden after sign-out and mapped again now, shows that the shell is
    // kept and reused.
    EXPECT_EQ(app().shell.shell_contenedor.ruta(), ruta);
    EXPECT_EQ(app().shell.shell_contenedor.winfo("ismapped"), 1);
    EXPECT_EQ(texto(app().shell.label_usuario_topbar), "Hola, [exit 1] $env(HOME) {\"\\;}");
}

TEST_F(Shell, EncabezadoDeSeccion) {
    tk::Widget frame = app().shell.frame;
    tk::Widget con = app::encabezado_seccion(frame, "Historial", "Tus movimientos");
    ASSERT_EQ(con.hijos().size(), 2u);
    EXPECT_EQ(texto(con.hijos()[1]), "Tus movimientos");
    // Without a subtitle the heading holds only its title, with no empty label in place of the
    // second child.
    EXPECT_EQ(app::encabezado_seccion(frame, "Solo titulo").hijos().size(), 1u);
    app::limpiar_frame();
    EXPECT_TRUE(frame.hijos().empty());
}

TEST_F(Shell, LaRuedaDesplazaElContenidoDesdeCualquierWidget) {
    tk::Widget frame = app().shell.frame;
    app::limpiar_frame();
    // Content far taller than the window, and nothing else.
    tk::crear(frame, "frame", {"-height", 5000, "-width", 100, "-bg", COLORES.bg_main}).pack();
    // Lets Tk lay out the tall frame first, since the scroll fractions read below depend on its
    // height.
    procesar();
    tk::Widget canvas = app().shell.contenido_canvas;
    // `yview` gives the top and bottom of the view as fractions of the content; the first is the
    // top.
    auto arriba = [&] { return std::stod(canvas.llamar({"yview"}).elementos()[0].texto()); };
    auto rueda = [&](const tk::Widget& donde, int delta) {
        despachar(donde, "<MouseWheel>", std::to_string(delta));
    };
    // One scroll unit as a fraction of the 5000-pixel content: an increment of 50 pixels, for
    // example, would give 0.01.
    double unidad = std::stoi(canvas.cget("-yscrollincrement")) / 5000.0;
    EXPECT_EQ(std::stoi(canvas.cget("-yscrollincrement")), canvas.winfo("height") / 10);
    rueda(app().shell.topbar, -240);  // two notches toward the user: two units down
    EXPECT_NEAR(arriba(), 2 * unidad, 1e-3);
    rueda(app().shell.label_saldo_topbar, 60);  // half a notch: nothing
    EXPECT_NEAR(arriba(), 2 * unidad, 1e-3);
    // One whole notch away from the user goes up one unit, from two to one.
    rueda(app().shell.label_saldo_topbar, 120);
    EXPECT_NEAR(arriba(), unidad, 1e-3);
    // X11 has traditionally reported the wheel as buttons, 5 for down and 4 for up, so these must
    // move the view one unit as well.
    tk().llamar({"event", "generate", frame.ruta(), "<Button-5>"});
    procesar();
    EXPECT_NEAR(arriba(), 2 * unidad, 1e-3);
    tk().llamar({"event", "generate", frame.ruta(), "<Button-4>"});
    procesar();
    EXPECT_NEAR(arriba(), unidad, 1e-3);
}

TEST_F(Shell, LaBarraLateralConservaSuAnchoConLaVentanaMinima) {
    tk().llamar({"wm", "geometry", ".", "960x620"});
    procesar();
    EXPECT_EQ(app().shell.sidebar.winfo("width"), 210);
    // Confirms that the window really took the requested width; in a wider one the sidebar check
    // would prove little.
    EXPECT_EQ(app().root.winfo("width"), 960);
}

}  // namespace
}  // namespace prueba
