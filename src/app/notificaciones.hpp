#pragma once
// Desktop notifications: the session's notification server (libnotify, application name
// "Fondara"), with a message box when there is none or when showing fails, so no reminder is
// lost. GUI thread only.

#include <string>

namespace app {

// `mensaje` shows as plain text, also on servers that read markup in a notification's body.
void _notificar_escritorio(const std::string& titulo, const std::string& mensaje);

}  // namespace app
