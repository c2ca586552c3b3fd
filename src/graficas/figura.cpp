/*
 * Parses colours and keeps the state of a figure: its pixel size and either axes or a message.
 * Setting one removes the other, so the two never coexist, and limpiar() leaves neither. Pixel
 * sizes are held at 1 or more on every path that sets them.
 */
#include "graficas/figura.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace graficas {
namespace {

int digito_hex(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Rounds rather than truncates, so a product just under a whole number does not lose a pixel.
int a_pixeles(double pulgadas, double dpi) {
    return std::max(1, static_cast<int>(std::lround(pulgadas * dpi)));
}

}  // namespace

Color color(std::string_view hex, double alfa) {
    if (hex.size() != 7 || hex[0] != '#') {
        throw std::invalid_argument("Color no valido: " + std::string(hex));
    }
    double canal[3];
    for (int i = 0; i < 3; ++i) {
        int alto = digito_hex(hex[1 + 2 * i]);
        int bajo = digito_hex(hex[2 + 2 * i]);
        if (alto < 0 || bajo < 0) {
            throw std::invalid_argument("Color no valido: " + std::string(hex));
        }
        // Two digits make 0 to 255, scaled to 0 to 1: "80" is 128, about 0.502.
        canal[i] = (alto * 16 + bajo) / 255.0;
    }
    return {canal[0], canal[1], canal[2], std::clamp(alfa, 0.0, 1.0)};
}

Figura::Figura(double ancho, double alto, double dpi, Color fondo_)
    : fondo(fondo_), ancho_px_(a_pixeles(ancho, dpi)), alto_px_(a_pixeles(alto, dpi)), dpi_(dpi) {}

void Figura::fijar_tamano_px(int ancho, int alto) {
    ancho_px_ = std::max(1, ancho);
    alto_px_ = std::max(1, alto);
}

void Figura::limpiar() {
    ejes_.reset();
    mensaje_.reset();
}

Ejes& Figura::agregar_ejes() {
    mensaje_.reset();
    ejes_.emplace();
    return *ejes_;
}

void Figura::mostrar_mensaje(std::string texto, EstiloTexto estilo) {
    ejes_.reset();
    mensaje_ = Mensaje{std::move(texto), estilo};
}

// Needs existing axes and does nothing without them. Call it after agregar_ejes(), which starts
// again with unturned labels.
void Figura::fechas_automaticas() {
    if (ejes_) {
        ejes_->giro_categorias = 30.0;
    }
}

}  // namespace graficas
