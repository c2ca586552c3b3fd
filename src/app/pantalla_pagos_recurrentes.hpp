#pragma once
// The recurring payments screen: incomes and expenses that repeat every week, every fourteen
// days or every month, the estimate of the fixed monthly expenses, and the confirmation that
// turns a due payment into a real movement.

namespace app {

// Clears the content area and builds the screen.
void pagos_recurrentes();

}  // namespace app
