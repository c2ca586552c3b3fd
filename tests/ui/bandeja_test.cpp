// The window and the tray: hiding only while a tray icon shows.

#include <gtest/gtest.h>

#include "app/arranque.hpp"
#include "app/estado.hpp"
#include "ui/interfaz.hpp"

namespace prueba {
namespace {

using app::app;

// Checks that the main window stays reachable or ends cleanly when the tray shows no icon. The
// tests replace the hooks in app().integracion with lambdas, then drive the real close handler or
// start-up and read the window state back from Tk.
class Bandeja : public Interfaz {
  protected:
    std::string estado() { return tk().llamar({"wm", "state", "."}).texto(); }
    void cerrar_ventana() {
        // The inner call asks Tk for the command registered for the close request and the outer
        // one runs it, so no window manager is needed.
        tk().llamar({tk().llamar({"wm", "protocol", ".", "WM_DELETE_WINDOW"})});
        procesar();
    }
};

TEST_F(Bandeja, SinIconoVisibleCerrarTerminaConSuRespaldo) {
    std::int64_t cuenta = nueva_cuenta("ana");
    entrar("ana");
    std::vector<std::string> pasos;
    app().integracion.guardar_respaldo_automatico = [&](std::int64_t c) {
        EXPECT_EQ(c, cuenta);
        pasos.push_back("respaldo");
    };
    app().integracion.detener_bandeja = [&] { pasos.push_back("bandeja"); };
    cerrar_ventana();
    // Order matters here: the backup comes first, then the tray stops.
    EXPECT_EQ(pasos, (std::vector<std::string>{"respaldo", "bandeja"}));
    EXPECT_FALSE(tk().ventana_principal_existe());
}

TEST_F(Bandeja, ArranqueMinimizadoSinIconoVisibleMuestraLaVentana) {
    for (bool visible : {false, true}) {
        app().INICIAR_MINIMIZADA = true;
        tk().llamar({"wm", "withdraw", "."});
        app().integracion.bandeja_visible = [visible] { return visible; };
        app::inicializar_aplicacion();
        procesar();
        EXPECT_EQ(estado(), visible ? "withdrawn" : "normal") << visible;
    }
}

}  // namespace
}  // namespace prueba
