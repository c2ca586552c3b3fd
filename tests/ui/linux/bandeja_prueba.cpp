/*
 * Builds the surroundings a tray icon needs inside a test: a D-Bus service posing as the
 * StatusNotifierWatcher, an Xvfb child process, and a fixture that joins both to the GUI test
 * base. SetUp starts the private bus, then the display, then points DISPLAY and the preference and
 * autostart folders at the test's own; TearDown stops the tray before it takes the bus and display
 * away. The watcher's handler hands the registered name to the test through a string guarded by a
 * mutex. The waiting helper handles Tk events between checks, so a condition that depends on the
 * GUI thread can come true.
 */
#include "ui/linux/bandeja_prueba.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app/bandeja.hpp"
#include "app/estado.hpp"
#include "inicio_windows/autostart.hpp"
#include "inicio_windows/linux/entrada_desktop.hpp"
#include "inicio_windows/preferencias.hpp"

extern char** environ;

namespace prueba {

namespace {

constexpr const char* XML_VIGILANTE =
    "<node><interface name='org.kde.StatusNotifierWatcher'>"
    "<method name='RegisterStatusNotifierItem'><arg type='s' direction='in'/></method>"
    "<property name='IsStatusNotifierHostRegistered' type='b' access='read'/>"
    "</interface></node>";

// Serves reads without looking at the property name, since the XML declares just this one. GDBus
// takes over the floating reference.
GVariant* hay_anfitrion(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                        GError**, gpointer) {
    return g_variant_new_boolean(true);
}

}  // namespace

VigilanteFalso::VigilanteFalso()
    : servicio_("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", XML_VIGILANTE,
                GDBusInterfaceVTable{llamada, hay_anfitrion, nullptr, {}}, this) {}

std::string VigilanteFalso::registrado() {
    std::lock_guard<std::mutex> cerrado(cerrojo_);
    return registrado_;
}

void VigilanteFalso::llamada(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                             const gchar*, GVariant* parametros, GDBusMethodInvocation* inv,
                             gpointer datos) {
    auto* yo = static_cast<VigilanteFalso*>(datos);
    const gchar* servicio = nullptr;
    // "&s" lends a pointer into `parametros`, so the text is copied into the std::string before
    // the call is answered.
    g_variant_get(parametros, "(&s)", &servicio);
    {
        std::lock_guard<std::mutex> cerrado(yo->cerrojo_);
        yo->registrado_ = servicio;
    }
    // The method has no output, so null stands for the empty reply. It goes out after the name is
    // stored: a caller that waited for it finds the name in registrado().
    g_dbus_method_invocation_return_value(inv, nullptr);
}

XvfbPropio::XvfbPropio() {
    int tubo[2];
    if (pipe(tubo) != 0) {
        throw std::runtime_error("pipe");
    }
    // Xvfb picks a free display number and writes it to the pipe once it listens.
    std::string fd = std::to_string(tubo[1]);
    const char* argumentos[] = {"Xvfb",       "-displayfd", fd.c_str(), "-screen",  "0",
                                "320x240x24", "-nolisten",  "tcp",      "-noreset", nullptr};
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    // The child inherits both ends of the pipe and needs just the writing one, whose number is in
    // its arguments.
    posix_spawn_file_actions_addclose(&acciones, tubo[0]);
    int fallo =
        posix_spawnp(&pid_, "Xvfb", &acciones, nullptr, const_cast<char**>(argumentos), environ);
    posix_spawn_file_actions_destroy(&acciones);
    // With our copy of the writing end closed, an Xvfb that dies early ends the read below with
    // end of file instead of blocking it forever.
    close(tubo[1]);
    std::string numero;
    char c = 0;
    // Reads up to the newline: "99\n" leaves "99", and the display name becomes ":99".
    while (fallo == 0 && read(tubo[0], &c, 1) == 1 && c != '\n') {
        numero += c;
    }
    close(tubo[0]);
    if (fallo != 0 || numero.empty()) {
        throw std::runtime_error("Xvfb no arranco");
    }
    nombre_ = ":" + numero;
}

XvfbPropio::~XvfbPropio() {
    kill(pid_, SIGTERM);
    // Reaps the child, so no zombie stays behind and the server is gone when the destructor
    // returns.
    waitpid(pid_, nullptr, 0);
}

void BandejaEnBus::SetUp() {
    Interfaz::SetUp();
    bus_.emplace();
    // The tray's display; Tk keeps the one it opened.
    pantalla_bandeja_ = std::make_unique<XvfbPropio>();
    g_setenv("DISPLAY", pantalla_bandeja_->nombre().c_str(), true);
    app::app().integracion.detener_bandeja = app::detener_bandeja;
    inicio_windows::fijar_carpeta_preferencias(base_ / "appdata");
    inicio_windows::fijar_carpeta_autostart(base_ / "config");
}

void BandejaEnBus::TearDown() {
    // The tray still uses the bus and the display, so it stops before both are released.
    app::detener_bandeja();
    inicio_windows::fijar_carpeta_preferencias(std::nullopt);
    inicio_windows::fijar_carpeta_autostart(std::nullopt);
    pantalla_bandeja_.reset();
    bus_.reset();
    Interfaz::TearDown();
}

bool BandejaEnBus::esperar(const std::function<bool()>& condicion) {
    auto inicio = std::chrono::steady_clock::now();
    while (!condicion() && std::chrono::steady_clock::now() - inicio < std::chrono::seconds(5)) {
        tk().un_evento(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Checked once more, so a condition that came true during the last pause still counts.
    return condicion();
}

std::string BandejaEnBus::preferencia_inicio() {
    std::ifstream archivo(base_ / "appdata" / "Fondara Personales" / "preferencias.json");
    // With exceptions off, a missing or malformed file parses to a discarded value; that is no
    // object, so both cases give "sin archivo".
    auto preferencias = nlohmann::json::parse(archivo, nullptr, false);
    return preferencias.is_object() ? preferencias.value("inicio_windows", nlohmann::json()).dump()
                                    : "sin archivo";
}

bool BandejaEnBus::hay_entrada() {
    return std::filesystem::exists(inicio_windows::RUTA_AUTOSTART());
}

}  // namespace prueba
