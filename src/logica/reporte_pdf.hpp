#pragma once
// The account's summary as a PDF document: business name (and logo), the account's name, its
// balance and totals, and a table of all its movements.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace logica {

// Writes the report to `ruta` (default "reporte_cuenta_{cuenta_id}.pdf" in the working
// folder), replacing the file only once the new one is complete. No value, silently, when the
// account does not exist; no value after printing "Error al exportar reporte PDF: ..." when
// the store, the logo or the file fails.
std::optional<std::string> exportar_reporte_pdf(
    std::int64_t cuenta_id, const std::optional<std::filesystem::path>& ruta = std::nullopt);

}  // namespace logica
