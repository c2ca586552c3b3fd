// Start-up, the main window, closing, and a second start while the first copy runs.
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "app/arranque.hpp"
#include "app/estado.hpp"
#include "conexion/rutas.hpp"
#include "estilos/estilos.hpp"
#include "ui/interfaz.hpp"

// Xlib last: its macros clash with names in the headers above.
#include <X11/Xatom.h>
#include <tk.h>

extern char** environ;

namespace prueba {
namespace {

using app::app;
using Reloj = std::chrono::steady_clock;

class Arranque : public Interfaz {
  protected:
    std::string wm(std::initializer_list<tk::Obj> args) {
        std::vector<tk::Obj> todo{"wm"};
        todo.insert(todo.end(), args);
        return tk().llamar(todo).texto();
    }
    bool visible() { return wm({"state", "."}) == "normal" && app().root.winfo("ismapped") == 1; }
    // Width times height of the icon the window manager is offered for toplevel `ruta`.
    unsigned long lados_del_icono(const std::string& ruta);
};

// Tk's wrapper around the toplevel at `ruta`: the window the window manager deals with.
Window cliente(tk::Interprete& tk, const std::string& ruta) {
    Display* pantalla = Tk_Display(Tk_MainWindow(tk.crudo()));
    Window propia = std::stoul(tk.llamar({"winfo", "id", ruta}).texto(), nullptr, 0);
    Window raiz = 0, padre = 0;
    Window* hijos = nullptr;
    unsigned int n = 0;
    XQueryTree(pantalla, propia, &raiz, &padre, &hijos, &n);
    if (hijos) {
        XFree(hijos);
    }
    return padre;
}

unsigned long Arranque::lados_del_icono(const std::string& ruta) {
    Display* pantalla = Tk_Display(Tk_MainWindow(tk().crudo()));
    Window marco = cliente(tk(), ruta);
    Atom tipo;
    int formato;
    unsigned long n = 0, resto = 0;
    unsigned char* valor = nullptr;
    if (XGetWindowProperty(pantalla, marco, XInternAtom(pantalla, "_NET_WM_ICON", False), 0, 2,
                           False, XA_CARDINAL, &tipo, &formato, &n, &resto, &valor) != Success ||
        !valor || n < 2) {
        return 0;
    }
    auto* lados = reinterpret_cast<unsigned long*>(valor);
    unsigned long area = lados[0] * lados[1];
    XFree(valor);
    return area;
}

TEST_F(Arranque, LaVentanaPrincipal) {
    EXPECT_EQ(wm({"title", "."}), "Fondara");
    EXPECT_EQ(wm({"minsize", "."}), "960 620");
    EXPECT_EQ(app().root.cget("-background"), estilos::COLORES.bg_main);
    EXPECT_EQ(app().root.winfo("width"), 1000);
    EXPECT_EQ(app().root.winfo("height"), 650);
    EXPECT_TRUE(visible());
    // The icon is the default of every window, dialogs included.
    ASSERT_TRUE(app().icono);
    tk::Widget dialogo = tk::crear(app().root, "toplevel");
    procesar();
    EXPECT_EQ(lados_del_icono("."), 256u * 256u);
    EXPECT_EQ(lados_del_icono(dialogo.ruta()), 256u * 256u);
    // The sign-in form is on screen.
    EXPECT_TRUE(buscar_texto(app().root, "Iniciar sesion", "Button").winfo("ismapped"));
}

TEST_F(Arranque, TituloOscuroEnElMarco) {
    app::dark_titlebar();
    Display* pantalla = Tk_Display(Tk_MainWindow(tk().crudo()));
    Window marco = cliente(tk(), ".");
    Atom tipo;
    int formato;
    unsigned long n, resto;
    unsigned char* valor = nullptr;
    ASSERT_EQ(
        XGetWindowProperty(pantalla, marco, XInternAtom(pantalla, "_GTK_THEME_VARIANT", False), 0,
                           16, False, AnyPropertyType, &tipo, &formato, &n, &resto, &valor),
        Success);
    ASSERT_NE(valor, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(valor), n), "dark");
    XFree(valor);
}

TEST_F(Arranque, CerrarLaVentanaLaOcultaYMostrarLaDevuelve) {
    app().integracion.bandeja_visible = [] { return true; };
    std::string cerrar = wm({"protocol", ".", "WM_DELETE_WINDOW"});
    tk().llamar({cerrar});
    procesar();
    EXPECT_EQ(wm({"state", "."}), "withdrawn");
    EXPECT_TRUE(tk().ventana_principal_existe());
    app::mostrar_ventana_desde_bandeja();
    procesar();
    EXPECT_TRUE(visible());
}

TEST_F(Arranque, IniciarMinimizadaSoloConElArgumentoExacto) {
    struct Caso {
        std::vector<std::string> args;
        bool minimizada;
    };
    for (const Caso& c : std::initializer_list<Caso>{
             {{"fondara"}, false},
             {{"fondara", "--start-minimized"}, true},
             {{"fondara", "-x", "--start-minimized"}, true},
             {{"fondara", "--start-minimized=1"}, false},
             {{"fondara", "--Start-Minimized"}, false},
             {{"--start-minimized"}, false}}) {  // the program's own name is no argument
        EXPECT_EQ(app::iniciar_minimizada(c.args), c.minimizada) << c.args.back();
    }
}

TEST_F(Arranque, InicializacionFallidaSeInformaYElSondeoSigue) {
    app().integracion.obtener_cuenta_recordatorios = []() -> std::optional<std::int64_t> {
        throw std::runtime_error("preferencias rotas");
    };
    bool bandeja = false;
    app().integracion.iniciar_icono_bandeja = [&] { return bandeja = true; };
    app().tk->despues(200, app::revisar_activacion_existente);
    app::inicializar_aplicacion();
    EXPECT_EQ(dialogos_->ultimo().titulo, "Error de la aplicacion");
    EXPECT_FALSE(bandeja);
    // The schema was created before the failure.
    EXPECT_EQ(consultar_uno("SELECT COUNT(*) FROM cuenta").entero(), 0);
}

TEST_F(Arranque, SinBandejaUnArranqueMinimizadoTermina) {
    app().INICIAR_MINIMIZADA = true;
    app().integracion.iniciar_icono_bandeja = [] { return false; };
    app::inicializar_aplicacion();
    EXPECT_FALSE(tk().ventana_principal_existe());
}

TEST_F(Arranque, CerrarAplicacionRespaldaCierraLaGuardiaYDestruyeLaVentana) {
    app()._instancia = std::make_unique<single_instance::SingleInstance>("127.0.0.1", 0);
    ASSERT_TRUE(app()._instancia->is_primary());
    int puerto = app()._instancia->port();
    std::int64_t cuenta = nueva_cuenta("ana");
    entrar("ana");
    std::vector<std::string> pasos;
    app().integracion.guardar_respaldo_automatico = [&](std::int64_t c) {
        EXPECT_EQ(c, cuenta);
        pasos.push_back("respaldo");
    };
    app().integracion.detener_bandeja = [&] { pasos.push_back("bandeja"); };
    app::cerrar_aplicacion();
    EXPECT_EQ(pasos, (std::vector<std::string>{"respaldo", "bandeja"}));
    EXPECT_FALSE(tk().ventana_principal_existe());
    // The port is free again.
    single_instance::SingleInstance otra("127.0.0.1", puerto);
    EXPECT_TRUE(otra.is_primary());
}

// --- A second start -------------------------------------------------------------------------

constexpr const char* VARIABLE_PUERTO = "FONDARA_PRUEBA_PUERTO";

// The second copy, run in a child process by the test below: the whole start-up against the
// first copy's port. Its exit status is what arrancar answers.
TEST_F(Entorno, SegundaCopiaHijo) {
    const char* puerto = std::getenv(VARIABLE_PUERTO);
    if (!puerto) {
        GTEST_SKIP() << "solo corre como proceso hijo de SegundoArranque";
    }
    std::_Exit(app::arrancar({"fondara"}, {.puerto = std::atoi(puerto)}));
}

TEST_F(Arranque, UnSegundoArranqueTerminaConCeroYMuestraLaPrimeraVentana) {
    app()._instancia = std::make_unique<single_instance::SingleInstance>("127.0.0.1", 0);
    ASSERT_TRUE(app()._instancia->is_primary());
    app().tk->despues(200, app::revisar_activacion_existente);
    app().integracion.bandeja_visible = [] { return true; };
    app::ocultar_a_bandeja();  // the first copy sits in the tray
    procesar();
    ASSERT_FALSE(visible());

    std::string entorno_puerto =
        std::string(VARIABLE_PUERTO) + "=" + std::to_string(app()._instancia->port());
    std::vector<char*> entorno;
    for (char** e = environ; *e; ++e) {
        entorno.push_back(*e);
    }
    entorno.push_back(entorno_puerto.data());
    entorno.push_back(nullptr);
    std::string filtro = "--gtest_filter=Entorno.SegundaCopiaHijo";
    char programa[] = "fondara_ui_tests";
    char* argumentos[] = {programa, filtro.data(), nullptr};
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_addopen(&acciones, 1, "/dev/null", O_WRONLY, 0);
    pid_t hijo = 0;
    ASSERT_EQ(posix_spawn(&hijo, "/proc/self/exe", &acciones, nullptr, argumentos, entorno.data()),
              0);
    posix_spawn_file_actions_destroy(&acciones);

    auto inicio = Reloj::now();
    std::optional<Reloj::time_point> fin_hijo, mostrada;
    int estado = -1;
    while (Reloj::now() - inicio < std::chrono::seconds(30) && (!fin_hijo || !mostrada)) {
        if (!fin_hijo && waitpid(hijo, &estado, WNOHANG) == hijo) {
            fin_hijo = Reloj::now();
        }
        tk().un_evento(false);
        if (!mostrada && visible()) {
            mostrada = Reloj::now();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!fin_hijo) {
        kill(hijo, SIGKILL);
        waitpid(hijo, &estado, 0);
        FAIL() << "la segunda copia no termino";
    }
    ASSERT_TRUE(WIFEXITED(estado));
    EXPECT_EQ(WEXITSTATUS(estado), 0);
    ASSERT_TRUE(mostrada) << "la ventana de la primera copia no se mostro";
    // The request reached the first copy before the second one ended, so the window shows at
    // the next poll: within 200 ms of the second copy's end (plus scheduling slack).
    EXPECT_LT(*mostrada - *fin_hijo, std::chrono::milliseconds(400));
    // Nobody is signed in: the sign-in screen shows.
    procesar();
    EXPECT_EQ(app().auth.auth_contenedor.winfo("ismapped"), 1);
}

// A port held by something that never answers: the second copy waits its time-outs, finds no
// window, warns and still ends with status 0.
TEST_F(Entorno, SegundoArranqueSinRespuestaAvisa) {
    int ocupante = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in direccion{};
    direccion.sin_family = AF_INET;
    direccion.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(ocupante, reinterpret_cast<sockaddr*>(&direccion), sizeof direccion), 0);
    ASSERT_EQ(listen(ocupante, 4), 0);
    socklen_t largo = sizeof direccion;
    getsockname(ocupante, reinterpret_cast<sockaddr*>(&direccion), &largo);

    auto guion = std::make_shared<tk::DialogosGuion>();
    std::vector<std::string> buscada;
    auto inicio = Reloj::now();
    // Other test processes on the shared display may have windows of this very executable;
    // the search is asked, and answers that it found none.
    int estado = app::arrancar({"/ruta/a/fondara"},
                               {.puerto = ntohs(direccion.sin_port),
                                .dialogos = [&](tk::Interprete&) { return guion; },
                                .buscar_ventana =
                                    [&](const std::string& ejecutable, const std::string& titulo) {
                                        buscada = {ejecutable, titulo};
                                        return false;
                                    }});
    EXPECT_EQ(buscada, (std::vector<std::string>{"fondara_ui_tests", "Fondara"}));
    close(ocupante);
    EXPECT_EQ(estado, 0);
    // Bounded by the client's 1 s time-out, not by the silent peer.
    EXPECT_LT(Reloj::now() - inicio, std::chrono::seconds(3));
    EXPECT_EQ(guion->mostrados,
              (std::vector<tk::DialogoMostrado>{
                  {"advertencia", "Aplicacion ya abierta",
                   "Fondara ya esta ejecutandose. Busca su icono junto al reloj de Windows y "
                   "selecciona 'Abrir Fondara'."}}));
    // Nothing else of the start-up ran: no database.
    EXPECT_FALSE(std::filesystem::exists(conexion::RUTA_BASE_DATOS()));
    EXPECT_FALSE(app().tk);
}

}  // namespace
}  // namespace prueba
