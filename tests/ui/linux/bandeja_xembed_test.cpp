// The tray icon on an X11 system tray of our own (no StatusNotifierWatcher on the bus): it docks,
// draws itself, answers clicks, leaves and comes back with the tray, and gives way to a
// StatusNotifierItem host.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/arranque.hpp"
#include "app/bandeja.hpp"
#include "app/estado.hpp"
#include "ui/linux/bandeja_prueba.hpp"

namespace prueba {
namespace {

using app::app;

// xcb hands out replies allocated with malloc, so unique_ptr needs free() in place of delete.
struct Liberar {
    void operator()(void* p) const { std::free(p); }
};

// Asks the server for the atom of a name, creating it if needed (the 0), and waits for the answer.
// The same name gives the same number to every client of the display.
xcb_atom_t atomo(xcb_connection_t* x, const std::string& nombre) {
    std::unique_ptr<xcb_intern_atom_reply_t, Liberar> r(xcb_intern_atom_reply(
        x, xcb_intern_atom(x, 0, static_cast<std::uint16_t>(nombre.size()), nombre.c_str()),
        nullptr));
    return r->atom;
}

// A tray manager as the freedesktop system tray describes one: it owns _NET_SYSTEM_TRAY_S0,
// announces itself, and on a dock request takes the icon into its window (32 x 32 at 8, 8).
// Its events run on a thread of its own; it leaves like a tray that quits.
class BandejaXFalsa {
  public:
    // The window exists before it takes the selection, and the selection is taken before the
    // announcement, so an icon that reacts to the announcement finds an owner. The thread starts
    // last, when the members it reads are set.
    explicit BandejaXFalsa(const std::string& pantalla) {
        x_ = xcb_connect(pantalla.c_str(), nullptr);
        pantalla_ = xcb_setup_roots_iterator(xcb_get_setup(x_)).data;
        seleccion_ = atomo(x_, "_NET_SYSTEM_TRAY_S0");
        opcode_ = atomo(x_, "_NET_SYSTEM_TRAY_OPCODE");
        fin_ = atomo(x_, "FIN_DE_LA_PRUEBA");
        ventana_ = xcb_generate_id(x_);
        // Values follow the order of the mask bits, background before events. The substructure
        // mask reports the destruction of child windows, which is how a docked icon's end is
        // noticed.
        const std::uint32_t valores[] = {pantalla_->white_pixel,
                                         XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
        xcb_create_window(x_, XCB_COPY_FROM_PARENT, ventana_, pantalla_->root, 0, 0, 48, 48, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, pantalla_->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, valores);
        xcb_map_window(x_, ventana_);
        xcb_set_selection_owner(x_, ventana_, seleccion_, XCB_CURRENT_TIME);
        xcb_client_message_event_t aviso{};
        aviso.response_type = XCB_CLIENT_MESSAGE;
        aviso.format = 32;
        aviso.window = pantalla_->root;
        aviso.type = atomo(x_, "MANAGER");
        aviso.data.data32[0] = XCB_CURRENT_TIME;
        aviso.data.data32[1] = seleccion_;
        aviso.data.data32[2] = ventana_;
        // Clients waiting for a tray listen on the root window with this mask; the message carries
        // the time, the selection and its owner.
        xcb_send_event(x_, 0, pantalla_->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&aviso));
        xcb_flush(x_);
        hilo_ = std::thread([this] { correr(); });
    }
    ~BandejaXFalsa() {
        // The thread sleeps in xcb_wait_for_event, so a message wakes it. An empty mask delivers
        // it to the client that created the window, which is this one. The join comes before the
        // disconnect because the thread still reads from the connection.
        enviar(ventana_, fin_, XCB_EVENT_MASK_NO_EVENT);
        hilo_.join();
        xcb_disconnect(x_);  // the icon goes back to the root window (save set)
    }

    // The docked icon; 0 before one docked or once it left.
    xcb_window_t icono() const { return icono_; }
    int acoples() const { return acoples_; }

    // Reads at most 32 values. The reply's length is in bytes, hence the division: 8 bytes of
    // _XEMBED_INFO give two values. An absent property gives an empty list.
    std::vector<std::uint32_t> propiedad32(xcb_window_t ventana, const char* nombre) {
        auto* r = xcb_get_property_reply(
            x_, xcb_get_property(x_, 0, ventana, atomo(x_, nombre), XCB_ATOM_ANY, 0, 32), nullptr);
        const auto* datos = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
        std::vector<std::uint32_t> valores(datos, datos + xcb_get_property_value_length(r) / 4);
        std::free(r);
        return valores;
    }
    std::string texto(xcb_window_t ventana, xcb_atom_t propiedad) {
        auto* r = xcb_get_property_reply(
            x_, xcb_get_property(x_, 0, ventana, propiedad, XCB_ATOM_ANY, 0, 64), nullptr);
        std::string valor(static_cast<const char*>(xcb_get_property_value(r)),
                          xcb_get_property_value_length(r));
        std::free(r);
        return valor;
    }
    xcb_atom_t atomo_de(const char* nombre) { return atomo(x_, nombre); }
    // The colour of one pixel of the icon, 0xRRGGBB.
    std::uint32_t pixel(int x, int y) {
        // A 1 x 1 image in this format fills four bytes at the usual depths of 24 and 32. The mask
        // drops the top one, so 0xFF3B82F6 becomes 0x3B82F6. A failed request gives no reply and
        // reads as 0.
        auto* r = xcb_get_image_reply(
            x_,
            xcb_get_image(x_, XCB_IMAGE_FORMAT_Z_PIXMAP, icono_, static_cast<std::int16_t>(x),
                          static_cast<std::int16_t>(y), 1, 1, ~0u),
            nullptr);
        std::uint32_t valor = 0;
        if (r) {
            std::memcpy(&valor, xcb_get_image_data(r), 4);
            std::free(r);
        }
        return valor & 0xffffff;
    }
    // A press of mouse button `boton` on the icon.
    void pulsar(int boton) {
        xcb_button_press_event_t e{};
        e.response_type = XCB_BUTTON_PRESS;
        e.detail = static_cast<xcb_button_t>(boton);
        e.root = pantalla_->root;
        e.event = icono_;
        e.root_x = 20;
        e.root_y = 20;
        e.same_screen = 1;
        // Reaches the clients that selected button presses on the icon's window; no real pointer
        // moves.
        xcb_send_event(x_, 0, icono_, XCB_EVENT_MASK_BUTTON_PRESS,
                       reinterpret_cast<const char*>(&e));
        xcb_flush(x_);
    }

  private:
    void enviar(xcb_window_t a, xcb_atom_t tipo, std::uint32_t mascara) {
        xcb_client_message_event_t m{};
        m.response_type = XCB_CLIENT_MESSAGE;
        m.format = 32;
        m.window = a;
        m.type = tipo;
        xcb_send_event(x_, 0, a, mascara, reinterpret_cast<const char*>(&m));
        xcb_flush(x_);
    }
    void correr() {
        while (xcb_generic_event_t* e = xcb_wait_for_event(x_)) {
            // The top bit marks events made with xcb_send_event: a client message arrives as 161,
            // and 161 & 0x7f is 33, XCB_CLIENT_MESSAGE. Without the mask neither dock requests nor
            // the end message would match.
            const std::uint8_t tipo = e->response_type & 0x7f;
            bool seguir = true;
            if (tipo == XCB_CLIENT_MESSAGE) {
                const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
                if (m->type == fin_) {
                    seguir = false;
                } else if (m->type == opcode_ && m->data.data32[1] == 0) {
                    // data32[1] held the opcode, where 0 asks to dock, and data32[2] holds the
                    // window to take in.
                    acoplar(m->data.data32[2]);
                }
            } else if (tipo == XCB_DESTROY_NOTIFY) {
                // Other windows may end too; just the docked one clears the field that icono()
                // reports.
                if (reinterpret_cast<const xcb_destroy_notify_event_t*>(e)->window == icono_) {
                    icono_ = 0;
                }
            }
            std::free(e);
            if (!seguir) {
                break;
            }
        }
    }
    // Known before the icon can see itself docked.
    void acoplar(xcb_window_t icono) {
        icono_ = icono;
        ++acoples_;
        // Before the reparenting, so there is no moment when this client's end would destroy the
        // icon along with the tray window.
        xcb_change_save_set(x_, XCB_SET_MODE_INSERT, icono);
        xcb_reparent_window(x_, icono, ventana_, 8, 8);
        // At 8, 8 a side of 32 leaves an equal margin in the 48-wide window: 8 + 32 + 8.
        const std::uint32_t lado[] = {32, 32};
        xcb_configure_window(x_, icono, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, lado);
        xcb_map_window(x_, icono);
        xcb_flush(x_);
    }

    xcb_connection_t* x_;
    xcb_screen_t* pantalla_;
    xcb_atom_t seleccion_, opcode_, fin_;
    xcb_window_t ventana_;
    // Both counters are written by the event thread and read by the test's, hence atomic.
    std::atomic<xcb_window_t> icono_{0};
    std::atomic<int> acoples_{0};
    std::thread hilo_;
};

class BandejaXembed : public BandejaEnBus {
  protected:
    std::string nombre_pantalla() const { return pantalla_bandeja_->nombre(); }
    bool menu_existe() { return tk().llamar({"winfo", "exists", ".bandeja_menu"}).texto() == "1"; }
    // Invoking an entry by command leaves the popup open, so it is taken down and its grab
    // released before the test goes on.
    void cerrar_menu() {
        tk().llamar({".bandeja_menu", "unpost"});
        tk().llamar({"grab", "release", ".bandeja_menu"});
    }
};

TEST_F(BandejaXembed, SeAcoplaSeDibujaYAtiendeLosClics) {
    BandejaXFalsa bandeja(nombre_pantalla());
    ASSERT_TRUE(app::iniciar_icono_bandeja());
    EXPECT_TRUE(app::bandeja_visible());
    const xcb_window_t icono = bandeja.icono();
    ASSERT_NE(icono, 0u);
    // Version 0 of the protocol and flag 1, which asks the tray to show the icon.
    EXPECT_EQ(bandeja.propiedad32(icono, "_XEMBED_INFO"), (std::vector<std::uint32_t>{0, 1}));
    EXPECT_EQ(bandeja.texto(icono, bandeja.atomo_de("_NET_WM_NAME")), "Fondara Personales");
    // A minimum size, which GTK trays give the icon (one pixel wide without it).
    const auto medidas = bandeja.propiedad32(icono, "WM_NORMAL_HINTS");
    ASSERT_EQ(medidas.size(), 18u);
    // Field 0 holds the flags, and 16 says that a minimum size is given; fields 5 and 6 are its
    // width and height.
    EXPECT_EQ(medidas[0] & 16u, 16u);
    EXPECT_EQ(medidas[5], 22u);
    EXPECT_EQ(medidas[6], 22u);
    // The disc, scaled to the tray's 32 x 32, below the "$".
    EXPECT_TRUE(esperar([&] { return bandeja.pixel(16, 25) == 0x3B82F6; }))
        << std::hex << bandeja.pixel(16, 25);

    // With the icon shown, the close button hides the window instead of ending the program.
    app().integracion.bandeja_visible = app::bandeja_visible;
    // The inner call returns the script Tk runs for the close button and the outer one runs it, so
    // the real handler decides.
    tk().llamar({tk().llamar({"wm", "protocol", ".", "WM_DELETE_WINDOW"})});
    procesar();
    EXPECT_EQ(estado_ventana(), "withdrawn");
    bandeja.pulsar(1);
    EXPECT_TRUE(esperar([&] { return estado_ventana() == "normal"; }));

    // The right button: our menu, its mark as the preference stands; the toggle works.
    bandeja.pulsar(3);
    ASSERT_TRUE(esperar([&] { return menu_existe(); }));
    EXPECT_EQ(tk().llamar({".bandeja_menu", "entrycget", "0", "-label"}).texto(), "Abrir Fondara");
    EXPECT_EQ(tk().llamar({".bandeja_menu", "entrycget", "1", "-label"}).texto(),
              "Iniciar con Windows");
    EXPECT_EQ(tk().llamar({".bandeja_menu", "entrycget", "2", "-label"}).texto(), "Salir");
    EXPECT_EQ(tk().llamar({"set", "::fondara_bandeja_inicio"}).texto(), "1");
    tk().llamar({".bandeja_menu", "invoke", "1"});
    cerrar_menu();
    // The entry's removal and the preference are separate writes, so each is waited for.
    EXPECT_TRUE(
        esperar([&] { return !hay_entrada() && std::filesystem::exists(base_ / "appdata"); }));
    EXPECT_TRUE(esperar([&] { return preferencia_inicio() == "false"; }));
    // Destroyed so that menu_existe() below can only be true for a menu built by the second click,
    // with a mark read afresh.
    tk().llamar({"destroy", ".bandeja_menu"});
    bandeja.pulsar(3);
    ASSERT_TRUE(esperar([&] { return menu_existe(); }));
    EXPECT_EQ(tk().llamar({"set", "::fondara_bandeja_inicio"}).texto(), "0");
    tk().llamar({".bandeja_menu", "invoke", "2"});  // "Salir"
    // No wait here: invoke runs the entry's command on this thread before it returns.
    EXPECT_FALSE(tk().ventana_principal_existe());
}

TEST_F(BandejaXembed, SigueALaBandejaCuandoSeVaYCuandoVuelve) {
    ASSERT_TRUE(app::iniciar_icono_bandeja());
    // Started but not visible: with neither a watcher nor a tray there is nowhere to show the
    // icon.
    EXPECT_FALSE(app::bandeja_visible());
    {
        BandejaXFalsa bandeja(nombre_pantalla());
        EXPECT_TRUE(esperar([&] { return app::bandeja_visible(); }));
        EXPECT_EQ(bandeja.acoples(), 1);
    }
    // The end of the block closed the tray's connection, which gave up the selection; the icon has
    // to notice that by itself.
    EXPECT_TRUE(esperar([&] { return !app::bandeja_visible(); }));
    BandejaXFalsa otra(nombre_pantalla());
    // Visibility alone might still describe the first tray, so the new one must also have received
    // the icon.
    EXPECT_TRUE(esperar([&] { return app::bandeja_visible() && otra.icono() != 0; }));
}

TEST_F(BandejaXembed, UnAnfitrionSniLoRetiraDeLaBandejaX) {
    BandejaXFalsa bandeja(nombre_pantalla());
    ASSERT_TRUE(app::iniciar_icono_bandeja());
    ASSERT_NE(bandeja.icono(), 0u);
    // Appears after the icon has docked, so this covers the change from one kind of tray to the
    // other.
    VigilanteFalso vigilante;
    EXPECT_TRUE(esperar([&] { return bandeja.icono() == 0; }));  // one icon, not two
    EXPECT_TRUE(app::bandeja_visible());
    EXPECT_FALSE(vigilante.registrado().empty());
}

}  // namespace
}  // namespace prueba
