#pragma once
// One system's tray icon and the thread that serves it, as the shared tray code drives it
// (iniciar_icono_bandeja, detener_bandeja, bandeja_visible). GUI thread only, except where said.

#include <memory>
#include <string>

namespace tk {
class Interprete;
}

namespace app {

class BandejaDelSistema {
  public:
    // Takes the icon away and waits for its thread.
    virtual ~BandejaDelSistema() = default;
    // Waits, at most 2 s, until the icon shows or every way of showing one has answered; false
    // when no way can run at all.
    virtual bool esperar_arranque() = 0;
    // True while a host shows the icon (any thread).
    virtual bool visible() const = 0;
    // Switches start at login on the tray thread, as the icon's own menu does.
    virtual void cambiar_inicio_en_su_hilo() = 0;
};

// Starts this system's icon thread; `inicio_habilitado` is the menu's first check mark.
std::unique_ptr<BandejaDelSistema> crear_bandeja_del_sistema(tk::Interprete& tk,
                                                             bool inicio_habilitado);

// What this system's tray is made of, for the "Bandeja del sistema no disponible" box.
std::string piezas_de_la_bandeja();

// The menu's toggle, from the GUI thread: hands the switch to the running tray, if any.
void pedir_cambio_inicio();

// The switch itself, on the tray thread: true when it took; otherwise the error box goes to
// the GUI thread and nothing changed.
bool cambiar_inicio_desde_bandeja(tk::Interprete& tk, bool nuevo);

}  // namespace app
