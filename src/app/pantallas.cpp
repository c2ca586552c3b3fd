#include "app/pantallas.hpp"

#include "app/shell.hpp"

namespace app {

const std::array<EntradaNav, 12> NAVEGACION = {{
    {"🏠  Inicio", &panel_inicio},
    {"⬆  Ingreso", nullptr},
    {"⬇  Egreso", nullptr},
    {"📄  Historial", nullptr},
    {"📊  Estadísticas", nullptr},
    {"💸  Presupuestos", nullptr},
    {"🏦  Cuentas", nullptr},
    {"🔁  Pagos recurrentes", nullptr},
    {"🎯  Metas de ahorro", nullptr},
    {"🏷  Categorías", nullptr},
    {"⚙  Editar", nullptr},
    {"👤  Perfil", nullptr},
}};

void panel_inicio() {
    limpiar_frame();
    resaltar_nav(0);
}

void eliminar_registro() {}

}  // namespace app
