#pragma once
// The application state: one instance for the life of the process, owned by the GUI thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "conexion/configuracion.hpp"
#include "estilos/estilos.hpp"
#include "logica/respaldo.hpp"
#include "single_instance/single_instance.hpp"
#include "tk/dialogos.hpp"
#include "tk/interprete.hpp"
#include "tk/recursos.hpp"
#include "tk/widget.hpp"

namespace app {

inline constexpr int HORA_RECORDATORIO_DIARIO = 20;
// Movements in one page of a movement table.
inline constexpr int LIMITE_TABLA = 200;

// The desktop integration that arrives with later work plugs in here: the preferences file
// and start at login, the tray icon, the reminders and the automatic backup. Until then each
// slot does nothing and answers what lets the program run without it.
struct Integracion {
    // Preferences: the stored reminders account, and the start-at-login registration
    // re-applied (its state answered). Both may throw; start-up reports the error.
    std::function<std::optional<std::int64_t>()> obtener_cuenta_recordatorios = [] {
        return std::optional<std::int64_t>();
    };
    std::function<bool()> preparar_inicio_windows = [] { return true; };
    // Stores the reminders account at sign-in; throws with a Spanish text on failure.
    std::function<void(std::int64_t)> guardar_cuenta_recordatorios = [](std::int64_t) {};
    // Tray icon: true when it runs (false after it showed its own error); stopping it; what
    // the window's unmap event does.
    std::function<bool()> iniciar_icono_bandeja = [] { return true; };
    std::function<void()> detener_bandeja = [] {};
    // True while a tray icon actually shows (a host displays it): only then may the window
    // hide, since the icon is the way back to it.
    std::function<bool()> bandeja_visible = [] { return false; };
    std::function<void()> manejar_minimizado = [] {};
    // The first daily reminder check, which re-arms itself.
    std::function<void()> revisar_recordatorio_diario = [] {};
    // The automatic backup written at sign-out and at exit; its result is ignored (a failure
    // prints its own line and the sign-out or exit goes on).
    std::function<void(std::int64_t)> guardar_respaldo_automatico = [](std::int64_t cuenta_id) {
        logica::guardar_respaldo_automatico(cuenta_id);
    };
};

// The sign-in container and the widgets of the form it shows.
struct PantallaAuth {
    tk::Widget auth_contenedor;
    tk::Widget auth_canvas;  // the scrolling column inside the container
    tk::Widget auth_card_frame;
    // Fields of the form on screen, top to bottom, and its alert (none on the reset form).
    std::vector<tk::Widget> campos;
    tk::Widget alerta;
};

struct Shell {
    tk::Widget shell_contenedor;
    tk::Widget sidebar;
    tk::Widget sidebar_canvas;  // the scrolling column of the brand and the entries
    tk::Widget topbar;
    tk::Widget label_usuario_topbar;
    std::string saludo;  // the greeting whole; the label may show it shortened
    tk::Widget label_saldo_topbar;
    tk::Widget contenido_canvas;
    tk::Widget frame;
    std::vector<tk::Widget> NAV_BUTTONS;
};

// A reminder's key: the reminders account and the local date, "YYYY-MM-DD".
using ClaveRecordatorio = std::pair<std::int64_t, std::string>;

struct Estado {
    // Declared first so that it is destroyed last: everything below may hold Tk resources.
    std::unique_ptr<tk::Interprete> tk;
    tk::Widget root;
    std::shared_ptr<tk::Dialogos> dialogos;
    std::unique_ptr<tk::Imagen> icono;
    std::optional<tk::Estilo> style;
    std::unique_ptr<single_instance::SingleInstance> _instancia;

    conexion::ConfiguracionNegocio configuracion_negocio;
    std::optional<std::int64_t> cuenta_id_actual;
    std::optional<std::int64_t> cuenta_recordatorios_id;
    std::chrono::year_month_day mes_vista{};
    bool INICIAR_MINIMIZADA = false;
    bool inicio_windows_habilitado = true;
    bool bandeja_disponible = false;
    // Keys of the last daily expense reminder and of the last due-payments reminder.
    std::optional<ClaveRecordatorio> dia_ultimo_recordatorio;
    std::optional<ClaveRecordatorio> dia_ultimo_recordatorio_inicio;

    PantallaAuth auth;
    Shell shell;
    Integracion integracion;
};

Estado& app();
// Drops the whole state (window included) and starts afresh; tests use it between cases.
void reiniciar_app();

// The message boxes and input dialogs in use.
tk::Dialogos& dialogos();

}  // namespace app
