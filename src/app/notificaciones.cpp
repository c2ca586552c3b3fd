/*
 * Tries the desktop's notification service first and falls back to a message box with the same
 * text, using a service object made anew for each notification.
 */
#include "app/notificaciones.hpp"

#include <iostream>

#include "app/estado.hpp"

namespace app {

void notificar_por(AvisosDelSistema& avisos, const std::string& titulo,
                   const std::string& mensaje) {
    if (!avisos.disponible()) {
        std::cout << avisos.linea_no_disponible() << std::endl;
        dialogos().info(titulo, mensaje);
        return;
    }
    // A value here is the reason for a failure; an empty optional means it was shown.
    if (std::optional<std::string> fallo = avisos.mostrar(titulo, mensaje)) {
        std::cout << "No se pudo mostrar una notificacion de Windows: " << *fallo << std::endl;
        dialogos().advertencia(titulo, mensaje);
    }
}

void _notificar_escritorio(const std::string& titulo, const std::string& mensaje) {
    notificar_por(*avisos_del_sistema(), titulo, mensaje);
}

}  // namespace app
