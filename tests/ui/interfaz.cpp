/*
 * Builds a fresh application around a real Tk interpreter for each test and drives it through Tcl
 * commands. Actions find a widget by its visible text, act on it and then drain the event queue,
 * so that a test sees the finished result. The exception is writing into a field, which leaves
 * pending events to the next action. State lives in the global app::app(), which is reset both
 * before and after a test.
 */
#include "ui/interfaz.hpp"

#include "app/arranque.hpp"
#include "logica/configuracion.hpp"

namespace prueba {

void Interfaz::SetUp() {
    // The base environment comes first because the configuration read below depends on it. The
    // interpreter and the dialogs are put in place before the window is prepared.
    Entorno::SetUp();
    app::reiniciar_app();
    app::Estado& e = app::app();
    e.configuracion_negocio = logica::obtener_configuracion();
    e.tk = std::make_unique<tk::Interprete>();
    auto dialogos = std::make_shared<tk::DialogosGuion>();
    // A non-owning view for the tests: the application state shares ownership, so the pointer is
    // good only until TearDown resets that state.
    dialogos_ = dialogos.get();
    e.dialogos = dialogos;
    app::preparar_ventana();
    procesar();
}

void Interfaz::TearDown() {
    // The application goes before the environment it was started in, the reverse of SetUp.
    app::reiniciar_app();
    Entorno::TearDown();
}

void Interfaz::procesar() {
    // Tk's update also waits for the display server to hand back what it owes (a new field's
    // mapping, and so the focus given to it), which a loaded machine can deliver late.
    if (tk().ventana_principal_existe()) {
        tk().llamar({"update"});
    } else {
        // Tk's own commands fail once the main window is destroyed, so what is still queued is
        // handled without them.
        tk().procesar_pendientes();
    }
}

// Searches depth first, testing a widget before its children, and stops at the first exact match.
// Of two widgets with the same text, the one created earlier under the same parent wins.
tk::Widget Interfaz::buscar_texto(const tk::Widget& dentro, const std::string& buscado,
                                  const std::string& clase) {
    try {
        if (dentro.cget("-text") == buscado &&
            (clase.empty() || tk().llamar({"winfo", "class", dentro.ruta()}).texto() == clase)) {
            return dentro;
        }
    } catch (const tk::Error&) {
        // Frames have no text.
    }
    for (const tk::Widget& hijo : dentro.hijos()) {
        tk::Widget encontrado = buscar_texto(hijo, buscado, clase);
        if (encontrado.valido()) {
            return encontrado;
        }
    }
    return {};
}

void Interfaz::pulsar(const std::string& texto_boton) {
    tk::Widget boton = buscar_texto(app::app().root, texto_boton, "Button");
    // A fatal assertion leaves only this helper; the calling test goes on with the failure
    // recorded.
    ASSERT_TRUE(boton.valido()) << "no hay boton \"" << texto_boton << "\"";
    boton.llamar({"invoke"});
    procesar();
}

void Interfaz::pulsar_enlace(const std::string& texto_enlace) {
    tk::Widget enlace = buscar_texto(app::app().root, texto_enlace, "Label");
    ASSERT_TRUE(enlace.valido()) << "no hay enlace \"" << texto_enlace << "\"";
    tk().llamar({"event", "generate", enlace.ruta(), "<Button-1>"});
    procesar();
}

void Interfaz::escribir(const tk::Widget& entrada, const std::string& texto_nuevo) {
    entrada.llamar({"delete", 0, "end"});
    entrada.llamar({"insert", 0, texto_nuevo});
}

// Walks the binding tags in order and runs each script at global level, as Tk would. Only %W and
// %D are replaced, so a binding that uses other percent fields receives them literally.
void Interfaz::despachar(const tk::Widget& w, const std::string& evento, const std::string& delta) {
    for (const tk::Obj& etiqueta : tk().llamar({"bindtags", w.ruta()}).elementos()) {
        std::string guion = tk().llamar({"bind", etiqueta, evento}).texto();
        if (guion.empty()) {
            continue;
        }
        guion = tk().llamar({"string", "map", tk::Obj::lista({"%W", w.ruta(), "%D", delta}), guion})
                    .texto();
        // A binding that ends with break stops the later tags, as Tk does; an error is one.
        std::string codigo =
            tk().llamar({"catch", tk::Obj::lista({"uplevel", "#0", guion}), "::prueba_error"})
                .texto();
        // `catch` returns the Tcl completion code: 0 for normal, 1 for error, 3 for break. Errors
        // are rethrown so that the test fails here.
        if (codigo == "1") {
            throw tk::Error(tk().llamar({"set", "::prueba_error"}).texto(), "");
        }
        if (codigo == "3") {
            break;
        }
    }
    procesar();
}

void Interfaz::entrar(const std::string& nombre, const std::string& contrasena) {
    escribir(campo(0), nombre);
    escribir(campo(1), contrasena);
    pulsar("Iniciar sesion");
}

void Interfaz::insertar_movimientos(std::int64_t cuenta, int n, const std::string& tipo) {
    auto con = abrir();
    auto cur = con->cursor();
    std::int64_t cartera = cartera_principal(cuenta);
    // Names run from "mov 0" to "mov n-1" and share one date; n = 3 adds three rows totalling 30.
    for (int i = 0; i < n; ++i) {
        cur.execute(
            "INSERT INTO movimientos (nombre, comentario, cantidad, tipo, cuenta_id, fecha, "
            "cartera_id) VALUES (%s, '', 10, %s, %s, %s, %s)",
            {"mov " + std::to_string(i), tipo, cuenta, "2024-03-01 10:00:00", cartera});
    }
    con->commit();
}

}  // namespace prueba
