/*
 * Shows the tray icon through the StatusNotifierItem protocol on the session bus, with its menu
 * exported through libdbusmenu. The constructor publishes the icon object and the menu, then
 * watches for the watcher service. Each time the watcher appears, the item registers with it and
 * then asks whether a host is present; the answer goes to the owner through informar_sni. Calls
 * are asynchronous and share one cancellable, which the destructor triggers so that late replies
 * leave the destroyed object alone. User actions travel the other way, from bus callbacks to
 * DuenoIcono.
 */
#include "app/linux/bandeja_sni.hpp"

#include <libdbusmenu-glib/menuitem.h>
#include <libdbusmenu-glib/server.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "app/bandeja.hpp"

namespace app {
namespace {

constexpr const char* ID_BANDEJA = "fondara_personales";
constexpr const char* TITULO_BANDEJA = "Fondara Personales";
constexpr const char* RUTA_ITEM = "/StatusNotifierItem";
constexpr const char* RUTA_MENU = "/MenuBar";
constexpr const char* VIGILANTE = "org.kde.StatusNotifierWatcher";
constexpr const char* RUTA_VIGILANTE = "/StatusNotifierWatcher";
constexpr int ESPERA_MS = 2000;

// The interface offered to hosts. Its property names and types must agree with what propiedad
// returns, and its methods declare no output, which is why metodo can answer them all with an
// empty reply.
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

// The image as StatusNotifierItem carries it: a list of (width, height, A R G B bytes).
GVariant* iconos() {
    std::vector<std::uint8_t> bytes = _crear_imagen_bandeja();
    GVariantBuilder lista;
    g_variant_builder_init(&lista, G_VARIANT_TYPE("a(iiay)"));
    // The @ inserts an array that is already a variant. That array holds its own copy of the
    // bytes, so the vector may go when the function returns.
    g_variant_builder_add(
        &lista, "(ii@ay)", LADO_IMAGEN_BANDEJA, LADO_IMAGEN_BANDEJA,
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes.data(), bytes.size(), 1));
    return g_variant_builder_end(&lista);
}

// Answers property reads on the item object. GLib passes on only properties declared in XML_ITEM,
// so each one declared there needs its case here.
GVariant* propiedad(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* nombre,
                    GError**, gpointer) {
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
    // Only Menu is left at this point. A property added to the XML without a branch above would
    // also get this object path, whatever its declared type.
    return g_variant_new_object_path(RUTA_MENU);
}

void metodo(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* nombre,
            GVariant*, GDBusMethodInvocation* llamada, gpointer datos) {
    // A click on the icon runs the menu's default item; the host shows the menu itself.
    if (std::string(nombre) == "Activate") {
        static_cast<DuenoIcono*>(datos)->abrir();
    }
    // Every method is answered, including those that do nothing here, so the caller is not left
    // waiting for its timeout. This call also consumes the invocation, which must not be used
    // afterwards.
    g_dbus_method_invocation_return_value(llamada, nullptr);
}

// A finished call of ours, or no value when it failed; false when the icon is gone.
bool terminar(GObject* bus, GAsyncResult* resultado, GVariant** respuesta) {
    GError* error = nullptr;
    *respuesta = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), resultado, &error);
    // Cancellation comes only from the icon's destructor, so it means the user data pointer is
    // dead. A timeout or a refused call still returns true, with *respuesta null, and the icon may
    // be used.
    bool cancelada = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    g_clear_error(&error);
    return !cancelada;
}

}  // namespace

// Takes its own reference to the connection and keeps a reference to the owner, which must outlive
// the icon because the bus object and the menu items call it directly. The process id makes the
// bus name unique: process 4321 owns org.kde.StatusNotifierItem-4321-1.
IconoSni::IconoSni(GDBusConnection* bus, DuenoIcono& dueno)
    : bus_(G_DBUS_CONNECTION(g_object_ref(bus))),
      dueno_(dueno),
      nombre_("org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-1"),
      cancelar_(g_cancellable_new()) {
    dueno_nombre_ = g_bus_own_name_on_connection(bus_, nombre_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
                                                 nullptr, nullptr, nullptr, nullptr);
    nodo_ = g_dbus_node_info_new_for_xml(XML_ITEM, nullptr);
    // The table can be a local because GLib copies it on registration. The empty third entry means
    // that no property can be written.
    const GDBusInterfaceVTable tabla{metodo, propiedad, nullptr, {}};
    objeto_ = g_dbus_connection_register_object(bus_, RUTA_ITEM, nodo_->interfaces[0], &tabla,
                                                &dueno_, nullptr, nullptr);
    construir_menu();
    // The host coming and going: both signals send us back to the watcher's property.
    senal_ = g_dbus_connection_signal_subscribe(bus_, VIGILANTE, VIGILANTE, nullptr, RUTA_VIGILANTE,
                                                nullptr, G_DBUS_SIGNAL_FLAGS_NONE, senal_vigilante,
                                                this, nullptr);
    // Comes last, when the object and the menu already exist, since a host may read both as soon
    // as the item is registered. The watch also reports the initial state: if no watcher is
    // running, vigilante_desaparece is called and the owner gets an answer.
    vigilancia_ =
        g_bus_watch_name_on_connection(bus_, VIGILANTE, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                       vigilante_aparece, vigilante_desaparece, this, nullptr);
}

IconoSni::~IconoSni() {
    // Cancelling comes first, so that replies still pending finish as cancelled and their
    // callbacks return before using this object. The connection is released last because the steps
    // in between need it.
    g_cancellable_cancel(cancelar_);
    g_bus_unwatch_name(vigilancia_);
    g_dbus_connection_signal_unsubscribe(bus_, senal_);
    g_dbus_connection_unregister_object(bus_, objeto_);
    g_bus_unown_name(dueno_nombre_);
    g_object_unref(servidor_menu_);
    g_dbus_node_info_unref(nodo_);
    g_object_unref(cancelar_);
    g_object_unref(bus_);
}

// Copies the owner's current state into the menu's check mark. The owner must therefore change its
// own value before calling this; the mark does not follow it by itself.
void IconoSni::marcar_inicio() {
    dbusmenu_menuitem_property_set_int(item_inicio_, DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
                                       dueno_.inicio_habilitado()
                                           ? DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED
                                           : DBUSMENU_MENUITEM_TOGGLE_STATE_UNCHECKED);
}

void IconoSni::construir_menu() {
    // The path must be the one propiedad gives as Menu, or the host would look for the menu
    // elsewhere.
    servidor_menu_ = dbusmenu_server_new(RUTA_MENU);
    DbusmenuMenuitem* raiz = dbusmenu_menuitem_new();
    using Accion = void (*)(DbusmenuMenuitem*, guint, gpointer);
    // Creates an entry, connects its activation to the owner and appends it to the root. The
    // pointer returned is borrowed: it stays valid while the root keeps the entry, which is what
    // item_inicio_ relies on.
    auto item = [&](const char* texto, Accion accion) {
        DbusmenuMenuitem* nuevo = dbusmenu_menuitem_new();
        dbusmenu_menuitem_property_set(nuevo, DBUSMENU_MENUITEM_PROP_LABEL, texto);
        g_signal_connect(nuevo, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, G_CALLBACK(accion),
                         &dueno_);
        dbusmenu_menuitem_child_append(raiz, nuevo);
        g_object_unref(nuevo);  // the root holds it
        return nuevo;
    };
    item("Abrir Fondara",
         [](DbusmenuMenuitem*, guint, gpointer d) { static_cast<DuenoIcono*>(d)->abrir(); });
    item_inicio_ = item("Iniciar con Windows", [](DbusmenuMenuitem*, guint, gpointer d) {
        static_cast<DuenoIcono*>(d)->cambiar_inicio();
    });
    dbusmenu_menuitem_property_set(item_inicio_, DBUSMENU_MENUITEM_PROP_TOGGLE_TYPE,
                                   DBUSMENU_MENUITEM_TOGGLE_CHECK);
    // Needs item_inicio_ to be assigned, and gives the entry its initial mark before the menu is
    // published.
    marcar_inicio();
    item("Salir",
         [](DbusmenuMenuitem*, guint, gpointer d) { static_cast<DuenoIcono*>(d)->salir(); });
    dbusmenu_server_set_root(servidor_menu_, raiz);
    // The server keeps its own reference to the root, so the whole menu lives until servidor_menu_
    // is released.
    g_object_unref(raiz);
}

// Announces the item by its bus name. It runs each time the watcher appears, so a desktop panel
// that restarts gets the icon again.
void IconoSni::registrar() {
    g_dbus_connection_call(bus_, VIGILANTE, RUTA_VIGILANTE, VIGILANTE, "RegisterStatusNotifierItem",
                           g_variant_new("(s)", nombre_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE,
                           ESPERA_MS, cancelar_, registrado, this);
}

// Asks the watcher whether any host is showing items. The expected type "(v)" makes GLib turn a
// reply of another shape into an error, so respuesta_anfitrion can unpack it without checking the
// outer form.
void IconoSni::preguntar_anfitrion() {
    g_dbus_connection_call(
        bus_, VIGILANTE, RUTA_VIGILANTE, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", VIGILANTE, "IsStatusNotifierHostRegistered"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NONE, ESPERA_MS, cancelar_, respuesta_anfitrion, this);
}

void IconoSni::vigilante_aparece(GDBusConnection*, const gchar*, const gchar*, gpointer datos) {
    static_cast<IconoSni*>(datos)->registrar();
}

void IconoSni::vigilante_desaparece(GDBusConnection*, const gchar*, gpointer datos) {
    static_cast<IconoSni*>(datos)->dueno_.informar_sni(SituacionIcono::sin_anfitrion);
}

void IconoSni::senal_vigilante(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                               const gchar* senal, GVariant*, gpointer datos) {
    std::string s = senal;
    // The signal only prompts a new question. If one of two hosts leaves, the other still shows
    // the icon, and only the watcher's property tells that.
    if (s == "StatusNotifierHostRegistered" || s == "StatusNotifierHostUnregistered") {
        static_cast<IconoSni*>(datos)->preguntar_anfitrion();
    }
}

void IconoSni::registrado(GObject* bus, GAsyncResult* resultado, gpointer datos) {
    GVariant* respuesta = nullptr;
    // This test must precede any use of datos, which may point to a destroyed icon.
    if (!terminar(bus, resultado, &respuesta)) {
        return;
    }
    auto* yo = static_cast<IconoSni*>(datos);
    if (!respuesta) {
        // A failed registration is reported like a missing host, which lets the owner turn to its
        // other icon.
        yo->dueno_.informar_sni(SituacionIcono::sin_anfitrion);
        return;
    }
    g_variant_unref(respuesta);
    // Being registered does not mean being seen: the watcher can run with no host, so visibility
    // is decided by the next reply.
    yo->preguntar_anfitrion();
}

void IconoSni::respuesta_anfitrion(GObject* bus, GAsyncResult* resultado, gpointer datos) {
    GVariant* respuesta = nullptr;
    if (!terminar(bus, resultado, &respuesta)) {
        return;
    }
    // Stays false when the call failed or the value is not a boolean, so the icon counts as
    // visible only on an explicit yes.
    bool hay = false;
    if (respuesta) {
        GVariant* valor = nullptr;
        g_variant_get(respuesta, "(v)", &valor);
        hay = g_variant_is_of_type(valor, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(valor);
        // Unpacking "v" yields a new reference to the inner value, so it is released separately
        // from the reply.
        g_variant_unref(valor);
        g_variant_unref(respuesta);
    }
    static_cast<IconoSni*>(datos)->dueno_.informar_sni(hay ? SituacionIcono::visible
                                                           : SituacionIcono::sin_anfitrion);
}

}  // namespace app
