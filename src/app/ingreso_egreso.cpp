/*
 * Builds the income and expense entry screens from one layout and records what the user confirms.
 * A constant ClaseEntrada supplies the texts, the button style and the direction of the movement,
 * and construir lays out the same form for either. The form is a shared object held by the button
 * and Enter handlers, which both end in registrar. That function checks the fields, calls the
 * matching ledger function and, on success, refreshes the top bar and empties the text fields.
 */
#include "app/ingreso_egreso.hpp"

#include <memory>

#include "app/ayudantes.hpp"
#include "app/estado.hpp"
#include "app/foco.hpp"
#include "app/libro_comun.hpp"
#include "app/pantallas.hpp"
#include "app/shell.hpp"
#include "estilos/estilos.hpp"
#include "logica/movimientos.hpp"

namespace app {
namespace {

using estilos::COLORES;
using tk::Obj;

// The form keeps a reference to this object, not a copy, so it must outlive each screen built from
// it; a constant at namespace scope does.
constexpr ClaseEntrada INGRESO = {
    .indice_nav = 1,
    .titulo = "Añadir ingreso",
    .subtitulo = "Registra una entrada de dinero y clasifícala por categoría",
    .boton = "Añadir ingreso",
    .tipo_boton = "exito",
    .fallo = "No se pudo registrar el ingreso.",
    .exito = "Ingreso registrado correctamente",
    .es_egreso = false,
};
constexpr ClaseEntrada EGRESO = {
    .indice_nav = 2,
    .titulo = "Añadir egreso",
    .subtitulo = "Registra un gasto y clasifícalo por categoría",
    .boton = "Añadir egreso",
    .tipo_boton = "peligro",
    .fallo = "No se pudo registrar el egreso.",
    .exito = "Egreso registrado correctamente",
    .es_egreso = true,
};

// Packs the whole field, label included, with no space above and `abajo` pixels below, but hands
// back only the entry, which is what registrar reads and clears.
tk::Widget campo(const tk::Widget& parent, const char* etiqueta, int abajo) {
    estilos::CampoFormulario c = estilos::crear_campo_formulario(parent, etiqueta);
    c.contenedor.pack({"-fill", "x", "-pady", Obj::lista({0, abajo})});
    return c.entry;
}

// Both screens' confirmation: the checks in order, each stopping at its own message box, then
// the recording. The category and the wallet stay chosen for the next entry.
void registrar(FormularioEntrada& f) {
    std::optional<std::size_t> fila = fila_elegida(f.lista);
    std::string nombre = recortar(f.nombre.llamar({"get"}).texto());
    std::string cantidad_texto = recortar(f.cantidad.llamar({"get"}).texto());
    std::string comentario = recortar(f.comentario.llamar({"get"}).texto());
    // The checks short-circuit: when the name is refused, the comment is not examined, so the user
    // meets one message at a time.
    if (!_texto_obligatorio(nombre, "El nombre") ||
        !_texto_obligatorio(comentario, "El comentario")) {
        return;
    }
    // The row indexes categorias_data directly. With three categories, rows 0 to 2 are accepted;
    // no selection, or a row beyond the records held, stops here.
    if (!fila || *fila >= f.categorias_data.size()) {
        dialogos().error("Categoria invalida", "Selecciona una categoria de la lista.");
        return;
    }
    std::optional<double> cantidad = _monto_positivo(cantidad_texto);
    if (!cantidad) {
        return;
    }
    std::int64_t categoria = f.categorias_data[*fila].id;
    // The selector yields the option's text, not an id. The map turns it into the wallet id, and a
    // text that is not among the options is refused.
    auto cartera = f.carteras.find(f.cartera_var.get());
    if (cartera == f.carteras.end()) {
        dialogos().error("Cartera inválida", "Selecciona una cuenta o cartera.");
        return;
    }
    std::int64_t cuenta = app().cuenta_id_actual.value_or(0);
    double monto = *cantidad;
    // The two functions take their arguments in different orders: the account comes second for an
    // expense and fifth for an income. Account, category and wallet are all 64-bit integers, so
    // swapping them would still compile.
    bool hecho =
        f.clase.es_egreso
            ? logica::egreso1(monto, cuenta, nombre, comentario, categoria, cartera->second)
            : logica::ingreso1(monto, nombre, comentario, categoria, cuenta, cartera->second);
    if (!hecho) {
        // Leaves before the fields are cleared, so what the user typed is still there for another
        // try.
        dialogos().error("Error", f.clase.fallo);
        return;
    }
    estilos::set_alerta(f.alerta, f.clase.exito, "exito");
    refrescar_topbar();
    for (const tk::Widget& w : {f.nombre, f.cantidad, f.comentario}) {
        w.llamar({"delete", 0, "end"});
    }
}

void construir(const ClaseEntrada& clase) {
    limpiar_frame();
    resaltar_nav(clase.indice_nav);
    const tk::Widget& frame = app().shell.frame;
    encabezado_seccion(frame, clase.titulo, clase.subtitulo);

    // Shared ownership keeps the form alive after this function returns: the confirm button's
    // command and the Enter handler each hold a copy of the pointer.
    auto f = std::make_shared<FormularioEntrada>(clase, *app().tk);
    // The width is fixed at 440 pixels. Less the 2 pixels of ring and the 24-pixel margin on both
    // sides, the content gets 440 - 2 - 48 = 390.
    TarjetaInterior tarjeta = crear_tarjeta_fija(frame, 440, 24, 22);
    tarjeta.card.pack({"-anchor", "w"});
    const tk::Widget& dentro = tarjeta.interior;

    f->nombre = campo(dentro, "Nombre / concepto", 14);
    estilos::crear_label(dentro, "Categoría", {.tipo = "etiqueta", .fg = COLORES.texto_secundario})
        .pack({"-anchor", "w", "-pady", Obj::lista({0, 4})});
    ListaCategorias lista = crear_lista_categorias(dentro, 4);
    lista.marco.pack({"-fill", "x", "-pady", Obj::lista({0, 14})});
    f->lista = lista.lista;
    _agregar_selector_cartera(dentro, f->cartera_var, f->carteras);
    f->cantidad = campo(dentro, "Cantidad ($)", 14);
    f->comentario = campo(dentro, "Comentario", 18);

    tk::Widget botones = tk::crear(dentro, "frame", {"-bg", estilos::fondo(dentro)});
    botones.pack({"-fill", "x"});
    estilos::crear_boton(botones, clase.boton,
                         {.comando = [f] { f->clase.es_egreso ? egreso_fin(*f) : ingreso_fin(*f); },
                          .tipo = clase.tipo_boton,
                          .ancho = 16})
        .pack({"-side", "left"});
    estilos::crear_boton(botones, "Cancelar",
                         {.comando = panel_inicio, .tipo = "secundario", .ancho = 12})
        .pack({"-side", "left", "-padx", Obj::lista({10, 0})});
    f->alerta = estilos::crear_alerta(dentro);
    f->alerta.pack({"-anchor", "w", "-fill", "x", "-pady", Obj::lista({14, 0})});

    // The records are kept exactly as the list was filled, because registrar finds the category by
    // row number. Refilling or sorting one without the other would record the wrong category.
    f->categorias_data = llenar_lista_categorias(f->lista);
    intro_en_formulario(dentro, [f] { registrar(*f); });
}

}  // namespace

void ingreso() {
    construir(INGRESO);
}

void egreso() {
    construir(EGRESO);
}

void ingreso_fin(FormularioEntrada& f) {
    registrar(f);
}

void egreso_fin(FormularioEntrada& f) {
    registrar(f);
}

}  // namespace app
