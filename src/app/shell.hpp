#pragma once
// The application shell shown while an account is signed in: sidebar with the brand, the
// navigation entries and two action buttons; top bar with greeting and balance; and the
// scrollable content area where one screen at a time is built.
//
// Screen protocol, for every screen when opened: limpiar_frame(), resaltar_nav(its index),
// encabezado_seccion(frame, title, subtitle), then its content into frame, top to bottom.

#include <string>

#include "tk/widget.hpp"

namespace app {

// Builds the shell (once) and answers its outer frame, placed.
tk::Widget construir_shell();
// After a sign-in: hides the sign-in container, shows the shell, refreshes the top bar, opens
// the Home dashboard and brings the window forward.
void mostrar_app();
void ocultar_app();
// Highlights entry `indice_activo`; an index outside the entries highlights none.
void resaltar_nav(int indice_activo);
// Destroys the current screen's widgets. When the screen built next leaves the keyboard focus
// nowhere inside the content frame, enfocar_pantalla runs once it is built.
void limpiar_frame();
// Gives the focus to the screen's first field or, without one, keeps it where it is visible or
// gives it to the highlighted navigation entry.
void enfocar_pantalla();
tk::Widget encabezado_seccion(const tk::Widget& parent, const std::string& titulo,
                              const std::string& subtitulo = "");
// "Hola, {nombre}" and "Saldo actual:  {saldo}" for the signed-in account.
void refrescar_topbar();
// Scrolls the content area as a wheel event of `delta` asks (see unidades_rueda).
void desplazar_contenido(int unidades);
// Shows the greeting whole, or shortened with "…" so that the balance beside it shows whole.
void ajustar_saludo();
// The application-wide wheel handler and focus follower, for the sign-in screen and the shell
// (idempotent): the wheel scrolls the sidebar or the sign-in screen when the pointer is over
// them and the content area otherwise, drop-down lists included (the wheel never changes their
// choice); a control inside a scrolling column that takes the keyboard focus is scrolled into
// view.
void ligar_columnas(tk::Interprete& tk);

}  // namespace app
