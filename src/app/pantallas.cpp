/*
 * Fills the two tables that tie screen names to the functions that build them. The sidebar makes
 * one button per NAVEGACION entry, in this order, and resaltar_nav finds a button by its position,
 * so inserting or moving an entry means bringing NAV_HISTORIAL, NAV_EDITAR and NAV_PERFIL into
 * line.
 */
#include "app/pantallas.hpp"

#include "app/categorias.hpp"
#include "app/cuentas_carteras.hpp"
#include "app/editar.hpp"
#include "app/estadisticas.hpp"
#include "app/historial.hpp"
#include "app/importar_extracto.hpp"
#include "app/ingreso_egreso.hpp"
#include "app/pantalla_metas_ahorro.hpp"
#include "app/pantalla_pagos_recurrentes.hpp"
#include "app/pantalla_presupuestos.hpp"
#include "app/perfil.hpp"
#include "app/shell.hpp"

namespace app {

// One line per entry, so that each screen fills in its own line.
const std::array<EntradaNav, 12> NAVEGACION = {{
    {"🏠  Inicio", "panel_inicio", &panel_inicio},
    {"⬆  Ingreso", "ingreso", &ingreso},
    {"⬇  Egreso", "egreso", &egreso},
    {"📄  Historial", "historial", &historial},
    {"📊  Estadísticas", "estadisticas", &estadisticas},
    {"💸  Presupuestos", "presupuestos", &presupuestos},
    {"🏦  Cuentas", "cuentas_carteras", &cuentas_carteras},
    {"🔁  Pagos recurrentes", "pagos_recurrentes", &pagos_recurrentes},
    {"🎯  Metas de ahorro", "metas_ahorro", &metas_ahorro},
    {"🏷  Categorías", "agregar_categoria", &agregar_categoria},
    {"⚙  Editar", "editar", &editar},
    {"👤  Perfil", "entrarPerfil", &entrarPerfil},
}};

// The count must agree with the declaration in the header; a count larger than the list would
// leave trailing entries with null names and builders.
const std::array<PantallaSinEntrada, 4> PANTALLAS_SIN_ENTRADA = {{
    {"eliminar_registro", &eliminar_registro},
    {"ventanaEditarCuenta", &ventanaEditarCuenta},
    {"ventanaEditarMovimientos", &ventanaEditarMovimientos},
    {"importar_extracto", &importar_extracto},
}};

}  // namespace app
