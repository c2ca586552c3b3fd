#pragma once
// The account's data as one XLSX workbook: summary, categories, movements, products and
// inventory movements.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace logica {

// Writes the workbook to `ruta` (default "reporte_cuenta_{cuenta_id}.xlsx" in the working
// folder), replacing the file only once the new one is complete. Every list is read in one
// read transaction; a store failure fails the export rather than writing empty sheets. No
// value, after printing "Error al exportar Excel: ...", on any failure.
std::optional<std::string> exportar_reporte_excel(
    std::int64_t cuenta_id, const std::optional<std::filesystem::path>& ruta = std::nullopt);

}  // namespace logica
