// What the tray does the same way on every system.

#include "app/bandeja.hpp"

#include "app/bandeja_icono.hpp"
#include "app/bandeja_sistema.hpp"
#include "app/estado.hpp"
#include "inicio_windows/autostart.hpp"

namespace app {
namespace {

// Null until iniciar_icono_bandeja fills it and again after detener_bandeja, so every user tests
// it first. It returns a reference so that starting and stopping can replace the pointer itself.
std::unique_ptr<BandejaDelSistema>& la_bandeja() {
    static std::unique_ptr<BandejaDelSistema> bandeja;
    return bandeja;
}

}  // namespace

std::function<void(bool)>& configurar_inicio_bandeja() {
    static std::function<void(bool)> configurar = inicio_windows::configurar_inicio_windows;
    return configurar;
}

// An empty function is swapped for the real switch, so the stored one is never empty and
// cambiar_inicio_desde_bandeja can call it untested.
void fijar_configurar_inicio(std::function<void(bool)> configurar) {
    configurar_inicio_bandeja() =
        configurar ? std::move(configurar)
                   : std::function<void(bool)>(inicio_windows::configurar_inicio_windows);
}

bool cambiar_inicio_desde_bandeja(tk::Interprete& tk, bool nuevo) {
    try {
        // Failure is told by exception only: a normal return counts as success.
        configurar_inicio_bandeja()(nuevo);
        return true;
    } catch (const std::exception& error) {
        // Built here and copied into the lambda, because `error` is gone by the time the GUI
        // thread shows the box.
        std::string texto =
            std::string("No se pudo actualizar el inicio automatico.\n\n") + error.what();
        tk.desde_otro_hilo([texto] { dialogos().error("Inicio con Windows", texto); });
        return false;
    }
}

void pedir_cambio_inicio() {
    if (la_bandeja()) {
        la_bandeja()->cambiar_inicio_en_su_hilo();
    }
}

bool iniciar_icono_bandeja() {
    Estado& e = app();
    if (la_bandeja()) {
        return true;
    }
    la_bandeja() = crear_bandeja_del_sistema(*e.tk, e.inicio_windows_habilitado);
    if (!la_bandeja()->esperar_arranque()) {
        // A null pointer lets a later call start afresh; a tray left here would make the test
        // above answer true.
        la_bandeja().reset();
        dialogos().error("Bandeja del sistema no disponible",
                         "No se pudieron cargar el icono de bandeja (" + piezas_de_la_bandeja() +
                             ") ni su imagen (cairo).\n\nReinstala las dependencias del proyecto "
                             "para mantener los recordatorios al cerrar la ventana.");
        return false;
    }
    e.bandeja_disponible = true;
    return true;
}

void detener_bandeja() {
    // The destructor waits for the icon's thread, so the flag drops only once that thread has
    // ended.
    la_bandeja().reset();
    app().bandeja_disponible = false;
}

bool bandeja_visible() {
    return la_bandeja() && la_bandeja()->visible();
}

void manejar_minimizado() {
    Estado& e = app();
    if (e.tk->llamar({"wm", "state", "."}).texto() != "iconic" || !bandeja_visible()) {
        return;
    }
    // The state is asked again at idle, since the window may have been restored or destroyed in
    // the meantime.
    e.tk->al_quedar_libre([] {
        if (app().tk->ventana_principal_existe() &&
            app().tk->llamar({"wm", "state", "."}).texto() == "iconic") {
            app().tk->llamar({"wm", "withdraw", "."});
        }
    });
}

}  // namespace app
