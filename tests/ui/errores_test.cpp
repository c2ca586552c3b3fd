// The Tk layer's safety rules and the one error handler: hostile text stays text, callbacks go
// with their widgets, failures reach app_error.log and the error box, the loop goes on.
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "app/arranque.hpp"
#include "app/auth.hpp"
#include "app/estado.hpp"
#include "conexion/rutas.hpp"
#include "estilos/estilos.hpp"
#include "logica/esquema.hpp"
#include "ui/interfaz.hpp"

namespace prueba {
namespace {

using app::app;

const char* const HOSTILES[] = {"[exit 1]", "$env(HOME)",        "{",        "}", "\"", "\\",
                                ";",        "[set ::atacado 1]", "a } b { c"};

class Errores : public Interfaz {
  protected:
    std::string leer_log() {
        std::ifstream f(conexion::RUTA_BASE() / "app_error.log");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    std::size_t comandos_nuestros() {
        return tk().llamar({"info", "commands", "::fondara_cb*"}).elementos().size();
    }
    bool atacado() { return tk().llamar({"info", "exists", "::atacado"}).texto() == "1"; }
};

TEST_F(Errores, UnaExcepcionEnUnBotonSeRegistraSolaYElProgramaSigue) {
    std::ofstream(conexion::RUTA_BASE() / "app_error.log") << "un error anterior\n";
    tk::Widget boton = estilos::crear_boton(
        app().root, "Fallar", {.comando = [] { throw std::runtime_error("fallo de prueba"); }});
    boton.llamar({"invoke"});
    procesar();
    std::string log = leer_log();
    EXPECT_NE(log.find("std::runtime_error: fallo de prueba"), std::string::npos) << log;
    EXPECT_EQ(log.find("un error anterior"), std::string::npos);
    std::string ruta = (conexion::RUTA_BASE() / "app_error.log").string();
    ASSERT_TRUE(std::filesystem::path(ruta).is_absolute());
    EXPECT_EQ(
        dialogos_->ultimo(),
        (tk::DialogoMostrado{"error", "Error de la aplicacion",
                             "Ocurrio un error inesperado.\n\nDetalles guardados en:\n" + ruta}));
    // Still usable: the next button works.
    nueva_cuenta("ana");
    entrar("ana");
    EXPECT_TRUE(app().cuenta_id_actual);
}

TEST_F(Errores, ElRegistroNoSePuedeEscribirPeroLaCajaSaleIgual) {
    std::filesystem::create_directory(conexion::RUTA_BASE() / "app_error.log");
    app::manejar_error_interfaz({"std::logic_error", "x", ""});
    EXPECT_EQ(dialogos_->ultimo().titulo, "Error de la aplicacion");
}

TEST_F(Errores, LosErroresDeFondoDeTclLleganAlManejador) {
    // A script of the test's own, to make Tcl fail in the background.
    tk().llamar({"after", 0, "error {fallo de fondo}"});
    procesar();
    EXPECT_NE(leer_log().find("TclError: fallo de fondo"), std::string::npos);
    EXPECT_EQ(dialogos_->ultimo().titulo, "Error de la aplicacion");
}

TEST_F(Errores, LasExcepcionesDeTemporizadoresEIdleLleganAlManejador) {
    tk().despues(0, [] { throw std::invalid_argument("en temporizador"); });
    procesar();
    EXPECT_NE(leer_log().find("std::invalid_argument: en temporizador"), std::string::npos);
    tk().al_quedar_libre([] { throw std::out_of_range("en idle"); });
    procesar();
    EXPECT_NE(leer_log().find("std::out_of_range: en idle"), std::string::npos);
    EXPECT_EQ(dialogos_->mostrados.size(), 2u);
}

TEST_F(Errores, TextosHostilesSeMuestranTalCualYNoEjecutanNada) {
    tk::Widget frame = tk::crear(app().root, "frame");
    for (const char* hostil : HOSTILES) {
        tk::Widget label = estilos::crear_label(frame, hostil);
        EXPECT_EQ(label.cget("-text"), hostil);
        tk::Widget entrada = estilos::crear_entry(frame);
        entrada.llamar({"insert", 0, hostil});
        EXPECT_EQ(entrada.llamar({"get"}).texto(), hostil);
        tk::Widget alerta = estilos::crear_alerta(frame);
        estilos::set_alerta(alerta, hostil, "info");
        EXPECT_EQ(alerta.cget("-text"), hostil);
    }
    // Through the registration alert as well, name typed by the user.
    logica::comprobar_tablas();
    pulsar_enlace(" Registrate");
    escribir(campo(0), "[set ::atacado 1]");
    escribir(campo(1), "secreto1");
    escribir(campo(2), "secreto1");
    pulsar("Registrarse");
    EXPECT_EQ(app().auth.alerta.cget("-text"),
              "Registro completo. Ya puedes iniciar sesion como [set ::atacado 1].");
    procesar();
    EXPECT_FALSE(atacado());
    EXPECT_TRUE(tk().ventana_principal_existe());
}

TEST_F(Errores, SendNoExiste) {
    EXPECT_EQ(tk().llamar({"info", "commands", "send"}).texto(), "");
}

TEST_F(Errores, LasLlamadasSeLiberanConSuWidget) {
    std::size_t antes = comandos_nuestros();
    tk::Widget boton = estilos::crear_boton(app().root, "x", {.comando = [] {}});
    boton.bind("<Motion>", [](const tk::Evento&) {});
    // command, Enter, Leave, FocusIn, FocusOut, Motion
    EXPECT_EQ(comandos_nuestros(), antes + 6);
    bool corrio = false;
    boton.despues(0, [&] { corrio = true; });
    boton.al_quedar_libre([&] { corrio = true; });
    boton.destruir();
    EXPECT_EQ(comandos_nuestros(), antes);
    procesar();
    EXPECT_FALSE(corrio);  // the widget's pending work went with it

    // Switching forms rebinds Return without piling up commands.
    app::Registrarse();
    app::Iniciar_sesion();
    std::size_t con_formulario = comandos_nuestros();
    for (int i = 0; i < 5; ++i) {
        app::Registrarse();
        app::Iniciar_sesion();
    }
    EXPECT_EQ(comandos_nuestros(), con_formulario);
}

TEST_F(Errores, UnBotonQueDestruyeSuPropioWidgetNoRompeNada) {
    auto boton = std::make_shared<tk::Widget>();
    int veces = 0;
    *boton = estilos::crear_boton(app().root, "x", {.comando = [boton, &veces] {
                                      boton->destruir();
                                      ++veces;
                                  }});
    boton->llamar({"invoke"});
    procesar();
    EXPECT_EQ(veces, 1);
    EXPECT_FALSE(boton->existe());
}

TEST_F(Errores, OtroHiloEncolaUnaLlamadaAlHiloDeLaInterfaz) {
    std::thread::id donde;
    bool hecho = false;
    std::thread otro([&] {
        tk().desde_otro_hilo([&] {
            donde = std::this_thread::get_id();
            hecho = true;
        });
    });
    otro.join();
    for (int i = 0; i < 200 && !hecho; ++i) {
        tk().un_evento(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(hecho);
    EXPECT_EQ(donde, std::this_thread::get_id());
}

TEST_F(Errores, DialogoDeEntradaPropio) {
    tk::DialogosTk tk_reales(tk());
    tk::Dialogos& reales = tk_reales;
    auto responder = [&](const std::string& texto, const char* boton) {
        tk().despues(50, [this, texto, boton] {
            tk::Widget ventana(tk(),
                               tk().llamar({"winfo", "children", "."}).elementos().back().texto());
            tk::Widget entrada;
            for (const tk::Widget& w : ventana.hijos()) {
                if (tk().llamar({"winfo", "class", w.ruta()}).texto() == "TEntry") {
                    entrada = w;
                }
            }
            entrada.llamar({"delete", 0, "end"});
            entrada.llamar({"insert", 0, texto});
            buscar_texto(ventana, boton, "TButton").llamar({"invoke"});
        });
    };
    responder("[exit 1] $x", "Aceptar");
    EXPECT_EQ(reales.pedir_texto("Nombre", "Escribe un nombre"), "[exit 1] $x");
    responder("algo", "Cancelar");
    EXPECT_EQ(reales.pedir_texto("Nombre", "Escribe un nombre"), std::nullopt);
    responder(" 42 ", "Aceptar");
    EXPECT_EQ(reales.pedir_numero("Cantidad", "Escribe la cantidad", true), 42.0);
    EXPECT_TRUE(tk().ventana_principal_existe());
}

TEST_F(Errores, LasCajasDeTkHablanEspanol) {
    tk::DialogosTk reales(tk());
    std::vector<std::string> botones;
    tk().despues(50, [this, &botones] {
        for (const char* boton : {".__tk__messagebox.yes", ".__tk__messagebox.no"}) {
            botones.push_back(tk().llamar({boton, "cget", "-text"}).texto());
        }
        tk().llamar({".__tk__messagebox.no", "invoke"});
    });
    EXPECT_FALSE(reales.si_no("Eliminar", "¿Seguro?"));
    EXPECT_EQ(botones, (std::vector<std::string>{"Sí", "No"}));
}

TEST_F(Errores, CadaCajaTomaElTecladoAlAparecerYEscapeLaCierra) {
    tk::DialogosTk tk_reales(tk());
    tk::Dialogos& reales = tk_reales;
    // Where the keys of the display went once the box showed (the box's own toplevel, or "."
    // when they went to the main window); then Escape there, or a close when it is not the box.
    std::vector<std::string> destinos;
    // And whether they went to one of the box's widgets (its field, its button), where typing
    // lands, rather than to the box's own window, which takes Escape and nothing else.
    std::vector<bool> a_un_control;
    // Waits (up to 15 s) for the box to show and its focus to settle on one of its controls; then
    // Escape where the keys go, or the box closed by hand when they do not go to it.
    std::function<void(int)> escape = [&](int intentos) {
        tk().despues(50, [&, intentos] {
            std::string caja;
            for (const tk::Obj& hijo : tk().llamar({"winfo", "children", "."}).elementos()) {
                if (tk().llamar({"winfo", "toplevel", hijo}).texto() == hijo.texto() &&
                    tk().llamar({"winfo", "viewable", hijo}).texto() == "1") {
                    caja = hijo.texto();
                }
            }
            std::string foco = tk().llamar({"focus"}).texto();
            std::string destino =
                foco.empty() ? "" : tk().llamar({"winfo", "toplevel", foco}).texto();
            if ((caja.empty() || destino != caja || foco == caja) && intentos > 0) {
                escape(intentos - 1);
                return;
            }
            destinos.push_back(destino);
            a_un_control.push_back(foco != destino);
            if (!caja.empty() && destino == caja) {
                tk().llamar({"event", "generate", foco, "<Key-Escape>"});
            } else if (!caja.empty()) {
                tk().llamar({"destroy", caja});
            }
        });
    };
    // The profile's three questions in a row, then the logo's file dialog and a question box.
    for (int i = 0; i < 3; ++i) {
        escape(300);
        EXPECT_EQ(reales.pedir_texto("Moneda", "Simbolo:", "$"), std::nullopt);
    }
    escape(300);
    EXPECT_EQ(reales.abrir_archivo("Seleccionar logo (opcional)", {{"Imagen", {"*.png"}}}),
              std::nullopt);
    escape(300);
    EXPECT_FALSE(reales.si_no("Eliminar", "¿Seguro?"));
    ASSERT_EQ(destinos.size(), 5u);
    for (std::size_t i = 0; i < destinos.size(); ++i) {
        EXPECT_NE(destinos[i], "") << i;
        EXPECT_NE(destinos[i], ".") << i;
        EXPECT_TRUE(a_un_control[i]) << i << ": " << destinos[i];
    }
}

TEST(LeerNumero, ComoLoLeeElDialogo) {
    EXPECT_EQ(tk::leer_numero(" 42 ", true), 42.0);
    EXPECT_EQ(tk::leer_numero("4.5", true), std::nullopt);
    EXPECT_EQ(tk::leer_numero("4.5", false), 4.5);
    EXPECT_EQ(tk::leer_numero("-3e2", false), -300.0);
    EXPECT_EQ(tk::leer_numero("x", false), std::nullopt);
    EXPECT_EQ(tk::leer_numero("inf", false), std::nullopt);
}

}  // namespace
}  // namespace prueba
