#include "estilos/simbolos.hpp"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "estilos/estilos.hpp"
#include "graficas/dibujo.hpp"
#include "graficas/texto.hpp"

namespace estilos {
namespace {

bool& como_imagen() {
    static bool si = false;
    return si;
}

// The families that carry these symbols: Windows' own, then the one the program carries.
constexpr const char* FAMILIAS_SIMBOLOS = "Segoe UI Emoji,Segoe UI Symbol,Symbola";

// The length of the UTF-8 sequence that `inicio` starts, 0 when it starts none.
std::size_t largo_utf8(unsigned char inicio) {
    if (inicio < 0x80) {
        return 1;
    }
    if ((inicio & 0xE0) == 0xC0) {
        return 2;
    }
    if ((inicio & 0xF0) == 0xE0) {
        return 3;
    }
    if ((inicio & 0xF8) == 0xF0) {
        return 4;
    }
    return 0;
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

// The symbol drawn by pango, as a PNG: Tk reads the transparency of its edges from it.
std::string png_del_simbolo(std::string_view simbolo, const Fuente& fuente,
                            const std::string& color, double puntos_por_pulgada) {
    graficas::ContextoTexto contexto(FAMILIAS_SIMBOLOS, puntos_por_pulgada);
    graficas::Texto texto(contexto, simbolo,
                          graficas::EstiloTexto{static_cast<double>(fuente.tamano), fuente.negrita,
                                                graficas::color(color)});
    graficas::Imagen imagen(static_cast<int>(std::ceil(texto.ancho())),
                            static_cast<int>(std::ceil(texto.alto())));
    {
        std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(imagen.superficie()),
                                                              cairo_destroy);
        texto.dibujar(cr.get());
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

void fijar_simbolos_como_imagen(bool si) {
    como_imagen() = si;
}

bool simbolos_como_imagen() {
    return como_imagen();
}

std::pair<std::string_view, std::string_view> separar_simbolo(std::string_view texto) {
    if (texto.empty() || largo_utf8(static_cast<unsigned char>(texto[0])) != 4 ||
        texto.size() < 4) {
        return {{}, texto};
    }
    std::size_t fin = 4;
    // U+FE0F, the selector that asks for the pictographic form: EF B8 8F.
    if (texto.substr(fin, 3) == "\xEF\xB8\x8F") {
        fin += 3;
    }
    return {texto.substr(0, fin), texto.substr(fin)};
}

tk::Argumentos opciones_de_texto(tk::Interprete& tk, std::string_view texto, std::string_view tipo,
                                 const std::string& color) {
    auto [simbolo, resto] = separar_simbolo(texto);
    if (!como_imagen() || simbolo.empty()) {
        return {"-text", texto};
    }
    const Fuente& fuente = datos_fuente(tipo);
    const std::string nombre = nombre_imagen(simbolo, fuente.clave, color);
    bool hecha = false;
    for (const tk::Obj& imagen : tk.llamar({"image", "names"}).elementos()) {
        hecha = hecha || imagen.texto() == nombre;
    }
    if (!hecha) {
        // Tk's scaling is pixels per point.
        const double dpi = 72.0 * std::stod(tk.llamar({"tk", "scaling"}).texto());
        const std::string png = png_del_simbolo(simbolo, fuente, color, dpi);
        tk.llamar({"image", "create", "photo", nombre, "-format", "png", "-data",
                   tk::Obj(Tcl_NewByteArrayObj(reinterpret_cast<const unsigned char*>(png.data()),
                                               static_cast<int>(png.size())))});
    }
    return {"-image", nombre, "-compound", "left", "-text", resto};
}

}  // namespace estilos
