// Desktop notifications on Windows.
//
// Toasts need the application id "Fondara" registered by the installer's Start-menu shortcut;
// until a toast service is reached, every reminder takes the way meant for a system without
// toasts: the printed line and an information box, so no reminder is lost.

#include "app/notificaciones.hpp"

#include <iostream>

#include "app/estado.hpp"

namespace app {

void _notificar_escritorio(const std::string& titulo, const std::string& mensaje) {
    std::cout << "Notificaciones de Windows no disponibles: instala las dependencias de Fondara "
                 "con su instalador (el acceso directo del menu Inicio registra la aplicacion)."
              << std::endl;
    dialogos().info(titulo, mensaje);
}

}  // namespace app
