#pragma once
// The statistics screen: the account's movements over time in four tabs, "Por dia" (daily
// line), "Por categoría" (all-time expense pie), "Por mes" (the dashboard's six-month bars,
// ending with the viewed month) and "Ranking" (the five categories with the most spending).

#include <vector>

#include "app/canvas_grafica.hpp"
#include "logica/estadisticas.hpp"
#include "tk/widget.hpp"

namespace app {

void estadisticas();

void mostrar_grafica(const CanvasGrafica& grafica);
// Both read the account's all-time expenses by category, or take rows already read.
void mostrar_gastos_por_categoria(const CanvasGrafica& grafica);
void mostrar_gastos_por_categoria(const CanvasGrafica& grafica,
                                  const std::vector<logica::TotalCategoria>& filas);
void mostrar_ranking_categorias(const tk::Widget& parent);
void mostrar_ranking_categorias(const tk::Widget& parent,
                                const std::vector<logica::TotalCategoria>& filas);

}  // namespace app
