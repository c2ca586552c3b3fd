#include "app/bandeja.hpp"

#include <gio/gio.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/arranque.hpp"
#include "app/bandeja_icono.hpp"
#include "app/bandeja_menu.hpp"
#include "app/bandeja_sistema.hpp"
#include "app/estado.hpp"
#include "app/linux/bandeja_sni.hpp"
#include "app/linux/bandeja_xembed.hpp"

namespace app {
namespace {

// How long start-up waits for a host to show the icon.
constexpr auto ESPERA_ARRANQUE = std::chrono::seconds(2);

// Whether a session bus is announced. Without one GLib would start a bus of its own through
// dbus-launch, on which no desktop listens.
bool hay_bus_de_sesion() {
    if (const char* direccion = g_getenv("DBUS_SESSION_BUS_ADDRESS"); direccion && *direccion) {
        return true;
    }
    const char* carpeta = g_getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    return carpeta && *carpeta &&
           std::filesystem::exists(std::filesystem::path(carpeta) / "bus", error);
}

// The icons and the thread that serves them. Everything GLib here is made, used and released on
// that thread.
class Bandeja final : public DuenoIcono, public BandejaDelSistema {
  public:
    Bandeja(tk::Interprete& tk, bool habilitado) : tk_(&tk), habilitado_(habilitado) {
        hilo_ = std::thread([this] { correr(); });
    }
    ~Bandeja() override {
        parar_ = true;
        g_main_context_wakeup(g_main_context_default());
        hilo_.join();
    }
    Bandeja(const Bandeja&) = delete;
    Bandeja& operator=(const Bandeja&) = delete;

    // Waits until a host shows the icon or every way of showing one has answered, at most
    // ESPERA_ARRANQUE; false when no way can run at all.
    bool esperar_arranque() override {
        std::unique_lock<std::mutex> cerrado(cerrojo_);
        cambio_.wait_for(cerrado, ESPERA_ARRANQUE, [this] {
            return visible() || (sni_ != SituacionIcono::sin_respuesta &&
                                 xembed_ != SituacionIcono::sin_respuesta);
        });
        return sni_ != SituacionIcono::imposible || xembed_ != SituacionIcono::imposible;
    }
    bool visible() const override {
        return sni_ == SituacionIcono::visible || xembed_ == SituacionIcono::visible;
    }

    void abrir() override { tk_->desde_otro_hilo(mostrar_ventana_desde_bandeja); }
    void salir() override { tk_->desde_otro_hilo(cerrar_aplicacion); }
    // The file work here on the tray thread; only the error box goes to the GUI thread.
    void cambiar_inicio() override {
        if (!cambiar_inicio_desde_bandeja(*tk_, !habilitado_)) {
            return;
        }
        habilitado_ = !habilitado_;
        if (icono_sni_) {
            icono_sni_->marcar_inicio();
        }
    }
    bool inicio_habilitado() const override { return habilitado_; }
    void menu_en(int x, int y) override {
        tk_->desde_otro_hilo([x, y, habilitado = habilitado_] {
            mostrar_menu_bandeja(x, y, habilitado, pedir_cambio_inicio);
        });
    }
    // One icon at a time: the XEmbed one only while no StatusNotifierItem host shows ours.
    void informar_sni(SituacionIcono situacion) override {
        informar(sni_, situacion);
        if (!icono_xembed_ || situacion == SituacionIcono::sin_respuesta) {
            return;
        }
        if (situacion == SituacionIcono::visible) {
            icono_xembed_->retirar();
        } else {
            icono_xembed_->acoplar();
        }
    }
    void informar_xembed(SituacionIcono situacion) override { informar(xembed_, situacion); }

    // From the GUI thread (the Tk menu): the toggle runs on the tray thread like the other
    // menu's. An idle source of the default context always runs there, and runs before this
    // object is gone, since the thread handles what is pending before it ends.
    void cambiar_inicio_en_su_hilo() override {
        GSource* fuente = g_idle_source_new();
        g_source_set_callback(
            fuente,
            [](gpointer yo) {
                static_cast<Bandeja*>(yo)->cambiar_inicio();
                return G_SOURCE_REMOVE;
            },
            this, nullptr);
        g_source_attach(fuente, nullptr);
        g_source_unref(fuente);
    }

  private:
    void informar(std::atomic<SituacionIcono>& via, SituacionIcono situacion) {
        {
            std::lock_guard<std::mutex> cerrado(cerrojo_);
            via = situacion;
        }
        cambio_.notify_all();
    }

    void correr() {
        icono_xembed_ = std::make_unique<IconoXembed>(*this);
        GDBusConnection* bus = nullptr;
        if (hay_bus_de_sesion()) {
            bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        }
        if (bus) {
            // The bus going away ends the icon, not the program (GLib's default is to exit).
            g_dbus_connection_set_exit_on_close(bus, false);
            icono_sni_ = std::make_unique<IconoSni>(bus, *this);
        } else {
            informar_sni(SituacionIcono::imposible);
        }
        while (!parar_) {
            g_main_context_iteration(nullptr, true);
        }
        icono_sni_.reset();
        icono_xembed_.reset();
        // Let the releases above reach the bus before the thread ends.
        if (bus) {
            g_dbus_connection_flush_sync(bus, nullptr, nullptr);
        }
        while (g_main_context_iteration(nullptr, false)) {
        }
        if (bus) {
            g_object_unref(bus);
        }
    }

    tk::Interprete* tk_;
    bool habilitado_;  // tray thread only, once it runs
    std::atomic<bool> parar_{false};
    std::atomic<SituacionIcono> sni_{SituacionIcono::sin_respuesta};
    std::atomic<SituacionIcono> xembed_{SituacionIcono::sin_respuesta};
    std::mutex cerrojo_;
    std::condition_variable cambio_;
    std::unique_ptr<IconoSni> icono_sni_;        // tray thread only
    std::unique_ptr<IconoXembed> icono_xembed_;  // tray thread only
    std::thread hilo_;                           // last: starts once everything above exists
};

}  // namespace

std::unique_ptr<BandejaDelSistema> crear_bandeja_del_sistema(tk::Interprete& tk,
                                                             bool inicio_habilitado) {
    return std::make_unique<Bandeja>(tk, inicio_habilitado);
}

std::string piezas_de_la_bandeja() {
    return "StatusNotifierItem en el bus de sesion de D-Bus o XEmbed en la pantalla X11";
}

}  // namespace app
