#pragma once
// The tray menu drawn by Tk, for a tray that has no menu of its own (the XEmbed icon). GUI
// thread only.

#include <functional>

namespace app {

// Pops the menu up at (x, y) on the screen: "Abrir Fondara", "Iniciar con Windows" with its check
// mark as `inicio_habilitado` says, "Salir". The toggle calls `cambiar_inicio`, which hands the
// work to the tray thread.
void mostrar_menu_bandeja(int x, int y, bool inicio_habilitado,
                          std::function<void()> cambiar_inicio);

}  // namespace app
