#include "logica/libro_xlsx.hpp"

#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "plataforma/archivo_destino.hpp"
#include "plataforma/archivos.hpp"

namespace logica {
namespace {

std::size_t caracteres(std::string_view s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// A real number as a reader of the data would print it: shortest form, "120.0" for whole ones.
std::string texto_real(double numero) {
    // Fixed notation from 1e-4 up to 1e16, scientific outside, as most readers print.
    double magnitud = std::fabs(numero);
    bool fija = magnitud == 0 || (magnitud >= 1e-4 && magnitud < 1e16);
    char buffer[400];
    auto [fin, error] =
        std::to_chars(buffer, buffer + sizeof buffer, numero,
                      fija ? std::chars_format::fixed : std::chars_format::scientific);
    std::string texto(buffer, error == std::errc() ? fin : buffer);
    if (std::isfinite(numero) && texto.find_first_of(".e") == std::string::npos) {
        texto += ".0";
    }
    return texto;
}

struct CerrarLibro {
    void operator()(lxw_workbook* libro) const { workbook_close(libro); }
};

}  // namespace

Celda celda_texto(std::string texto) {
    return Celda{texto, texto};
}
Celda celda_numero(double numero) {
    return Celda{numero, texto_real(numero)};
}
Celda celda_entero(std::int64_t numero) {
    return Celda{static_cast<double>(numero), std::to_string(numero)};
}
Celda celda_vacia() {
    return Celda{};
}

double ancho_columna(std::size_t caracteres_celda) {
    return static_cast<double>(std::min<std::size_t>(caracteres_celda + 2, 35));
}

void escribir_libro(const std::filesystem::path& destino, const std::vector<Hoja>& hojas) {
    plataforma::ArchivoDestino archivo(destino);
    lxw_workbook_options opciones{};
    // Rows go straight to disk as they are written, so large accounts need little memory.
    opciones.constant_memory = LXW_TRUE;
    lxw_workbook* crudo =
        workbook_new_opt(plataforma::texto_ruta(archivo.temporal()).c_str(), &opciones);
    if (!crudo) {
        throw std::runtime_error("No se pudo crear el libro.");
    }
    std::unique_ptr<lxw_workbook, CerrarLibro> libro(crudo);
    for (const Hoja& hoja : hojas) {
        lxw_worksheet* ws = workbook_add_worksheet(libro.get(), hoja.nombre.c_str());
        if (!ws) {
            throw std::runtime_error("Nombre de hoja no valido: " + hoja.nombre);
        }
        std::vector<std::size_t> anchos;
        for (const auto& fila : hoja.filas) {
            anchos.resize(std::max(anchos.size(), fila.size()), 0);
            for (std::size_t col = 0; col < fila.size(); ++col) {
                anchos[col] = std::max(anchos[col], caracteres(fila[col].texto));
            }
        }
        for (std::size_t col = 0; col < anchos.size(); ++col) {
            auto c = static_cast<lxw_col_t>(col);
            worksheet_set_column(ws, c, c, ancho_columna(anchos[col]), nullptr);
        }
        for (std::size_t r = 0; r < hoja.filas.size(); ++r) {
            const auto& fila = hoja.filas[r];
            auto row = static_cast<lxw_row_t>(r);
            for (std::size_t col = 0; col < fila.size(); ++col) {
                auto c = static_cast<lxw_col_t>(col);
                lxw_error error = LXW_NO_ERROR;
                if (const auto* numero = std::get_if<double>(&fila[col].valor)) {
                    error = worksheet_write_number(ws, row, c, *numero, nullptr);
                } else if (const auto* texto = std::get_if<std::string>(&fila[col].valor)) {
                    // An empty text is still a text cell, as the data says.
                    error = worksheet_write_string(ws, row, c, texto->c_str(), nullptr);
                }
                if (error != LXW_NO_ERROR) {
                    throw std::runtime_error(lxw_strerror(error));
                }
            }
        }
    }
    lxw_error error = workbook_close(libro.release());
    if (error != LXW_NO_ERROR) {
        throw std::runtime_error(lxw_strerror(error));
    }
    archivo.confirmar();
}

}  // namespace logica
