/*
 * Builds a three-item Tk menu and pops it up at a screen position. Each call destroys the menu
 * left by the previous one and reuses its path, sets the check mark's Tcl variable, then adds the
 * items with their C++ callbacks.
 */
#include "app/bandeja_menu.hpp"

#include <string>

#include "app/arranque.hpp"
#include "app/estado.hpp"
#include "tk/widget.hpp"

namespace app {
namespace {

constexpr const char* RUTA_MENU = ".bandeja_menu";
constexpr const char* MARCA = "::fondara_bandeja_inicio";

}  // namespace

void mostrar_menu_bandeja(int x, int y, bool inicio_habilitado,
                          std::function<void()> cambiar_inicio) {
    tk::Interprete& tk = *app().tk;
    if (!tk.ventana_principal_existe()) {
        return;
    }
    // Built afresh each time, so its check mark is the tray thread's word of the moment.
    tk::Widget viejo(tk, RUTA_MENU);
    if (viejo.existe()) {
        viejo.destruir();
    }
    tk.llamar({"menu", RUTA_MENU, "-tearoff", "0"});
    tk::Widget menu(tk, RUTA_MENU);
    // Tk flips this variable itself when the item is clicked, so each opening overwrites it with
    // the state passed in.
    tk.llamar({"set", MARCA, inicio_habilitado ? "1" : "0"});
    menu.llamar({"add", "command", "-label", "Abrir Fondara", "-command",
                 menu.comando(mostrar_ventana_desde_bandeja)});
    menu.llamar({"add", "checkbutton", "-label", "Iniciar con Windows", "-variable", MARCA,
                 "-onvalue", "1", "-offvalue", "0", "-command",
                 menu.comando(std::move(cambiar_inicio))});
    menu.llamar({"add", "command", "-label", "Salir", "-command", menu.comando(cerrar_aplicacion)});
    tk.llamar({"tk_popup", RUTA_MENU, std::to_string(x), std::to_string(y)});
}

}  // namespace app
