#include "app/bandeja.hpp"

#include <cairo.h>
#include <gio/gio.h>
#include <libdbusmenu-glib/menuitem.h>
#include <libdbusmenu-glib/server.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/arranque.hpp"
#include "app/estado.hpp"
#include "inicio_windows/autostart.hpp"

namespace app {
namespace {

constexpr const char* ID_BANDEJA = "fondara_personales";
constexpr const char* TITULO_BANDEJA = "Fondara Personales";
constexpr const char* RUTA_ITEM = "/StatusNotifierItem";
constexpr const char* RUTA_MENU = "/MenuBar";
constexpr const char* VIGILANTE = "org.kde.StatusNotifierWatcher";
constexpr int LADO = 64;
// How long start-up waits for the icon's first word with the session bus.
constexpr auto ESPERA_ARRANQUE = std::chrono::seconds(2);

constexpr const char* XML_ITEM =
    "<node><interface name='org.kde.StatusNotifierItem'>"
    "<property name='Category' type='s' access='read'/>"
    "<property name='Id' type='s' access='read'/>"
    "<property name='Title' type='s' access='read'/>"
    "<property name='Status' type='s' access='read'/>"
    "<property name='IconName' type='s' access='read'/>"
    "<property name='IconPixmap' type='a(iiay)' access='read'/>"
    "<property name='ToolTip' type='(sa(iiay)ss)' access='read'/>"
    "<property name='ItemIsMenu' type='b' access='read'/>"
    "<property name='Menu' type='o' access='read'/>"
    "<method name='Activate'><arg type='i'/><arg type='i'/></method>"
    "<method name='SecondaryActivate'><arg type='i'/><arg type='i'/></method>"
    "<method name='ContextMenu'><arg type='i'/><arg type='i'/></method>"
    "<method name='Scroll'><arg type='i'/><arg type='s'/></method>"
    "</interface></node>";

std::function<void(bool)>& configurar_inicio() {
    static std::function<void(bool)> configurar = inicio_windows::configurar_inicio_windows;
    return configurar;
}

GVariant* iconos() {
    std::vector<std::uint8_t> bytes = _crear_imagen_bandeja();
    GVariantBuilder lista;
    g_variant_builder_init(&lista, G_VARIANT_TYPE("a(iiay)"));
    g_variant_builder_add(
        &lista, "(ii@ay)", LADO, LADO,
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes.data(), bytes.size(), 1));
    return g_variant_builder_end(&lista);
}

// The icon, its D-Bus objects and the thread that serves them. Everything GLib here is made,
// used and released on that thread, inside its own main context.
class Bandeja {
  public:
    Bandeja(tk::Interprete& tk, bool habilitado)
        : tk_(&tk),
          habilitado_(habilitado),
          contexto_(g_main_context_new()),
          bucle_(g_main_loop_new(contexto_, false)) {
        hilo_ = std::thread([this] { correr(); });
    }
    ~Bandeja() {
        g_main_loop_quit(bucle_);
        hilo_.join();
        g_main_loop_unref(bucle_);
        g_main_context_unref(contexto_);
    }
    Bandeja(const Bandeja&) = delete;
    Bandeja& operator=(const Bandeja&) = delete;

    // True once the icon stands on the session bus; false when there is no bus.
    bool esperar_arranque() {
        std::unique_lock<std::mutex> cerrado(cerrojo_);
        listo_.wait_for(cerrado, ESPERA_ARRANQUE, [this] { return anunciado_; });
        return con_bus_;
    }
    bool visible() const { return visible_; }

  private:
    void anunciar(bool con_bus) {
        {
            std::lock_guard<std::mutex> cerrado(cerrojo_);
            if (anunciado_) {
                return;
            }
            anunciado_ = true;
            con_bus_ = con_bus;
        }
        listo_.notify_all();
    }

    void publicar(std::function<void()> accion) { tk_->desde_otro_hilo(std::move(accion)); }

    static GVariant* propiedad(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                               const gchar* nombre, GError**, gpointer) {
        std::string n = nombre;
        if (n == "Category") {
            return g_variant_new_string("ApplicationStatus");
        }
        if (n == "Id") {
            return g_variant_new_string(ID_BANDEJA);
        }
        if (n == "Title") {
            return g_variant_new_string(TITULO_BANDEJA);
        }
        if (n == "Status") {
            return g_variant_new_string("Active");
        }
        if (n == "IconName") {
            return g_variant_new_string("");
        }
        if (n == "IconPixmap") {
            return iconos();
        }
        if (n == "ToolTip") {
            return g_variant_new("(s@a(iiay)ss)", "",
                                 g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0),
                                 TITULO_BANDEJA, "");
        }
        if (n == "ItemIsMenu") {
            return g_variant_new_boolean(false);
        }
        return g_variant_new_object_path(RUTA_MENU);
    }

    static void metodo(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                       const gchar* nombre, GVariant*, GDBusMethodInvocation* llamada,
                       gpointer datos) {
        // A click on the icon is the menu's default item.
        if (std::string(nombre) == "Activate") {
            static_cast<Bandeja*>(datos)->publicar(mostrar_ventana_desde_bandeja);
        }
        g_dbus_method_invocation_return_value(llamada, nullptr);
    }

    static void abrir(DbusmenuMenuitem*, guint, gpointer datos) {
        static_cast<Bandeja*>(datos)->publicar(mostrar_ventana_desde_bandeja);
    }
    static void salir(DbusmenuMenuitem*, guint, gpointer datos) {
        static_cast<Bandeja*>(datos)->publicar(cerrar_aplicacion);
    }
    // On the tray thread: the file work here, only the error box on the GUI thread.
    static void cambiar_inicio(DbusmenuMenuitem*, guint, gpointer datos) {
        auto* yo = static_cast<Bandeja*>(datos);
        bool nuevo = !yo->habilitado_;
        try {
            configurar_inicio()(nuevo);
        } catch (const std::exception& error) {
            std::string texto =
                std::string("No se pudo actualizar el inicio automatico.\n\n") + error.what();
            yo->publicar([texto] { dialogos().error("Inicio con Windows", texto); });
            return;
        }
        yo->habilitado_ = nuevo;
        yo->marcar();
    }
    void marcar() {
        dbusmenu_menuitem_property_set_int(item_inicio_, DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
                                           habilitado_ ? DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED
                                                       : DBUSMENU_MENUITEM_TOGGLE_STATE_UNCHECKED);
    }

    void construir_menu() {
        servidor_menu_ = dbusmenu_server_new(RUTA_MENU);
        DbusmenuMenuitem* raiz = dbusmenu_menuitem_new();
        auto item = [&](const char* texto, void (*accion)(DbusmenuMenuitem*, guint, gpointer)) {
            DbusmenuMenuitem* nuevo = dbusmenu_menuitem_new();
            dbusmenu_menuitem_property_set(nuevo, DBUSMENU_MENUITEM_PROP_LABEL, texto);
            g_signal_connect(nuevo, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, G_CALLBACK(accion),
                             this);
            dbusmenu_menuitem_child_append(raiz, nuevo);
            g_object_unref(nuevo);  // the root holds it
            return nuevo;
        };
        item("Abrir Fondara", abrir);
        item_inicio_ = item("Iniciar con Windows", cambiar_inicio);
        dbusmenu_menuitem_property_set(item_inicio_, DBUSMENU_MENUITEM_PROP_TOGGLE_TYPE,
                                       DBUSMENU_MENUITEM_TOGGLE_CHECK);
        marcar();
        item("Salir", salir);
        dbusmenu_server_set_root(servidor_menu_, raiz);
        g_object_unref(raiz);
    }

    // The watcher is there: register, and show while it has a host.
    static void vigilante_aparece(GDBusConnection* bus, const gchar*, const gchar*,
                                  gpointer datos) {
        auto* yo = static_cast<Bandeja*>(datos);
        GVariant* r = g_dbus_connection_call_sync(
            bus, VIGILANTE, "/StatusNotifierWatcher", VIGILANTE, "RegisterStatusNotifierItem",
            g_variant_new("(s)", yo->nombre_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, 2000,
            nullptr, nullptr);
        if (r) {
            g_variant_unref(r);
            GVariant* host = g_dbus_connection_call_sync(
                bus, VIGILANTE, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties", "Get",
                g_variant_new("(ss)", VIGILANTE, "IsStatusNotifierHostRegistered"),
                G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
            if (host) {
                GVariant* valor = nullptr;
                g_variant_get(host, "(v)", &valor);
                yo->visible_ = g_variant_is_of_type(valor, G_VARIANT_TYPE_BOOLEAN) &&
                               g_variant_get_boolean(valor);
                g_variant_unref(valor);
                g_variant_unref(host);
            }
        }
        yo->anunciar(true);
    }
    static void vigilante_desaparece(GDBusConnection*, const gchar*, gpointer datos) {
        auto* yo = static_cast<Bandeja*>(datos);
        yo->visible_ = false;
        yo->anunciar(true);
    }
    static void host_registrado(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                const gchar*, GVariant*, gpointer datos) {
        static_cast<Bandeja*>(datos)->visible_ = true;
    }

    void correr() {
        g_main_context_push_thread_default(contexto_);
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (!bus) {
            anunciar(false);
            g_main_context_pop_thread_default(contexto_);
            return;
        }
        nombre_ = "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-1";
        guint dueno = g_bus_own_name_on_connection(
            bus, nombre_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr, nullptr, nullptr);
        GDBusNodeInfo* nodo = g_dbus_node_info_new_for_xml(XML_ITEM, nullptr);
        const GDBusInterfaceVTable tabla{metodo, propiedad, nullptr, {}};
        guint objeto = g_dbus_connection_register_object(bus, RUTA_ITEM, nodo->interfaces[0],
                                                         &tabla, this, nullptr, nullptr);
        construir_menu();
        guint senal = g_dbus_connection_signal_subscribe(
            bus, VIGILANTE, VIGILANTE, "StatusNotifierHostRegistered", "/StatusNotifierWatcher",
            nullptr, G_DBUS_SIGNAL_FLAGS_NONE, host_registrado, this, nullptr);
        guint vigilancia =
            g_bus_watch_name_on_connection(bus, VIGILANTE, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                           vigilante_aparece, vigilante_desaparece, this, nullptr);
        g_main_loop_run(bucle_);

        g_bus_unwatch_name(vigilancia);
        g_dbus_connection_signal_unsubscribe(bus, senal);
        g_dbus_connection_unregister_object(bus, objeto);
        g_bus_unown_name(dueno);
        g_object_unref(servidor_menu_);
        g_dbus_node_info_unref(nodo);
        // Let the releases above reach the bus before the thread ends.
        while (g_main_context_iteration(contexto_, false)) {
        }
        g_object_unref(bus);
        g_main_context_pop_thread_default(contexto_);
    }

    tk::Interprete* tk_;
    bool habilitado_;  // tray thread only, once it runs
    GMainContext* contexto_;
    GMainLoop* bucle_;
    std::thread hilo_;
    std::string nombre_;
    DbusmenuServer* servidor_menu_ = nullptr;
    DbusmenuMenuitem* item_inicio_ = nullptr;
    std::atomic<bool> visible_{false};
    std::mutex cerrojo_;
    std::condition_variable listo_;
    bool anunciado_ = false;
    bool con_bus_ = false;
};

std::unique_ptr<Bandeja>& la_bandeja() {
    static std::unique_ptr<Bandeja> bandeja;
    return bandeja;
}

}  // namespace

std::vector<std::uint8_t> _crear_imagen_bandeja() {
    cairo_surface_t* superficie = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, LADO, LADO);
    cairo_t* cr = cairo_create(superficie);
    cairo_set_source_rgb(cr, 0x3B / 255.0, 0x82 / 255.0, 0xF6 / 255.0);
    cairo_arc(cr, 32, 32, 29, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_font_extents_t medidas;
    cairo_font_extents(cr, &medidas);
    cairo_move_to(cr, 22, 14 + medidas.ascent);  // the origin is the text's top left corner
    cairo_show_text(cr, "$");
    cairo_destroy(cr);
    cairo_surface_flush(superficie);
    const unsigned char* datos = cairo_image_surface_get_data(superficie);
    int paso = cairo_image_surface_get_stride(superficie);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(LADO * LADO * 4);
    for (int y = 0; y < LADO; ++y) {
        const auto* fila = reinterpret_cast<const std::uint32_t*>(datos + y * paso);
        for (int x = 0; x < LADO; ++x) {
            std::uint32_t p = fila[x];
            unsigned a = p >> 24;
            auto canal = [&](int desplazamiento) {
                unsigned c = (p >> desplazamiento) & 0xff;
                return static_cast<std::uint8_t>(a ? std::min(255u, c * 255 / a) : 0);
            };
            bytes.push_back(static_cast<std::uint8_t>(a));
            bytes.push_back(canal(16));
            bytes.push_back(canal(8));
            bytes.push_back(canal(0));
        }
    }
    cairo_surface_destroy(superficie);
    return bytes;
}

bool iniciar_icono_bandeja() {
    Estado& e = app();
    if (la_bandeja()) {
        return true;
    }
    la_bandeja() = std::make_unique<Bandeja>(*e.tk, e.inicio_windows_habilitado);
    if (!la_bandeja()->esperar_arranque()) {
        la_bandeja().reset();
        dialogos().error("Bandeja del sistema no disponible",
                         "No se pudieron cargar el icono de bandeja (StatusNotifierItem sobre el "
                         "bus de sesion de D-Bus) ni su imagen (cairo).\n\nReinstala las "
                         "dependencias del proyecto para mantener los recordatorios al cerrar la "
                         "ventana.");
        return false;
    }
    e.bandeja_disponible = true;
    return true;
}

void detener_bandeja() {
    la_bandeja().reset();
    app().bandeja_disponible = false;
}

bool bandeja_visible() {
    return la_bandeja() && la_bandeja()->visible();
}

void fijar_configurar_inicio(std::function<void(bool)> configurar) {
    configurar_inicio() =
        configurar ? std::move(configurar)
                   : std::function<void(bool)>(inicio_windows::configurar_inicio_windows);
}

void manejar_minimizado() {
    Estado& e = app();
    if (e.tk->llamar({"wm", "state", "."}).texto() != "iconic" || !bandeja_visible()) {
        return;
    }
    e.tk->al_quedar_libre([] {
        if (app().tk->ventana_principal_existe() &&
            app().tk->llamar({"wm", "state", "."}).texto() == "iconic") {
            app().tk->llamar({"wm", "withdraw", "."});
        }
    });
}

}  // namespace app
