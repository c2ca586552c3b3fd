#pragma once
// The statistics screen: the account's movements over time in four tabs, "Por dia" (daily
// line), "Por categoría" (all-time expense pie), "Por mes" (the dashboard's six-month bars,
// ending with the viewed month) and "Ranking" (the five categories with the most spending).

#include "app/canvas_grafica.hpp"
#include "tk/widget.hpp"

namespace app {

void estadisticas();

void mostrar_grafica(const CanvasGrafica& grafica);
void mostrar_gastos_por_categoria(const CanvasGrafica& grafica);
void mostrar_ranking_categorias(const tk::Widget& parent);

}  // namespace app
