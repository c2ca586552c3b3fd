#pragma once
// XLSX workbooks of plain values: named sheets of rows, numbers kept as numbers and texts as
// texts (a text that looks like a formula stays a text), each column as wide as its longest
// cell text plus 2, at most 35 characters. Texts are written as caracteres_validos leaves them,
// so that every reader can open the workbook.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace logica {

struct Celda {
    std::variant<std::monostate, double, std::string> valor;
    std::string texto;  // how the cell reads, which sets its column's width
};
Celda celda_texto(std::string texto);
Celda celda_numero(double numero);
Celda celda_entero(std::int64_t numero);
Celda celda_vacia();

struct Hoja {
    std::string nombre;
    std::vector<std::vector<Celda>> filas;
};

// Width of a column whose longest cell text has `caracteres` characters.
double ancho_columna(std::size_t caracteres);

// A workbook written sheet by sheet and row by row as its cells come, none of them kept: each
// row goes to disk when the next one starts, and each column's width is set when its sheet
// ends. `destino` is replaced only by terminar(), once the workbook is complete; a workbook
// dropped before that leaves `destino` as it was. Failures throw std::runtime_error with the
// writer's reason.
class LibroXlsx {
  public:
    explicit LibroXlsx(const std::filesystem::path& destino);
    ~LibroXlsx();
    LibroXlsx(const LibroXlsx&) = delete;
    LibroXlsx& operator=(const LibroXlsx&) = delete;

    // Starts a sheet (the first is shown on opening).
    void hoja(const std::string& nombre);
    // The next cell of the current row, left to right.
    void texto(const std::string& texto);
    void numero(double numero);
    void entero(std::int64_t numero);
    void vacia();
    void celda(const Celda& celda);
    // Ends the current row; the next cell starts the row below.
    void fin_fila();
    // A whole row: integers as entero, reals as numero, texts as texto.
    template <class... Valores>
    void fila(const Valores&... valores) {
        (poner(valores), ...);
        fin_fila();
    }
    void terminar();

  private:
    void poner(std::int64_t v) { entero(v); }
    void poner(double v) { numero(v); }
    void poner(const std::string& v) { texto(v); }
    void poner(const char* v) { texto(v); }

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Writes the sheets in order (the first is shown on opening) and replaces `destino` only once
// the workbook is complete. Throws std::runtime_error with the writer's reason on failure.
void escribir_libro(const std::filesystem::path& destino, const std::vector<Hoja>& hojas);

}  // namespace logica
