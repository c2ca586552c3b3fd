// Desktop notifications against a notification server of our own on a private session bus.

#include "app/notificaciones.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <libnotify/notify.h>

#include <mutex>
#include <optional>

#include "ui/interfaz.hpp"
#include "ui/linux/servicio_falso.hpp"

namespace prueba {
namespace {

// org.freedesktop.Notifications on its own thread and connection: it keeps what it was asked
// to show and refuses a notification titled "falla".
class ServidorFalso {
  public:
    // Returns a copy made under the lock, since the service thread may be appending while the test
    // thread reads.
    std::vector<std::pair<std::string, std::string>> recibidos() {
        std::lock_guard<std::mutex> cerrado(cerrojo_);
        return recibidos_;
    }

  private:
    // GDBus checks incoming arguments against these signatures before it calls llamada, so the
    // positions read there depend on the order declared here: counting from zero, argument 3 of
    // Notify is the title and 4 the body.
    static constexpr const char* XML =
        "<node><interface name='org.freedesktop.Notifications'>"
        "<method name='GetServerInformation'><arg type='s' direction='out'/><arg type='s' "
        "direction='out'/><arg type='s' direction='out'/><arg type='s' direction='out'/></method>"
        "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
        "<method name='Notify'><arg type='s'/><arg type='u'/><arg type='s'/><arg type='s'/>"
        "<arg type='s'/><arg type='as'/><arg type='a{sv}'/><arg type='i'/>"
        "<arg type='u' direction='out'/></method>"
        "<method name='CloseNotification'><arg type='u'/></method>"
        "</interface></node>";

    // Runs on the service thread for each method in XML. Each path must answer the invocation
    // exactly once; a call left unanswered would keep the client waiting until its timeout.
    static void llamada(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                        const gchar* metodo, GVariant* parametros, GDBusMethodInvocation* inv,
                        gpointer datos) {
        auto* yo = static_cast<ServidorFalso*>(datos);
        std::string m = metodo;
        if (m == "GetServerInformation") {
            g_dbus_method_invocation_return_value(
                inv, g_variant_new("(ssss)", "falso", "prueba", "1", "1.2"));
        } else if (m == "GetCapabilities") {
            // "^as" reads strings up to the null, so the terminator has to stay last.
            const gchar* capacidades[] = {"body", "body-markup", nullptr};
            g_dbus_method_invocation_return_value(inv, g_variant_new("(^as)", capacidades));
        } else if (m == "Notify") {
            const gchar *titulo = nullptr, *cuerpo = nullptr;
            // "&s" lends pointers into parametros instead of copying, so they must not outlive it;
            // emplace_back makes the lasting copies.
            g_variant_get_child(parametros, 3, "&s", &titulo);
            g_variant_get_child(parametros, 4, "&s", &cuerpo);
            // The refusal returns before the recording step, so a refused notification never
            // appears in recibidos().
            if (std::string(titulo) == "falla") {
                g_dbus_method_invocation_return_dbus_error(inv, "org.example.Fallo",
                                                           "servidor ocupado");
                return;
            }
            {
                // The entry is stored and the lock released before the reply goes out, so a client
                // that has its answer can already find the notification in recibidos().
                std::lock_guard<std::mutex> cerrado(yo->cerrojo_);
                yo->recibidos_.emplace_back(titulo, cuerpo);
            }
            g_dbus_method_invocation_return_value(inv, g_variant_new("(u)", 1u));
        } else {
            // CloseNotification ends up here; it declares no output, and a null value sends an
            // empty reply.
            g_dbus_method_invocation_return_value(inv, nullptr);
        }
    }

    std::mutex cerrojo_;
    std::vector<std::pair<std::string, std::string>> recibidos_;
    // Last: it serves the members above.
    ServicioFalso servicio_{"org.freedesktop.Notifications", "/org/freedesktop/Notifications", XML,
                            GDBusInterfaceVTable{llamada, nullptr, nullptr, {}}, this};
};

class Notificaciones : public Interfaz {
  protected:
    void SetUp() override {
        Interfaz::SetUp();
        // The bus has to be up before a test body builds its ServidorFalso, which connects to the
        // address the bus puts in the environment.
        bus_.emplace();
    }
    void TearDown() override {
        // Locals of the test body are gone by now, so a ServidorFalso has closed its connection
        // before its bus stops.
        bus_.reset();
        Interfaz::TearDown();
    }
    std::optional<BusPrivado> bus_;
};

TEST_F(Notificaciones, LlegaAlServidorComoTextoLlano) {
    ServidorFalso servidor;
    app::_notificar_escritorio("Pagos programados pendientes", "luz <b>& agua: $80.50");
    // A server that handles markup would take <b> for a tag, so the body must arrive escaped:
    // "<b>&" becomes "&lt;b&gt;&amp;".
    EXPECT_EQ(servidor.recibidos(),
              (std::vector<std::pair<std::string, std::string>>{
                  {"Pagos programados pendientes", "luz &lt;b&gt;&amp; agua: $80.50"}}));
    EXPECT_TRUE(dialogos_->mostrados.empty());

    // A server that refuses: the same title and text in a warning box.
    testing::internal::CaptureStdout();
    app::_notificar_escritorio("falla", "texto <i>");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "No se pudo mostrar una notificacion de Windows: servidor ocupado\n");
    // The box gets the text as it was given, with <i> unescaped.
    EXPECT_EQ(dialogos_->ultimo(), (tk::DialogoMostrado{"advertencia", "falla", "texto <i>"}));
}

// With no ServidorFalso built, nobody owns the notification name on the private bus.
TEST_F(Notificaciones, SinServidorUnaCaja) {
    testing::internal::CaptureStdout();
    app::_notificar_escritorio("Recordatorio de finanzas", "texto");
    EXPECT_TRUE(testing::internal::GetCapturedStdout().starts_with(
        "Notificaciones de Windows no disponibles: instala las dependencias de"));
    EXPECT_EQ(dialogos_->ultimo(),
              (tk::DialogoMostrado{"info", "Recordatorio de finanzas", "texto"}));
}

}  // namespace
}  // namespace prueba
