#pragma once
// Drawing a figure with cairo: onto any cairo context, or into an image in memory whose pixels
// a window can show or a PNG file can hold.

#include <cairo.h>

#include <cstdint>
#include <filesystem>

#include "graficas/disposicion.hpp"
#include "graficas/figura.hpp"

namespace graficas {

// An image in cairo's ARGB32 format (premultiplied, native-endian 32-bit pixels).
class Imagen {
  public:
    Imagen(int ancho, int alto);
    ~Imagen();
    Imagen(Imagen&& otra) noexcept;
    Imagen& operator=(Imagen&& otra) noexcept;
    Imagen(const Imagen&) = delete;
    Imagen& operator=(const Imagen&) = delete;

    int ancho() const { return ancho_; }
    int alto() const { return alto_; }
    int paso() const { return paso_; }  // bytes per row
    const unsigned char* datos() const;
    cairo_surface_t* superficie() const { return superficie_; }

    // The pixel at (x, y), straight alpha.
    Color pixel(int x, int y) const;
    // Throws std::runtime_error when the file cannot be written.
    void guardar_png(const std::filesystem::path& archivo) const;

  private:
    cairo_surface_t* superficie_ = nullptr;
    int ancho_ = 0;
    int alto_ = 0;
    int paso_ = 0;
};

// Draws `figura` at its pixel size with its top-left corner at the origin of `cr`, and answers
// the layout it followed. Nothing is clipped: everything drawn lies inside the figure.
Disposicion dibujar(const Figura& figura, cairo_t* cr);

// The figure drawn into a new image of its pixel size.
Imagen renderizar(const Figura& figura);

}  // namespace graficas
