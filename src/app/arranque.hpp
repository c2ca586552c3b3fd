#pragma once
// The program's start-up, its lifetime and its end.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "single_instance/single_instance.hpp"
#include "tk/dialogos.hpp"
#include "tk/interprete.hpp"

namespace app {

struct OpcionesArranque {
    std::string host = single_instance::INSTANCE_HOST;
    int puerto = single_instance::INSTANCE_PORT;
    // The dialogs to use; the real ones when not given (tests pass scripted ones).
    std::function<std::shared_ptr<tk::Dialogos>(tk::Interprete&)> dialogos;
    // How a second copy looks for the first one's window (executable name, preferred title).
    std::function<bool(const std::string&, const std::string&)> buscar_ventana =
        [](const std::string& ejecutable, const std::string& titulo) {
            return single_instance::activate_existing_window(ejecutable, titulo);
        };
};

// The whole program: answers the exit status. `argumentos` are the command line, program
// name first.
int arrancar(const std::vector<std::string>& argumentos, const OpcionesArranque& opciones = {});

// True when one argument (after the program name) is exactly "--start-minimized".
bool iniciar_minimizada(const std::vector<std::string>& argumentos);

// Dresses the main window, installs the error handler and the styles, sets the state and shows
// the sign-in screen (start-up steps after the guard, up to showing or hiding the window).
// The interpreter, the dialogs and the business settings must be in the state already.
void preparar_ventana();

void dark_titlebar();
// Deferred start: schema check, preferences, start at login, tray, reminders.
void inicializar_aplicacion();
// Polls the guard every 200 ms and shows the window when a second copy asked.
void revisar_activacion_existente();
// Logs the failure to app_error.log (replacing it) and shows "Error de la aplicacion".
void manejar_error_interfaz(const tk::Fallo& fallo);
void salirCuenta();
void cerrar_aplicacion();

// The window's close request hides it while a tray icon shows, and closes the program
// otherwise; showing it again restores, raises and focuses it.
void ocultar_a_bandeja();
void mostrar_ventana_desde_bandeja();

}  // namespace app
