#pragma once
// The window and the notification area (tray).
//
// The tray icon runs on a thread of its own that iterates GLib's default main context (the
// menu library, libdbusmenu, queues its work there). It shows as a StatusNotifierItem when a
// watcher on the session bus has a host, and otherwise docks as an XEmbed icon in the X11 system
// tray when there is one; both keep watching for a host to come. Menu actions that touch the window
// are posted to the GUI thread; the start-at-login toggle does its file work on the tray thread and
// posts only its error box.

#include <cstdint>
#include <functional>
#include <vector>

namespace app {

constexpr int LADO_IMAGEN_BANDEJA = 64;

// The tray image: 64 x 64 ARGB, a #3B82F6 disc in the box (3, 3)-(61, 61) and a white "$" with
// its text origin (top left) at (22, 14). Pixels as StatusNotifierItem wants them: A, R, G, B
// bytes, not premultiplied, rows top to bottom.
std::vector<std::uint8_t> _crear_imagen_bandeja();

// Starts the icon's thread (once) and waits up to 2 s for a host to show it. False, after the
// "Bandeja del sistema no disponible" box, when there is neither a session bus nor an X display
// to put an icon on. Without a host yet, the icon keeps waiting for one and the answer is true.
bool iniciar_icono_bandeja();
// Stops it and waits for its thread.
void detener_bandeja();
// True while a host shows the icon.
bool bandeja_visible();

// The start-at-login switch the toggle uses (the real one by default; nullptr puts it back).
void fijar_configurar_inicio(std::function<void(bool)> configurar);

// The main window's unmap: a window minimised while a tray icon shows leaves the taskbar too,
// once the GUI thread is idle. Without a visible icon it stays minimised in the taskbar.
void manejar_minimizado();

}  // namespace app
