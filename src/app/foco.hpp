#pragma once
// Where the keyboard goes when a form or a screen appears.
//
// Every screen, once it has built its widgets, calls enfocar_primer_campo on the container it
// built into (the content frame for the shell's screens), so that the user can type at once
// without clicking. The shell also does it by itself when a screen leaves the focus nowhere
// inside the content frame (see limpiar_frame), so a screen only has to call it when it wants
// the focus somewhere else than its first field, by giving it there itself.

#include <functional>

#include "tk/widget.hpp"

namespace app {

// Gives the keyboard focus to the first field inside `contenedor`, in Tab order: an entry,
// spin box, text area or drop-down selector that is not disabled (nor read-only, for entries
// and text areas). Answers false, and leaves the focus where it was, when there is none.
bool enfocar_primer_campo(const tk::Widget& contenedor);

// Return (and the keypad's Enter) in any field under `formulario` (entries, drop-down lists,
// list boxes) runs `accion`, as its confirm button does. A field bound again later keeps the
// later action.
void intro_en_formulario(const tk::Widget& formulario, const std::function<void()>& accion);

// True when the widget that has, or will have when the window is active, the keyboard focus
// is `contenedor` or lies inside it.
bool foco_dentro_de(const tk::Widget& contenedor);

// Brings the keyboard to the main window (at start, and when it is shown again) without losing
// the widget that had it: that widget takes it again, or, when there is none, the first field
// of the sign-in form or of the screen on show.
void tomar_foco_ventana();

}  // namespace app
