#include "app/pantallas.hpp"

#include "app/pantalla_metas_ahorro.hpp"
#include "app/pantalla_pagos_recurrentes.hpp"
#include "app/pantalla_presupuestos.hpp"
#include "app/shell.hpp"

namespace app {

// One line per entry, so that each screen fills in its own line.
const std::array<EntradaNav, 12> NAVEGACION = {{
    {"🏠  Inicio", "panel_inicio", &panel_inicio},
    {"⬆  Ingreso", "ingreso", nullptr},
    {"⬇  Egreso", "egreso", nullptr},
    {"📄  Historial", "historial", nullptr},
    {"📊  Estadísticas", "estadisticas", nullptr},
    {"💸  Presupuestos", "presupuestos", &presupuestos},
    {"🏦  Cuentas", "cuentas_carteras", nullptr},
    {"🔁  Pagos recurrentes", "pagos_recurrentes", &pagos_recurrentes},
    {"🎯  Metas de ahorro", "metas_ahorro", &metas_ahorro},
    {"🏷  Categorías", "agregar_categoria", nullptr},
    {"⚙  Editar", "editar", nullptr},
    {"👤  Perfil", "entrarPerfil", nullptr},
}};

const std::array<PantallaSinEntrada, 3> PANTALLAS_SIN_ENTRADA = {{
    {"eliminar_registro", nullptr},
    {"ventanaEditarCuenta", nullptr},
    {"ventanaEditarMovimientos", nullptr},
}};

void panel_inicio() {
    limpiar_frame();
    resaltar_nav(0);
}

void eliminar_registro() {}

}  // namespace app
