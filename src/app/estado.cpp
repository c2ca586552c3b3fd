/*
 * Keeps the single application state, created on first use; resetting it releases `tk` after the
 * widgets in `shell`.
 */
#include "app/estado.hpp"

namespace app {

Estado& app() {
    static Estado estado;
    return estado;
}

void reiniciar_app() {
    Estado& e = app();
    e.icono.reset();
    e.style.reset();
    e.dialogos.reset();
    e.auth = {};
    e.shell = {};
    e.tk.reset();
    e = Estado{};
}

tk::Dialogos& dialogos() {
    return *app().dialogos;
}

}  // namespace app
