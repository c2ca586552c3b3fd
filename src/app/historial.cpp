/*
 * Builds the searchable, paged list of movements and the form that deletes one by its id.
 * historial creates a shared Historial that the callbacks keep alive, and actualizar_historial
 * does the loading for the first display, a new search and the next page, using the offset stored
 * there. On the deletion form, the button and the Enter key both run eliminar_fin, which checks,
 * asks and deletes, in that order.
 */
#include "app/historial.hpp"

#include <memory>

#include "app/ayudantes.hpp"
#include "app/estado.hpp"
#include "app/foco.hpp"
#include "app/importar_extracto.hpp"
#include "app/libro_comun.hpp"
#include "app/pantallas.hpp"
#include "app/shell.hpp"
#include "estilos/estilos.hpp"
#include "logica/movimientos.hpp"

namespace app {
namespace {

using tk::Obj;

// The button may already have been destroyed along with its container, so its existence is tested
// as well as the handle. Resetting the handle makes a second call harmless.
void quitar_boton(Historial& h) {
    if (h.historial_cargar_mas_btn.valido() && h.historial_cargar_mas_btn.existe()) {
        h.historial_cargar_mas_btn.destruir();
    }
    h.historial_cargar_mas_btn = {};
}

}  // namespace

void historial() {
    limpiar_frame();
    resaltar_nav(NAV_HISTORIAL);
    const tk::Widget& frame = app().shell.frame;
    encabezado_seccion(frame, "Historial", "Todos tus movimientos registrados");

    auto h = std::make_shared<Historial>();
    // actualizar_historial receives a plain reference but has to give the next-page button an
    // owning pointer, which it gets by locking yo. This must be set before the first load, or a
    // full first page would make a button whose callback holds null.
    h->yo = h;
    tk::Widget fila = tk::crear(frame, "frame", {"-bg", estilos::fondo(frame)});
    fila.pack({"-fill", "x", "-pady", Obj::lista({0, 12})});
    estilos::CampoFormulario busqueda =
        estilos::crear_campo_formulario(fila, "Buscar movimiento", 32);
    h->historial_busqueda = busqueda.entry;
    // Made in Tab order, placed from the right.
    tk::Widget buscar = estilos::crear_boton(
        fila, "Buscar", {.comando = [h] { actualizar_historial(*h); }, .ancho = 12});
    estilos::crear_boton(
        fila, "Importar extracto",
        {.comando = [] { importar_extracto(); }, .tipo = "secundario", .ancho = 16})
        .pack({"-side", "right", "-anchor", "s", "-padx", Obj::lista({10, 0})});
    // Packed after the import button, which has already taken the right edge, so this one lands to
    // its left and Tab goes from search to import as the eye does.
    buscar.pack({"-side", "right", "-anchor", "s"});
    // Packed last so that the field stretches over whatever width the two buttons leave.
    busqueda.contenedor.pack(
        {"-side", "left", "-fill", "x", "-expand", 1, "-padx", Obj::lista({0, 10})});
    // Binds the fields that exist at the time of the call, so it has to come after the field is
    // made.
    intro_en_formulario(busqueda.contenedor, [h] { actualizar_historial(*h); });

    TarjetaInterior tarjeta = crear_tarjeta(frame, 14, 14);
    tarjeta.card.pack({"-fill", "both", "-expand", 1});
    h->historial_wrap = tarjeta.interior;
    actualizar_historial(*h);
}

void actualizar_historial(Historial& h, bool cargar_mas) {
    // A new search starts over with offset zero and an empty table. Asking for more before there
    // is a table is treated the same way, so the rows have somewhere to go.
    if (!cargar_mas || !h.tabla.valido()) {
        h.historial_desplazamiento = 0;
        quitar_boton(h);
        for (const tk::Widget& hijo : h.historial_wrap.hijos()) {
            hijo.destruir();
        }
        h.tabla = _crear_tabla(h.historial_wrap, std::vector<logica::Movimiento>{});
    }
    std::string texto = recortar(h.historial_busqueda.llamar({"get"}).texto());
    std::vector<logica::Movimiento> pagina;
    // Without a signed-in account the page stays empty, which shows an empty table and no button.
    if (app().cuenta_id_actual) {
        std::int64_t cuenta = *app().cuenta_id_actual;
        pagina = texto.empty()
                     ? logica::leer_movimientos(cuenta, LIMITE_TABLA, h.historial_desplazamiento)
                     : logica::buscar_movimientos(cuenta, texto, LIMITE_TABLA,
                                                  h.historial_desplazamiento);
    }
    _insertar_filas_tabla(h.tabla, pagina);
    // Advances by the rows received, not by the page size: after pages of 200 and 53 the offset is
    // 253.
    h.historial_desplazamiento += static_cast<long long>(pagina.size());
    // The old button is removed even when another follows: the new one is packed after the table,
    // and its absence is what tells the user the list has ended.
    quitar_boton(h);
    // A full page is the sign that more may follow, found without a separate count. With exactly
    // 400 movements the second page still offers the button, and pressing it brings an empty page
    // and removes it.
    if (pagina.size() == static_cast<std::size_t>(LIMITE_TABLA)) {
        h.historial_cargar_mas_btn = estilos::crear_boton(
            h.historial_wrap, "Cargar más movimientos",
            {.comando = [estado = h.yo.lock()] { actualizar_historial(*estado, true); },
             .tipo = "secundario",
             .ancho = 24});
        h.historial_cargar_mas_btn.pack({"-anchor", "w", "-pady", Obj::lista({8, 0})});
    }
}

void eliminar_registro() {
    limpiar_frame();
    resaltar_nav(NAV_HISTORIAL);
    const tk::Widget& frame = app().shell.frame;
    encabezado_seccion(frame, "Eliminar registro", "Ubica el id en la tabla y eliminalo");

    TarjetaInterior tabla = crear_tarjeta(frame, 14, 14);
    tabla.card.pack({"-fill", "both", "-expand", 1, "-pady", Obj::lista({0, 16})});
    cargar_tabla_en(tabla.interior, FILAS_TABLA_SOBRE_FORMULARIO);

    TarjetaInterior form = crear_tarjeta_fija(frame, 420, 22, 18);
    form.card.pack({"-anchor", "w"});
    estilos::CampoFormulario id =
        estilos::crear_campo_formulario(form.interior, "Id del registro a eliminar");
    id.contenedor.pack({"-fill", "x", "-pady", Obj::lista({0, 14})});
    tk::Widget alerta = estilos::crear_alerta(form.interior);
    tk::Widget entry_r = id.entry;
    estilos::crear_boton(
        form.interior, "Eliminar registro",
        {.comando = [entry_r, alerta] { eliminar_fin(entry_r, alerta); }, .tipo = "peligro"})
        .pack({"-anchor", "w"});
    alerta.pack({"-anchor", "w", "-fill", "x", "-pady", Obj::lista({12, 0})});
    // The callbacks copy the two widget handles because the local variables are gone by the time
    // the user acts.
    intro_en_formulario(form.interior, [entry_r, alerta] { eliminar_fin(entry_r, alerta); });
}

// Nothing is deleted until three tests pass: the text gives an id, that id belongs to the current
// account, and the user confirms. Each failure returns early and leaves the typed text in place
// for correction.
void eliminar_fin(const tk::Widget& entry_r, const tk::Widget& label_err_el) {
    std::optional<long long> id = _cantidad_positiva(recortar(entry_r.llamar({"get"}).texto()));
    if (!id) {
        return;
    }
    std::int64_t cuenta = app().cuenta_id_actual.value_or(0);
    // The deletion succeeds even when no row matches; an id that is not one of the account's
    // movements must not read as deleted.
    if (logica::leer_un_movimiento(*id, cuenta).empty()) {
        dialogos().error("Error", "No se pudo eliminar el registro.");
        return;
    }
    // A mistyped id would take the wrong movement away for good.
    if (!dialogos().si_no("Eliminar registro",
                          "¿Eliminar el movimiento con id " + std::to_string(*id) + "?")) {
        return;
    }
    // The account goes with the id here as in the lookup above, so both steps speak of the same
    // account's movement.
    if (!logica::eliminar(*id, cuenta)) {
        dialogos().error("Error", "No se pudo eliminar el registro.");
        return;
    }
    // Reached after a successful deletion alone: the message is shown, the field is emptied for
    // the next id and the top bar is brought up to date.
    estilos::set_alerta(label_err_el, "Registro eliminado correctamente", "exito");
    entry_r.llamar({"delete", 0, "end"});
    refrescar_topbar();
}

}  // namespace app
