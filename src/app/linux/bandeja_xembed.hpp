#pragma once
// The tray icon as an XEmbed client of the X11 system tray (the owner of _NET_SYSTEM_TRAY_S<n>),
// for desktops without a StatusNotifierWatcher. It speaks XCB on a display connection of its
// own, watched from the tray thread's GLib main context: XCB hands errors back as values, where
// Xlib would call a handler that is global to the process and owned by Tk. The icon draws the
// tray image itself; a left click is the default item, a right click asks for the menu.
// Made, used and destroyed on the tray thread.

#include <glib.h>
#include <xcb/xcb.h>

#include <cstdint>

#include "app/bandeja_icono.hpp"

namespace app {

class IconoXembed {
  public:
    // Connects to $DISPLAY; tells its owner "imposible" when it cannot.
    explicit IconoXembed(DuenoIcono& dueno);
    ~IconoXembed();
    IconoXembed(const IconoXembed&) = delete;
    IconoXembed& operator=(const IconoXembed&) = delete;

    // Docks in the tray now, or as soon as a tray manager appears; idempotent.
    void acoplar();
    // Leaves the tray (another way shows the icon).
    void retirar();

  private:
    static gboolean al_leer(gint, GIOCondition, gpointer datos);
    void atender();
    void procesar(const xcb_generic_event_t* evento);
    void pedir_acople();
    void crear_ventana();
    void destruir_ventana();
    void dibujar();
    void informar(SituacionIcono situacion);

    DuenoIcono& dueno_;
    xcb_connection_t* x_ = nullptr;
    xcb_screen_t* pantalla_ = nullptr;
    xcb_visualtype_t* visual_ = nullptr;
    xcb_atom_t seleccion_ = 0, opcode_ = 0, manager_ = 0, xembed_info_ = 0;
    xcb_atom_t nombre_ = 0, utf8_ = 0;
    xcb_window_t ventana_ = 0;
    xcb_window_t gestor_ = 0;
    std::uint16_t ancho_ = 0, alto_ = 0;
    guint fuente_ = 0;
    bool deseado_ = false;
    bool acoplado_ = false;
};

}  // namespace app
