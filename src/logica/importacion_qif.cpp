// QIF statements: one field per line, its first letter saying which, "^" closing each record,
// "!Type:" lines opening sections.

#include <vector>

#include "logica/importacion_fechas.hpp"
#include "logica/importacion_importes.hpp"
#include "logica/importacion_lectores.hpp"
#include "logica/importacion_texto.hpp"

namespace logica {
namespace {

using namespace importacion;

struct RegistroQif {
    std::string fecha, importe, beneficiario, memo;
    // True only when none of the four fields was filled; lines of other kinds, such as a category,
    // do not count as content here.
    bool vacio() const {
        return fecha.empty() && importe.empty() && beneficiario.empty() && memo.empty();
    }
};

// "ninguna" lasts until a header opens a section, and data lines met before that refuse the file.
// Records of "otra" are passed over, but each must still be closed by "^".
enum class Seccion { ninguna, movimientos, otra };

// "!Type:Bank" and the other sections whose records are money in or out of one account.
bool seccion_de_movimientos(std::string_view linea) {
    // The whole normalised line must equal one of these names; beginning with one is not enough.
    std::string nombre = normalizar_nombre(linea);
    for (std::string_view tipo :
         {"!type:bank", "!type:ccard", "!type:cash", "!type:oth a", "!type:oth l"}) {
        if (nombre == tipo) {
            return true;
        }
    }
    return false;
}

// The first value that is not blank wins. After "T-12.50", a line "U-12.5000" changes nothing, but
// a "P" line with nothing after it leaves the field open for a later one.
void guardar_primero(std::string& campo, std::string_view valor) {
    if (campo.empty()) {
        campo = recortar(valor);
    }
}

// The number counts from 1 and covers only records of movement sections, since the others are
// never stored.
std::string en_registro(std::size_t numero) {
    return "Registro " + std::to_string(numero) + " del QIF: ";
}

}  // namespace

// Works in two stages. The loop cuts the text into raw records and checks only the structure; the
// passes after it settle the decimal mark, parse dates and amounts, and fix the date order before
// proposing a movement. The first problem ends the whole reading, so a file is never half
// accepted.
LecturaImportacion leer_qif(std::string_view bytes, OrdenFecha orden) {
    std::string error;
    auto texto = texto_utf8(bytes, error);
    if (!texto) {
        return lectura_fallida(error);
    }
    std::vector<RegistroQif> registros;
    RegistroQif actual;
    Seccion seccion = Seccion::ninguna;
    bool hay_movimientos = false;  // some section of money in or out
    bool abierto = false;          // a record of any section has lines and no "^" yet
    std::string_view resto = *texto;
    while (!resto.empty()) {
        // Cutting at either character handles both line endings: "\r\n" gives an extra empty line,
        // skipped below. Without a final line end, fin is npos and the rest of the text is the
        // last line.
        auto fin = resto.find_first_of("\r\n");
        std::string_view linea = recortar(resto.substr(0, fin));
        resto.remove_prefix(fin == resto.npos ? resto.size() : fin + 1);
        if (linea.empty()) {
            continue;
        }
        if (linea.front() == '!') {
            if (abierto) {
                return lectura_fallida(en_registro(registros.size() + 1) +
                                       "le falta el cierre \"^\".");
            }
            // An "!Option" or "!Clear" line leaves the current section as it was, so records after
            // it still belong to the last section opened. Other unknown headers switch to "otra",
            // which keeps their records out of the movements.
            std::string nombre = normalizar_nombre(linea);
            if (seccion_de_movimientos(linea)) {
                seccion = Seccion::movimientos;
                hay_movimientos = true;
            } else if (!nombre.starts_with("!option") && !nombre.starts_with("!clear")) {
                seccion = Seccion::otra;
            }
            continue;
        }
        if (seccion == Seccion::ninguna) {
            return lectura_fallida("El archivo no es un QIF: no empieza por una línea \"!Type:\".");
        }
        if (linea.front() == '^') {
            if (seccion == Seccion::movimientos) {
                // Checked before adding, so a file with exactly the limit is read and one more
                // record refuses it.
                if (registros.size() == LIMITE_MOVIMIENTOS_IMPORTACION) {
                    return lectura_fallida(demasiados_movimientos());
                }
                registros.push_back(std::move(actual));
            }
            // The strings were moved from and hold no dependable value; without this reset
            // guardar_primero could find old text and keep it for the next record.
            actual = RegistroQif{};
            abierto = false;
            continue;
        }
        // Set before the section is looked at, so a file cut off inside a skipped section is also
        // reported as incomplete.
        abierto = true;
        if (seccion != Seccion::movimientos) {
            continue;
        }
        std::string_view valor = linea.substr(1);
        switch (linea.front()) {
            case 'D':
                guardar_primero(actual.fecha, valor);
                break;
            case 'T':
            case 'U':  // the same amount, in some files with more decimals
                guardar_primero(actual.importe, valor);
                break;
            case 'P':
                guardar_primero(actual.beneficiario, valor);
                break;
            case 'M':
                guardar_primero(actual.memo, valor);
                break;
            default:  // check number, cleared mark, category, address, splits
                break;
        }
    }
    if (abierto) {
        return lectura_fallida("El QIF está incompleto: el último registro no termina con \"^\".");
    }
    // Reached by an empty file, or by one holding nothing but "!Option" and "!Clear" lines.
    if (seccion == Seccion::ninguna) {
        return lectura_fallida("El archivo no es un QIF: no empieza por una línea \"!Type:\".");
    }
    if (!hay_movimientos) {
        return lectura_fallida(
            "El QIF no tiene movimientos de una cuenta de banco, de tarjeta o de efectivo.");
    }

    // Everything but the order of the dates is checked first, so that the user is asked about
    // the order only of a file that can then be read.
    std::vector<std::string_view> textos_importe;
    for (std::size_t i = 0; i < registros.size(); ++i) {
        const auto& r = registros[i];
        if (r.fecha.empty() || r.importe.empty()) {
            return lectura_fallida(en_registro(i + 1) + (r.fecha.empty()
                                                             ? "falta la fecha (línea D)."
                                                             : "falta la cantidad (línea T)."));
        }
        // These are views into the strings of registros, which must not change while the decimal
        // mark is being detected.
        textos_importe.push_back(r.importe);
    }
    // One mark is settled for the whole file, from all amounts together, and then used to parse
    // each of them.
    auto decimal = detectar_decimal(textos_importe);
    if (!decimal) {
        return lectura_fallida("Las cantidades del QIF mezclan la coma y el punto decimal.");
    }
    // Both vectors run parallel to registros: position i belongs to record i + 1 in the messages.
    std::vector<FechaPartida> fechas;
    std::vector<double> importes;
    for (std::size_t i = 0; i < registros.size(); ++i) {
        const auto& r = registros[i];
        auto partida = partir_fecha(r.fecha);
        if (!partida) {
            return lectura_fallida(en_registro(i + 1) + fecha_no_valida(r.fecha));
        }
        auto importe = leer_importe(r.importe, *decimal, true);
        if (!importe) {
            return lectura_fallida(en_registro(i + 1) + importe_no_valido(r.importe));
        }
        fechas.push_back(*partida);
        importes.push_back(*importe);
    }
    LecturaImportacion lectura;
    // The function gets lectura as well, and when no order can be settled that same object goes
    // back to the caller, with no movement proposed here.
    auto orden_final = resolver_orden(fechas, orden, lectura);
    if (!orden_final) {
        return lectura;
    }
    for (std::size_t i = 0; i < registros.size(); ++i) {
        // Only now are the parts known as day, month and year, so a date that split well can still
        // fail. The failed reading then replaces lectura and the movements already added to it.
        auto fecha = fecha_iso(fechas[i], *orden_final);
        if (!fecha) {
            return lectura_fallida(en_registro(i + 1) + fecha_no_valida(registros[i].fecha));
        }
        proponer(lectura, *fecha, importes[i], {registros[i].beneficiario, registros[i].memo});
    }
    return lectura;
}

}  // namespace logica
