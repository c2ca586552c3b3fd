#pragma once
// What a chart is made of: a figure of a size in pixels with one plot area, the marks drawn in
// it (bars, a line with its filled area, a pie), its texts and its legend, or a centred message
// instead of any axes. Plain data: building a figure draws nothing. Layout and drawing live in
// disposicion.hpp and dibujo.hpp. This library knows nothing of the window or of the accounts.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace graficas {

// Straight (not premultiplied) RGBA, each channel 0 to 1.
struct Color {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    double a = 1.0;
    bool operator==(const Color&) const = default;
};
// "#RRGGBB" with an opacity; throws std::invalid_argument for any other form.
Color color(std::string_view hex, double alfa = 1.0);

struct EstiloTexto {
    double tamano = 10.0;  // points
    bool negrita = false;
    Color color;
};

// Bars of width `ancho` (in category units) centred on `posiciones`, rising from zero.
struct Barras {
    std::vector<double> posiciones;
    std::vector<double> alturas;
    double ancho = 0.8;
    Color color;
    std::string etiqueta;  // its legend entry; "" for none
};

// A line through one value per category (position i for value i), with a circular marker on
// each value and, when `relleno_alfa` > 0, the area between the line and zero filled.
struct Linea {
    std::vector<double> valores;
    Color color;
    double grosor = 1.5;  // points
    double marcador = 0;  // marker diameter in points; 0 for none
    double relleno_alfa = 0;
    std::string etiqueta;
};

// Slices from the top (90 degrees) counter-clockwise, in the order of `valores`. Each shows its
// label outside and its share of the whole inside with `decimales` decimals.
struct Pastel {
    std::vector<double> valores;
    std::vector<std::string> etiquetas;
    std::vector<Color> colores;  // cycled when shorter than the values
    int decimales = 0;
    EstiloTexto texto;
    double angulo_inicio = 90.0;
};

struct Titulo {
    std::string texto;
    double tamano = 12.0;
    bool negrita = false;
    double separacion = 6.0;  // points between the title and the plot area
};

struct Leyenda {
    Color fondo;
    Color texto;
};

// The plot area: its look, its texts and its marks.
struct Ejes {
    Color fondo{1, 1, 1};
    Color marco{0, 0, 0};
    Color color_ticks{0, 0, 0};
    double tamano_ticks = 10.0;  // points
    Color color_titulo{0, 0, 0};
    Color color_etiquetas{0, 0, 0};
    std::optional<Color> rejilla;  // dashed lines on both axes, when set

    std::optional<Titulo> titulo;
    std::string etiqueta_x;
    std::string etiqueta_y;
    // Tick labels of the horizontal axis at positions 0, 1, 2 ...
    std::vector<std::string> categorias;
    // Degrees the category labels turn counter-clockwise; turned labels end at their tick.
    double giro_categorias = 0.0;

    std::vector<Barras> barras;
    std::vector<Linea> lineas;
    std::optional<Pastel> pastel;
    std::optional<Leyenda> leyenda;
};

struct Mensaje {
    std::string texto;
    EstiloTexto estilo;
};

class Figura {
  public:
    // A figure of `ancho` × `alto` inches at `dpi` dots per inch: 7 × 4.2 at 100 is 700 × 420.
    Figura(double ancho, double alto, double dpi, Color fondo);

    int ancho_px() const { return ancho_px_; }
    int alto_px() const { return alto_px_; }
    double dpi() const { return dpi_; }
    // The figure follows the size of what shows it; sizes below 1 count as 1.
    void fijar_tamano_px(int ancho, int alto);

    Color fondo;
    // Pango family list for every text.
    std::string familia = "sans";
    // Fits the plot area to its texts, so that every text stays inside the figure.
    bool ajuste_compacto = false;

    // Removes the plot area and the message.
    void limpiar();
    // The one plot area, made afresh.
    Ejes& agregar_ejes();
    Ejes* ejes() { return ejes_ ? &*ejes_ : nullptr; }
    const Ejes* ejes() const { return ejes_ ? &*ejes_ : nullptr; }
    // A centred text shown instead of the plot area, which goes.
    void mostrar_mensaje(std::string texto, EstiloTexto estilo);
    const std::optional<Mensaje>& mensaje() const { return mensaje_; }
    // Date labels: the category labels turn 30 degrees and end at their tick.
    void fechas_automaticas();

  private:
    int ancho_px_;
    int alto_px_;
    double dpi_;
    std::optional<Ejes> ejes_;
    std::optional<Mensaje> mensaje_;
};

}  // namespace graficas
