#pragma once
// The database schema and its upgrades.

namespace logica {

// Creates every missing table and column, upgrades older layouts, gives every account a wallet
// and its movements and recurring payments a wallet, then hashes any plain-text password.
// The table and data changes run in one transaction: a run that fails half-way leaves the
// database as it was, so the one-time lots backfill is never lost. Database and file-system
// errors reach the caller.
void comprobar_tablas();

}  // namespace logica
