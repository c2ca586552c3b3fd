#pragma once
// The sign-in container: a brand block and one card showing the sign-in, registration or
// administrator reset form. Built once, then hidden and shown; the card's content is rebuilt
// each time a form is shown.

#include "tk/widget.hpp"

namespace app {

tk::Widget construir_auth_shell();
// Builds the container on first use, otherwise shows it again filling the window.
void mostrar_auth();
void ocultar_auth();
void limpiar_auth_card();

void Iniciar_sesion();
void Registrarse();
void modo_administrador();

void iniciar_sesion_fin();
void fin_registro();
void restablecer_contrasena_admin_fin();
void mostrar_info_soporte();

}  // namespace app
