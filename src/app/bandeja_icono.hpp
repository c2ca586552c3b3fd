#pragma once
// What a tray icon (StatusNotifierItem or XEmbed) asks of the tray that owns it. Every call is
// made on the tray thread, which runs GLib's default main context.

#include <cairo.h>

#include <functional>
#include <memory>

namespace app {

struct CerrarSuperficie {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Superficie = std::unique_ptr<cairo_surface_t, CerrarSuperficie>;

// The start-at-login switch the tray's toggle calls (see fijar_configurar_inicio).
std::function<void(bool)>& configurar_inicio_bandeja();

// The tray image as cairo draws it (ARGB32, premultiplied, LADO_IMAGEN_BANDEJA square).
Superficie dibujar_imagen_bandeja();

// Where an icon stands, as its owner hears it.
enum class SituacionIcono {
    sin_respuesta,  // still asking
    imposible,      // its bus or display cannot be reached
    sin_anfitrion,  // it runs, but nothing on the desktop shows it
    visible,        // a host shows it
};

class DuenoIcono {
  public:
    virtual ~DuenoIcono() = default;
    // The default item ("Abrir Fondara"), also what a click on the icon does.
    virtual void abrir() = 0;
    // "Salir".
    virtual void salir() = 0;
    // "Iniciar con Windows": switches start at login; the icons' check marks follow.
    virtual void cambiar_inicio() = 0;
    virtual bool inicio_habilitado() const = 0;
    // A tray without a menu of its own: shows ours at (x, y) on the screen.
    virtual void menu_en(int x, int y) = 0;
    virtual void informar_sni(SituacionIcono situacion) = 0;
    virtual void informar_xembed(SituacionIcono situacion) = 0;
};

}  // namespace app
