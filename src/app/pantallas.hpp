#pragma once
// The sidebar's navigation entries and the screens they open.
//
// Each screen arrives with its own piece of work and takes its place in NAVEGACION, or, for a
// screen without an entry of its own, in PANTALLAS_SIN_ENTRADA. An entry whose screen is not
// there yet does nothing when pressed.

#include <array>

namespace app {

using AbrirPantalla = void (*)();

struct EntradaNav {
    const char* etiqueta;  // icon, two blanks, name
    const char* pantalla;  // the builder's name, as the screen-build benchmark prints it
    AbrirPantalla abrir;   // nullptr until the screen exists
};

extern const std::array<EntradaNav, 12> NAVEGACION;

// Screens reached from inside other screens or from the sidebar's buttons: the builder's name
// and the builder (nullptr until it exists). The screen-build benchmark times these as well.
struct PantallaSinEntrada {
    const char* pantalla;
    AbrirPantalla abrir;
};
extern const std::array<PantallaSinEntrada, 4> PANTALLAS_SIN_ENTRADA;

// Index of the entry that screens without one of their own highlight.
inline constexpr int NAV_HISTORIAL = 3;
inline constexpr int NAV_EDITAR = 10;

// The Home dashboard, opened after each sign-in (app/panel_inicio.cpp).
void panel_inicio();
// The deletion screen of the sidebar's "Eliminar registro".
void eliminar_registro();

}  // namespace app
