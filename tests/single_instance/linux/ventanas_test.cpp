// The window search against real Tk windows: each test starts `wish` with a small script on
// the display the tests run on (Xvfb in CI) and looks for its windows from this process.

// Before Xlib, whose macros (None, Bool) would clash with GoogleTest's names.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "single_instance/descriptor.hpp"
#include "single_instance/linux/x11.hpp"
#include "single_instance/single_instance.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace x11 = single_instance::x11;
using single_instance::activate_existing_window;
using single_instance::Descriptor;
using namespace std::chrono_literals;

// A `wish` child running `guion`, killed and reaped when the owner goes; should this process
// end without that, wish sees its standard input close and quits too. The script prints
// "listo" once its windows are in the state it wants.
class Wish {
  public:
    explicit Wish(const std::string& guion) {
        std::ofstream(archivo_) << "fileevent stdin readable exit\n"
                                << guion << "\nputs listo\nflush stdout\n";
        int salida[2], entrada[2];
        EXPECT_EQ(::pipe2(salida, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(entrada, O_CLOEXEC), 0);
        Descriptor lectura(salida[0]), escritura(salida[1]), su_entrada(entrada[0]);
        entrada_.reset(entrada[1]);
        posix_spawn_file_actions_t acciones;
        posix_spawn_file_actions_init(&acciones);
        posix_spawn_file_actions_adddup2(&acciones, escritura.get(), STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&acciones, su_entrada.get(), STDIN_FILENO);
        const std::string ruta = archivo_.native();
        char* argv[] = {const_cast<char*>("wish"), const_cast<char*>(ruta.c_str()), nullptr};
        const int error = ::posix_spawnp(&pid_, "wish", &acciones, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&acciones);
        if (error != 0) {
            pid_ = -1;
            return;
        }
        escritura.reset();
        salida_ = std::move(lectura);
    }
    ~Wish() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        fs::remove(archivo_);
    }
    Wish(const Wish&) = delete;
    Wish& operator=(const Wish&) = delete;

    // True once the script said "listo" (within a few seconds; wish starts fast).
    bool listo() {
        std::string leido;
        for (const auto fin = std::chrono::steady_clock::now() + 10s;
             leido.find("listo") == std::string::npos;) {
            const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(
                fin - std::chrono::steady_clock::now());
            pollfd vigilado{salida_.get(), POLLIN, 0};
            char trozo[64];
            ssize_t n = 0;
            if (pid_ <= 0 || resta.count() <= 0 ||
                ::poll(&vigilado, 1, static_cast<int>(resta.count())) != 1 ||
                (n = ::read(salida_.get(), trozo, sizeof trozo)) <= 0) {
                return false;
            }
            leido.append(trozo, static_cast<size_t>(n));
        }
        return true;
    }

    // The file name of the running interpreter (wish is a link to the versioned binary).
    std::string ejecutable() const {
        return fs::read_symlink("/proc/" + std::to_string(pid_) + "/exe").filename();
    }

  private:
    fs::path archivo_ =
        fs::temp_directory_path() / ("guardia-" + std::to_string(::getpid()) + ".tcl");
    pid_t pid_ = -1;
    Descriptor salida_;
    Descriptor entrada_;
};

class VentanasX11 : public testing::Test {
  protected:
    void SetUp() override {
        const char* nombre = std::getenv("DISPLAY");
        if (nombre == nullptr || *nombre == '\0') {
            GTEST_SKIP() << "No hay pantalla X ($DISPLAY): corre las pruebas con xvfb-run";
        }
        // A busy server may turn a connection away for a moment.
        for (const auto fin = std::chrono::steady_clock::now() + 3s;
             !pantalla_ && std::chrono::steady_clock::now() < fin;) {
            pantalla_ = x11::abrir_pantalla();
            if (!pantalla_) {
                std::this_thread::sleep_for(50ms);
            }
        }
        ASSERT_TRUE(pantalla_) << "No se pudo abrir la pantalla " << nombre;
    }

    // Whether the top-level window titled `titulo` is on screen; no value when there is none.
    std::optional<bool> visible(const std::string& titulo) {
        Window raiz = None, padre = None, *hijos = nullptr;
        unsigned int cuantos = 0;
        XQueryTree(pantalla_.get(), DefaultRootWindow(pantalla_.get()), &raiz, &padre, &hijos,
                   &cuantos);
        const x11::MemoriaX<Window> dueno(hijos);
        const Atom nombre = XInternAtom(pantalla_.get(), "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(pantalla_.get(), "UTF8_STRING", False);
        for (unsigned int i = 0; i < cuantos; ++i) {
            if (x11::leer_bytes(pantalla_.get(), hijos[i], nombre, utf8) == titulo) {
                XWindowAttributes atributos{};
                XGetWindowAttributes(pantalla_.get(), hijos[i], &atributos);
                return atributos.map_state == IsViewable;
            }
        }
        return std::nullopt;
    }

    // Other tests' windows come and go on the same display while this one looks at them.
    const x11::IgnorarErroresX ignorar_;
    x11::Pantalla pantalla_;
};

// Two windows of one Tk program, hidden or on screen as asked.
std::string dos_ventanas(const std::string& principal, const std::string& otra, bool ocultas) {
    std::string guion = "wm title . {" + principal + "}\ntoplevel .t\nwm title .t {" + otra +
                        "}\ntkwait visibility .t\n";
    if (ocultas) {
        guion += "wm withdraw .\nwm withdraw .t\n";
    }
    return guion + "update\n";
}

TEST_F(VentanasX11, LevantaLaVentanaDelMismoEjecutableConElTituloPreferido) {
    // The preferred one is the main window, whose class Tk names after the program.
    Wish wish(dos_ventanas("Caja Chica", "Otra ventana", true));
    ASSERT_TRUE(wish.listo()) << "wish no arranco";
    ASSERT_EQ(visible("Caja Chica"), false);

    // Another executable's name raises nothing.
    EXPECT_FALSE(activate_existing_window("fondara", "Caja Chica"));
    EXPECT_EQ(visible("Caja Chica"), false);

    // A path and other case are fine; the preferred title, in other case, goes first and is
    // the only window raised.
    std::string nombre = "/opt/" + wish.ejecutable();
    nombre[5] = static_cast<char>(std::toupper(nombre[5]));
    EXPECT_TRUE(activate_existing_window(nombre, "CAJA CHICA"));
    EXPECT_EQ(visible("Caja Chica"), true);
    EXPECT_EQ(visible("Otra ventana"), false);

    // Whichever of the two lies on top, the preferred one is raised.
    EXPECT_TRUE(activate_existing_window(nombre, "otra VENTANA"));
    EXPECT_EQ(visible("Otra ventana"), true);
}

TEST_F(VentanasX11, UnaVentanaYaVisibleTambienCuenta) {
    Wish wish(dos_ventanas("Mi Negocio", "Otra", false));
    ASSERT_TRUE(wish.listo()) << "wish no arranco";
    EXPECT_TRUE(activate_existing_window(wish.ejecutable(), "MI NEGOCIO"));
}

TEST_F(VentanasX11, LasVentanasDeEsteMismoProcesoNoCuentan) {
    // A plain top-level window of the test program itself, hidden, with no _NET_WM_PID: the
    // X server still knows it is ours.
    Display* d = pantalla_.get();
    const Window propia = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 100, 100, 0, 0, 0);
    XClassHint clase{const_cast<char*>("prueba"), const_cast<char*>("Toplevel")};
    XSetClassHint(d, propia, &clase);
    XStoreName(d, propia, "Propia");
    XSync(d, False);
    const std::string propio = fs::read_symlink("/proc/self/exe").filename();

    EXPECT_FALSE(activate_existing_window(propio, "Propia"));
    XWindowAttributes atributos{};
    XGetWindowAttributes(d, propia, &atributos);
    EXPECT_NE(atributos.map_state, IsViewable);
    XDestroyWindow(d, propia);
}

TEST(VentanasSinPantalla, SinDisplayContestaFalso) {
    const std::string antes = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    ::unsetenv("DISPLAY");
    EXPECT_FALSE(activate_existing_window("wish8.6", ""));
    ::setenv("DISPLAY", ":99999", 1);  // named but not there
    EXPECT_FALSE(activate_existing_window("wish8.6", ""));
    if (antes.empty()) {
        ::unsetenv("DISPLAY");
    } else {
        ::setenv("DISPLAY", antes.c_str(), 1);
    }
}

}  // namespace
