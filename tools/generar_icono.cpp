// Draws the program's icon and writes it as resources/fondara.png (256 px) and
// resources/fondara.ico (16, 32, 48 and 256 px, each stored as PNG inside the ICO).
//
//   generar_icono DIRECTORY

#include <cairo.h>

#include <cmath>
#include <numbers>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Renders the icon once per size with cairo, so the small sizes are drawn as vectors and not
// scaled down from the large one. Each drawing is encoded to PNG in memory, through a callback
// that appends to a byte vector. main keeps those vectors in the order of its size list, builds
// the ICO directory from their lengths and appends the images in that same order, since the
// directory's offsets depend on it. The largest image is also written alone as the PNG file.
struct LiberarSuperficie {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct LiberarContexto {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using Superficie = std::unique_ptr<cairo_surface_t, LiberarSuperficie>;
using Contexto = std::unique_ptr<cairo_t, LiberarContexto>;

// A rounded square in the accent blue with a white "$": the brand's coin sign.
Superficie dibujar(int lado) {
    Superficie superficie(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, lado, lado));
    Contexto contexto(cairo_create(superficie.get()));
    cairo_t* cr = contexto.get();
    double l = lado;
    double r = l * 0.22;
    double m = l * 0.04;
    // Four quarter arcs, clockwise from the top right; cairo joins each to the next with a
    // straight side. For 256 px the margin is 10.24 and the radius 56.32.
    cairo_new_sub_path(cr);
    cairo_arc(cr, l - m - r, m + r, r, -std::numbers::pi / 2, 0);
    cairo_arc(cr, l - m - r, l - m - r, r, 0, std::numbers::pi / 2);
    cairo_arc(cr, m + r, l - m - r, r, std::numbers::pi / 2, std::numbers::pi);
    cairo_arc(cr, m + r, m + r, r, std::numbers::pi, 3 * std::numbers::pi / 2);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0x5B / 255.0, 0x8C / 255.0, 0xFF / 255.0);
    cairo_fill(cr);

    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, l * 0.68);
    cairo_text_extents_t e;
    cairo_text_extents(cr, "$", &e);
    // Centres the inked box of the glyph, not its advance: the bearings run from the text origin
    // to the box's top left corner, so subtracting them gives the origin.
    cairo_move_to(cr, (l - e.width) / 2 - e.x_bearing, (l - e.height) / 2 - e.y_bearing);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_show_text(cr, "$");
    contexto.reset();
    cairo_surface_flush(superficie.get());
    return superficie;
}

// Cairo may deliver the PNG in several pieces, so each is added at the end of the vector that png
// passes as destino.
cairo_status_t acumular(void* destino, const unsigned char* datos, unsigned int largo) {
    auto* bytes = static_cast<std::vector<unsigned char>*>(destino);
    bytes->insert(bytes->end(), datos, datos + largo);
    return CAIRO_STATUS_SUCCESS;
}

std::vector<unsigned char> png(int lado) {
    Superficie superficie = dibujar(lado);
    std::vector<unsigned char> bytes;
    cairo_surface_write_to_png_stream(superficie.get(), acumular, &bytes);
    return bytes;
}

// Low byte first, as ICO requires: 0x0120 becomes 20 01.
void poner16(std::vector<unsigned char>& b, std::uint16_t v) {
    b.push_back(static_cast<unsigned char>(v & 0xFF));
    b.push_back(static_cast<unsigned char>(v >> 8));
}

void poner32(std::vector<unsigned char>& b, std::uint32_t v) {
    poner16(b, static_cast<std::uint16_t>(v & 0xFFFF));
    poner16(b, static_cast<std::uint16_t>(v >> 16));
}

// A failed open leaves the stream in error and write then does nothing, so the single test at the
// end covers both.
bool escribir(const std::filesystem::path& ruta, const std::vector<unsigned char>& bytes) {
    std::ofstream f(ruta, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "uso: generar_icono CARPETA\n";
        return 2;
    }
    std::filesystem::path carpeta = argv[1];
    std::filesystem::create_directories(carpeta);

    // 256 must stay last: the PNG file is taken from imagenes.back().
    const int lados[] = {16, 32, 48, 256};
    std::vector<std::vector<unsigned char>> imagenes;
    for (int lado : lados) {
        imagenes.push_back(png(lado));
    }
    // ICONDIR, then one ICONDIRENTRY per image, then the images.
    std::vector<unsigned char> ico;
    poner16(ico, 0);
    poner16(ico, 1);
    poner16(ico, static_cast<std::uint16_t>(imagenes.size()));
    // Images start after the 6-byte header and 16 bytes per entry: with four, at 70. If the first
    // took 500 bytes, the second would start at 570.
    std::uint32_t desplazamiento = 6 + 16 * static_cast<std::uint32_t>(imagenes.size());
    for (std::size_t i = 0; i < imagenes.size(); ++i) {
        // The size field is one byte, and ICO reads 0 as 256.
        unsigned char lado = lados[i] >= 256 ? 0 : static_cast<unsigned char>(lados[i]);
        ico.push_back(lado);
        ico.push_back(lado);
        ico.push_back(0);  // no palette
        ico.push_back(0);
        poner16(ico, 1);   // colour planes
        poner16(ico, 32);  // bits per pixel
        poner32(ico, static_cast<std::uint32_t>(imagenes[i].size()));
        poner32(ico, desplazamiento);
        desplazamiento += static_cast<std::uint32_t>(imagenes[i].size());
    }
    for (const auto& imagen : imagenes) {
        ico.insert(ico.end(), imagen.begin(), imagen.end());
    }
    if (!escribir(carpeta / "fondara.ico", ico) ||
        !escribir(carpeta / "fondara.png", imagenes.back())) {
        std::cerr << "no se pudo escribir en " << carpeta << "\n";
        return 1;
    }
    return 0;
}
