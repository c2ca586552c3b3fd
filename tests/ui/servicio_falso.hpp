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
