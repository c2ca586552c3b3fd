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
//
// References are unique per account of the file: one download may hold a checking account and
// a card that both number their movements "1", "2", ... Their stored form therefore names the
// account (see referencia_guardada). Movements imported before accounts were told apart kept
// the bare identifier; those references still count, as told at marcar_duplicados_seguros.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "logica/importacion_propuesta.hpp"
#include "logica/movimientos.hpp"

namespace logica {

inline constexpr int DIAS_POSIBLE_DUPLICADO = 3;

// Joins the account the file names and the identifier in a stored reference. The readers
// turn control characters into blanks, so no bare identifier ever holds it.
inline constexpr char SEPARADOR_REFERENCIA = '\x1f';

// The reference a proposal is stored and compared under: its identifier alone when the file
// names no account for it, else the account, SEPARADOR_REFERENCIA and the identifier. No value
// when it has no reference.
std::optional<std::string> referencia_guardada(const MovimientoPropuesto& propuesta);

// The account's stored references, each with the day ("YYYY-MM-DD") of the movement it
// created; "" when that movement is gone.
using ReferenciasGuardadas = std::unordered_map<std::string, std::string>;

// For each proposal: true when its stored reference is one of `guardadas` or appeared on an
// earlier proposal of the list. A proposal whose account the file names also meets the bare
// identifier stored by earlier imports: that one marks it too, unless the list holds the same
// identifier under another account as well; then it marks the rows dated as the movement it
// created, or all of them when that movement is gone or none has its date. Proposals without
// a reference are never certain duplicates.
std::vector<bool> marcar_duplicados_seguros(const std::vector<MovimientoPropuesto>& propuestas,
                                            const ReferenciasGuardadas& guardadas);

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
