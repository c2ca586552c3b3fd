#pragma once
// Telling which proposed movements of an imported file are already in the ledger.
//
// Two kinds of duplicate: a certain one, whose file reference (OFX FITID, invoice UUID) the
// account already stored, or which repeats a reference earlier in the same file; and a possible
// one, which has the kind and the exact amount of an existing movement dated within
// DIAS_POSIBLE_DUPLICADO days of it. Each existing movement backs at most one possible duplicate,
// so two equal weekly debits in a file stay two rows when the ledger holds only one of them.
// A proposal that carries a reference is never a possible duplicate of a movement imported with
// another reference: the bank told the two apart.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "logica/importacion_propuesta.hpp"
#include "logica/movimientos.hpp"

namespace logica {

inline constexpr int DIAS_POSIBLE_DUPLICADO = 3;

// For each proposal: true when its reference is one of `guardadas` or appeared on an earlier
// proposal of the list. Proposals without a reference are never certain duplicates.
std::vector<bool> marcar_duplicados_seguros(const std::vector<MovimientoPropuesto>& propuestas,
                                            const std::unordered_set<std::string>& guardadas);

// For each proposal, the index in `existentes` of the movement it possibly repeats, or none.
// Proposals marked in `excluidas` (same size as `propuestas`) take part in nothing. Pairs are
// claimed closest dates first (then file order, then lower movement id), one movement per
// proposal and one proposal per movement. Existing rows of other kinds than "ingreso" and
// "egreso", or with unreadable dates, never match. `con_referencia` holds the ids of existing
// movements that were imported with a reference; proposals with a reference pass them over.
std::vector<std::optional<std::size_t>> emparejar_posibles_duplicados(
    const std::vector<MovimientoPropuesto>& propuestas, const std::vector<bool>& excluidas,
    const std::vector<Movimiento>& existentes,
    const std::unordered_set<std::int64_t>& con_referencia);

}  // namespace logica
