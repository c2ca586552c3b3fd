#pragma once
// A D-Bus service of a test's own: one object with one interface, on a connection of its own to
// the session bus, holding a well-known name, served by a thread with its own main context. The
// vtable's callbacks run on that thread.

#include <gio/gio.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace prueba {

// A session bus of the test's own for as long as it lives, with no service that could be
// started on demand: a notification server installed on the machine (dunst, for one) must not
// answer a test that expects none. GTestDBus clears DISPLAY when it stops; it is put back.
class BusPrivado {
  public:
    BusPrivado();
    ~BusPrivado();
    BusPrivado(const BusPrivado&) = delete;
    BusPrivado& operator=(const BusPrivado&) = delete;

    std::string direccion() const { return g_test_dbus_get_bus_address(bus_); }

  private:
    GTestDBus* bus_;
    std::string pantalla_;
};

class ServicioFalso {
  public:
    // Returns once the name is ours.
    ServicioFalso(std::string nombre, std::string ruta, const char* xml,
                  const GDBusInterfaceVTable& tabla, gpointer datos);
    ~ServicioFalso();
    ServicioFalso(const ServicioFalso&) = delete;
    ServicioFalso& operator=(const ServicioFalso&) = delete;

  private:
    void correr();

    std::string nombre_, ruta_;
    const char* xml_;
    GDBusInterfaceVTable tabla_;
    gpointer datos_;
    GMainLoop* bucle_ = nullptr;
    std::mutex cerrojo_;
    std::condition_variable listo_;
    bool en_marcha_ = false;
    std::thread hilo_;
};

}  // namespace prueba
