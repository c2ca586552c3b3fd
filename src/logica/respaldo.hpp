#pragma once
// The backup file: one account's data as JSON, written and read back into any account.
//
// The file is one JSON object, two-space indented, UTF-8 with non-ASCII characters as they
// are, without a final line break. Besides the members every backup has always carried, the
// writer adds a few that older files lack and that the reader honours when present:
//   movimientos[].ticket_id              the sale ticket of a movement (only when it has one)
//   pagos_recurrentes[].activo           false for a paused payment (only when paused)
//   productos[].lotes                    the product's lots: cantidad, fecha_caducidad,
//                                        fecha_ingreso, costo
//   movimientos_inventario[].producto_id, unidad, ticket_id, costo_real
//   referencias_importadas               the file references of imported statements:
//                                        referencia, movimiento_id (only when there are any)
// A file without them reads as before: payments active, no ticket ids, each product one lot
// holding its stock, and no references of imported statements.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace logica {

// Writes the account's backup to `ruta` (default "backup_cuenta_{cuenta_id}.json" in the
// working folder), replacing the file only once the new one is complete. Answers the path
// written; no value, after printing "Error al exportar respaldo: ...", when any read of the
// store or the write fails.
std::optional<std::string> exportar_backup(
    std::int64_t cuenta_id, const std::optional<std::filesystem::path>& ruta = std::nullopt);

// Writes the backup into backups_automaticos beside datos.db as
// backup_cuenta_{cuenta_id}_{YYYYMMDD_HHMMSS}.json (local time); old ones are kept.
std::optional<std::string> guardar_respaldo_automatico(std::int64_t cuenta_id);

// Replaces the account's data with the file's, in one transaction: first an automatic backup
// of the account is written (the import does not start without it), then the file is checked
// and loaded. False, with "Error al importar respaldo: ..." printed and the account unchanged,
// on any failure.
bool importar_backup(std::int64_t cuenta_id, const std::filesystem::path& ruta);

// The reader of importar_backup over text in memory, without the automatic backup first.
bool _importar_respaldo(std::int64_t cuenta_id, std::string_view contenido);

}  // namespace logica
