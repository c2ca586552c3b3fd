#pragma once
// Where everything of a figure goes at its pixel size: the plot area, the value-to-pixel
// mapping, the pie's circle and every text, measured and placed. The drawing only follows it;
// tests read it to see what a reader would see.

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "graficas/escala.hpp"
#include "graficas/figura.hpp"
#include "graficas/texto.hpp"

namespace graficas {

struct Punto {
    double x = 0.0;
    double y = 0.0;
};

struct Rect {
    double x = 0.0;
    double y = 0.0;
    double ancho = 0.0;
    double alto = 0.0;
    double derecha() const { return x + ancho; }
    double abajo() const { return y + alto; }
};

enum class Rol {
    titulo,
    etiqueta_x,
    etiqueta_y,
    marca_x,
    marca_y,
    leyenda,
    porcion,     // a slice's label
    porcentaje,  // a slice's share
    mensaje
};

struct TextoColocado {
    Rol rol;
    Texto texto;
    Punto origen;     // top-left corner of the unturned text; the text turns about it
    double giro = 0;  // degrees, counter-clockwise
    // The four corners of the text as drawn.
    std::array<Punto, 4> esquinas() const;
    Rect caja() const;  // the smallest upright rectangle around them
};

struct EntradaLeyenda {
    Rect muestra;  // the coloured swatch
    Color color;
};

struct Disposicion {
    int ancho = 0;
    int alto = 0;
    bool hay_ejes = false;
    bool es_pastel = false;

    // Plot area and value ranges of the horizontal (category) and vertical axes.
    Rect area;
    Rango rango_x;
    Rango rango_y;
    std::vector<double> marcas_y;
    std::vector<std::size_t> categorias_visibles;
    double largo_marca = 0;  // tick length, pixels

    std::optional<Rect> leyenda;
    std::vector<EntradaLeyenda> entradas_leyenda;

    Punto centro;  // of the pie
    double radio = 0;

    std::vector<TextoColocado> textos;

    double px_x(double valor) const;
    double px_y(double valor) const;
};

// Lays `figura` out at its pixel size. Texts are measured in `contexto`.
Disposicion disponer(const Figura& figura, const ContextoTexto& contexto);

}  // namespace graficas
