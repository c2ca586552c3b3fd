#pragma once
// The charts of the dashboard and the statistics screen, built into a figure from the rows of
// the statistics queries. No window: the screens show the figures through CanvasGrafica.

#include <chrono>
#include <vector>

#include "graficas/figura.hpp"
#include "logica/estadisticas.hpp"

namespace app {

// Slices a pie shows by name; the rest share one more slice "Otros".
inline constexpr std::size_t PORCIONES_CON_NOMBRE = 6;

// How many months the income and expense bars show.
inline constexpr int MESES_GRAFICA = 6;

// Income and expense bars of the six months ending with `ultimo`, or "No hay movimientos
// registrados" when all of them are zero.
void grafica_totales_por_mes(graficas::Figura& figura,
                             const std::vector<logica::TotalesMes>& totales,
                             std::chrono::year_month_day ultimo);

// The month's expenses by category (dashboard), or "Sin gastos registrados este mes".
void grafica_gastos_mes(graficas::Figura& figura,
                        const std::vector<logica::TotalCategoriaId>& filas);

// All-time expenses by category (statistics), or "No hay gastos registrados".
void grafica_gastos_por_categoria(graficas::Figura& figura,
                                  const std::vector<logica::TotalCategoria>& filas);

// The daily line; without days an empty surface.
void grafica_por_dia(graficas::Figura& figura, const std::vector<logica::TotalDia>& dias);

}  // namespace app
