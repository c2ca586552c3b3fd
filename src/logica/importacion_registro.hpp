#pragma once
// Bringing the movements of a bank statement or of invoices into an account: the preview that
// marks duplicates and suggests categories, and the import that records the chosen rows.
//
// File references are kept per account in `referencias_importadas` (reference in its stored
// form, id of the movement it created), so a file imported twice adds nothing the second time. An
// import only adds: no existing movement is ever changed or deleted by it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conexion/sqlite.hpp"
#include "logica/importacion_propuesta.hpp"
#include "logica/movimientos.hpp"

namespace logica {

// Time of day given to imported movements: a statement dates its rows by day only.
inline constexpr const char* HORA_MOVIMIENTO_IMPORTADO = "00:00:00";

// One row of the preview: a proposal that is not a certain duplicate.
struct FilaVistaPrevia {
    std::size_t indice = 0;  // position of the proposal in the list previewed
    MovimientoPropuesto propuesta;
    std::optional<Movimiento> posible_duplicado;  // the existing movement it may repeat
    std::optional<std::int64_t> categoria_id;     // suggested category, if any
    std::string categoria_nombre;                 // its name; "" without one
    bool marcada = true;                          // ticked unless a possible duplicate
};

struct VistaPrevia {
    std::vector<FilaVistaPrevia> filas;  // file order
    std::size_t duplicados_seguros = 0;  // proposals left out: reference already known
};

// Compares the proposals with the account's ledger. No value, after printing
// "Error al previsualizar importacion: ...", on a database error.
std::optional<VistaPrevia> previsualizar_importacion(
    std::int64_t cuenta_id, const std::vector<MovimientoPropuesto>& propuestas);

// A row the user ticked, with the category chosen for it (none for no category) and, when the
// file holds several statements, the wallet chosen for its statement (none: the import's).
struct MovimientoAImportar {
    MovimientoPropuesto propuesta;
    std::optional<std::int64_t> categoria_id;
    std::optional<std::int64_t> cartera_id = std::nullopt;
};

struct ResultadoImportacion {
    bool exito = false;
    std::size_t importados = 0;
    std::size_t omitidos = 0;  // duplicates left out
    std::string mensaje;       // Spanish reason when refused or failed; "" on success
};

// Called as rows are recorded: rows done, rows in all.
using ProgresoImportacion = std::function<void(std::size_t, std::size_t)>;

// Records `filas` in the wallet (the account's first wallet when none is given), or each row in
// its own, in one transaction: each amount must pass the amount rule, each kind be "ingreso" or
// "egreso" and each date a real "YYYY-MM-DD"; the movement is dated that day at
// HORA_MOVIMIENTO_IMPORTADO and named DESCRIPCION_SIN_TEXTO when its description is empty. A row
// whose stored reference (referencia_guardada) the account already has (stored meanwhile, or
// repeated among `filas`) is left out and counted with `omitidos_previos` in `omitidos`. Any
// refusal or failure records nothing. A category that is not one of the account's is recorded as
// none.
ResultadoImportacion importar_movimientos(std::int64_t cuenta_id,
                                          std::optional<std::int64_t> cartera_id,
                                          const std::vector<MovimientoAImportar>& filas,
                                          std::size_t omitidos_previos = 0,
                                          const ProgresoImportacion& progreso = {});

// "N movimientos importados, M duplicados omitidos".
std::string resumen_importacion(const ResultadoImportacion& resultado);

// A description reduced to its letters and digits, accents removed and case folded, so that
// "Café Ñandú #12" and "CAFE NANDU 12" give the same key.
std::string clave_descripcion(std::string_view descripcion);

// The column mapping the user confirmed for a CSV header, remembered per account and header
// key. No value when none was kept or on a database error; false when it cannot be stored.
std::optional<std::string> mapeo_csv_recordado(std::int64_t cuenta_id, const std::string& cabecera);
bool recordar_mapeo_csv(std::int64_t cuenta_id, const std::string& cabecera,
                        const std::string& mapeo);

// The account's stored references, inside the caller's transaction (the backup reads and
// writes them with the rest of the account).
struct ReferenciaImportada {
    std::string referencia;
    std::optional<std::int64_t> movimiento_id;
};
std::vector<ReferenciaImportada> _leer_referencias(conexion::CursorSQLite& cursor,
                                                   std::int64_t cuenta_id);
// Replaces the account's references with `referencias`; a reference given twice is kept once.
void _reemplazar_referencias(conexion::CursorSQLite& cursor, std::int64_t cuenta_id,
                             const std::vector<ReferenciaImportada>& referencias);

}  // namespace logica
