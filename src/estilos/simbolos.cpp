#include "estilos/simbolos.hpp"

#include <cairo.h>
#include <glib.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "estilos/estilos.hpp"
#include "graficas/dibujo.hpp"
#include "graficas/glifos.hpp"

namespace estilos {
namespace {

// The font the symbols are drawn from; none while they stay text.
std::unique_ptr<graficas::FuenteDeArchivo>& fuente_de_simbolos() {
    static std::unique_ptr<graficas::FuenteDeArchivo> fuente;
    return fuente;
}

// The code point that `texto` starts with, 0 when it starts with no whole UTF-8 sequence.
char32_t primer_punto(std::string_view texto) {
    if (texto.empty()) {
        return 0;
    }
    const gunichar punto =
        g_utf8_get_char_validated(texto.data(), static_cast<gssize>(texto.size()));
    return punto >= static_cast<gunichar>(-2) ? 0 : punto;  // -1 invalid, -2 cut short
}

// Pictographs: arrows, technical and miscellaneous symbols and dingbats, and everything beyond
// the first plane.
bool es_pictograma(char32_t punto) {
    return (punto >= 0x2190 && punto <= 0x2BFF) || punto >= 0x10000;
}

// The name of the photo image of `simbolo` in the font and colour given: the bytes in hex, so
// that nothing of the text reaches Tk's command parsing.
std::string nombre_imagen(std::string_view simbolo, std::string_view tipo,
                          const std::string& color) {
    std::string nombre = "simbolo";
    char hex[3];
    for (unsigned char c : simbolo) {
        std::snprintf(hex, sizeof hex, "%02x", c);
        nombre += hex;
    }
    nombre += "_";
    nombre += tipo;
    nombre += "_";
    nombre += color.size() > 1 ? color.substr(1) : color;
    return nombre;
}

cairo_status_t anadir_png(void* destino, const unsigned char* datos, unsigned int largo) {
    static_cast<std::string*>(destino)->append(reinterpret_cast<const char*>(datos), largo);
    return CAIRO_STATUS_SUCCESS;
}

// The symbol as a PNG (Tk reads the transparency of its edges from it), as tall as a line of
// the text beside it, with its baseline on the text's. Every symbol of a size gets the same
// width, one em, centred in it (a wider one is drawn smaller), so that the texts of a column of
// entries start at the same place.
std::string png_del_simbolo(const graficas::FuenteDeArchivo& fuente, char32_t punto, double pixeles,
                            int alto, int ascenso, const std::string& color) {
    const int ancho = std::max(1, static_cast<int>(std::ceil(pixeles)));
    double tamano = pixeles;
    graficas::FuenteDeArchivo::Medidas medidas = fuente.medir(punto, tamano);
    if (medidas.avance > ancho) {
        tamano *= ancho / medidas.avance;
        medidas = fuente.medir(punto, tamano);
    }
    graficas::Imagen imagen(ancho, alto);
    {
        std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(imagen.superficie()),
                                                              cairo_destroy);
        const graficas::Color c = graficas::color(color);
        cairo_set_source_rgba(cr.get(), c.r, c.g, c.b, c.a);
        fuente.trazar(cr.get(), punto, tamano, (ancho - medidas.avance) / 2, ascenso);
        cairo_fill(cr.get());
    }
    std::string png;
    cairo_surface_flush(imagen.superficie());
    if (cairo_surface_write_to_png_stream(imagen.superficie(), anadir_png, &png) !=
        CAIRO_STATUS_SUCCESS) {
        throw tk::Error("No se pudo dibujar un simbolo", "cairo no escribio su PNG");
    }
    return png;
}

}  // namespace

bool fijar_fuente_de_simbolos(const std::filesystem::path& archivo) {
    fuente_de_simbolos().reset();
    if (!archivo.empty()) {
        try {
            fuente_de_simbolos() = std::make_unique<graficas::FuenteDeArchivo>(archivo);
        } catch (const std::runtime_error&) {
            // Without the file the symbols stay text, which the system may still draw.
        }
    }
    return simbolos_como_imagen();
}

bool simbolos_como_imagen() {
    return fuente_de_simbolos() != nullptr;
}

std::pair<std::string_view, std::string_view> separar_simbolo(std::string_view texto) {
    if (!es_pictograma(primer_punto(texto))) {
        return {{}, texto};
    }
    auto fin = static_cast<std::size_t>(g_utf8_next_char(texto.data()) - texto.data());
    // U+FE0F, the selector that asks for the pictographic form: EF B8 8F.
    if (texto.substr(fin, 3) == "\xEF\xB8\x8F") {
        fin += 3;
    }
    return {texto.substr(0, fin), texto.substr(fin)};
}

tk::Argumentos opciones_de_texto(tk::Interprete& tk, std::string_view texto, std::string_view tipo,
                                 const std::string& color) {
    auto [simbolo, resto] = separar_simbolo(texto);
    const graficas::FuenteDeArchivo* dibujo = fuente_de_simbolos().get();
    if (dibujo == nullptr || simbolo.empty() || !dibujo->tiene(primer_punto(simbolo))) {
        return {"-text", texto};
    }
    const Fuente& fuente = datos_fuente(tipo);
    const std::string nombre = nombre_imagen(simbolo, fuente.clave, color);
    bool hecha = false;
    for (const tk::Obj& imagen : tk.llamar({"image", "names"}).elementos()) {
        hecha = hecha || imagen.texto() == nombre;
    }
    if (!hecha) {
        const tk::Obj descripcion = estilos::fuente(tipo);
        const auto metrica = [&](const char* cual) {
            return std::stoi(tk.llamar({"font", "metrics", descripcion, cual}).texto());
        };
        // Tk's scaling is pixels per point.
        const double pixeles = fuente.tamano * std::stod(tk.llamar({"tk", "scaling"}).texto());
        const std::string png = png_del_simbolo(*dibujo, primer_punto(simbolo), pixeles,
                                                metrica("-linespace"), metrica("-ascent"), color);
        tk.llamar({"image", "create", "photo", nombre, "-format", "png", "-data",
                   tk::Obj(Tcl_NewByteArrayObj(reinterpret_cast<const unsigned char*>(png.data()),
                                               static_cast<int>(png.size())))});
    }
    return {"-image", nombre, "-compound", "left", "-text", resto};
}

}  // namespace estilos
