/*
 * Draws the edit menu and the two screens it opens, for the account and for one movement, and
 * saves what is typed in them. Each screen keeps its widgets in a shared struct held by its
 * callbacks, so the save button and Enter reach the same fields. Saving reads the fields, checks
 * them one after another, stops at the first refusal and writes only when all have passed; it then
 * shows an alert and refreshes the top bar. A movement is first loaded by id, but saving reads the
 * id field again, so the row written is the one named there at that moment.
 */
#include "app/editar.hpp"

#include <charconv>
#include <cmath>
#include <memory>

#include "app/ayudantes.hpp"
#include "app/estado.hpp"
#include "app/foco.hpp"
#include "app/libro_comun.hpp"
#include "app/pantallas.hpp"
#include "app/shell.hpp"
#include "estilos/estilos.hpp"
#include "logica/cuentas.hpp"
#include "logica/movimientos.hpp"

namespace app {
namespace {

using estilos::COLORES;
using tk::Obj;

// Packs the labelled container itself and returns only the entry, the part that the screens read
// and fill later. `abajo` is the space left under the field.
tk::Widget campo(const tk::Widget& parent, const char* etiqueta, int abajo,
                 std::string_view show = "") {
    estilos::CampoFormulario c = estilos::crear_campo_formulario(parent, etiqueta, 30, show);
    c.contenedor.pack({"-fill", "x", "-pady", Obj::lista({0, abajo})});
    return c.entry;
}

// "Guardar cambios" and "Atras" (back to the edit menu) side by side.
void botones_guardar(const tk::Widget& parent, std::function<void()> guardar) {
    tk::Widget fila = tk::crear(parent, "frame", {"-bg", estilos::fondo(parent)});
    fila.pack({"-fill", "x"});
    estilos::crear_boton(fila, "Guardar cambios", {.comando = std::move(guardar), .ancho = 16})
        .pack({"-side", "left"});
    // Leaves without saving: `editar` draws the menu anew in place of the form.
    estilos::crear_boton(fila, "Atras", {.comando = editar, .tipo = "secundario", .ancho = 12})
        .pack({"-side", "left", "-padx", Obj::lista({10, 0})});
}

// Packed as soon as it is made, so its place in the form depends on when this is called: after the
// buttons, it sits below them.
tk::Widget alerta_bajo(const tk::Widget& parent) {
    tk::Widget alerta = estilos::crear_alerta(parent);
    alerta.pack({"-anchor", "w", "-fill", "x", "-pady", Obj::lista({14, 0})});
    return alerta;
}

// `separacion` is the space to the right of the card, so the last card of the row passes 0.
void tarjeta_menu(const tk::Widget& fila, const char* titulo, const char* detalle,
                  const char* boton, AbrirPantalla abrir, int separacion) {
    tk::Widget card = estilos::crear_card(fila, 260, 140);
    card.pack({"-side", "left", "-padx", Obj::lista({0, separacion})});
    tk::Widget dentro = tk::crear(card, "frame", {"-bg", estilos::fondo(card)});
    dentro.pack({"-fill", "both", "-expand", 1, "-padx", 18, "-pady", 18});
    estilos::crear_label(dentro, titulo, {.tipo = "seccion"}).pack({"-anchor", "w"});
    estilos::crear_label(dentro, detalle, {.tipo = "pequeno", .fg = COLORES.texto_secundario})
        .pack({"-anchor", "w", "-pady", Obj::lista({2, 12})});
    estilos::crear_boton(dentro, boton, {.comando = abrir, .ancho = 16}).pack({"-anchor", "w"});
}

// Changes A to Z only and leaves other bytes alone, accented letters included. It lets the
// movement type be typed in any case: "Ingreso" is compared as "ingreso".
std::string minusculas_ascii(std::string texto) {
    for (char& c : texto) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return texto;
}

// Trimmed, so a field holding only blanks reaches the checks as empty text. The password is not
// read through here.
std::string leer(const tk::Widget& entrada) {
    return recortar(texto_entrada(entrada));
}

}  // namespace

void editar() {
    limpiar_frame();
    resaltar_nav(NAV_EDITAR);
    const tk::Widget& frame = app().shell.frame;
    encabezado_seccion(frame, "Editar", "Que quieres modificar?");
    tk::Widget fila = tk::crear(frame, "frame", {"-bg", estilos::fondo(frame)});
    fila.pack({"-anchor", "w"});
    tarjeta_menu(fila, "Cuenta", "Nombre, edad y contrasena", "Editar cuenta", ventanaEditarCuenta,
                 16);
    tarjeta_menu(fila, "Movimientos", "Corrige un ingreso o egreso", "Editar movimientos",
                 ventanaEditarMovimientos, 0);
}

void ventanaEditarCuenta() {
    limpiar_frame();
    resaltar_nav(NAV_EDITAR);
    std::int64_t cuenta = app().cuenta_id_actual.value_or(0);
    std::vector<logica::DatosCuenta> datos = logica::obtenerDatos(cuenta);
    const tk::Widget& frame = app().shell.frame;
    encabezado_seccion(frame, "Editar cuenta", "Actualiza tus datos personales");

    TarjetaInterior tarjeta = crear_tarjeta_fija(frame, 420, 24, 22);
    tarjeta.card.pack({"-anchor", "w"});
    auto c = std::make_shared<EditarCuenta>();
    c->entryNombre = campo(tarjeta.interior, "Nombre", 14);
    // The stored password never comes back into the field.
    c->entryContrasena = campo(tarjeta.interior, "Contrasena", 18, "*");
    botones_guardar(tarjeta.interior, [c] { editarCuentaFin(*c); });
    c->labelErrorEditarCuenta = alerta_bajo(tarjeta.interior);
    intro_en_formulario(tarjeta.interior, [c] { editarCuentaFin(*c); });
    // Without a stored record the screen still opens, with the name left blank.
    if (!datos.empty()) {
        poner_texto(c->entryNombre, datos.front().nombre);
    }
}

void editarCuentaFin(const EditarCuenta& c) {
    std::string nombre = leer(c.entryNombre);
    // Taken exactly as typed: a blank at either end belongs to the password, so trimming it would
    // store a different one.
    std::string contrasena = c.entryContrasena.llamar({"get"}).texto();
    // The password is checked only once the name has passed, since `||` stops at the first
    // refusal.
    if (!_texto_obligatorio(nombre, "El nombre") || !_contrasena_valida(contrasena)) {
        return;
    }
    std::int64_t cuenta = app().cuenta_id_actual.value_or(0);
    // The age is not edited here: it goes back as stored.
    std::vector<logica::DatosCuenta> datos = logica::obtenerDatos(cuenta);
    // The emptiness test has to come first, because `front()` on an empty vector is undefined.
    // Name, age and password go in a single call, so the stored age must be at hand before
    // writing.
    if (datos.empty() || !logica::editarCuenta(nombre, datos.front().edad, contrasena, cuenta)) {
        dialogos().error("Error", "No se pudo actualizar la cuenta.");
        return;
    }
    estilos::set_alerta(c.labelErrorEditarCuenta, "Cambios realizados exitosamente", "exito");
    refrescar_topbar();
}

void ventanaEditarMovimientos() {
    limpiar_frame();
    resaltar_nav(NAV_EDITAR);
    const tk::Widget& frame = app().shell.frame;
    encabezado_seccion(frame, "Editar movimientos", "Busca un movimiento por id y modificalo");

    TarjetaInterior tabla = crear_tarjeta(frame, 14, 14);
    // The table card expands and takes the spare height; the form card below it fills the width
    // only and keeps its natural height.
    tabla.card.pack({"-fill", "both", "-expand", 1, "-pady", Obj::lista({0, 16})});
    cargar_tabla_en(tabla.interior, FILAS_TABLA_SOBRE_FORMULARIO);

    TarjetaInterior form = crear_tarjeta(frame, 22, 20);
    form.card.pack({"-fill", "x"});
    const tk::Widget& dentro = form.interior;
    auto m = std::make_shared<EditarMovimiento>();

    tk::Widget fila_id = tk::crear(dentro, "frame", {"-bg", estilos::fondo(dentro)});
    fila_id.pack({"-fill", "x", "-pady", Obj::lista({0, 14})});
    estilos::CampoFormulario id = estilos::crear_campo_formulario(fila_id, "Id del movimiento");
    m->idDelMovimiento = id.entry;
    // Packed before the id field on purpose: the packer gives room in packing order, so in a
    // narrow window the field shrinks while the button keeps its size. The bottom anchor lines it
    // up with the entry instead of the label above.
    estilos::crear_boton(
        fila_id, "Cargar",
        {.comando = [m] { cargarUnMovimiento(*m); }, .tipo = "secundario", .ancho = 10})
        .pack({"-side", "right", "-anchor", "s"});
    id.contenedor.pack({"-side", "left", "-fill", "x", "-expand", 1, "-padx", Obj::lista({0, 10})});

    tk::Widget columnas = tk::crear(dentro, "frame", {"-bg", estilos::fondo(dentro)});
    columnas.pack({"-fill", "x"});
    tk::Widget izquierda = tk::crear(columnas, "frame", {"-bg", estilos::fondo(dentro)});
    tk::Widget derecha = tk::crear(columnas, "frame", {"-bg", estilos::fondo(dentro)});
    // Both columns expand, so they share the spare width, and the 6 pixels on each inner side add
    // up to a gap of 12.
    izquierda.pack({"-side", "left", "-fill", "x", "-expand", 1, "-padx", Obj::lista({0, 6})});
    derecha.pack({"-side", "left", "-fill", "x", "-expand", 1, "-padx", Obj::lista({6, 0})});
    m->entryNombreEditarMovimiento = campo(izquierda, "Nombre", 12);
    m->entryCantidadEditarMovimiento = campo(izquierda, "Cantidad", 14);
    m->entryComentarioEditarMovimiento = campo(derecha, "Comentario", 12);
    m->entryTipoEditarMovimiento = campo(derecha, "Tipo (ingreso/egreso)", 14);

    estilos::crear_label(dentro, "Categoria (selecciona una)",
                         {.tipo = "etiqueta", .fg = COLORES.texto_secundario})
        .pack({"-anchor", "w", "-pady", Obj::lista({0, 4})});
    ListaCategorias lista = crear_lista_categorias(dentro, 4);
    lista.marco.pack({"-fill", "x", "-pady", Obj::lista({0, 18})});
    m->listaMovimiento = lista.lista;
    botones_guardar(dentro, [m] { editarMovimientoFin(*m); });
    m->labelErrorEditarMovimiento = alerta_bajo(dentro);

    // The list rows and these records come from the same call, which keeps row i and record i
    // together; reordering either alone would save the wrong category. The button made above holds
    // the pointer `m`, so it sees the records although they are filled in afterwards.
    m->categorias_data = llenar_lista_categorias(m->listaMovimiento);
    intro_en_formulario(dentro, [m] { editarMovimientoFin(*m); });
    // The id row lies inside the form, so it gets its own action after the form's: Enter there
    // loads the movement instead of saving it.
    intro_en_formulario(fila_id, [m] { cargarUnMovimiento(*m); });
}

// The fields are touched only after the id has been read and the movement found in the open
// account, so a failed load leaves them as they were. The category list is not changed: its chosen
// row, if any, is what saving will use.
void cargarUnMovimiento(const EditarMovimiento& m) {
    auto id = conexion::leer_entero(m.idDelMovimiento.llamar({"get"}).texto());
    if (!id) {
        estilos::set_alerta(m.labelErrorEditarMovimiento, "El id debe ser un numero valido",
                            "error");
        return;
    }
    std::vector<logica::Movimiento> encontrado =
        logica::leer_un_movimiento(*id, app().cuenta_id_actual.value_or(0));
    if (encontrado.empty()) {
        estilos::set_alerta(m.labelErrorEditarMovimiento, "No se encontro ese movimiento", "error");
        return;
    }
    const logica::Movimiento& mov = encontrado.front();
    poner_texto(m.entryNombreEditarMovimiento, mov.nombre);
    poner_texto(m.entryComentarioEditarMovimiento, mov.comentario);
    poner_texto(m.entryCantidadEditarMovimiento, texto_cantidad(mov.cantidad));
    poner_texto(m.entryTipoEditarMovimiento, mov.tipo);
    estilos::set_alerta(m.labelErrorEditarMovimiento, "Movimiento cargado", "info");
}

void editarMovimientoFin(const EditarMovimiento& m) {
    std::string nombre = leer(m.entryNombreEditarMovimiento);
    std::string comentario = leer(m.entryComentarioEditarMovimiento);
    std::string cantidad_texto = leer(m.entryCantidadEditarMovimiento);
    std::string tipo = minusculas_ascii(leer(m.entryTipoEditarMovimiento));
    std::string id_texto = leer(m.idDelMovimiento);
    // Holds no value when no row is chosen; that case is refused further down, with the other
    // checks.
    std::optional<std::size_t> fila = fila_elegida(m.listaMovimiento);
    if (!_texto_obligatorio(nombre, "El nombre") ||
        !_texto_obligatorio(comentario, "El comentario")) {
        return;
    }
    // Compared after trimming and lowering: " EGRESO " passes as "egreso", while "gasto" is
    // refused. The normalized text is also what gets stored.
    if (tipo != "ingreso" && tipo != "egreso") {
        dialogos().error("Tipo invalido", "El tipo debe ser 'ingreso' o 'egreso'.");
        return;
    }
    std::optional<long long> id = _cantidad_positiva(id_texto);
    if (!id) {
        return;
    }
    // The row is used as an index below, so it must exist and fall inside the records: with three
    // categories, rows 0 to 2 pass. An empty list therefore refuses any row.
    if (!fila || *fila >= m.categorias_data.size()) {
        dialogos().error("Categoria invalida", "Selecciona una categoria.");
        return;
    }
    std::optional<double> cantidad = _monto_positivo(cantidad_texto);
    if (!cantidad) {
        return;
    }
    std::int64_t cuenta = app().cuenta_id_actual.value_or(0);
    // The update succeeds even when no row matches; an id that is not one of the account's
    // movements must not read as saved.
    if (logica::leer_un_movimiento(*id, cuenta).empty() ||
        !logica::editarMovimiento(nombre, comentario, *cantidad, tipo, m.categorias_data[*fila].id,
                                  *id, cuenta)) {
        dialogos().error("Error", "No se pudo actualizar el movimiento.");
        return;
    }
    // The fields are not cleared, so the same movement can be corrected and saved again straight
    // away.
    estilos::set_alerta(m.labelErrorEditarMovimiento, "Cambios realizados exitosamente", "exito");
    refrescar_topbar();
}

}  // namespace app
