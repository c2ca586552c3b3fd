/*
 * Draws the tray's picture with cairo and converts it to plain bytes. One function paints a new
 * surface; the other calls it, walks the pixels row by row and undoes the alpha premultiplication,
 * so both forms come from the same drawing. Nothing is kept between calls.
 */
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/bandeja.hpp"
#include "app/bandeja_icono.hpp"

namespace app {

Superficie dibujar_imagen_bandeja() {
    constexpr int LADO = LADO_IMAGEN_BANDEJA;
    Superficie superficie(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, LADO, LADO));
    cairo_t* cr = cairo_create(superficie.get());
    cairo_set_source_rgb(cr, 0x3B / 255.0, 0x82 / 255.0, 0xF6 / 255.0);
    cairo_arc(cr, 32, 32, 29, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_font_extents_t medidas;
    cairo_font_extents(cr, &medidas);
    cairo_move_to(cr, 22, 14 + medidas.ascent);  // cairo places the baseline, not the top
    cairo_show_text(cr, "$");
    cairo_destroy(cr);
    // Finishes pending drawing, as cairo requires before the pixel memory is read directly.
    cairo_surface_flush(superficie.get());
    return superficie;
}

std::vector<std::uint8_t> _crear_imagen_bandeja() {
    constexpr int LADO = LADO_IMAGEN_BANDEJA;
    Superficie superficie = dibujar_imagen_bandeja();
    const unsigned char* datos = cairo_image_surface_get_data(superficie.get());
    const int paso = cairo_image_surface_get_stride(superficie.get());
    std::vector<std::uint8_t> bytes;
    bytes.reserve(LADO * LADO * 4);
    for (int y = 0; y < LADO; ++y) {
        // The stride counts bytes, so it is applied before the cast to 32-bit words.
        const auto* fila = reinterpret_cast<const std::uint32_t*>(datos + y * paso);
        for (int x = 0; x < LADO; ++x) {
            const std::uint32_t p = fila[x];
            const unsigned a = p >> 24;
            // cairo keeps colours premultiplied by alpha; the icon carries them straight.
            auto canal = [&](int desplazamiento) {
                const unsigned c = (p >> desplazamiento) & 0xff;
                // Adding a / 2 rounds to nearest: c = 64 with a = 128 gives (16320 + 64) / 128 =
                // 128. Zero alpha skips the division, and the cap keeps the result within a byte.
                return static_cast<std::uint8_t>(a ? std::min(255u, (c * 255 + a / 2) / a) : 0);
            };
            bytes.push_back(static_cast<std::uint8_t>(a));
            bytes.push_back(canal(16));
            bytes.push_back(canal(8));
            bytes.push_back(canal(0));
        }
    }
    return bytes;
}

}  // namespace app
