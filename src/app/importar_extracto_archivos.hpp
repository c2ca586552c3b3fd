#pragma once
// Turning the files the user chose into proposed movements: each read whole, placed by its
// format and handed to that format's reader. The QIF day/month question is asked here; a CSV
// file comes back as its table, for the screen's column step.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "logica/importacion_lectores.hpp"

namespace app {

struct ArchivoLeido {
    std::string nombre;  // the file's name, for messages
    std::vector<logica::MovimientoPropuesto> movimientos;
    std::vector<logica::ExtractoOfx> extractos;  // an OFX file: its statements
    std::optional<logica::TablaCsv> csv;         // a CSV file: its movements wait for the columns
    std::string error;  // Spanish reason the file gave nothing; "" when read
};

// Reads one file. Files above the readers' size limit are refused before being read.
ArchivoLeido leer_archivo_importacion(const std::filesystem::path& ruta);

// The movements of a CSV table under `mapeo`; asks the user the day/month order when the
// dates can be read both ways. The reader's message when they cannot be read.
logica::LecturaImportacion movimientos_csv(const logica::TablaCsv& tabla, logica::MapeoCsv& mapeo);

}  // namespace app
