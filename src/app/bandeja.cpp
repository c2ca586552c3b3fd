#include "app/bandeja.hpp"

#include "app/estado.hpp"

namespace app {

void manejar_minimizado() {
    Estado& e = app();
    if (e.tk->llamar({"wm", "state", "."}).texto() != "iconic" ||
        !e.integracion.bandeja_visible()) {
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
