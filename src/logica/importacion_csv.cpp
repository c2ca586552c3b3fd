// The table of a CSV file as banks and spreadsheets export it.

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <string>

#include "logica/importacion_fechas.hpp"
#include "logica/importacion_importes.hpp"
#include "logica/importacion_lectores.hpp"
#include "logica/importacion_texto.hpp"

namespace logica {
namespace {

using namespace importacion;

// More columns than any statement has; the bound keeps a hostile file from making millions of
// empty fields out of one line.
constexpr std::size_t kMaximoColumnas = 500;

// The separator that occurs most often outside quotes in a line; none when none does.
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

// Where the header may be: account and period lines some banks write above it are skipped when
// the header is among the first records.
constexpr std::size_t kVentanaEncabezado = 10;

struct Registro {
    std::vector<std::string> campos;
    std::size_t linea = 0;
};

bool tiene_fecha(const Registro& r) {
    return std::any_of(r.campos.begin(), r.campos.end(),
                       [](const std::string& c) { return partir_fecha(c).has_value(); });
}

// Names only: no cell is a date or an amount.
bool parece_encabezado(const Registro& r) {
    return !tiene_fecha(r) && std::none_of(r.campos.begin(), r.campos.end(), [](const auto& c) {
        return leer_importe(c, '.', true) || leer_importe(c, ',', true);
    });
}

// The first record that reads as a header and is followed by a row of its length with a date
// in it; nothing when the file starts with data (it has no header) or none qualifies (the first
// record is taken as the header, and the rows that do not match it are refused).
std::optional<std::size_t> elegir_encabezado(const std::vector<Registro>& iniciales,
                                             bool& sin_encabezado) {
    for (std::size_t k = 0; k + 1 < iniciales.size(); ++k) {
        if (parece_encabezado(iniciales[k]) &&
            iniciales[k + 1].campos.size() == iniciales[k].campos.size() &&
            tiene_fecha(iniciales[k + 1])) {
            return k;
        }
    }
    sin_encabezado = tiene_fecha(iniciales.front());
    return sin_encabezado ? std::nullopt : std::optional<std::size_t>(0);
}

}  // namespace

LecturaTablaCsv leer_tabla_csv(std::string_view bytes) {
    std::string error;
    auto texto = texto_utf8(bytes, error);
    if (!texto) {
        return tabla_fallida(error);
    }
    // The separator: that of the first line with text, or the next lines' when that one has none
    // (a title above the table), or the "sep=;" line spreadsheets may write before the header.
    std::string_view t = *texto;
    std::size_t linea_inicial = 1;
    char separador = '\0';
    std::size_t con_texto = 0;
    for (std::size_t pos = 0, linea = 1;
         pos < t.size() && separador == '\0' && con_texto < kVentanaEncabezado; ++linea) {
        auto fin = std::min(t.find_first_of("\r\n", pos), t.size());
        std::string_view actual = t.substr(pos, fin - pos);
        pos = fin + (t.substr(fin).starts_with("\r\n") ? 2 : 1);
        if (recortar(actual).empty()) {
            continue;
        }
        if (con_texto++ == 0 && actual.size() == 5 && actual.starts_with("sep=")) {
            separador = actual[4];
            t.remove_prefix(std::min(pos, t.size()));
            linea_inicial = linea + 1;
        } else {
            separador = detectar_separador(actual);
        }
    }
    if (separador == '\0' || separador == '"' || separador == ' ') {
        return tabla_fallida(
            "El archivo no parece un CSV: sus primeras líneas no tienen columnas separadas por "
            "comas, punto y coma o tabuladores.");
    }
    LecturaTablaCsv lectura;
    TablaCsv& tabla = lectura.tabla;
    tabla.separador = separador;
    LectorRegistros lector(t, separador);
    // A row into the table; "" or why it cannot be one. A short line without a date may be a
    // closing total: it waits, and refuses the file only if a dated row follows it.
    std::string pie_pendiente;
    auto agregar = [&](Registro& fila) -> std::string {
        if (fila.campos.size() != tabla.encabezado.size()) {
            std::string mensaje = "La línea " + std::to_string(fila.linea) + " del CSV tiene " +
                                  std::to_string(fila.campos.size()) + " campos y el encabezado " +
                                  std::to_string(tabla.encabezado.size()) + ".";
            if (tiene_fecha(fila)) {
                return mensaje;
            }
            if (pie_pendiente.empty()) {
                pie_pendiente = std::move(mensaje);
            }
            tabla.lineas_pie.push_back(fila.linea);
            return "";
        }
        if (!pie_pendiente.empty() && tiene_fecha(fila)) {
            return pie_pendiente;
        }
        if (tabla.filas.size() == LIMITE_MOVIMIENTOS_IMPORTACION) {
            return demasiados_movimientos();
        }
        tabla.filas.push_back(std::move(fila.campos));
        tabla.lineas.push_back(fila.linea);
        return "";
    };
    // The first records wait until the header is chosen among them.
    std::vector<Registro> iniciales;
    bool elegido = false;
    auto elegir = [&]() -> std::string {
        elegido = true;
        bool sin_encabezado = false;
        auto indice = elegir_encabezado(iniciales, sin_encabezado);
        if (sin_encabezado) {
            for (std::size_t i = 1; i <= iniciales.front().campos.size(); ++i) {
                tabla.encabezado.push_back("Columna " + std::to_string(i));
            }
        } else {
            tabla.encabezado = std::move(iniciales[*indice].campos);
        }
        for (std::size_t i = sin_encabezado ? 0 : *indice + 1; i < iniciales.size(); ++i) {
            if (auto mensaje = agregar(iniciales[i]); !mensaje.empty()) {
                return mensaje;
            }
        }
        return "";
    };
    while (!lector.terminado()) {
        Registro registro;
        registro.linea = lector.linea() + linea_inicial - 1;
        const std::string en_linea = "La línea " + std::to_string(registro.linea) + " del CSV ";
        const std::size_t maximo = elegido ? tabla.encabezado.size() : kMaximoColumnas;
        switch (lector.siguiente(registro.campos, maximo)) {
            case FalloRegistro::ninguno:
                break;
            case FalloRegistro::comillas_abiertas:
                return tabla_fallida(en_linea +
                                     "abre unas comillas que no se cierran (el archivo puede "
                                     "estar incompleto).");
            case FalloRegistro::demasiados_campos:
                return tabla_fallida(en_linea + "tiene más campos que el encabezado (" +
                                     std::to_string(maximo) + ").");
        }
        if (vacio(registro.campos)) {
            continue;  // blank lines, and the ",,," rows spreadsheets leave at the end
        }
        std::string mensaje;
        if (elegido) {
            mensaje = agregar(registro);
        } else {
            iniciales.push_back(std::move(registro));
            if (iniciales.size() > kVentanaEncabezado) {
                mensaje = elegir();
            }
        }
        if (!mensaje.empty()) {
            return tabla_fallida(mensaje);
        }
    }
    if (!elegido && !iniciales.empty()) {
        if (auto mensaje = elegir(); !mensaje.empty()) {
            return tabla_fallida(mensaje);
        }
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
