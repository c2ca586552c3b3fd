#pragma once
// A row of controls that breaks onto further lines when its container is narrower than the row,
// as a row of buttons has to at the window's narrower sizes: the controls keep their order
// (Tab's order too), their own widths and the gaps between them, and nothing is squashed or
// cut off.

#include <vector>

#include "tk/widget.hpp"

namespace app {

// Lays out `controles` (children of `contenedor`, not placed) left to right, level at their
// feet (a field's entry beside a button), with `separacion`
// pixels between neighbours and `separacion_lineas` between lines, and again whenever the
// container's width changes. The caller places `contenedor` so that it fills the width it may
// take.
void fila_fluida(const tk::Widget& contenedor, std::vector<tk::Widget> controles, int separacion,
                 int separacion_lineas);

}  // namespace app
