#pragma once
// The window and the notification area (tray).
//
// The tray icon is a StatusNotifierItem on the session bus, its menu served by libdbusmenu, all
// on a thread of its own running a GLib main loop with its own context. Menu actions that touch
// the window are posted to the GUI thread; the start-at-login toggle does its file work on the
// tray thread and posts only its error box. The icon shows when a StatusNotifierWatcher with a
// host registered it; without one it keeps waiting for a watcher to appear.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace app {

// The tray image: 64 x 64 ARGB, a #3B82F6 disc in the box (3, 3)-(61, 61) and a white "$" with
// its text origin at (22, 14). Pixels as StatusNotifierItem wants them: A, R, G, B bytes.
std::vector<std::uint8_t> _crear_imagen_bandeja();

// Starts the icon's thread (once); false, after the "Bandeja del sistema no disponible" box,
// when there is no session bus to run it on.
bool iniciar_icono_bandeja();
// Stops it and waits for its thread.
void detener_bandeja();
// True while a host shows the icon.
bool bandeja_visible();

// The start-at-login switch the toggle uses (the real one by default; tests replace it).
void fijar_configurar_inicio(std::function<void(bool)> configurar);

// The main window's unmap: a window minimised while a tray icon shows leaves the taskbar too,
// once the GUI thread is idle. Without a visible icon it stays minimised in the taskbar.
void manejar_minimizado();

}  // namespace app
