#pragma once
// Cash cut: the income and the expense movements of a span of days, with their totals and the
// net, as a PDF document or an XLSX workbook. Transfers between wallets are left out.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace logica {

// `desde` and `hasta` are "YYYY-MM-DD", both days included; they are not checked, and a text
// that is no date selects nothing. Without `ruta` the file is
// "corte_caja_{cuenta_id}_{desde}_a_{hasta}.pdf" (or .xlsx) in the working folder. Each answers
// the path written, or no value: silently when the account does not exist, after printing
// "Error al exportar corte de caja PDF: ..." (or "... Excel: ...") when the file cannot be
// written. An existing file is replaced only once the new one is complete.
std::optional<std::string> exportar_corte_caja_pdf(
    std::int64_t cuenta_id, const std::string& desde, const std::string& hasta,
    const std::optional<std::filesystem::path>& ruta = std::nullopt);
std::optional<std::string> exportar_corte_caja_excel(
    std::int64_t cuenta_id, const std::string& desde, const std::string& hasta,
    const std::optional<std::filesystem::path>& ruta = std::nullopt);

}  // namespace logica
