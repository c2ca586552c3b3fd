#pragma once
// The import screen: bank statements (OFX, QIF, CSV) and electronic invoices (CFDI) brought
// into the signed-in account, with a preview that leaves out what was imported before and
// leaves unticked what may already be in the ledger. Opened from the history's
// "Importar extracto"; it highlights the history's entry.

namespace app {

void importar_extracto();

}  // namespace app
