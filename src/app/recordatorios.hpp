#pragma once
// The reminders of the reminders account: at 20:00 when no expense was recorded that day, and
// whenever recurring payments are due. One check a minute on the GUI thread, on the program's
// clock. Each reminder comes at most once per account and day (its key is the pair of both),
// so a change of account in the day makes both eligible again.

namespace app {

// Notifies the account's due payments once a day: the first three, the count of the rest.
void notificar_pagos_vencidos();

// The daily expense check from 20:00, then the due payments; arms itself again one minute
// later, also when a check fails.
void revisar_recordatorio_diario();

}  // namespace app
