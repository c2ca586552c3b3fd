// The second copy's last resort on X11: find the first copy's top-level window and raise it.
// Xlib and the EWMH hints stand in for EnumWindows, GetWindowThreadProcessId,
// QueryFullProcessImageName and SetForegroundWindow.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "single_instance/candidatas.hpp"
#include "single_instance/linux/x11.hpp"
#include "single_instance/single_instance.hpp"

namespace single_instance {

namespace {

using namespace std::chrono_literals;

// How long a window manager may take to map a window it was asked to show.
constexpr auto ESPERA_VISIBLE = 500ms;

struct Atomos {
    explicit Atomos(Display* pantalla)
        : lista_clientes(XInternAtom(pantalla, "_NET_CLIENT_LIST", False)),
          pid(XInternAtom(pantalla, "_NET_WM_PID", False)),
          nombre(XInternAtom(pantalla, "_NET_WM_NAME", False)),
          utf8(XInternAtom(pantalla, "UTF8_STRING", False)),
          ventana_activa(XInternAtom(pantalla, "_NET_ACTIVE_WINDOW", False)) {}
    Atom lista_clientes, pid, nombre, utf8, ventana_activa;
};

class Escritorio {
  public:
    explicit Escritorio(Display* pantalla)
        : pantalla_(pantalla), raiz_(DefaultRootWindow(pantalla)), atomos_(pantalla) {
        int evento = 0, error = 0;
        hay_xres_ = XResQueryExtension(pantalla, &evento, &error) != 0;
    }

    // The windows a user thinks of as top-level: the window manager's client list in its own
    // order, then, topmost first, every child of the root (or, inside a window manager's
    // frame, its child) not listed there. The second part adds hidden windows, which a window
    // manager leaves out of its list, and is the whole list when no window manager runs.
    std::vector<Window> ventanas() const {
        std::vector<Window> lista =
            x11::leer_numeros(pantalla_, raiz_, atomos_.lista_clientes, XA_WINDOW)
                .value_or(std::vector<unsigned long>{});
        const auto hijos_raiz = hijos(raiz_);
        if (!hijos_raiz) {
            throw std::system_error(std::make_error_code(std::errc::io_error),
                                    "No se pudo leer la lista de ventanas del escritorio");
        }
        for (Window ventana : *hijos_raiz) {
            if (!tiene_clase(ventana)) {
                const auto dentro = hijos(ventana).value_or(std::vector<Window>{});
                const auto cliente = std::find_if(dentro.begin(), dentro.end(),
                                                  [this](Window w) { return tiene_clase(w); });
                ventana = cliente == dentro.end() ? None : *cliente;
            }
            if (ventana != None && std::find(lista.begin(), lista.end(), ventana) == lista.end()) {
                lista.push_back(ventana);
            }
        }
        return lista;
    }

    // The process that owns the window: the pid it declares, or else the one the X server
    // knows for its connection (Tk 8.6 does not set _NET_WM_PID).
    std::optional<pid_t> proceso(Window ventana) const {
        const auto declarado = x11::leer_numeros(pantalla_, ventana, atomos_.pid, XA_CARDINAL);
        if (declarado && !declarado->empty() && declarado->front() != 0) {
            return static_cast<pid_t>(declarado->front());
        }
        if (!hay_xres_) {
            return std::nullopt;
        }
        XResClientIdSpec pedido{ventana, XRES_CLIENT_ID_PID_MASK};
        long cuantos = 0;
        XResClientIdValue* ids = nullptr;
        if (XResQueryClientIds(pantalla_, 1, &pedido, &cuantos, &ids) != Success) {
            return std::nullopt;
        }
        const auto liberar = [cuantos](XResClientIdValue* v) { XResClientIdsDestroy(cuantos, v); };
        const std::unique_ptr<XResClientIdValue, decltype(liberar)> dueno(ids, liberar);
        for (long i = 0; i < cuantos; ++i) {
            if (const pid_t pid = XResGetClientPid(&ids[i]); pid > 0) {
                return pid;
            }
        }
        return std::nullopt;
    }

    // A Tk top-level frame. Tk names the main window's class after the application and the
    // other top-levels "Toplevel" (or their -class), so the class itself proves nothing; what
    // sets the frames apart from Tk's other top-level windows (menus, drop-down lists,
    // tooltips, its hidden "send" window) is having WM_CLASS without override-redirect.
    bool es_marco_tk(Window ventana) const {
        XWindowAttributes atributos{};
        return tiene_clase(ventana) && XGetWindowAttributes(pantalla_, ventana, &atributos) != 0 &&
               !atributos.override_redirect;
    }

    std::string titulo(Window ventana) const {
        if (auto nombre = x11::leer_bytes(pantalla_, ventana, atomos_.nombre, atomos_.utf8)) {
            return *std::move(nombre);
        }
        return x11::leer_wm_name(pantalla_, ventana);
    }

    // Maps and raises the window, asks the window manager to activate it, and answers whether
    // it is on screen.
    bool levantar(Window ventana) const {
        XMapRaised(pantalla_, ventana);
        XEvent mensaje{};
        mensaje.xclient.type = ClientMessage;
        mensaje.xclient.window = ventana;
        mensaje.xclient.message_type = atomos_.ventana_activa;
        mensaje.xclient.format = 32;
        mensaje.xclient.data.l[0] = 2;  // on the user's behalf, as a task bar would ask
        mensaje.xclient.data.l[1] = CurrentTime;
        XSendEvent(pantalla_, raiz_, False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &mensaje);
        XSync(pantalla_, False);
        for (const auto fin = std::chrono::steady_clock::now() + ESPERA_VISIBLE;;) {
            XWindowAttributes atributos{};
            if (XGetWindowAttributes(pantalla_, ventana, &atributos) == 0) {
                return false;
            }
            if (atributos.map_state == IsViewable) {
                return true;
            }
            if (std::chrono::steady_clock::now() >= fin) {
                return false;
            }
            std::this_thread::sleep_for(10ms);
        }
    }

  private:
    bool tiene_clase(Window ventana) const {
        return x11::leer_bytes(pantalla_, ventana, XA_WM_CLASS, XA_STRING).has_value();
    }

    // Children topmost first; no value when the window has gone.
    std::optional<std::vector<Window>> hijos(Window ventana) const {
        Window raiz = None, padre = None;
        Window* hijos = nullptr;
        unsigned int cuantos = 0;
        if (XQueryTree(pantalla_, ventana, &raiz, &padre, &hijos, &cuantos) == 0) {
            return std::nullopt;
        }
        const x11::MemoriaX<Window> dueno(hijos);
        return std::vector<Window>(std::make_reverse_iterator(hijos + cuantos),
                                   std::make_reverse_iterator(hijos));
    }

    Display* pantalla_;
    Window raiz_;
    Atomos atomos_;
    bool hay_xres_ = false;
};

}  // namespace

bool activate_existing_window(const std::string& executable_name,
                              const std::string& preferred_title) {
    // Declared first so that it also covers errors still queued when the display closes.
    const x11::IgnorarErroresX ignorar;
    const x11::Pantalla pantalla = x11::abrir_pantalla();
    if (!pantalla) {
        return false;
    }
    const Escritorio escritorio(pantalla.get());
    const pid_t propio = ::getpid();
    std::vector<Candidata> candidatas;
    for (const Window ventana : escritorio.ventanas()) {
        const auto pid = escritorio.proceso(ventana);
        if (!pid || *pid == propio || !escritorio.es_marco_tk(ventana)) {
            continue;
        }
        std::error_code error;
        const auto ejecutable =
            std::filesystem::read_symlink("/proc/" + std::to_string(*pid) + "/exe", error);
        if (!error && mismo_ejecutable(ejecutable.native(), executable_name)) {
            candidatas.push_back({ventana, escritorio.titulo(ventana)});
        }
    }
    ordenar_candidatas(candidatas, preferred_title);
    return std::any_of(candidatas.begin(), candidatas.end(),
                       [&](const Candidata& c) { return escritorio.levantar(c.ventana); });
}

}  // namespace single_instance
