#pragma once
// A column that scrolls when it is taller than the room the window gives it, so that what it
// holds is never squashed or clipped: the sign-in screen, the sidebar's entries and the shell's
// content area. The wheel reaches it through the application-wide wheel handler (see shell),
// and a widget inside it that takes the keyboard focus is scrolled into view, so Tab reaches
// every control.

#include <string_view>

#include "tk/widget.hpp"

namespace app {

enum class BarraColumna {
    fija,         // a themed scrollbar always shown at the column's right
    superpuesta,  // a slim one laid over the column's right edge while there is more to see
};

struct ColumnaDesplazable {
    tk::Widget canvas;
    tk::Widget interior;  // build here, top to bottom; it always has the canvas's width
    tk::Widget barra;
};

// Fills `marco` (an empty frame the caller places) with the canvas, its inner frame of
// background `bg` anchored at the top-left corner, and the scrollbar. One scroll unit is a
// tenth of the visible height.
ColumnaDesplazable crear_columna(const tk::Widget& marco, std::string_view bg, BarraColumna barra);

// Brings the view back inside the content when it has slipped past its top or bottom (after
// the content or the window changed size). Content shorter than the view shows from its top.
void confinar_vista(const tk::Widget& canvas);
// Shows the column from its top.
void ir_al_inicio(const tk::Widget& canvas);

// Scrolls the column of `canvas` by `unidades` units (negative: up). Nothing moves when all
// of it shows.
void desplazar_columna(const tk::Widget& canvas, int unidades);

// True while part of the column is out of sight.
bool columna_desborda(const tk::Widget& canvas);

// Scrolls the column of `canvas` as little as needed for `w`, which lies inside it, to show
// whole with some room around it (a field's label above its entry, for one). A widget taller
// than the column's view is left where it is while part of it shows, and otherwise brought
// in with its top in view.
void mostrar_en_columna(const tk::Widget& canvas, const tk::Widget& w);

}  // namespace app
