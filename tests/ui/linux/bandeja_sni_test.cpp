// The tray icon on a private session bus with a StatusNotifierWatcher of our own: it registers,
// shows what a host needs, and its click and menu act on the GUI thread.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "app/arranque.hpp"
#include "app/bandeja.hpp"
#include "app/estado.hpp"
#include "ui/linux/bandeja_prueba.hpp"

namespace prueba {
namespace {

using app::app;
using Reloj = std::chrono::steady_clock;

// Adds a D-Bus connection of the test's own that plays the host's part: it reads the icon's
// properties, fetches its menu and sends clicks, as a desktop panel would.
class BandejaSni : public BandejaEnBus {
  protected:
    void SetUp() override {
        BandejaEnBus::SetUp();
        // Opened by address, so it is separate from any shared session connection. The message-bus
        // flag makes GDBus say Hello to the bus, without which calls to service names would not be
        // routed.
        cliente_ = g_dbus_connection_new_for_address_sync(
            bus_->direccion().c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        // The icon leaves while this client is still connected; the base TearDown calls the same
        // stop again.
        app::detener_bandeja();
        g_dbus_connection_close_sync(cliente_, nullptr, nullptr);
        g_object_unref(cliente_);
        BandejaEnBus::TearDown();
    }
    // Calls a method and waits up to 5 s. A failure is recorded without ending the test and gives
    // null; otherwise the caller owns the returned reference. Floating `parametros` are consumed
    // by the call.
    GVariant* llamar(const std::string& servicio, const char* ruta, const char* interfaz,
                     const char* metodo, GVariant* parametros) {
        GError* error = nullptr;
        GVariant* r = g_dbus_connection_call_sync(cliente_, servicio.c_str(), ruta, interfaz,
                                                  metodo, parametros, nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
        EXPECT_EQ(error, nullptr) << metodo << ": " << (error ? error->message : "");
        g_clear_error(&error);
        return r;
    }
    GVariant* propiedad(const std::string& servicio, const char* nombre) {
        GVariant* r = llamar(servicio, "/StatusNotifierItem", "org.freedesktop.DBus.Properties",
                             "Get", g_variant_new("(ss)", "org.kde.StatusNotifierItem", nombre));
        GVariant* valor = nullptr;
        // Get answers with the value boxed in a variant. Unboxing yields a reference of its own,
        // which outlives the reply released next and belongs to the caller.
        g_variant_get(r, "(v)", &valor);
        g_variant_unref(r);
        return valor;
    }
    std::string texto(const std::string& servicio, const char* nombre) {
        GVariant* v = propiedad(servicio, nombre);
        std::string t = g_variant_get_string(v, nullptr);
        g_variant_unref(v);
        return t;
    }
    struct Item {
        int id;
        std::string etiqueta;
        int marca;  // -1 without a check mark
    };
    // Returns the entries directly under the menu's root, in order, by asking for the layout until
    // it is answered. An empty list means it never was, and the failure is already recorded.
    std::vector<Item> menu(const std::string& servicio) {
        // The menu's object is exported by libdbusmenu once its own bus request completes, which
        // a loaded machine can put after the icon's registration; a host asks again later too.
        GVariant* r = nullptr;
        for (auto limite = Reloj::now() + std::chrono::seconds(5); !r;) {
            GError* error = nullptr;
            r = g_dbus_connection_call_sync(
                cliente_, servicio.c_str(), "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)), nullptr,
                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
            // The limit is looked at only after a failed call, so a late success still counts. The
            // error has to be read before it is cleared.
            if (!r && Reloj::now() > limite) {
                ADD_FAILURE() << "GetLayout: " << error->message;
                g_clear_error(&error);
                return {};
            }
            g_clear_error(&error);
            if (!r) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        // The reply is (revision, root), and the root is (id, properties, children): hence child 1
        // here and child 2 of it below.
        GVariant* raiz = g_variant_get_child_value(r, 1);
        GVariant* hijos = g_variant_get_child_value(raiz, 2);
        std::vector<Item> items;
        for (gsize i = 0; i < g_variant_n_children(hijos); ++i) {
            GVariant* envuelto = g_variant_get_child_value(hijos, i);
            // The children travel as an array of variants, so each one is unboxed before its id
            // and properties can be read.
            GVariant* hijo = g_variant_get_variant(envuelto);
            gint32 id = 0;
            GVariant* props = nullptr;
            g_variant_get_child(hijo, 0, "i", &id);
            props = g_variant_get_child_value(hijo, 1);
            Item item{id, "", -1};
            const gchar* etiqueta = nullptr;
            // The label is lent by `props` and copied into the item before `props` is released. A
            // missing label leaves the text empty, just as a missing toggle-state leaves -1.
            if (g_variant_lookup(props, "label", "&s", &etiqueta)) {
                item.etiqueta = etiqueta;
            }
            gint32 marca = 0;
            if (g_variant_lookup(props, "toggle-state", "i", &marca)) {
                item.marca = marca;
            }
            items.push_back(item);
            g_variant_unref(props);
            g_variant_unref(hijo);
            g_variant_unref(envuelto);
        }
        g_variant_unref(hijos);
        g_variant_unref(raiz);
        g_variant_unref(r);
        return items;
    }
    // Sends the event a host sends for a chosen entry. The reply says only that the event arrived,
    // so callers wait for its effect with esperar().
    void pulsar_item(const std::string& servicio, int id) {
        GVariant* r = llamar(servicio, "/MenuBar", "com.canonical.dbusmenu", "Event",
                             g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u));
        if (r) {
            g_variant_unref(r);
        }
    }
    GDBusConnection* cliente_ = nullptr;
};

TEST_F(BandejaSni, SeRegistraYMuestraLoQueElAnfitrionNecesita) {
    VigilanteFalso vigilante;
    ASSERT_TRUE(app::iniciar_icono_bandeja());
    EXPECT_TRUE(app::bandeja_visible());
    // Read without waiting: the start has to return only after the watcher has the name.
    std::string servicio = vigilante.registrado();
    ASSERT_TRUE(servicio.starts_with("org.kde.StatusNotifierItem-")) << servicio;

    EXPECT_EQ(texto(servicio, "Id"), "fondara_personales");
    EXPECT_EQ(texto(servicio, "Title"), "Fondara Personales");
    EXPECT_EQ(texto(servicio, "Menu"), "/MenuBar");
    GVariant* iconos = propiedad(servicio, "IconPixmap");
    ASSERT_EQ(g_variant_n_children(iconos), 1u);
    gint32 ancho = 0, alto = 0;
    GVariant* pixeles = nullptr;
    // "@ay" takes the pixels as one GVariant instead of unpacking them; it holds its own
    // reference, released at the end.
    g_variant_get_child(iconos, 0, "(ii@ay)", &ancho, &alto, &pixeles);
    EXPECT_EQ(ancho, 64);
    EXPECT_EQ(alto, 64);
    gsize n = 0;
    const auto* bytes = static_cast<const guint8*>(g_variant_get_fixed_array(pixeles, &n, 1));
    ASSERT_EQ(n, 64u * 64u * 4u);
    EXPECT_EQ(bytes[0], 0);  // a corner is transparent
    // Row 50, column 32, four bytes a pixel: (50 * 64 + 32) * 4 = 12928. The bytes come as alpha,
    // red, green, blue, so the expected values are an opaque 0x3B82F6.
    const guint8* centro = bytes + (50 * 64 + 32) * 4;
    EXPECT_EQ((std::vector<int>{centro[0], centro[1], centro[2], centro[3]}),
              (std::vector<int>{255, 0x3B, 0x82, 0xF6}));
    g_variant_unref(pixeles);
    g_variant_unref(iconos);

    // A click on the icon shows the window with the sign-in screen.
    tk().llamar({"wm", "withdraw", "."});
    procesar();
    GVariant* r = llamar(servicio, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate",
                         g_variant_new("(ii)", 0, 0));
    if (r) {
        g_variant_unref(r);
    }
    // The D-Bus answer may come before the window changes, so GUI events are handled until it
    // does.
    EXPECT_TRUE(esperar([&] { return estado_ventana() == "normal"; }));
}

TEST_F(BandejaSni, ElMenuAbreCambiaElInicioYSale) {
    VigilanteFalso vigilante;
    ASSERT_TRUE(app::iniciar_icono_bandeja());
    std::string servicio = vigilante.registrado();
    auto items = menu(servicio);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].etiqueta, "Abrir Fondara");
    EXPECT_EQ(items[1].etiqueta, "Iniciar con Windows");
    EXPECT_EQ(items[1].marca, 1);
    EXPECT_EQ(items[2].etiqueta, "Salir");

    // Each toggle removes or writes the autostart entry and the preference; the mark follows.
    pulsar_item(servicio, items[1].id);
    // Each check fetches the layout afresh, since `items` is a snapshot from before the click. The
    // entry's id is reused, so it must survive the toggle.
    EXPECT_TRUE(esperar([&] { return menu(servicio)[1].marca == 0; }));
    EXPECT_FALSE(hay_entrada());
    EXPECT_EQ(preferencia_inicio(), "false");
    pulsar_item(servicio, items[1].id);
    EXPECT_TRUE(esperar([&] { return menu(servicio)[1].marca == 1; }));
    EXPECT_TRUE(hay_entrada());
    EXPECT_EQ(preferencia_inicio(), "true");

    // A preferences folder that cannot be written: the mark stays and the GUI thread says why.
    std::filesystem::remove_all(base_ / "appdata");
    // A plain file where the folder should be makes every write below it fail, even for root, whom
    // permission bits would not stop.
    std::ofstream(base_ / "appdata") << "";
    pulsar_item(servicio, items[1].id);
    ASSERT_TRUE(esperar([&] { return !dialogos_->mostrados.empty(); }));
    EXPECT_EQ(dialogos_->ultimo().clase, "error");
    EXPECT_EQ(dialogos_->ultimo().titulo, "Inicio con Windows");
    EXPECT_TRUE(
        dialogos_->ultimo().texto.starts_with("No se pudo actualizar el inicio automatico.\n\nNo "
                                              "se pudo cambiar el inicio con Windows: "))
        << dialogos_->ultimo().texto;
    EXPECT_EQ(menu(servicio)[1].marca, 1);

    tk().llamar({"wm", "withdraw", "."});
    procesar();
    pulsar_item(servicio, items[0].id);
    EXPECT_TRUE(esperar([&] { return estado_ventana() == "normal"; }));

    // Goes last, because leaving destroys the main window that the earlier steps need.
    pulsar_item(servicio, items[2].id);
    EXPECT_TRUE(esperar([&] { return !tk().ventana_principal_existe(); }));
    EXPECT_FALSE(app::bandeja_visible());
}

TEST_F(BandejaSni, SinBusDeSesionNiPantallaLoDiceYNoCorre) {
    // Copied, because the pointer g_getenv returns may go stale once the environment changes.
    const std::string direccion = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* runtime = g_getenv("XDG_RUNTIME_DIR");
    const std::optional<std::string> carpeta_runtime =
        runtime ? std::optional<std::string>(runtime) : std::nullopt;
    g_unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Without an address GDBus looks for a socket named "bus" in this folder, so it is pointed at
    // one that has none. Unsetting DISPLAY also rules out the X11 tray.
    g_setenv("XDG_RUNTIME_DIR", (base_ / "sin_bus").c_str(), true);
    g_unsetenv("DISPLAY");
    EXPECT_FALSE(app::iniciar_icono_bandeja());
    // Put back before the assertions, so a failing ASSERT cannot leave the process without its
    // bus.
    g_setenv("DBUS_SESSION_BUS_ADDRESS", direccion.c_str(), true);
    if (carpeta_runtime) {
        g_setenv("XDG_RUNTIME_DIR", carpeta_runtime->c_str(), true);
    } else {
        g_unsetenv("XDG_RUNTIME_DIR");
    }
    ASSERT_EQ(dialogos_->mostrados.size(), 1u);
    EXPECT_EQ(dialogos_->ultimo().clase, "error");
    EXPECT_EQ(dialogos_->ultimo().titulo, "Bandeja del sistema no disponible");
    EXPECT_TRUE(dialogos_->ultimo().texto.ends_with(
        "\n\nReinstala las dependencias del proyecto para mantener los recordatorios al cerrar "
        "la ventana."));
    EXPECT_FALSE(app::bandeja_visible());
}

// Without a watcher the start still succeeds; visibility is a separate state that follows the
// watcher.
TEST_F(BandejaSni, SinVigilanteCorrePeroNoSeVeHastaQueAparece) {
    ASSERT_TRUE(app::iniciar_icono_bandeja());
    EXPECT_FALSE(app::bandeja_visible());
    VigilanteFalso vigilante;
    auto inicio = Reloj::now();
    // Sleeps without handling GUI events, unlike esperar(), so the icon has to notice the watcher
    // without the GUI thread's help.
    while (!app::bandeja_visible() && Reloj::now() - inicio < std::chrono::seconds(5)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(app::bandeja_visible());
}

}  // namespace
}  // namespace prueba
