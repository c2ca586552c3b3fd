#pragma once
// A chart surface on screen: a figure of our chart library shown by a Tk canvas through a photo
// image filled with the figure's pixels.
//
// The figure follows the canvas's size. A chart is drawn by clearing the figure, adding its plot
// area, styling it (estilizar_grafica), adding its marks and calling dibujar(). Pixels are made
// only while the canvas is on screen: at once when it first shows or is asked to draw, and once
// per burst of resizes after that.

#include <memory>

#include "graficas/figura.hpp"
#include "tk/widget.hpp"

namespace app {

struct CanvasGrafica {
    std::shared_ptr<graficas::Figura> figura;
    tk::Widget canvas;
    // Shows the figure as it now stands.
    void dibujar() const;
    // How many times the pixels were made; for tests of the redraw rule.
    int veces_dibujada() const;

    struct Estado;
    std::shared_ptr<Estado> estado;
};

// A figure of 7 × 4.2 inches at 100 dpi on bg_card, in a canvas of bg_card without highlight
// ring, packed into `parent` to fill and expand with 16 pixels around it.
CanvasGrafica _crear_canvas_grafica(const tk::Widget& parent);

}  // namespace app
