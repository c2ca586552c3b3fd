/*
 * Reads a file the user picked into an ArchivoLeido, and turns a CSV table into movements once its
 * columns are known. The bytes are loaded whole, the format is detected from content and name, and
 * the matching reader runs. OFX, QIF and CFDI readings end in one shared step that moves out
 * movements and statements or copies the error. CSV stops at the table, which movimientos_csv
 * takes later with the column mapping. When a reader cannot tell day from month, the user is asked
 * and the same data is read again.
 */
#include "app/importar_extracto_archivos.hpp"

#include <fstream>
#include <iterator>
#include <system_error>

#include "app/estado.hpp"
#include "plataforma/archivos.hpp"

namespace app {
namespace {

constexpr const char* kTituloOrden = "Orden de las fechas";

// The user's order for dates written both ways: yes is day first.
logica::OrdenFecha preguntar_orden(const std::string& nombre, const std::string& pregunta) {
    std::string texto =
        nombre + ": " + pregunta + "\n\n¿Están escritas como día/mes/año? (No: mes/día/año)";
    return dialogos().si_no(kTituloOrden, texto) ? logica::OrdenFecha::dia_mes
                                                 : logica::OrdenFecha::mes_dia;
}

std::optional<std::string> leer_bytes(const std::filesystem::path& ruta, std::string& error) {
    // With an error code, a missing path or a directory ends as a message for the user, not as an
    // exception.
    std::error_code ec;
    auto tamano = std::filesystem::file_size(ruta, ec);
    if (ec) {
        error = "No se pudo leer el archivo.";
        return std::nullopt;
    }
    // A file of exactly the limit still passes; one byte more is refused.
    if (tamano > logica::LIMITE_ARCHIVO_IMPORTACION) {
        error = "El archivo es demasiado grande para importarlo.";
        return std::nullopt;
    }
    std::ifstream archivo(ruta, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(archivo), std::istreambuf_iterator<char>()};
    // A file that could not be opened has its fail flag set without end of file, so it is reported
    // here and not taken for an empty one.
    if (!archivo && !archivo.eof()) {
        error = "No se pudo leer el archivo.";
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

ArchivoLeido leer_archivo_importacion(const std::filesystem::path& ruta) {
    ArchivoLeido leido;
    leido.nombre = plataforma::texto_ruta(ruta.filename());
    auto bytes = leer_bytes(ruta, leido.error);
    if (!bytes) {
        return leido;
    }
    logica::LecturaImportacion lectura;
    switch (logica::detectar_formato(*bytes, leido.nombre)) {
        case logica::FormatoImportacion::ofx:
            lectura = logica::leer_ofx(*bytes);
            break;
        case logica::FormatoImportacion::qif:
            lectura = logica::leer_qif(*bytes);
            // The first reading carries the question for the user in its error field. The second
            // starts again from the same bytes, and its result replaces the first one entirely.
            if (lectura.pide_orden_fecha) {
                lectura = logica::leer_qif(*bytes, preguntar_orden(leido.nombre, lectura.error));
            }
            break;
        case logica::FormatoImportacion::cfdi:
            lectura = logica::leer_cfdi(*bytes);
            break;
        // Returns without touching lectura, so movimientos and extractos stay empty and the caller
        // tells a CSV file by csv being set.
        case logica::FormatoImportacion::csv: {
            auto tabla = logica::leer_tabla_csv(*bytes);
            if (tabla.leida()) {
                leido.csv = std::move(tabla.tabla);
            } else {
                leido.error = tabla.error;
            }
            return leido;
        }
        case logica::FormatoImportacion::desconocido:
            leido.error = "No es un extracto OFX, QIF o CSV ni una factura CFDI.";
            return leido;
    }
    if (lectura.leida()) {
        leido.movimientos = std::move(lectura.movimientos);
        leido.extractos = std::move(lectura.extractos);
    } else {
        leido.error = lectura.error;
    }
    return leido;
}

logica::LecturaImportacion movimientos_csv(const logica::TablaCsv& tabla, logica::MapeoCsv& mapeo) {
    auto lectura = logica::aplicar_mapeo_csv(tabla, mapeo);
    if (lectura.pide_orden_fecha) {
        // The answer is written into the caller's mapeo, so it remains there after this call.
        mapeo.orden = preguntar_orden("CSV", lectura.error);
        lectura = logica::aplicar_mapeo_csv(tabla, mapeo);
    }
    return lectura;
}

}  // namespace app
