#pragma once
// The Home dashboard (panel_inicio, declared with the navigation table): the viewed month's
// income, expenses and balance against the month before, the money available today, the savings
// rate and the spending projection, the six-month chart, the month's expenses by category with
// their movements, budget warnings and the newest movements.

#include <chrono>
#include <string>

#include "app/canvas_grafica.hpp"
#include "tk/widget.hpp"

namespace app {

// The comparison line under a figure card: "+12.5% vs. mes anterior", "Nuevo vs. mes
// anterior", "Sin cambios vs. mes anterior". The change is measured against the absolute value
// of the previous month, so a rise from a negative balance reads as a rise.
std::string _variacion_texto(double actual, double anterior);

// The six months ending with the viewed month, drawn into `grafica`.
void mostrar_totales_por_mes(const CanvasGrafica& grafica);

// The month's expenses by category: pie, table of every category and, for the selected line,
// its movements. Built into `parent`.
void mostrar_gastos_mes(const tk::Widget& parent, std::chrono::year_month_day mes);

}  // namespace app
