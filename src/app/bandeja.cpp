// What the tray does the same way on every system.

#include "app/bandeja.hpp"

#include "app/bandeja_icono.hpp"
#include "app/estado.hpp"
#include "inicio_windows/autostart.hpp"

namespace app {

std::function<void(bool)>& configurar_inicio_bandeja() {
    static std::function<void(bool)> configurar = inicio_windows::configurar_inicio_windows;
    return configurar;
}

void fijar_configurar_inicio(std::function<void(bool)> configurar) {
    configurar_inicio_bandeja() =
        configurar ? std::move(configurar)
                   : std::function<void(bool)>(inicio_windows::configurar_inicio_windows);
}

void manejar_minimizado() {
    Estado& e = app();
    if (e.tk->llamar({"wm", "state", "."}).texto() != "iconic" || !bandeja_visible()) {
        return;
    }
    e.tk->al_quedar_libre([] {
        if (app().tk->ventana_principal_existe() &&
            app().tk->llamar({"wm", "state", "."}).texto() == "iconic") {
            app().tk->llamar({"wm", "withdraw", "."});
        }
    });
}

}  // namespace app
