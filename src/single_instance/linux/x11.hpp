#pragma once
// Owners for the Xlib resources the window search uses, and typed reads of window properties.

#include <X11/Xlib.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace single_instance::x11 {

struct CerrarPantalla {
    void operator()(Display* pantalla) const { XCloseDisplay(pantalla); }
};
using Pantalla = std::unique_ptr<Display, CerrarPantalla>;

// Memory that Xlib hands over and XFree() takes back.
struct LiberarX {
    void operator()(void* memoria) const { XFree(memoria); }
};
template <class T>
using MemoriaX = std::unique_ptr<T, LiberarX>;

// The display named by $DISPLAY; empty when there is none or it cannot be opened.
Pantalla abrir_pantalla();

// While alive, X protocol errors (a window that went away between two requests) are ignored
// instead of ending the process through Xlib's default handler; the handler in place before
// comes back at the end. Every request whose failure matters reports it by its return value.
class IgnorarErroresX {
  public:
    IgnorarErroresX();
    ~IgnorarErroresX();
    IgnorarErroresX(const IgnorarErroresX&) = delete;
    IgnorarErroresX& operator=(const IgnorarErroresX&) = delete;

  private:
    XErrorHandler anterior_;
};

// A 32-bit-format property (CARDINAL, WINDOW, ...) of the type asked for, as the longs Xlib
// gives; no value when it is missing or of another type.
std::optional<std::vector<unsigned long>> leer_numeros(Display* pantalla, Window ventana,
                                                       Atom propiedad, Atom tipo);
// An 8-bit-format property of the type asked for (AnyPropertyType: any), as raw bytes.
std::optional<std::string> leer_bytes(Display* pantalla, Window ventana, Atom propiedad, Atom tipo);
// WM_NAME in UTF-8 whatever encoding the client stored it in; empty when there is none.
std::string leer_wm_name(Display* pantalla, Window ventana);

}  // namespace single_instance::x11
