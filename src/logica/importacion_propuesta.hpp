#pragma once
// A movement read from an imported file (bank statement or electronic invoice), as the readers
// propose it and before the user confirms it. Readers fill it; duplicate detection and the import
// itself take it as it is.

#include <optional>
#include <string>

namespace logica {

struct MovimientoPropuesto {
    std::string fecha;        // "YYYY-MM-DD", a real calendar date
    std::string descripcion;  // name or memo as the file gives it, UTF-8, trimmed
    double cantidad = 0.0;    // always above zero; the kind carries the sign
    std::string tipo;         // "ingreso" or "egreso"
    // The file's own identifier of the movement (OFX FITID, invoice UUID); none when the format
    // has no such identifier (QIF, CSV).
    std::optional<std::string> referencia;
    // The account the file names for the movement's statement (OFX ACCTID); "" when it names
    // none. A file's references are unique within one of its accounts, not across the file.
    std::string cuenta_archivo{};
    bool operator==(const MovimientoPropuesto&) const = default;
};

}  // namespace logica
