/*
 * Brings up a private session bus and serves one D-Bus object on it from a separate thread. A
 * BusPrivado must be up before a ServicioFalso is built and must outlive it, because correr()
 * takes the bus address from the environment. The constructor starts that thread and blocks until
 * en_marcha_ is set; the destructor quits the loop and joins, after which correr() has released
 * what it created.
 */
#include "ui/linux/servicio_falso.hpp"

#include <libnotify/notify.h>

namespace prueba {

BusPrivado::BusPrivado()
    : bus_(g_test_dbus_new(G_TEST_DBUS_NONE)),
      pantalla_(g_getenv("DISPLAY") ? g_getenv("DISPLAY") : "") {
    g_test_dbus_up(bus_);
}

BusPrivado::~BusPrivado() {
    // libnotify keeps its connection to the bus that is going away.
    notify_uninit();
    g_test_dbus_stop(bus_);
    g_object_unref(bus_);
    g_setenv("DISPLAY", pantalla_.c_str(), true);
}

ServicioFalso::ServicioFalso(std::string nombre, std::string ruta, const char* xml,
                             const GDBusInterfaceVTable& tabla, gpointer datos)
    : nombre_(std::move(nombre)), ruta_(std::move(ruta)), xml_(xml), tabla_(tabla), datos_(datos) {
    hilo_ = std::thread([this] { correr(); });
    std::unique_lock<std::mutex> cerrado(cerrojo_);
    // The predicate covers a notification sent before this wait begins, as well as spurious
    // wakeups.
    listo_.wait(cerrado, [this] { return en_marcha_; });
}

ServicioFalso::~ServicioFalso() {
    g_main_loop_quit(bucle_);
    hilo_.join();
}

void ServicioFalso::correr() {
    GMainContext* contexto = g_main_context_new();
    // GDBus dispatches an object's callbacks to the context that is the thread default at
    // registration, so this must come before the object is registered.
    g_main_context_push_thread_default(contexto);
    bucle_ = g_main_loop_new(contexto, false);
    GDBusConnection* conexion = g_dbus_connection_new_for_address_sync(
        g_getenv("DBUS_SESSION_BUS_ADDRESS"),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    GDBusNodeInfo* nodo = g_dbus_node_info_new_for_xml(xml_, nullptr);
    // The object is registered before the name is requested, so a client that finds the name also
    // finds the object.
    g_dbus_connection_register_object(conexion, ruta_.c_str(), nodo->interfaces[0], &tabla_, datos_,
                                      nullptr, nullptr);
    GVariant* r = g_dbus_connection_call_sync(
        conexion, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", nombre_.c_str(), 4u), nullptr, G_DBUS_CALL_FLAGS_NONE,
        -1, nullptr, nullptr);
    if (r) {
        g_variant_unref(r);
    }
    {
        std::lock_guard<std::mutex> cerrado(cerrojo_);
        en_marcha_ = true;
    }
    listo_.notify_all();
    g_main_loop_run(bucle_);
    g_dbus_connection_close_sync(conexion, nullptr, nullptr);
    g_object_unref(conexion);
    g_dbus_node_info_unref(nodo);
    g_main_loop_unref(bucle_);
    g_main_context_pop_thread_default(contexto);
    g_main_context_unref(contexto);
}

}  // namespace prueba
