// The table of a CSV file as banks and spreadsheets export it.

#include <algorithm>
#include <array>
#include <string>

#include "logica/importacion_lectores.hpp"
#include "logica/importacion_texto.hpp"

namespace logica {
namespace {

using namespace importacion;

// More columns than any statement has; the bound keeps a hostile file from making millions of
// empty fields out of one line.
constexpr std::size_t kMaximoColumnas = 500;

// The separator that occurs most often outside quotes in the first line.
char detectar_separador(std::string_view linea) {
    std::array<std::size_t, 3> cuenta{};
    constexpr std::array<char, 3> kSeparadores{',', ';', '\t'};
    bool entre_comillas = false;
    for (char c : linea) {
        if (c == '"') {
            entre_comillas = !entre_comillas;
        }
        for (std::size_t i = 0; i < kSeparadores.size() && !entre_comillas; ++i) {
            cuenta[i] += c == kSeparadores[i];
        }
    }
    std::size_t mejor = 0;
    for (std::size_t i = 1; i < cuenta.size(); ++i) {
        mejor = cuenta[i] > cuenta[mejor] ? i : mejor;
    }
    return cuenta[mejor] == 0 ? '\0' : kSeparadores[mejor];
}

enum class FalloRegistro { ninguno, demasiados_campos, comillas_abiertas };

// Splits the text into records of fields.
class LectorRegistros {
  public:
    LectorRegistros(std::string_view texto, char separador) : t_(texto), sep_(separador) {}

    bool terminado() const { return pos_ >= t_.size(); }
    std::size_t linea() const { return linea_; }

    // The next record into `campos`, each field trimmed; reading stops at the field after
    // `maximo`.
    FalloRegistro siguiente(std::vector<std::string>& campos, std::size_t maximo) {
        campos.clear();
        std::string campo;
        while (true) {
            if (campos.size() >= maximo) {
                return FalloRegistro::demasiados_campos;
            }
            campo.clear();
            if (pos_ < t_.size() && t_[pos_] == '"' && !entre_comillas(campo)) {
                return FalloRegistro::comillas_abiertas;
            }
            while (pos_ < t_.size() && t_[pos_] != sep_ && t_[pos_] != '\n' && t_[pos_] != '\r') {
                campo += t_[pos_++];
            }
            campos.emplace_back(recortar(campo));
            if (pos_ < t_.size() && t_[pos_] == sep_) {
                ++pos_;
                continue;
            }
            fin_de_linea();
            return FalloRegistro::ninguno;
        }
    }

  private:
    // A quoted field: "" stands for one quote; line breaks belong to the field. Text after
    // the closing quote (blanks, in practice) is kept. False when the quote never closes.
    bool entre_comillas(std::string& campo) {
        const std::size_t inicio = linea_;
        for (++pos_; pos_ < t_.size(); ++pos_) {
            char c = t_[pos_];
            if (c == '"') {
                if (pos_ + 1 < t_.size() && t_[pos_ + 1] == '"') {
                    campo += '"';
                    ++pos_;
                    continue;
                }
                ++pos_;
                return true;
            }
            linea_ += c == '\n';
            campo += c;
        }
        linea_ = inicio;
        return false;
    }

    void fin_de_linea() {
        if (pos_ < t_.size() && t_[pos_] == '\r') {
            ++pos_;
        }
        if (pos_ < t_.size() && t_[pos_] == '\n') {
            ++pos_;
        }
        ++linea_;
    }

    std::string_view t_;
    char sep_;
    std::size_t pos_ = 0;
    std::size_t linea_ = 1;
};

bool vacio(const std::vector<std::string>& campos) {
    for (const auto& c : campos) {
        if (!c.empty()) {
            return false;
        }
    }
    return true;
}

LecturaTablaCsv tabla_fallida(std::string mensaje) {
    LecturaTablaCsv lectura;
    lectura.error = std::move(mensaje);
    return lectura;
}

}  // namespace

LecturaTablaCsv leer_tabla_csv(std::string_view bytes) {
    std::string error;
    auto texto = texto_utf8(bytes, error);
    if (!texto) {
        return tabla_fallida(error);
    }
    // The separator: from the first line with text, or from the "sep=;" line spreadsheets may
    // write before the header.
    std::string_view t = *texto;
    std::size_t lineas_saltadas = 0;
    std::string_view primera;
    for (std::size_t pos = 0; pos < t.size() && recortar(primera).empty(); ++lineas_saltadas) {
        auto fin = std::min(t.find_first_of("\r\n", pos), t.size());
        primera = t.substr(pos, fin - pos);
        pos = fin + (t.substr(fin).starts_with("\r\n") ? 2 : 1);
        if (primera.size() == 5 && primera.starts_with("sep=")) {
            t.remove_prefix(std::min(pos, t.size()));
            break;
        }
    }
    const bool linea_sep = primera.size() == 5 && primera.starts_with("sep=");
    const char separador = linea_sep ? primera[4] : detectar_separador(primera);
    if (separador == '\0' || separador == '"' || separador == ' ') {
        return tabla_fallida(
            "El archivo no parece un CSV: su primera línea no tiene columnas separadas por comas, "
            "punto y coma o tabuladores.");
    }
    const std::size_t primera_linea = linea_sep ? lineas_saltadas + 2 : 1;
    LecturaTablaCsv lectura;
    TablaCsv& tabla = lectura.tabla;
    tabla.separador = separador;
    LectorRegistros lector(t, separador);
    std::vector<std::string> campos;
    while (!lector.terminado()) {
        const std::size_t linea_archivo = lector.linea() + primera_linea - 1;
        const bool encabezado = tabla.encabezado.empty();
        const std::size_t maximo = encabezado ? kMaximoColumnas : tabla.encabezado.size();
        const std::string en_linea = "La línea " + std::to_string(linea_archivo) + " del CSV ";
        switch (lector.siguiente(campos, maximo)) {
            case FalloRegistro::ninguno:
                break;
            case FalloRegistro::comillas_abiertas:
                return tabla_fallida(en_linea +
                                     "abre unas comillas que no se cierran (el archivo puede "
                                     "estar incompleto).");
            case FalloRegistro::demasiados_campos:
                if (encabezado) {
                    return tabla_fallida("El encabezado del CSV tiene más de " +
                                         std::to_string(kMaximoColumnas) + " columnas.");
                }
                return tabla_fallida(en_linea + "tiene más campos que el encabezado (" +
                                     std::to_string(maximo) + ").");
        }
        if (vacio(campos)) {
            continue;  // blank lines, and the ",,," rows spreadsheets leave at the end
        }
        if (encabezado) {
            tabla.encabezado = std::move(campos);
            continue;
        }
        if (campos.size() != tabla.encabezado.size()) {
            return tabla_fallida(en_linea + "tiene " + std::to_string(campos.size()) +
                                 " campos y el encabezado " +
                                 std::to_string(tabla.encabezado.size()) + ".");
        }
        if (tabla.filas.size() == LIMITE_MOVIMIENTOS_IMPORTACION) {
            return tabla_fallida(demasiados_movimientos());
        }
        tabla.filas.push_back(std::move(campos));
        tabla.lineas.push_back(linea_archivo);
    }
    if (tabla.encabezado.size() < 2) {
        return tabla_fallida(
            "El CSV tiene una sola columna; un extracto necesita al menos fecha "
            "y cantidad.");
    }
    if (tabla.filas.empty()) {
        return tabla_fallida("El CSV no tiene filas de movimientos, solo el encabezado.");
    }
    return lectura;
}

}  // namespace logica
