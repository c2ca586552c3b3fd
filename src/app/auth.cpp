/*
 * Builds the sign-in container and swaps its card between three forms: sign-in, registration and
 * administrator reset. Showing a form empties the card, adds a fresh frame and pushes its entries
 * into the shared `campos` list, which the submit handlers then read by position. Each handler
 * checks its input, calls the account logic and reports through the form's alert or a dialog; a
 * successful sign-in moves on to the main screen. construir_auth_shell has to run before a form is
 * shown, because it makes the card frame that the forms fill.
 */
#include "app/auth.hpp"

#include "app/ayudantes.hpp"
#include "app/columna.hpp"
#include "app/estado.hpp"
#include "app/foco.hpp"
#include "app/shell.hpp"
#include "estilos/estilos.hpp"
#include "logica/cuentas.hpp"

namespace app {
namespace {

using estilos::COLORES;
using tk::Obj;

// The frame inside the card that holds the current form.
tk::Widget nuevo_formulario() {
    // Clearing comes first because it also empties `campos`: the fields added next must start
    // again at index 0 to match the positions their handler reads.
    limpiar_auth_card();
    // Each form starts at the top of the screen.
    app().auth.auth_canvas.llamar({"yview", "moveto", 0});
    tk::Widget interior = tk::crear(app().auth.auth_card_frame, "frame", {"-bg", COLORES.bg_card});
    interior.pack({"-fill", "both", "-expand", 1, "-padx", 32, "-pady", 30});
    return interior;
}

void titulo_formulario(const tk::Widget& form, const char* texto, int espacio) {
    estilos::crear_label(form, texto, {.tipo = "subtitulo"})
        .pack({"-anchor", "w", "-pady", Obj::lista({0, espacio})});
}

// A field of the form, kept in the state in the order of the form.
void campo(const tk::Widget& form, const char* etiqueta, bool oculto, int espacio) {
    estilos::CampoFormulario c =
        estilos::crear_campo_formulario(form, etiqueta, 30, oculto ? "*" : "");
    c.contenedor.pack({"-fill", "x", "-pady", Obj::lista({0, espacio})});
    // The order of the calls is the contract with the handler: Registrarse adds name, password and
    // confirmation, and fin_registro reads them as 0, 1 and 2. Adding or moving a field means
    // changing its handler too.
    app().auth.campos.push_back(c.entry);
}

std::string texto_campo(std::size_t i) {
    // `at` throws std::out_of_range when the form on screen has fewer fields than the handler
    // expects, instead of reading past the list.
    return app().auth.campos.at(i).llamar({"get"}).texto();
}

// Keeps the alert in the state so that a handler, which receives no form, can write to it later.
// The administrator form makes none, and its handler answers with dialogs.
void alerta(const tk::Widget& form) {
    app().auth.alerta = estilos::crear_alerta(form);
    app().auth.alerta.pack({"-fill", "x", "-pady", Obj::lista({14, 0})});
}

// "No tienes cuenta? Registrate": a caption and a link on one centred line.
void fila_enlace(const tk::Widget& form, const char* pregunta, const char* enlace,
                 void (*destino)()) {
    tk::Widget fila = tk::crear(form, "frame", {"-bg", COLORES.bg_card});
    fila.pack({"-pady", Obj::lista({16, 0})});
    estilos::crear_label(fila, pregunta, {.tipo = "pequeno", .fg = COLORES.texto_secundario})
        .pack({"-side", "left"});
    estilos::crear_enlace(fila, enlace, destino).pack({"-side", "left"});
}

// Return submits the form on screen (or nothing when `accion` is null), and the form's first
// field takes the keyboard.
void preparar_teclado_formulario(const tk::Widget& form, void (*accion)()) {
    enfocar_primer_campo(form);
    if (accion) {
        app().root.bind(
            "<Return>", [accion](const tk::Evento&) { accion(); }, false);
    } else {
        // The binding sits on the root window and outlives the form that set it. Without this
        // removal, Return on the administrator form would still run the sign-in handler, which
        // would take that form's account name and new password as credentials.
        app().root.desligar("<Return>");
    }
}

}  // namespace

tk::Widget construir_auth_shell() {
    PantallaAuth& a = app().auth;
    a.auth_contenedor = tk::crear(app().root, "frame", {"-bg", COLORES.bg_main});
    a.auth_contenedor.pack({"-fill", "both", "-expand", 1});
    // A window shorter than the brand and the card scrolls them instead of cutting them off.
    ColumnaDesplazable columna =
        crear_columna(a.auth_contenedor, COLORES.bg_main, BarraColumna::superpuesta);
    a.auth_canvas = columna.canvas;
    ligar_columnas(*app().tk);
    tk::Widget marca = tk::crear(columna.interior, "frame", {"-bg", COLORES.bg_main});
    marca.pack({"-pady", Obj::lista({60, 10})});
    estilos::crear_label(marca, "💰 Fondara", {.tipo = "titulo", .bg = COLORES.bg_main}).pack();
    estilos::crear_label(marca, "Controla tus ingresos y egresos facilmente",
                         {.fg = COLORES.texto_secundario, .bg = COLORES.bg_main})
        .pack({"-pady", Obj::lista({4, 0})});
    // The card frame stays while forms come and go; only its children are replaced, so its width
    // and outer padding are set once here.
    a.auth_card_frame = estilos::crear_card(columna.interior, 380);
    a.auth_card_frame.pack({"-pady", 30});
    return a.auth_contenedor;
}

// Brings back the container without choosing a form. As ocultar_auth removes the Return binding,
// the caller should show a form afterwards, which rebuilds the card and binds the key again.
void mostrar_auth() {
    const tk::Widget& contenedor = app().auth.auth_contenedor;
    if (!contenedor.valido() || !contenedor.existe()) {
        construir_auth_shell();
    } else {
        contenedor.pack({"-fill", "both", "-expand", 1});
    }
}

void ocultar_auth() {
    const tk::Widget& contenedor = app().auth.auth_contenedor;
    if (contenedor.valido() && contenedor.existe()) {
        // This only takes the container out of the layout; its widgets stay alive, so mostrar_auth
        // can pack it again.
        contenedor.pack_forget();
    }
    // The key belongs to the root window, so hiding the container alone would leave Return
    // submitting a form that is out of sight.
    app().root.desligar("<Return>");
}

void limpiar_auth_card() {
    PantallaAuth& a = app().auth;
    for (const tk::Widget& hijo : a.auth_card_frame.hijos()) {
        hijo.destruir();
    }
    // The entries and the alert lived inside the children just destroyed. Dropping their handles
    // keeps later code from addressing Tk widgets that no longer exist.
    a.campos.clear();
    a.alerta = {};
}

void Iniciar_sesion() {
    tk::Widget form = nuevo_formulario();
    titulo_formulario(form, "Iniciar sesion", 18);
    campo(form, "Nombre", false, 12);
    campo(form, "Contrasena", true, 18);
    estilos::crear_boton(form, "Iniciar sesion", {.comando = iniciar_sesion_fin, .ancho = 26})
        .pack({"-fill", "x"});
    alerta(form);
    // The link calls the other form's function directly: it destroys this form, the clicked link
    // included, and builds its own in the same card.
    fila_enlace(form, "No tienes cuenta?", " Registrate", Registrarse);
    estilos::crear_boton(form, "Modo administrador",
                         {.comando = modo_administrador, .tipo = "fantasma", .ancho = 26})
        .pack({"-fill", "x", "-pady", Obj::lista({14, 0})});
    preparar_teclado_formulario(form, iniciar_sesion_fin);
}

void Registrarse() {
    tk::Widget form = nuevo_formulario();
    titulo_formulario(form, "Crear cuenta", 18);
    campo(form, "Nombre", false, 12);
    campo(form, "Contrasena", true, 12);
    campo(form, "Comprobar contrasena", true, 18);
    estilos::crear_boton(form, "Registrarse",
                         {.comando = fin_registro, .tipo = "exito", .ancho = 26})
        .pack({"-fill", "x"});
    alerta(form);
    fila_enlace(form, "Ya tienes cuenta?", " Inicia sesion", Iniciar_sesion);
    preparar_teclado_formulario(form, fin_registro);
}

void modo_administrador() {
    tk::Widget form = nuevo_formulario();
    tk::Widget fila = tk::crear(form, "frame", {"-bg", COLORES.bg_card});
    fila.pack({"-fill", "x", "-pady", Obj::lista({0, 8})});
    estilos::crear_label(fila, "Restablecer contrasena", {.tipo = "subtitulo"})
        .pack({"-side", "left"});
    estilos::crear_boton(
        fila, "Info", {.comando = mostrar_info_soporte, .tipo = "fantasma", .ancho = 7, .pady = 5})
        .pack({"-side", "right"});
    estilos::crear_label(form, "Uso exclusivo para soporte tecnico",
                         {.tipo = "pequeno", .fg = COLORES.texto_secundario})
        .pack({"-anchor", "w", "-pady", Obj::lista({0, 18})});
    campo(form, "Nombre de cuenta", false, 12);
    campo(form, "Nueva contrasena", true, 12);
    campo(form, "Clave maestra", true, 18);
    estilos::crear_boton(
        form, "Restablecer contrasena",
        {.comando = restablecer_contrasena_admin_fin, .tipo = "peligro", .ancho = 26})
        .pack({"-fill", "x"});
    estilos::crear_boton(form, "Volver al login",
                         {.comando = Iniciar_sesion, .tipo = "secundario", .ancho = 26})
        .pack({"-fill", "x", "-pady", Obj::lista({10, 0})});
    // Null leaves Return without an action here, so the reset needs a press of its button.
    preparar_teclado_formulario(form, nullptr);
}

void iniciar_sesion_fin() {
    // The name exactly as typed: a trailing blank is part of it.
    std::optional<std::int64_t> id = logica::buscar(texto_campo(0), texto_campo(1));
    // One message covers an unknown name and a wrong password. Nothing in the state has changed
    // yet, and the fields keep what was typed.
    if (!id) {
        estilos::set_alerta(app().auth.alerta, "Cuenta no existente o credenciales incorrectas",
                            "error");
        return;
    }
    // Set before mostrar_app, because shared helpers such as _saldo_seguro and _crear_tabla take
    // the account from here.
    app().cuenta_id_actual = id;
    app().cuenta_recordatorios_id = id;
    // Failing to save the reminders account does not stop the sign-in: the exception becomes a
    // warning and mostrar_app still runs. If it escaped, the ids would be set with the sign-in
    // form still on screen.
    try {
        app().integracion.guardar_cuenta_recordatorios(*id);
    } catch (const std::exception& e) {
        dialogos().advertencia(
            "Recordatorios",
            std::string("No se pudo guardar la cuenta para los recordatorios de Windows.\n\n") +
                e.what());
    }
    mostrar_app();
}

void fin_registro() {
    std::string contrasena = texto_campo(1);
    // Only the name is trimmed, so blanks in a password count as part of it. An account registered
    // as "Ana " is created as "Ana", and that is the name to sign in with.
    std::string nombre = recortar(texto_campo(0));
    std::string confirmacion = texto_campo(2);
    // The checks stop at the first refusal, and each shows its own dialog, so the user gets one
    // message at a time and nothing is created.
    if (!_texto_obligatorio(nombre, "El nombre") || !_contrasena_valida(contrasena)) {
        return;
    }
    if (contrasena != confirmacion) {
        dialogos().error("Contrasena invalida", "Las contrasenas no coinciden.");
        return;
    }
    if (!logica::crear_cuenta(nombre, 0, contrasena)) {
        dialogos().error("Error",
                         "No se pudo crear la cuenta.\n\n" + logica::obtener_ultimo_error());
        return;
    }
    estilos::set_alerta(app().auth.alerta,
                        "Registro completo. Ya puedes iniciar sesion como " + nombre + ".",
                        "exito");
    // The form stays open with its alert and the same entries, now blank. `campos` is left as it
    // is, so another registration can follow at once.
    for (const tk::Widget& entrada : app().auth.campos) {
        entrada.llamar({"delete", 0, "end"});
    }
}

void restablecer_contrasena_admin_fin() {
    std::string nombre = recortar(texto_campo(0));
    std::string nueva = texto_campo(1);
    std::string clave = texto_campo(2);
    if (!_texto_obligatorio(nombre, "El nombre de cuenta") || !_contrasena_valida(nueva)) {
        return;
    }
    // Here the key is only checked for being present; whether it is the right one is decided by
    // the call below.
    if (clave.empty()) {
        dialogos().error("Clave invalida", "La clave maestra no puede estar vacia.");
        return;
    }
    switch (logica::restablecer_contrasena_admin(nombre, nueva, clave)) {
        case logica::ResultadoRestablecer::restablecida:
            dialogos().info("Contraseña actualizada",
                            "La contraseña fue restablecida correctamente.");
            // Returning to the sign-in form destroys the entries that hold the new password and
            // the master key. The failure cases leave the form as typed, ready to be corrected.
            Iniciar_sesion();
            return;
        case logica::ResultadoRestablecer::cuenta_no_encontrada:
            dialogos().error("Cuenta no encontrada",
                             "No existe una cuenta con ese nombre en esta instalacion.");
            return;
        // Any result but the two above is reported as a wrong key, so a new value of the
        // enumeration would show this message until it gets its own case.
        default:
            dialogos().error("Clave invalida",
                             "La clave maestra no coincide con la de este equipo.");
            return;
    }
}

void mostrar_info_soporte() {
    dialogos().info(
        "Modo administrador",
        "Esta pantalla es una herramienta de soporte tecnico.\n\nSirve para restablecer la "
        "contrasena de una cuenta cuando el usuario la olvida.\n\nEl cliente no debe usarla ni "
        "modificar estos datos por su cuenta. La clave maestra es privada, no debe compartirse y "
        "solo debe introducirla el proveedor durante una asistencia autorizada.");
}

}  // namespace app
