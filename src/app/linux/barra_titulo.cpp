// The X11 counterpart of the dark title bar: window managers that honour GTK's theme variant
// draw the frame of a client window dark.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <tk.h>

#include <iostream>

#include "app/arranque.hpp"
#include "app/estado.hpp"

namespace app {

void dark_titlebar() {
    // The client window is Tk's wrapper, the parent of the toplevel's own window.
    tk::Interprete& tk = *app().tk;
    Tk_Window principal = Tk_MainWindow(tk.crudo());
    Display* pantalla = principal ? Tk_Display(principal) : nullptr;
    Window raiz = 0, cliente = 0;
    Window* hijos = nullptr;
    unsigned int n = 0;
    if (!pantalla || !Tk_WindowId(principal) ||
        !XQueryTree(pantalla, Tk_WindowId(principal), &raiz, &cliente, &hijos, &n) || !cliente) {
        std::cout << "Windows no pudo aplicar el tema oscuro a la barra de titulo." << std::endl;
        return;
    }
    if (hijos) {
        XFree(hijos);
    }
    Atom variante = XInternAtom(pantalla, "_GTK_THEME_VARIANT", False);
    Atom utf8 = XInternAtom(pantalla, "UTF8_STRING", False);
    const unsigned char oscuro[] = "dark";
    XChangeProperty(pantalla, cliente, variante, utf8, 8, PropModeReplace, oscuro, 4);
    XFlush(pantalla);
}

}  // namespace app
