/*
 * Starts the program, connects its main window to the tray and the single-instance guard, and
 * shuts it down again. arrancar fills the shared state from app(), then claims the instance: a
 * second copy only wakes the first and returns. The first copy builds the window, queues
 * inicializar_aplicacion and the repeating revisar_activacion_existente, and stays in the event
 * loop. cerrar_aplicacion destroys the window, and the shared state is cleared only after the loop
 * has returned.
 */
#include "app/arranque.hpp"

#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/auth.hpp"
#include "app/bandeja.hpp"
#include "app/composicion.hpp"
#include "app/estado.hpp"
#include "app/foco.hpp"
#include "app/formatos.hpp"
#include "app/fuentes.hpp"
#include "app/recordatorios.hpp"
#include "app/shell.hpp"
#include "conexion/rutas.hpp"
#include "conexion/sqlite.hpp"
#include "estilos/estilos.hpp"
#include "inicio_windows/autostart.hpp"
#include "inicio_windows/preferencias.hpp"
#include "logica/configuracion.hpp"
#include "logica/esquema.hpp"
#include "plataforma/archivos.hpp"

namespace app {
namespace {

using estilos::COLORES;

constexpr int RETRASO_TITULO_MS = 100;
constexpr int RETRASO_INICIO_MS = 100;
constexpr int INTERVALO_ACTIVACION_MS = 200;
constexpr int RETRASO_RECORDATORIO_MS = 1000;

// The running executable (argv[0] may be relative or a link).
std::filesystem::path ejecutable() {
    auto ruta = plataforma::ruta_ejecutable();
    // When the platform gives no path, the program is taken to be in the current folder, and the
    // icon is then looked for there.
    return ruta.empty() ? std::filesystem::current_path() / "fondara" : ruta;
}

// The icon ships in resources/ beside the executable; without it the windows keep Tk's own.
void poner_icono() {
    auto png = ejecutable().parent_path() / "resources" / "fondara.png";
    if (!std::filesystem::exists(png)) {
        return;
    }
    try {
        app().icono = std::make_unique<tk::Imagen>(*app().tk, png);
        // With -default the icon also applies to windows created later.
        app().tk->llamar({"wm", "iconphoto", ".", "-default", app().icono->nombre()});
    } catch (const tk::Error&) {
        app().icono.reset();
    }
}

// The desktop around the window, in the running program (tests fill the slots themselves).
void conectar_escritorio(Integracion& integracion) {
    // Runs before preparar_ventana, because the window's events and the delayed start-up call
    // through these slots.
    integracion.obtener_cuenta_recordatorios = inicio_windows::obtener_cuenta_recordatorios;
    integracion.preparar_inicio_windows = inicio_windows::preparar_inicio_windows;
    integracion.guardar_cuenta_recordatorios = inicio_windows::guardar_cuenta_recordatorios;
    integracion.revisar_recordatorio_diario = revisar_recordatorio_diario;
    integracion.manejar_minimizado = manejar_minimizado;
    integracion.iniciar_icono_bandeja = iniciar_icono_bandeja;
    integracion.detener_bandeja = detener_bandeja;
    integracion.bandeja_visible = bandeja_visible;
}

// The second copy: bring the first one forward, or tell the user where it is.
void activar_primera_copia(const OpcionesArranque& opciones, int puerto) {
    if (single_instance::activate_existing_instance(opciones.host, puerto)) {
        return;
    }
    bool levantada = false;
    try {
        // Second attempt, used when the first copy did not answer on its port: look for its window
        // by executable name and title. A system error counts as not found, so the user still gets
        // the message.
        levantada = opciones.buscar_ventana(plataforma::texto_ruta(ejecutable().filename()),
                                            app().configuracion_negocio.nombre);
    } catch (const std::system_error&) {
        levantada = false;
    }
    if (!levantada) {
        dialogos().advertencia("Aplicacion ya abierta",
                               "Fondara ya esta ejecutandose. Busca su icono junto al reloj de "
                               "Windows y selecciona 'Abrir Fondara'.");
    }
}

}  // namespace

bool iniciar_minimizada(const std::vector<std::string>& argumentos) {
    // Starts at 1 because the first argument is the program itself.
    for (std::size_t i = 1; i < argumentos.size(); ++i) {
        if (argumentos[i] == "--start-minimized") {
            return true;
        }
    }
    return false;
}

// Expects the interpreter, the configuration, the integration slots and INICIAR_MINIMIZADA to be
// set already.
void preparar_ventana() {
    Estado& e = app();
    tk::Interprete& tk = *e.tk;
    e.root = tk::raiz(tk);
    tk.llamar({"wm", "title", ".", e.configuracion_negocio.nombre});
    e.root.configurar({"-background", COLORES.bg_main});
    tk.llamar({"wm", "geometry", ".", "1000x650"});
    tk.llamar({"wm", "minsize", ".", 960, 620});
    poner_icono();
    tk.despues(RETRASO_TITULO_MS, dark_titlebar);
    tk.fijar_manejador_errores(manejar_error_interfaz);
    // The font family is settled before the theme is applied, so that the styles can use it.
    estilos::fijar_familia(preparar_fuentes());
    e.style = estilos::aplicar_tema_ttk(e.root);
    e.mes_vista = primer_dia_mes_actual();
    mostrar_auth();
    Iniciar_sesion();
    // The window's close button hides it in the tray when there is an icon, and otherwise ends the
    // program.
    tk.llamar({"wm", "protocol", ".", "WM_DELETE_WINDOW", e.root.comando(ocultar_a_bandeja)});
    e.root.bind("<Unmap>", [](const tk::Evento& ev) {
        // Only the main window's own unmap, not those of its children.
        if (ev.widget == ".") {
            app().integracion.manejar_minimizado();
        }
    });
    // A first decision only: inicializar_aplicacion decides again once it knows whether the tray
    // icon shows.
    if (e.INICIAR_MINIMIZADA) {
        tk.llamar({"wm", "withdraw", "."});
    } else {
        tk.llamar({"wm", "deiconify", "."});
        tk.llamar({"raise", "."});
        tomar_foco_ventana();
    }
}

int arrancar(const std::vector<std::string>& argumentos, const OpcionesArranque& opciones) {
    Estado& e = app();
    e.configuracion_negocio = logica::obtener_configuracion();
    preparar_cache_composicion();
    e.tk = std::make_unique<tk::Interprete>();
    // The caller may supply its own dialogs; otherwise Tk's are used. They are needed before the
    // instance check, since a second copy may have to show a warning.
    e.dialogos =
        opciones.dialogos ? opciones.dialogos(*e.tk) : std::make_shared<tk::DialogosTk>(*e.tk);
    e._instancia =
        std::make_unique<single_instance::SingleInstance>(opciones.host, opciones.puerto);
    if (!e._instancia->is_primary()) {
        // The port comes from the instance object, not from the options, so both copies talk about
        // the one actually in use.
        activar_primera_copia(opciones, e._instancia->port());
        reiniciar_app();
        return 0;
    }
    e.INICIAR_MINIMIZADA = iniciar_minimizada(argumentos);
    conectar_escritorio(e.integracion);
    preparar_ventana();
    // Delayed calls run only inside the event loop, so the window is built before the database and
    // the tray are touched.
    e.tk->despues(RETRASO_INICIO_MS, inicializar_aplicacion);
    e.tk->despues(INTERVALO_ACTIVACION_MS, revisar_activacion_existente);
    e.tk->bucle_principal();
    // Reached once the loop ends, so no callback is still using the state being cleared.
    reiniciar_app();
    return 0;
}

void inicializar_aplicacion() {
    Estado& e = app();
    try {
        logica::comprobar_tablas();
        e.cuenta_recordatorios_id = e.integracion.obtener_cuenta_recordatorios();
        e.inicio_windows_habilitado = e.integracion.preparar_inicio_windows();
    } catch (...) {
        // After a failure here neither the tray nor the daily reminder is started. The error is
        // reported and the loop goes on.
        e.tk->reportar(std::current_exception(), "inicializar_aplicacion");
        return;
    }
    // Without a tray icon, a minimised start would leave a program nobody can reach, so it closes.
    // A normal start keeps its window but skips the daily reminder.
    if (!e.integracion.iniciar_icono_bandeja()) {
        if (e.INICIAR_MINIMIZADA) {
            cerrar_aplicacion();
        }
        return;
    }
    // A minimised start stays hidden only when the tray icon shows, to bring the window back.
    bool oculta = e.INICIAR_MINIMIZADA && e.integracion.bandeja_visible();
    e.tk->llamar({"wm", oculta ? "withdraw" : "deiconify", "."});
    e.tk->despues(RETRASO_RECORDATORIO_MS, e.integracion.revisar_recordatorio_diario);
}

void revisar_activacion_existente() {
    Estado& e = app();
    // Calls made within one burst of work share a connection; between bursts nobody holds
    // datos.db open, so another program may replace it (Windows refuses to rename over a file
    // that is open).
    conexion::soltar_conexion_guardada();
    if (e._instancia && e._instancia->poll_activation()) {
        mostrar_ventana_desde_bandeja();
    }
    // A delayed call fires once, so the check queues itself again every 200 ms. It stops when the
    // window is gone, which lets the loop finish.
    if (e.tk && e.tk->ventana_principal_existe()) {
        e.tk->despues(INTERVALO_ACTIVACION_MS, revisar_activacion_existente);
    }
}

void manejar_error_interfaz(const tk::Fallo& fallo) {
    std::filesystem::path ruta_log =
        std::filesystem::absolute(conexion::RUTA_BASE() / "app_error.log");
    {
        // The file is emptied each time, so it holds only the latest failure. The block closes it
        // before the box opens, so the details are on disk while the user reads the path.
        std::ofstream log(ruta_log, std::ios::binary | std::ios::trunc);
        log << fallo.tipo << ": " << fallo.mensaje << "\n";
        if (!fallo.traza.empty()) {
            log << "\n" << fallo.traza << "\n";
        }
        // A failure to write is ignored: the box below still names the path.
    }
    dialogos().error("Error de la aplicacion",
                     "Ocurrio un error inesperado.\n\nDetalles guardados en:\n" +
                         plataforma::texto_ruta(ruta_log));
}

void salirCuenta() {
    Estado& e = app();
    if (e.cuenta_id_actual) {
        // The backup needs the account's id, so it comes before the id is cleared.
        e.integracion.guardar_respaldo_automatico(*e.cuenta_id_actual);
    }
    e.cuenta_id_actual.reset();
    ocultar_app();
    mostrar_auth();
    Iniciar_sesion();
}

// The order matters: the backup is written while the session still exists, then the tray and the
// instance guard are released, and the window goes last because its end stops the event loop.
void cerrar_aplicacion() {
    Estado& e = app();
    if (e.cuenta_id_actual) {
        e.integracion.guardar_respaldo_automatico(*e.cuenta_id_actual);
    }
    e.integracion.detener_bandeja();
    if (e._instancia) {
        e._instancia->close();
    }
    // The window may already be gone, and destroying it twice would be an error in later Tk calls.
    if (e.tk->ventana_principal_existe()) {
        e.tk->llamar({"destroy", "."});
    }
}

void ocultar_a_bandeja() {
    // Without a tray icon to bring it back, a hidden window would be lost: close instead.
    if (app().integracion.bandeja_visible()) {
        app().tk->llamar({"wm", "withdraw", "."});
    } else {
        cerrar_aplicacion();
    }
}

void mostrar_ventana_desde_bandeja() {
    tk::Interprete& tk = *app().tk;
    tk.llamar({"wm", "deiconify", "."});
    // Brings the window back whether it was withdrawn to the tray or minimised, and raises it
    // before taking the focus.
    tk.llamar({"wm", "state", ".", "normal"});
    tk.llamar({"raise", "."});
    tomar_foco_ventana();
    // With nobody signed in, the access screen is shown again.
    if (!app().cuenta_id_actual) {
        mostrar_auth();
    }
}

}  // namespace app
