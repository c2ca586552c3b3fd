#pragma once
// What the tray tests share: a private session bus, a private X display for the tray (so no
// tray manager of another test process can take our icon), a StatusNotifierWatcher of our own,
// and the start-at-login files in the test's folder.

#include <gio/gio.h>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "ui/interfaz.hpp"
#include "ui/linux/servicio_falso.hpp"

namespace prueba {

// org.kde.StatusNotifierWatcher with a host, on its own thread and connection.
class VigilanteFalso {
  public:
    VigilanteFalso();
    // The service name the icon registered ("" before it did).
    std::string registrado();

  private:
    static void llamada(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                        GVariant* parametros, GDBusMethodInvocation* inv, gpointer datos);
    std::mutex cerrojo_;
    std::string registrado_;
    ServicioFalso servicio_;  // last: it serves the members above
};

// An Xvfb server of the test's own, ended with it.
class XvfbPropio {
  public:
    XvfbPropio();
    ~XvfbPropio();
    XvfbPropio(const XvfbPropio&) = delete;
    XvfbPropio& operator=(const XvfbPropio&) = delete;
    const std::string& nombre() const { return nombre_; }

  private:
    pid_t pid_ = -1;
    std::string nombre_;
};

class BandejaEnBus : public Interfaz {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Handles GUI events until `condicion` holds (at most 5 s).
    bool esperar(const std::function<bool()>& condicion);
    // The stored start-at-login preference as JSON text ("null" when the file holds none, "sin
    // archivo" when there is no file to read).
    std::string preferencia_inicio();
    bool hay_entrada();
    std::string estado_ventana() { return tk().llamar({"wm", "state", "."}).texto(); }

    std::optional<BusPrivado> bus_;
    std::unique_ptr<XvfbPropio> pantalla_bandeja_;
};

}  // namespace prueba
