// The import's own tables: the references of imported rows and the remembered CSV mappings.
#include "logica/importacion_registro.hpp"
#include "logica/llamada.hpp"

namespace logica {

// Rows come back ordered by id, and an account without references gives an empty vector.
// entero_opt lets a reference stand without a movement.
std::vector<ReferenciaImportada> _leer_referencias(CursorSQLite& cursor, std::int64_t cuenta_id) {
    std::vector<ReferenciaImportada> referencias;
    cursor.execute(
        "SELECT referencia, movimiento_id FROM referencias_importadas WHERE cuenta_id = %s "
        "ORDER BY id",
        {cuenta_id});
    while (auto fila = cursor.fetchone()) {
        referencias.push_back({(*fila)[0].texto(), (*fila)[1].entero_opt()});
    }
    return referencias;
}

// Neither the DELETE nor the INSERTs are committed here. The caller has to keep them in one
// transaction, or a failure halfway leaves the account with only part of its references.
void _reemplazar_referencias(CursorSQLite& cursor, std::int64_t cuenta_id,
                             const std::vector<ReferenciaImportada>& referencias) {
    cursor.execute("DELETE FROM referencias_importadas WHERE cuenta_id = %s", {cuenta_id});
    for (const auto& r : referencias) {
        // OR IGNORE skips a row that breaks a uniqueness rule of the table, so the loop goes on
        // and the row already there stays.
        cursor.execute(
            "INSERT OR IGNORE INTO referencias_importadas (cuenta_id, referencia, movimiento_id) "
            "VALUES (%s, %s, %s)",
            {cuenta_id, r.referencia, r.movimiento_id});
    }
}

std::optional<std::string> mapeo_csv_recordado(std::int64_t cuenta_id,
                                               const std::string& cabecera) {
    return operacion("leer mapeo de columnas", std::optional<std::string>{}, [&](Transaccion& t) {
        // Account and header are the pair that recordar_mapeo_csv uses as its conflict key, so one
        // row at most can match.
        auto fila = t.execute("SELECT mapeo FROM mapeos_csv WHERE cuenta_id = %s AND cabecera = %s",
                              {cuenta_id, cabecera})
                        .fetchone();
        return fila ? std::optional((*fila)[0].texto()) : std::nullopt;
    });
}

bool recordar_mapeo_csv(std::int64_t cuenta_id, const std::string& cabecera,
                        const std::string& mapeo) {
    return operacion("guardar mapeo de columnas", false, [&](Transaccion& t) {
        // excluded.mapeo is the value this INSERT brought: a second mapping for the same account
        // and header overwrites the first.
        t.execute(
            "INSERT INTO mapeos_csv (cuenta_id, cabecera, mapeo) VALUES (%s, %s, %s) "
            "ON CONFLICT (cuenta_id, cabecera) DO UPDATE SET mapeo = excluded.mapeo",
            {cuenta_id, cabecera, mapeo});
        // True is returned only once the commit has gone through.
        t.commit();
        return true;
    });
}

}  // namespace logica
