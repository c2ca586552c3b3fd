#pragma once
// Desktop notifications: the system's notification service (libnotify on Linux, toasts with the
// application id "Fondara" on Windows), with a message box when there is none or when showing
// fails, so no reminder is lost. GUI thread only.

#include <memory>
#include <optional>
#include <string>

namespace app {

// `mensaje` shows as plain text, also on services that read markup in a notification's body.
void _notificar_escritorio(const std::string& titulo, const std::string& mensaje);

// The system's notification service, one implementation per system.
class AvisosDelSistema {
  public:
    virtual ~AvisosDelSistema() = default;
    // Whether the service can be used now (asked each time: one may start or stop meanwhile).
    virtual bool disponible() = 0;
    // The line printed when it cannot: it says what to install.
    virtual std::string linea_no_disponible() const = 0;
    // Shows one notification; on failure, the reason, in the service's own words.
    virtual std::optional<std::string> mostrar(const std::string& titulo,
                                               const std::string& mensaje) = 0;
};

// This system's service.
std::unique_ptr<AvisosDelSistema> avisos_del_sistema();

// Through `avisos`: the notification, or the line and an information box when the service cannot
// be used, or the failure line and a warning box when showing fails.
void notificar_por(AvisosDelSistema& avisos, const std::string& titulo, const std::string& mensaje);

}  // namespace app
