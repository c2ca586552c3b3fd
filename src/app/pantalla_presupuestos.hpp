#pragma once
// The budgets screen: a monthly spending limit per category for the month in view, each shown
// with how much of it has been spent, coloured green, yellow (from 80%) or red (from 100%).

namespace app {

// Clears the content area and builds the screen for the month in view.
void presupuestos();

}  // namespace app
