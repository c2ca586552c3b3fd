#pragma once
// Reading back the documents the program writes, with the readers a user's machine has:
// pdftotext for PDFs, and the sheet XML inside an XLSX workbook.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace prueba {

// Standard output of a command; empty when it fails.
std::string salida_comando(const std::string& comando);

// The PDF's text as pdftotext lays it out, pages separated by form feeds.
std::string texto_pdf(const std::filesystem::path& ruta);

struct CeldaLeida {
    std::string tipo;   // "n" for a number, "inlineStr" or "s" for a text, "" for none
    std::string texto;  // the number as written, or the text unescaped
    bool formula = false;
};

struct HojaLeida {
    std::map<std::string, CeldaLeida> celdas;  // by reference: "A1", "B3", ...
    std::map<int, double> anchos;              // by column number from 1, as stored
    int filas = 0;                             // rows holding at least one cell
};

// Sheet names in workbook order, and sheet `n` (from 1) of the workbook.
std::vector<std::string> nombres_hojas(const std::filesystem::path& ruta);
HojaLeida leer_hoja(const std::filesystem::path& ruta, int n);

// What a strict XML reader says about sheet `n` (from 1) of the workbook: "" when it is
// well-formed.
std::string errores_xml_hoja(const std::filesystem::path& ruta, int n);

// The width stored for a column of `caracteres` character units (the writer adds the padding
// of the column's cell margins).
double ancho_guardado(double caracteres);

}  // namespace prueba
