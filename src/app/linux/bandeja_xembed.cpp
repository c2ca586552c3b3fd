/*
 * Keeps a small window docked in the X11 system tray for as long as its owner wants it there. The
 * constructor connects, looks up the atoms and hands the connection's descriptor to GLib; after
 * that acoplar and retirar set the wish in deseado_, while atender feeds events to procesar, which
 * moves ventana_, gestor_ and acoplado_ along. Asking to dock is only a message: the icon counts
 * as visible once the window gets a new parent. When a tray goes away the wish stays, so the next
 * manager to announce itself is asked again.
 */
#include "app/linux/bandeja_xembed.hpp"

#include <cairo-xcb.h>
#include <glib-unix.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/bandeja.hpp"

namespace app {
namespace {

constexpr const char* TITULO_BANDEJA = "Fondara Personales";
constexpr std::uint32_t SOLICITUD_ACOPLE = 0;  // SYSTEM_TRAY_REQUEST_DOCK
constexpr std::uint32_t XEMBED_MAPPED = 1;
// Side in pixels until the tray gives the window another size; also the minimum and base size in
// its hints.
constexpr std::uint16_t LADO_INICIAL = 22;

// XCB allocates replies with malloc, so they must go back through free, not delete.
struct Liberar {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Respuesta = std::unique_ptr<T, Liberar>;

// Waits for the server's answer, one round trip per name. The 0 (only_if_exists) has a missing
// atom created, so a tray that starts later meets the same one. A failed request gives
// XCB_ATOM_NONE.
xcb_atom_t atomo(xcb_connection_t* x, const std::string& nombre) {
    Respuesta<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
        x, xcb_intern_atom(x, 0, static_cast<std::uint16_t>(nombre.size()), nombre.c_str()),
        nullptr));
    return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The screen holds only the id of the root's visual, while cairo wants the whole structure, so
// every depth is searched for it. The pointer belongs to the connection's setup data and lasts as
// long as x_. With nullptr, dibujar paints nothing.
xcb_visualtype_t* visual_de(xcb_screen_t* pantalla) {
    for (auto p = xcb_screen_allowed_depths_iterator(pantalla); p.rem; xcb_depth_next(&p)) {
        for (auto v = xcb_depth_visuals_iterator(p.data); v.rem; xcb_visualtype_next(&v)) {
            if (v.data->visual_id == pantalla->root_visual) {
                return v.data;
            }
        }
    }
    return nullptr;
}

void poner_texto(xcb_connection_t* x, xcb_window_t ventana, xcb_atom_t propiedad, xcb_atom_t tipo,
                 const std::string& texto) {
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, ventana, propiedad, tipo, 8,
                        static_cast<std::uint32_t>(texto.size()), texto.data());
}

}  // namespace

IconoXembed::IconoXembed(DuenoIcono& dueno) : dueno_(dueno) {
    int numero = 0;
    const char* pantalla = g_getenv("DISPLAY");
    if (pantalla && *pantalla) {
        x_ = xcb_connect(pantalla, &numero);
    }
    // xcb_connect returns an object even when it fails, so the error has to be asked for; x_ is
    // null only when DISPLAY is unset or empty.
    if (!x_ || xcb_connection_has_error(x_)) {
        informar(SituacionIcono::imposible);
        // Leaving here keeps pantalla_ null, which acoplar and retirar read as "no display" and do
        // nothing.
        return;
    }
    auto p = xcb_setup_roots_iterator(xcb_get_setup(x_));
    for (int i = 0; i < numero && p.rem; ++i) {
        xcb_screen_next(&p);
    }
    pantalla_ = p.data;
    visual_ = visual_de(pantalla_);
    // Each screen has its own tray selection: screen 0 gives _NET_SYSTEM_TRAY_S0.
    seleccion_ = atomo(x_, "_NET_SYSTEM_TRAY_S" + std::to_string(numero));
    opcode_ = atomo(x_, "_NET_SYSTEM_TRAY_OPCODE");
    manager_ = atomo(x_, "MANAGER");
    xembed_info_ = atomo(x_, "_XEMBED_INFO");
    nombre_ = atomo(x_, "_NET_WM_NAME");
    utf8_ = atomo(x_, "UTF8_STRING");
    // A tray manager announces itself to the root window's structure listeners.
    const std::uint32_t mascara = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(x_, pantalla_->root, XCB_CW_EVENT_MASK, &mascara);
    xcb_flush(x_);
    fuente_ = g_unix_fd_add(xcb_get_file_descriptor(x_), G_IO_IN, al_leer, this);
}

IconoXembed::~IconoXembed() {
    // The source goes first: al_leer holds a bare pointer to this object and must not run once it
    // is gone.
    if (fuente_) {
        g_source_remove(fuente_);
    }
    if (x_) {
        destruir_ventana();
        xcb_flush(x_);
        xcb_disconnect(x_);
    }
}

void IconoXembed::informar(SituacionIcono situacion) {
    dueno_.informar_xembed(situacion);
}

void IconoXembed::acoplar() {
    if (!pantalla_ || deseado_) {
        return;
    }
    deseado_ = true;
    // deseado_ is already true here, so if no tray is found the later MANAGER message still leads
    // to a new request.
    pedir_acople();
    // Waiting for replies may have moved events from the socket to XCB's queue, where the
    // descriptor no longer signals them; they are handled now.
    atender();
}

void IconoXembed::retirar() {
    if (!pantalla_ || !deseado_) {
        return;
    }
    deseado_ = false;
    destruir_ventana();
    xcb_flush(x_);
    informar(SituacionIcono::sin_anfitrion);
}

void IconoXembed::pedir_acople() {
    Respuesta<xcb_get_selection_owner_reply_t> dueno(
        xcb_get_selection_owner_reply(x_, xcb_get_selection_owner(x_, seleccion_), nullptr));
    gestor_ = dueno ? dueno->owner : XCB_NONE;
    if (gestor_ == XCB_NONE) {
        informar(SituacionIcono::sin_anfitrion);  // waits for a MANAGER message
        return;
    }
    // Its destruction tells us the tray went away.
    const std::uint32_t mascara = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // The manager can quit between the two requests. The checked form waits and returns that error
    // here, instead of leaving it among the events.
    xcb_generic_error_t* error = xcb_request_check(
        x_, xcb_change_window_attributes_checked(x_, gestor_, XCB_CW_EVENT_MASK, &mascara));
    if (error) {
        std::free(error);
        gestor_ = XCB_NONE;
        informar(SituacionIcono::sin_anfitrion);
        return;
    }
    // The window must exist before the message, which carries its id.
    crear_ventana();
    xcb_client_message_event_t pedido{};
    pedido.response_type = XCB_CLIENT_MESSAGE;
    pedido.format = 32;
    pedido.window = gestor_;
    pedido.type = opcode_;
    pedido.data.data32[0] = XCB_CURRENT_TIME;
    pedido.data.data32[1] = SOLICITUD_ACOPLE;
    pedido.data.data32[2] = ventana_;
    // With an empty event mask the server delivers the message to the client that created the
    // manager's window.
    xcb_send_event(x_, 0, gestor_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&pedido));
    xcb_flush(x_);
}

// Leaves the window unmapped: XEMBED_MAPPED asks the tray to map it after taking it in. A window
// that already exists is kept.
void IconoXembed::crear_ventana() {
    if (ventana_) {
        return;
    }
    ventana_ = xcb_generate_id(x_);
    ancho_ = alto_ = LADO_INICIAL;
    // The tray's own background shows around the disc.
    const std::uint32_t valores[] = {
        XCB_BACK_PIXMAP_PARENT_RELATIVE,
        XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_BUTTON_PRESS};
    // The values must follow the bit order of the mask: the background first, then the events.
    xcb_create_window(x_, XCB_COPY_FROM_PARENT, ventana_, pantalla_->root, 0, 0, ancho_, alto_, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, pantalla_->root_visual,
                      XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, valores);
    const std::uint32_t info[] = {0, XEMBED_MAPPED};  // protocol version 0, map me
    xcb_change_property(x_, XCB_PROP_MODE_REPLACE, ventana_, xembed_info_, xembed_info_, 32, 2,
                        info);
    // Trays show the name as the icon's tooltip.
    poner_texto(x_, ventana_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, TITULO_BANDEJA);
    poner_texto(x_, ventana_, nombre_, utf8_, TITULO_BANDEJA);
    // GTK trays (and others) give a socket the plug's minimum size, and one pixel without it.
    std::uint32_t medidas[18] = {};
    medidas[0] = (1u << 4) | (1u << 8);  // PMinSize | PBaseSize
    // Positions in WM_SIZE_HINTS: 5 and 6 are the minimum width and height, 15 and 16 the base
    // ones. They count only because the flags above name both pairs.
    medidas[5] = medidas[6] = medidas[15] = medidas[16] = LADO_INICIAL;
    xcb_change_property(x_, XCB_PROP_MODE_REPLACE, ventana_, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, medidas);
    const char clase[] = "fondara\0Fondara";
    // WM_CLASS is two zero-terminated texts in a row, instance and class; sizeof covers both with
    // their zeros, where strlen would stop at the first.
    xcb_change_property(x_, XCB_PROP_MODE_REPLACE, ventana_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof clase, clase);
}

void IconoXembed::destruir_ventana() {
    if (ventana_) {
        xcb_destroy_window(x_, ventana_);
        // Forgetting the id at once makes the DestroyNotify that comes back for this window match
        // nothing in procesar, so it is not reported again.
        ventana_ = 0;
    }
    acoplado_ = false;
}

gboolean IconoXembed::al_leer(gint, GIOCondition, gpointer datos) {
    auto* yo = static_cast<IconoXembed*>(datos);
    yo->atender();
    if (xcb_connection_has_error(yo->x_)) {
        // The display is gone: no tray of it will come back.
        yo->fuente_ = 0;
        yo->informar(SituacionIcono::imposible);
        // This return destroys the source, hence the zeroed fuente_: the destructor must not
        // remove it a second time.
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

void IconoXembed::atender() {
    // Polling never blocks, and it also picks up events queued while procesar waited for a reply.
    // XCB leaves each event for the caller to free.
    while (xcb_generic_event_t* evento = xcb_poll_for_event(x_)) {
        procesar(evento);
        std::free(evento);
    }
    xcb_flush(x_);
}

void IconoXembed::procesar(const xcb_generic_event_t* evento) {
    // The top bit marks events sent by another client, as MANAGER messages are: 161 & 0x7f gives
    // 33, XCB_CLIENT_MESSAGE.
    switch (evento->response_type & 0x7f) {
        case XCB_CLIENT_MESSAGE: {
            const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(evento);
            // MANAGER announces other selections too; the second value says which one was taken.
            if (m->type == manager_ && m->data.data32[1] == seleccion_ && deseado_ && !acoplado_) {
                pedir_acople();
            }
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            const auto* r = reinterpret_cast<const xcb_reparent_notify_event_t*>(evento);
            if (r->window != ventana_ || !ventana_) {
                break;
            }
            if (r->parent != pantalla_->root) {
                acoplado_ = true;
                informar(SituacionIcono::visible);
            } else if (acoplado_) {
                // The tray let go of it (it quit): a lone square on the desktop helps nobody.
                destruir_ventana();
                informar(SituacionIcono::sin_anfitrion);
            }
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* d = reinterpret_cast<const xcb_destroy_notify_event_t*>(evento);
            if (d->window == ventana_) {
                // Gone with the tray's own window: nothing left to destroy.
                ventana_ = 0;
                acoplado_ = false;
                informar(SituacionIcono::sin_anfitrion);
            } else if (d->window == gestor_) {
                // deseado_ is left alone, so a tray that starts later gets the icon back.
                gestor_ = XCB_NONE;
                destruir_ventana();
                informar(SituacionIcono::sin_anfitrion);
            }
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto* c = reinterpret_cast<const xcb_configure_notify_event_t*>(evento);
            if (c->window == ventana_) {
                ancho_ = c->width;
                alto_ = c->height;
            }
            break;
        }
        case XCB_EXPOSE: {
            const auto* e = reinterpret_cast<const xcb_expose_event_t*>(evento);
            // count is how many Expose events still follow; as dibujar repaints the whole window,
            // once at the last is enough.
            if (e->window == ventana_ && e->count == 0) {
                dibujar();
            }
            break;
        }
        case XCB_BUTTON_PRESS: {
            const auto* b = reinterpret_cast<const xcb_button_press_event_t*>(evento);
            if (b->event != ventana_) {
                break;
            }
            if (b->detail == 1) {
                dueno_.abrir();
            } else if (b->detail == 3) {
                dueno_.menu_en(b->root_x, b->root_y);
            }
            break;
        }
        default:
            break;
    }
}

void IconoXembed::dibujar() {
    if (!ventana_ || !visual_) {
        return;
    }
    // Zero width and height reach to the window's edges. This restores the tray's background
    // first, as the image need not cover it.
    xcb_clear_area(x_, 0, ventana_, 0, 0, 0, 0);
    Superficie destino(cairo_xcb_surface_create(x_, ventana_, visual_, ancho_, alto_));
    cairo_t* cr = cairo_create(destino.get());
    // The shorter side sets the scale and the rest is split evenly: in a 30 by 22 window the image
    // is 22 a side, 4 pixels in from left and right.
    const double escala = std::min(ancho_, alto_) / double(LADO_IMAGEN_BANDEJA);
    cairo_translate(cr, (ancho_ - LADO_IMAGEN_BANDEJA * escala) / 2,
                    (alto_ - LADO_IMAGEN_BANDEJA * escala) / 2);
    cairo_scale(cr, escala, escala);
    Superficie imagen = dibujar_imagen_bandeja();
    cairo_set_source_surface(cr, imagen.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Cairo may still hold drawing back: it must reach the connection before xcb_flush sends it to
    // the server.
    cairo_surface_flush(destino.get());
    xcb_flush(x_);
}

}  // namespace app
