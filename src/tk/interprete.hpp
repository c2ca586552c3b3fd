#pragma once
// The embedded Tcl/Tk interpreter and the one door through which the program talks to it.
//
// Rules kept here for every caller:
//  - every call goes through Tcl_EvalObjv with one Tcl value per argument (no script strings);
//  - C++ callbacks become Tcl commands owned by a widget and deleted when it is destroyed;
//  - an exception that leaves a callback, and every Tcl background error, reach the error
//    handler set with fijar_manejador_errores; the event loop goes on;
//  - the `send` command is removed, so no other client of the display can run code here.
// All members are for the GUI thread only, except desde_otro_hilo.

#include <tcl.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tk/obj.hpp"

union _XEvent;    // Xlib's event; Xlib itself stays out of this header (its macros clash)
struct Tk_Font_;  // Tk's font handle (tk.h pulls in Xlib)

namespace tk {

// A Tcl call that answered TCL_ERROR.
class Error : public std::runtime_error {
  public:
    Error(const std::string& mensaje, std::string traza)
        : std::runtime_error(mensaje), traza_(std::move(traza)) {}
    // Tcl's errorInfo: where in Tcl the error happened.
    const std::string& traza() const { return traza_; }

  private:
    std::string traza_;
};

// What an event binding is told (fields that do not apply to the event are 0 or empty).
struct Evento {
    std::string widget;  // %W
    std::string tecla;   // %K
    int delta = 0;       // %D, the wheel's delta
    int boton = 0;       // %b
    int ancho = 0;       // %w
    int alto = 0;        // %h
    int x = 0;           // %x
    int y = 0;           // %y
};

// One unexpected failure: its kind, its message and where it came from.
struct Fallo {
    std::string tipo;
    std::string mensaje;
    std::string traza;
};

using ManejadorErrores = std::function<void(const Fallo&)>;
using Argumentos = std::vector<Obj>;

class Interprete {
  public:
    // Creates Tcl and Tk (the main window "." exists but is withdrawn) and removes `send`.
    // Throws Error when Tk cannot start (no display).
    explicit Interprete(const std::string& nombre_programa = "fondara");
    ~Interprete();
    Interprete(const Interprete&) = delete;
    Interprete& operator=(const Interprete&) = delete;

    Tcl_Interp* crudo() const { return interp_; }

    // Runs one command; throws Error with Tcl's message on failure.
    Obj llamar(const Argumentos& argumentos);
    Obj llamar(std::initializer_list<Obj> argumentos) { return llamar(Argumentos(argumentos)); }

    // A fresh widget path under `padre`.
    std::string nueva_ruta(const std::string& padre);

    // Makes `fn` a Tcl command and answers its unique name. The command is deleted when the
    // widget at path `dueno` is destroyed ("" keeps it for the interpreter's life).
    std::string registrar_comando(std::function<void(const Argumentos&)> fn,
                                  const std::string& dueno);
    void borrar_comando(const std::string& nombre);

    // Binds `fn` to `evento` on the binding tag `etiqueta` (a widget path, a class or "all").
    // With anadir false it replaces the binding and frees the command of an earlier one made
    // here. The command belongs to widget `dueno`.
    void ligar(const std::string& etiqueta, const std::string& evento,
               std::function<void(const Evento&)> fn, const std::string& dueno, bool anadir);
    // Removes the binding and its command.
    void desligar(const std::string& etiqueta, const std::string& evento);

    void fijar_manejador_errores(ManejadorErrores manejador);
    // Hands the exception to the error handler (the boundary of every callback uses it).
    void reportar(std::exception_ptr error, const std::string& donde);

    // One-shot timer and idle call, answering an id for cancelar. Both are dropped with the
    // interpreter, and with widget `dueno` when one is named, so that a screen's pending work
    // never runs on its destroyed widgets.
    std::uint64_t despues(int milisegundos, std::function<void()> fn,
                          const std::string& dueno = "");
    std::uint64_t al_quedar_libre(std::function<void()> fn, const std::string& dueno = "");
    void cancelar(std::uint64_t id);

    // The one member other threads may call: queues `fn` to run on the GUI thread and wakes it.
    // Dropped when the interpreter is gone before the GUI thread gets to it.
    void desde_otro_hilo(std::function<void()> fn);

    // Handles every pending event and idle call ("update").
    void procesar_pendientes();
    // Handles one event, waiting for it when `esperar`; true when one was handled.
    bool un_evento(bool esperar);
    bool ventana_principal_existe() const;
    // Runs the event loop until the main window is destroyed.
    void bucle_principal();

  private:
    struct Comando;
    struct Tarea;
    struct EventoCruzado;
    static int ejecutar_comando(ClientData datos, Tcl_Interp*, int objc, Tcl_Obj* const objv[]);
    static void comando_borrado(ClientData datos);
    static void ventana_destruida(ClientData datos, union _XEvent* evento);
    static void principal_destruida(ClientData datos, union _XEvent* evento);
    void soltar_fuentes();
    static void tarea_vencida(ClientData datos);
    static int evento_cruzado(Tcl_Event* evento, int flags);
    void vigilar_destruccion(const std::string& ruta);
    void ejecutar_tarea(std::uint64_t id);
    std::uint64_t guardar_tarea(std::unique_ptr<Tarea> tarea);
    void olvidar_de_su_dueno(const Tarea& tarea);

    Tcl_Interp* interp_ = nullptr;
    Tcl_ThreadId hilo_;
    std::uint64_t siguiente_ = 0;
    ManejadorErrores manejador_;
    std::map<std::string, std::vector<std::string>> comandos_de_;  // widget path -> commands
    std::map<std::string, std::string> ligaduras_;                 // "tag event" -> command
    std::map<std::uint64_t, std::unique_ptr<Tarea>> tareas_;
    std::map<std::string, std::vector<std::uint64_t>> tareas_de_;  // widget path -> pending
    struct Vigilado;
    std::map<std::string, std::unique_ptr<Vigilado>> vigilados_;  // widget path -> handler data
    std::shared_ptr<Interprete*> vivo_;
    std::vector<Tk_Font_*> fuentes_retenidas_;  // Tk's default fonts, held open (see constructor)
};

}  // namespace tk
