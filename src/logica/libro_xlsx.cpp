#include "logica/libro_xlsx.hpp"

#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "logica/caracteres.hpp"
#include "plataforma/archivo_destino.hpp"
#include "plataforma/archivos.hpp"

namespace logica {
namespace {

std::size_t caracteres(std::string_view s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// A real number as a reader of the data would print it: shortest form, "120.0" for whole ones.
// Written into `buffer` (room for any double); answers where the text ends.
char* texto_real(double numero, char (&buffer)[400]) {
    // Fixed notation from 1e-4 up to 1e16, scientific outside, as most readers print.
    double magnitud = std::fabs(numero);
    bool fija = magnitud == 0 || (magnitud >= 1e-4 && magnitud < 1e16);
    auto [fin, error] =
        std::to_chars(buffer, buffer + sizeof buffer - 2, numero,
                      fija ? std::chars_format::fixed : std::chars_format::scientific);
    if (error != std::errc()) {
        return buffer;
    }
    if (std::isfinite(numero) &&
        std::find_if(buffer, fin, [](char c) { return c == '.' || c == 'e'; }) == fin) {
        *fin++ = '.';
        *fin++ = '0';
    }
    return fin;
}

bool ascii_imprimible(const std::string& texto) {
    return std::all_of(texto.begin(), texto.end(), [](char c) {
        auto b = static_cast<unsigned char>(c);
        return (b >= 0x20 && b < 0x80) || c == '\t' || c == '\n' || c == '\r';
    });
}

struct CerrarLibro {
    void operator()(lxw_workbook* libro) const { workbook_close(libro); }
};

}  // namespace

Celda celda_texto(std::string texto) {
    return Celda{texto, texto};
}
Celda celda_numero(double numero) {
    char buffer[400];
    return Celda{numero, std::string(buffer, texto_real(numero, buffer))};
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

struct LibroXlsx::Impl {
    plataforma::ArchivoDestino archivo;
    std::unique_ptr<lxw_workbook, CerrarLibro> libro;
    lxw_worksheet* hoja = nullptr;
    std::vector<std::size_t> anchos;  // of the current sheet's columns, in characters
    lxw_row_t fila = 0;
    lxw_col_t columna = 0;

    explicit Impl(const std::filesystem::path& destino) : archivo(destino) {
        lxw_workbook_options opciones{};
        // Rows go straight to disk as they are written, so large accounts need little memory.
        opciones.constant_memory = LXW_TRUE;
        libro.reset(
            workbook_new_opt(plataforma::texto_ruta(archivo.temporal()).c_str(), &opciones));
        if (!libro) {
            throw std::runtime_error("No se pudo crear el libro.");
        }
    }

    static void comprobar(lxw_error error) {
        if (error != LXW_NO_ERROR) {
            throw std::runtime_error(lxw_strerror(error));
        }
    }

    // The next cell, whose text has `caracteres` characters, goes to the current column.
    lxw_col_t siguiente(std::size_t caracteres) {
        if (hoja == nullptr) {
            throw std::logic_error("Celda fuera de una hoja.");
        }
        if (anchos.size() <= columna) {
            anchos.resize(columna + 1u, 0);
        }
        anchos[columna] = std::max(anchos[columna], caracteres);
        return columna++;
    }

    void numero(double valor, std::size_t caracteres) {
        lxw_col_t c = siguiente(caracteres);
        comprobar(worksheet_write_number(hoja, fila, c, valor, nullptr));
    }

    void cerrar_hoja() {
        for (std::size_t col = 0; col < anchos.size(); ++col) {
            auto c = static_cast<lxw_col_t>(col);
            worksheet_set_column(hoja, c, c, ancho_columna(anchos[col]), nullptr);
        }
        anchos.clear();
    }
};

LibroXlsx::LibroXlsx(const std::filesystem::path& destino)
    : impl_(std::make_unique<Impl>(destino)) {}
LibroXlsx::~LibroXlsx() = default;

void LibroXlsx::hoja(const std::string& nombre) {
    if (impl_->hoja != nullptr) {
        impl_->cerrar_hoja();
    }
    impl_->hoja = workbook_add_worksheet(impl_->libro.get(), nombre.c_str());
    if (impl_->hoja == nullptr) {
        throw std::runtime_error("Nombre de hoja no valido: " + nombre);
    }
    impl_->fila = 0;
    impl_->columna = 0;
}

void LibroXlsx::texto(const std::string& texto) {
    lxw_col_t c = impl_->siguiente(caracteres(texto));
    // An empty text is still a text cell, as the data says.
    const std::string limpio = ascii_imprimible(texto) ? std::string() : caracteres_validos(texto);
    Impl::comprobar(worksheet_write_string(impl_->hoja, impl_->fila, c,
                                           (limpio.empty() ? texto : limpio).c_str(), nullptr));
}

void LibroXlsx::numero(double numero) {
    char buffer[400];
    impl_->numero(numero, caracteres(std::string_view(buffer, texto_real(numero, buffer))));
}

void LibroXlsx::entero(std::int64_t numero) {
    char cifras[24];
    auto fin = std::to_chars(cifras, cifras + sizeof cifras, numero).ptr;
    impl_->numero(static_cast<double>(numero), static_cast<std::size_t>(fin - cifras));
}

void LibroXlsx::vacia() {
    impl_->siguiente(0);
}

void LibroXlsx::celda(const Celda& celda) {
    if (const auto* numero = std::get_if<double>(&celda.valor)) {
        impl_->numero(*numero, caracteres(celda.texto));
    } else if (const auto* t = std::get_if<std::string>(&celda.valor)) {
        texto(*t);
    } else {
        vacia();
    }
}

void LibroXlsx::fin_fila() {
    ++impl_->fila;
    impl_->columna = 0;
}

void LibroXlsx::terminar() {
    if (impl_->hoja != nullptr) {
        impl_->cerrar_hoja();
    }
    Impl::comprobar(workbook_close(impl_->libro.release()));
    impl_->archivo.confirmar();
}

void escribir_libro(const std::filesystem::path& destino, const std::vector<Hoja>& hojas) {
    LibroXlsx libro(destino);
    for (const Hoja& hoja : hojas) {
        libro.hoja(hoja.nombre);
        for (const auto& fila : hoja.filas) {
            for (const Celda& celda : fila) {
                libro.celda(celda);
            }
            libro.fin_fila();
        }
    }
    libro.terminar();
}

}  // namespace logica
