#pragma once
// A small flow layout for PDF documents: title, headings, paragraphs, spacers, an image and
// tables, placed top to bottom over US Letter pages with 0.5 inch margins, a new page whenever
// the next piece does not fit. Text goes through pango, so fonts are embedded and any
// character the fonts hold (accents, "·", "€") comes out right.
//
// Tables: columns as wide as their widest text; when that exceeds the page, wide columns give
// way and their texts wrap inside their cells, so a table never runs off the page. The header
// row is repeated at the top of every page the table spans.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace logica::pdf {

struct Color {
    double r, g, b;
};
// "#RRGGBB".
Color color(std::string_view hex);

struct EstiloTabla {
    Color fondo_encabezado;
    Color fila_alterna;  // the second, fourth, ... data rows; the others are white
    Color texto_encabezado = {1, 1, 1};
    Color rejilla = color("#B0B7C8");
};

inline constexpr double PULGADA = 72.0;

class Documento {
  public:
    // Starts the document at `ruta`. Throws std::runtime_error when it cannot be created.
    explicit Documento(const std::filesystem::path& ruta);
    ~Documento();
    Documento(const Documento&) = delete;
    Documento& operator=(const Documento&) = delete;

    // An image stretched to ancho × alto points, centred. Throws std::runtime_error with the
    // reader's reason when the file cannot be read as an image.
    void imagen(const std::filesystem::path& ruta, double ancho, double alto);
    void titulo(const std::string& texto);       // bold, large, centred
    void encabezado2(const std::string& texto);  // second-level heading
    void encabezado3(const std::string& texto);  // third-level heading
    void parrafo(const std::string& texto);      // body text
    void espacio(double puntos);
    void tabla(const std::vector<std::string>& encabezado,
               const std::vector<std::vector<std::string>>& filas, const EstiloTabla& estilo);

    // Completes the file. Throws std::runtime_error when it could not be written.
    void terminar();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace logica::pdf
