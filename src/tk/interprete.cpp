/*
 * Runs one Tcl/Tk interpreter and lets C++ functions serve as Tcl commands, event bindings,
 * timers, idle calls and calls sent from other threads. Each function sits in a record handed to
 * Tcl as raw client data; Tcl calls a static function back, which finds the record, runs the
 * function and passes whatever it throws to reportar. Work registered with an owner widget is
 * listed under its path and dropped when that window reports DestroyNotify. One counter,
 * siguiente_, numbers widget paths, commands and tasks alike.
 */
#include "tk/interprete.hpp"

#include <cxxabi.h>
#include <tk.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <typeinfo>
#include <utility>

#include "plataforma/archivos.hpp"

namespace tk {

// Tcl holds this through a heap-allocated shared_ptr, which comando_borrado frees when the command
// goes.
struct Interprete::Comando {
    Interprete* tk;
    std::function<void(const Argumentos&)> fn;
    std::string nombre;
    std::string dueno;
};

// Owned by tareas_; Tcl sees only its raw address, so the entry may be erased only once the call
// has fired or been cancelled.
struct Interprete::Tarea {
    Interprete* tk;
    std::uint64_t id;
    std::function<void()> fn;
    std::string dueno;
    Tcl_TimerToken token = nullptr;  // null for an idle call
};

// Client data of one window's destroy handler; vigilados_ owns it, at most one per path.
struct Interprete::Vigilado {
    Interprete* tk;
    std::string ruta;
};

struct Interprete::EventoCruzado {
    Tcl_Event base;  // first, as Tcl requires
    std::function<void()>* fn;
    // Lets the event find out, when it finally runs, whether the interpreter still exists.
    std::weak_ptr<Interprete*>* vivo;
};

namespace {

// Turns a mangled name such as St13runtime_error into std::runtime_error, keeping the raw name if
// that fails. The demangled buffer comes from malloc, hence the free.
std::string nombre_de_tipo(const std::type_info& tipo) {
    int estado = 0;
    char* legible = abi::__cxa_demangle(tipo.name(), nullptr, nullptr, &estado);
    std::string nombre = estado == 0 && legible ? legible : tipo.name();
    std::free(legible);
    return nombre;
}

int entero(const Obj& valor) {
    int n = 0;
    if (!valor || Tcl_GetIntFromObj(nullptr, valor.get(), &n) != TCL_OK) {
        return 0;
    }
    return n;
}

}  // namespace

Interprete::Interprete(const std::string& nombre_programa)
    : hilo_(Tcl_GetCurrentThread()), vivo_(std::make_shared<Interprete*>(this)) {
    static std::once_flag iniciado;
    // Process-wide set-up, needed once before the first interpreter is created, however many are
    // built later.
    std::call_once(iniciado, [] { Tcl_FindExecutable(nullptr); });
    interp_ = Tcl_CreateInterp();
    // A portable installation carries Tcl's and Tk's script libraries in lib/ beside the
    // program (Tk finds its own next to Tcl's); elsewhere Tcl looks where it was installed.
    const auto biblioteca = plataforma::ruta_ejecutable().parent_path() / "lib" / "tcl8.6";
    // The error_code overload makes an unreadable folder count as absent instead of throwing.
    if (std::error_code sin_carpeta;
        std::filesystem::exists(biblioteca / "init.tcl", sin_carpeta)) {
        // Has to be set before Tcl_Init, which looks for init.tcl there.
        Tcl_SetVar2Ex(interp_, "tcl_library", nullptr,
                      Obj(plataforma::texto_ruta(biblioteca)).get(), TCL_GLOBAL_ONLY);
    }
    // Tk names the application's window class after argv0.
    Tcl_SetVar2Ex(interp_, "argv0", nullptr, Obj(nombre_programa).get(), TCL_GLOBAL_ONLY);
    if (Tcl_Init(interp_) != TCL_OK || Tk_Init(interp_) != TCL_OK) {
        // The message is copied before the interpreter that holds it is deleted. The deletion
        // happens here because a constructor that throws never gets its destructor run.
        std::string mensaje = Tcl_GetStringResult(interp_);
        Tcl_DeleteInterp(interp_);
        interp_ = nullptr;
        throw Error("No se pudo iniciar Tk: " + mensaje, "");
    }
    llamar({"wm", "withdraw", "."});
    // Tk lets a font go as soon as no widget uses it, and every label, button or entry is made
    // with Tk's default font before it takes the one it is given. With no widget left on the
    // defaults, each new widget opened them again through fontconfig, a third of a millisecond
    // apiece: a screen of a few hundred widgets spent most of its time there. Held here, they
    // are opened once.
    Tk_Window principal = Tk_MainWindow(interp_);
    for (const char* nombre :
         {"TkDefaultFont", "TkTextFont", "TkHeadingFont", "TkFixedFont", "TkMenuFont"}) {
        // A font that cannot be opened is skipped; each one kept is owed exactly one Tk_FreeFont.
        if (Tk_Font fuente = Tk_AllocFontFromObj(interp_, principal, Obj(nombre).get())) {
            fuentes_retenidas_.push_back(fuente);
        }
    }
    // Tk drops its font tables with the main window: they go back before that.
    Tk_CreateEventHandler(principal, StructureNotifyMask, &Interprete::principal_destruida, this);
    // No other program on the display may run code in this one.
    if (!llamar({"info", "commands", "send"}).texto().empty()) {
        llamar({"rename", "send", ""});
    }
    // Tcl calls this with the message and a dictionary of return options, whose -errorinfo entry
    // is the trace. If the entry is missing, info stays null and reads as empty text. An exception
    // from the handler is caught in ejecutar_comando.
    std::string bgerror = registrar_comando(
        [this](const Argumentos& args) {
            Fallo fallo{"TclError", args.empty() ? "" : args[0].texto(), ""};
            if (args.size() > 1) {
                Tcl_Obj* info = nullptr;
                Tcl_DictObjGet(nullptr, args[1].get(), Obj("-errorinfo").get(), &info);
                fallo.traza = Obj(info).texto();
            }
            if (manejador_) {
                manejador_(fallo);
            } else {
                std::cerr << fallo.tipo << ": " << fallo.mensaje << "\n" << fallo.traza << "\n";
            }
        },
        "");
    llamar({"interp", "bgerror", "", bgerror});
}

Interprete::~Interprete() {
    if (!interp_) {
        return;
    }
    *vivo_ = nullptr;
    // cancelar erases the entry it is given, so the loop ends.
    while (!tareas_.empty()) {
        cancelar(tareas_.begin()->first);
    }
    if (ventana_principal_existe()) {
        // The handler goes first because the fonts are released here, ahead of the window's
        // destruction.
        Tk_DeleteEventHandler(Tk_MainWindow(interp_), StructureNotifyMask,
                              &Interprete::principal_destruida, this);
        soltar_fuentes();
        Obj destruir[] = {Obj("destroy"), Obj(".")};
        Tcl_Obj* args[] = {destruir[0].get(), destruir[1].get()};
        // Evaluated directly rather than with llamar, which could throw out of the destructor.
        // Destroying the window still runs ventana_destruida for watched widgets, so the maps must
        // be intact at this point.
        Tcl_EvalObjv(interp_, 2, args, TCL_EVAL_GLOBAL);
    }
    // Deleting the remaining commands calls comando_borrado, which still uses ligaduras_.
    Tcl_DeleteInterp(interp_);
    interp_ = nullptr;
}

// Evaluates the words as one command, without parsing them as a script. A null Obj is sent as a
// new empty value. Codes other than TCL_ERROR count as success.
Obj Interprete::llamar(const Argumentos& argumentos) {
    std::vector<Tcl_Obj*> crudos;
    crudos.reserve(argumentos.size());
    for (const Obj& a : argumentos) {
        crudos.push_back(a ? a.get() : Tcl_NewObj());
    }
    // Values held only by this call (the empty ones) must survive it.
    for (Tcl_Obj* o : crudos) {
        Tcl_IncrRefCount(o);
    }
    int codigo =
        Tcl_EvalObjv(interp_, static_cast<int>(crudos.size()), crudos.data(), TCL_EVAL_GLOBAL);
    for (Tcl_Obj* o : crudos) {
        Tcl_DecrRefCount(o);
    }
    // Takes its own reference before the reset below, which would otherwise release the value.
    Obj resultado(Tcl_GetObjResult(interp_));
    if (codigo == TCL_ERROR) {
        Obj info(Tcl_GetVar2Ex(interp_, "errorInfo", nullptr, TCL_GLOBAL_ONLY));
        Tcl_ResetResult(interp_);
        throw Error(resultado.texto(), info.texto());
    }
    Tcl_ResetResult(interp_);
    return resultado;
}

// Under "." the seventh number gives .w7; under .w3 it gives .w3.w7.
std::string Interprete::nueva_ruta(const std::string& padre) {
    std::string base = padre == "." ? "" : padre;
    return base + ".w" + std::to_string(++siguiente_);
}

std::string Interprete::registrar_comando(std::function<void(const Argumentos&)> fn,
                                          const std::string& dueno) {
    auto comando = std::make_shared<Comando>(
        Comando{this, std::move(fn), "::fondara_cb" + std::to_string(++siguiente_), dueno});
    Tcl_CreateObjCommand(interp_, comando->nombre.c_str(), &Interprete::ejecutar_comando,
                         new std::shared_ptr<Comando>(comando), &Interprete::comando_borrado);
    // Without an owner nothing is listed, and the command stays until it is deleted by name or
    // with the interpreter.
    if (!dueno.empty()) {
        comandos_de_[dueno].push_back(comando->nombre);
        vigilar_destruccion(dueno);
    }
    return comando->nombre;
}

void Interprete::borrar_comando(const std::string& nombre) {
    Tcl_DeleteCommand(interp_, nombre.c_str());
}

// Exceptions stop here because they must not unwind through Tcl's C frames. The answer is TCL_OK
// even then, so the calling script carries on.
int Interprete::ejecutar_comando(ClientData datos, Tcl_Interp*, int objc, Tcl_Obj* const objv[]) {
    // A copy keeps the callback alive even when it destroys its own widget (and command).
    std::shared_ptr<Comando> comando = *static_cast<std::shared_ptr<Comando>*>(datos);
    Argumentos args;
    // objv[0] is the command's own name, so the arguments start at 1.
    for (int i = 1; i < objc; ++i) {
        args.emplace_back(objv[i]);
    }
    try {
        comando->fn(args);
    } catch (...) {
        comando->tk->reportar(std::current_exception(), comando->dueno);
    }
    return TCL_OK;
}

void Interprete::comando_borrado(ClientData datos) {
    auto* propio = static_cast<std::shared_ptr<Comando>*>(datos);
    Interprete* tk = (*propio)->tk;
    const std::string& nombre = (*propio)->nombre;
    // Runs however the command was deleted, so ligaduras_ never keeps the name of a dead command.
    for (auto it = tk->ligaduras_.begin(); it != tk->ligaduras_.end();) {
        it = it->second == nombre ? tk->ligaduras_.erase(it) : std::next(it);
    }
    delete propio;
}

void Interprete::vigilar_destruccion(const std::string& ruta) {
    // One handler per window is enough, since it clears every command and task listed under the
    // path.
    if (vigilados_.count(ruta)) {
        return;
    }
    Tk_Window ventana = Tk_NameToWindow(interp_, ruta.c_str(), Tk_MainWindow(interp_));
    if (!ventana) {
        Tcl_ResetResult(interp_);
        return;
    }
    auto vigilado = std::make_unique<Vigilado>(Vigilado{this, ruta});
    Tk_CreateEventHandler(ventana, StructureNotifyMask, &Interprete::ventana_destruida,
                          vigilado.get());
    vigilados_[ruta] = std::move(vigilado);
}

void Interprete::principal_destruida(ClientData datos, XEvent* evento) {
    // StructureNotifyMask also delivers resizes, maps and moves, which must not release the fonts.
    if (evento->type == DestroyNotify) {
        static_cast<Interprete*>(datos)->soltar_fuentes();
    }
}

void Interprete::soltar_fuentes() {
    for (Tk_Font fuente : fuentes_retenidas_) {
        Tk_FreeFont(fuente);
    }
    fuentes_retenidas_.clear();
}

void Interprete::ventana_destruida(ClientData datos, XEvent* evento) {
    if (evento->type != DestroyNotify) {
        return;
    }
    auto* vigilado = static_cast<Vigilado*>(datos);
    Interprete* tk = vigilado->tk;
    std::string ruta = vigilado->ruta;
    // The lists are moved out and their map entries erased before anything is cancelled, because
    // cancelar edits tareas_de_ and would otherwise change the vector being walked. The path is
    // copied above since its record is freed below.
    std::vector<std::string> comandos = std::move(tk->comandos_de_[ruta]);
    tk->comandos_de_.erase(ruta);
    std::vector<std::uint64_t> tareas = std::move(tk->tareas_de_[ruta]);
    tk->tareas_de_.erase(ruta);
    tk->vigilados_.erase(ruta);  // frees `vigilado`
    for (std::uint64_t id : tareas) {
        tk->cancelar(id);
    }
    // An interpreter under deletion removes its commands itself.
    if (Tcl_InterpDeleted(tk->interp_)) {
        return;
    }
    for (const std::string& nombre : comandos) {
        tk->borrar_comando(nombre);
    }
}

void Interprete::ligar(const std::string& etiqueta, const std::string& evento,
                       std::function<void(const Evento&)> fn, const std::string& dueno,
                       bool anadir) {
    // Replacing first drops the old script and its command, so the new name can take over the same
    // key.
    if (!anadir) {
        desligar(etiqueta, evento);
    }
    std::string nombre = registrar_comando(
        [fn = std::move(fn)](const Argumentos& a) {
            Evento e;
            if (a.size() >= 8) {
                e.widget = a[0].texto();
                e.tecla = a[1].texto();
                e.delta = entero(a[2]);
                e.boton = entero(a[3]);
                e.ancho = entero(a[4]);
                e.alto = entero(a[5]);
                e.x = entero(a[6]);
                e.y = entero(a[7]);
            }
            fn(e);
        },
        dueno);
    // The script is our own command name and Tk's percent fields, nothing else.
    std::string guion =
        Obj::lista({nombre, "%W", "%K", "%D", "%b", "%w", "%h", "%x", "%y"}).texto();
    llamar({"bind", etiqueta, evento, (anadir ? "+" : "") + guion});
    if (!anadir) {
        // The key joins tag and event, for example ".w3 <Button-1>", and desligar must build it
        // the same way.
        ligaduras_[etiqueta + " " + evento] = nombre;
    }
}

void Interprete::desligar(const std::string& etiqueta, const std::string& evento) {
    llamar({"bind", etiqueta, evento, ""});
    auto it = ligaduras_.find(etiqueta + " " + evento);
    if (it != ligaduras_.end()) {
        // Copied because erasing the entry destroys the string that `it` points to.
        std::string nombre = it->second;
        ligaduras_.erase(it);
        borrar_comando(nombre);
    }
}

void Interprete::fijar_manejador_errores(ManejadorErrores manejador) {
    manejador_ = std::move(manejador);
}

// Rethrows to learn the type. Error is caught before std::exception, its base, or its Tcl trace
// would be lost. A non-empty `donde` is added as a last trace line.
void Interprete::reportar(std::exception_ptr error, const std::string& donde) {
    Fallo fallo;
    try {
        std::rethrow_exception(error);
    } catch (const Error& e) {
        fallo = {"TclError", e.what(), e.traza()};
    } catch (const std::exception& e) {
        fallo = {nombre_de_tipo(typeid(e)), e.what(), ""};
    } catch (...) {
        fallo = {"desconocido", "excepcion desconocida", ""};
    }
    if (!donde.empty()) {
        fallo.traza += (fallo.traza.empty() ? "" : "\n") + std::string("en la llamada de ") + donde;
    }
    if (manejador_) {
        try {
            manejador_(fallo);
            return;
        } catch (...) {
            // The handler itself failed: fall through to the standard error stream.
        }
    }
    std::cerr << fallo.tipo << ": " << fallo.mensaje << "\n" << fallo.traza << "\n";
}

std::uint64_t Interprete::despues(int milisegundos, std::function<void()> fn,
                                  const std::string& dueno) {
    // Moving the unique_ptr later does not move the Tarea, so the address given to Tcl stays
    // valid.
    auto tarea = std::make_unique<Tarea>(Tarea{this, ++siguiente_, std::move(fn), dueno});
    tarea->token = Tcl_CreateTimerHandler(milisegundos, &Interprete::tarea_vencida, tarea.get());
    return guardar_tarea(std::move(tarea));
}

std::uint64_t Interprete::al_quedar_libre(std::function<void()> fn, const std::string& dueno) {
    auto tarea = std::make_unique<Tarea>(Tarea{this, ++siguiente_, std::move(fn), dueno});
    Tcl_DoWhenIdle(&Interprete::tarea_vencida, tarea.get());
    return guardar_tarea(std::move(tarea));
}

std::uint64_t Interprete::guardar_tarea(std::unique_ptr<Tarea> tarea) {
    std::uint64_t id = tarea->id;
    if (!tarea->dueno.empty()) {
        tareas_de_[tarea->dueno].push_back(id);
        vigilar_destruccion(tarea->dueno);
    }
    tareas_[id] = std::move(tarea);
    return id;
}

// An id that has already run or been cancelled is ignored.
void Interprete::cancelar(std::uint64_t id) {
    auto it = tareas_.find(id);
    if (it == tareas_.end()) {
        return;
    }
    if (it->second->token) {
        Tcl_DeleteTimerHandler(it->second->token);
    } else {
        // Tcl finds an idle call by function and client data together, so both must match those
        // given to Tcl_DoWhenIdle.
        Tcl_CancelIdleCall(&Interprete::tarea_vencida, it->second.get());
    }
    olvidar_de_su_dueno(*it->second);
    tareas_.erase(it);
}

// Finds nothing for a task without owner, or when ventana_destruida has already taken the list.
void Interprete::olvidar_de_su_dueno(const Tarea& tarea) {
    auto de = tareas_de_.find(tarea.dueno);
    if (de == tareas_de_.end()) {
        return;
    }
    std::erase(de->second, tarea.id);
    if (de->second.empty()) {
        tareas_de_.erase(de);
    }
}

void Interprete::tarea_vencida(ClientData datos) {
    auto* tarea = static_cast<Tarea*>(datos);
    tarea->tk->ejecutar_tarea(tarea->id);
}

void Interprete::ejecutar_tarea(std::uint64_t id) {
    auto it = tareas_.find(id);
    if (it == tareas_.end()) {
        return;
    }
    // The function is moved out and the task erased before it runs, so it may cancel its own id,
    // destroy its owner or schedule more work.
    std::function<void()> fn = std::move(it->second->fn);
    olvidar_de_su_dueno(*it->second);
    tareas_.erase(it);
    try {
        fn();
    } catch (...) {
        reportar(std::current_exception(), "un temporizador");
    }
}

void Interprete::desde_otro_hilo(std::function<void()> fn) {
    // Tcl releases events with ckfree, so the block comes from ckalloc and no C++ destructor runs
    // on it. That is why fn and vivo are separate heap objects, freed in evento_cruzado.
    auto* evento = static_cast<EventoCruzado*>(static_cast<void*>(ckalloc(sizeof(EventoCruzado))));
    evento->base.proc = &Interprete::evento_cruzado;
    evento->base.nextPtr = nullptr;
    evento->fn = new std::function<void()>(std::move(fn));
    evento->vivo = new std::weak_ptr<Interprete*>(vivo_);
    // Queued at the tail, so calls from one thread run in the order made; the alert then wakes a
    // sleeping event loop.
    Tcl_ThreadQueueEvent(hilo_, &evento->base, TCL_QUEUE_TAIL);
    Tcl_ThreadAlert(hilo_);
}

int Interprete::evento_cruzado(Tcl_Event* base, int) {
    auto* evento = reinterpret_cast<EventoCruzado*>(base);
    // Ownership is taken first, so both objects are freed even when the call is dropped.
    std::unique_ptr<std::function<void()>> fn(evento->fn);
    std::unique_ptr<std::weak_ptr<Interprete*>> vivo(evento->vivo);
    std::shared_ptr<Interprete*> tk = vivo->lock();
    // The lock fails once the interpreter is gone; the inner pointer is null while its destructor
    // is running.
    if (tk && *tk) {
        try {
            (*fn)();
        } catch (...) {
            (*tk)->reportar(std::current_exception(), "una llamada de otro hilo");
        }
    }
    return 1;  // Tcl frees the event itself
}

void Interprete::procesar_pendientes() {
    // Work queued by the callbacks is handled too, so a callback that always schedules another
    // idle call would keep this from returning.
    while (Tcl_DoOneEvent(TCL_DONT_WAIT) != 0) {
    }
}

bool Interprete::un_evento(bool esperar) {
    return Tcl_DoOneEvent(esperar ? 0 : TCL_DONT_WAIT) != 0;
}

bool Interprete::ventana_principal_existe() const {
    return interp_ && Tk_MainWindow(interp_) != nullptr;
}

void Interprete::bucle_principal() {
    // Checked before each wait, because Tcl_DoOneEvent(0) sleeps until something happens.
    while (ventana_principal_existe()) {
        Tcl_DoOneEvent(0);
    }
}

}  // namespace tk
