#include "app/notificaciones.hpp"

#include <libnotify/notify.h>

#include <memory>

namespace app {
namespace {

struct LiberarG {
    void operator()(gpointer p) const { g_free(p); }
};
using TextoG = std::unique_ptr<gchar, LiberarG>;

// libnotify's proxy hands the server's signals to the main context it was made in. The tray
// thread iterates GLib's default context, so libnotify works inside a context of its own that
// nothing iterates: its handlers never run on the tray thread (nothing here listens to them).
class ContextoDeLibnotify {
  public:
    ContextoDeLibnotify() { g_main_context_push_thread_default(contexto()); }
    ~ContextoDeLibnotify() { g_main_context_pop_thread_default(contexto()); }
    ContextoDeLibnotify(const ContextoDeLibnotify&) = delete;
    ContextoDeLibnotify& operator=(const ContextoDeLibnotify&) = delete;

  private:
    static GMainContext* contexto() {
        static GMainContext* propio = g_main_context_new();
        return propio;
    }
};

// True when a notification server answers on the session bus (asked each time: one may start
// or stop while the program runs).
bool servidor_disponible() {
    if (!notify_is_initted() && !notify_init("Fondara")) {
        return false;
    }
    gchar *nombre = nullptr, *fabricante = nullptr, *version = nullptr, *protocolo = nullptr;
    const bool responde = notify_get_server_info(&nombre, &fabricante, &version, &protocolo);
    // The answers are not needed, only that there was one; each text is ours to free.
    TextoG sin_nombre(nombre), sin_fabricante(fabricante), sin_version(version),
        sin_protocolo(protocolo);
    return responde;
}

bool lee_marcado() {
    GList* capacidades = notify_get_server_caps();
    bool marcado = false;
    for (GList* c = capacidades; c; c = c->next) {
        marcado = marcado || g_strcmp0(static_cast<const char*>(c->data), "body-markup") == 0;
    }
    g_list_free_full(capacidades, g_free);
    return marcado;
}

// libnotify against the session's notification server.
class AvisosLibnotify : public AvisosDelSistema {
  public:
    bool disponible() override { return servidor_disponible(); }

    std::string linea_no_disponible() const override {
        return "Notificaciones de Windows no disponibles: instala las dependencias de "
               "scripts/paquetes.txt (libnotify y un servidor de notificaciones del escritorio).";
    }

    std::optional<std::string> mostrar(const std::string& titulo,
                                       const std::string& mensaje) override {
        std::string cuerpo = mensaje;
        if (lee_marcado()) {
            cuerpo = TextoG(g_markup_escape_text(mensaje.c_str(), -1)).get();
        }
        NotifyNotification* aviso =
            notify_notification_new(titulo.c_str(), cuerpo.c_str(), nullptr);
        GError* error = nullptr;
        const bool mostrado = notify_notification_show(aviso, &error);
        if (error) {
            g_dbus_error_strip_remote_error(error);
        }
        std::string detalle = error ? error->message : "";
        g_clear_error(&error);
        g_object_unref(aviso);
        if (mostrado) {
            return std::nullopt;
        }
        return detalle;
    }

  private:
    ContextoDeLibnotify contexto_;
};

}  // namespace

std::unique_ptr<AvisosDelSistema> avisos_del_sistema() {
    return std::make_unique<AvisosLibnotify>();
}

}  // namespace app
