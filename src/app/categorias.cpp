/*
 * Builds the categories screen and carries out its add, rename and delete actions. The screen's
 * widgets and records sit in one shared PantallaCategorias, which the callbacks hold. Choosing a
 * row copies its name into the field; an action checks its input, asks logica for the change and,
 * if it took, rebuilds everything before telling the user. A refused change leaves the screen as
 * it was. Rows and records match by position, so both must come from the same filling of the list.
 */
#include "app/categorias.hpp"

#include <memory>

#include "app/ayudantes.hpp"
#include "app/estado.hpp"
#include "app/foco.hpp"
#include "app/libro_comun.hpp"
#include "app/shell.hpp"
#include "estilos/estilos.hpp"

namespace app {
namespace {

using tk::Obj;

constexpr int NAV_CATEGORIAS = 9;
constexpr const char* ETIQUETA_NOMBRE = "El nombre de la categoría";

// The record of the selected row, if a row is selected.
const logica::Categoria* elegida(const PantallaCategorias& p) {
    // Null when nothing is selected or the row has no record. The pointer reaches into
    // categorias_data, so it holds only while that vector is unchanged.
    std::optional<std::size_t> fila = fila_elegida(p.categorias_exis);
    return fila && *fila < p.categorias_data.size() ? &p.categorias_data[*fila] : nullptr;
}

std::string nombre_escrito(const PantallaCategorias& p) {
    return recortar(p.entry_cat.llamar({"get"}).texto());
}

// After a change: the screen again from scratch, then the box over it.
void reconstruir_e_informar(const char* titulo, const char* texto) {
    // Despite its name this builds the screen and adds nothing; agregar_categoria_fin does the
    // adding. The caller's PantallaCategorias describes the replaced screen from here on, so this
    // must be an action's last step.
    agregar_categoria();
    dialogos().info(titulo, texto);
}

}  // namespace

void agregar_categoria() {
    limpiar_frame();
    resaltar_nav(NAV_CATEGORIAS);
    const tk::Widget& frame = app().shell.frame;
    encabezado_seccion(frame, "Categorías", "Organiza tus ingresos y egresos");
    // Shared because the callbacks below run after this function returns; each holds a copy that
    // keeps the widgets' handles and records alive.
    auto p = std::make_shared<PantallaCategorias>();

    tk::Widget contenedor = tk::crear(frame, "frame", {"-bg", estilos::fondo(frame)});
    contenedor.pack({"-fill", "both", "-expand", 1});

    TarjetaInterior izquierda = crear_tarjeta_fija(contenedor, 320, 18, 18);
    izquierda.card.pack({"-side", "left", "-fill", "y", "-padx", Obj::lista({0, 16})});
    estilos::crear_label(izquierda.interior, "Categorías existentes", {.tipo = "seccion"})
        .pack({"-anchor", "w", "-pady", Obj::lista({0, 10})});
    // Fourteen rows: the default categories all show without scrolling.
    ListaCategorias lista = crear_lista_categorias(izquierda.interior, 14);
    lista.marco.pack({"-fill", "both", "-expand", 1});
    p->categorias_exis = lista.lista;

    TarjetaInterior derecha = crear_tarjeta_fija(contenedor, 340, 22, 22);
    derecha.card.pack({"-side", "left", "-fill", "y"});
    const tk::Widget& form = derecha.interior;
    estilos::crear_label(form, "Nueva categoría", {.tipo = "seccion"})
        .pack({"-anchor", "w", "-pady", Obj::lista({0, 12})});
    estilos::CampoFormulario nombre =
        estilos::crear_campo_formulario(form, "Nombre de la categoría");
    nombre.contenedor.pack({"-fill", "x", "-pady", Obj::lista({0, 14})});
    p->entry_cat = nombre.entry;
    struct Accion {
        const char* texto;
        const char* tipo;
        void (*fin)(const PantallaCategorias&);
    };
    for (const Accion& a : {Accion{"Agregar categoría", "primario", agregar_categoria_fin},
                            Accion{"Editar seleccionada", "secundario", editar_categoria_fin},
                            Accion{"Eliminar seleccionada", "peligro", eliminar_categoria_fin}}) {
        estilos::crear_boton(form, a.texto,
                             {.comando = [p, fin = a.fin] { fin(*p); }, .tipo = a.tipo})
            .pack({"-anchor", "w", "-pady", Obj::lista({0, 8})});
    }

    // Bound before the records are loaded, which works because the handler reads them through `p`
    // when the event comes.
    p->categorias_exis.bind("<<ListboxSelect>>",
                            [p](const tk::Evento&) { seleccionar_categoria(*p); });
    p->categorias_data = llenar_lista_categorias(p->categorias_exis);
    // Enter in the name field does what the first button does, even with a row selected: it adds,
    // never renames.
    intro_en_formulario(nombre.contenedor, [p] { agregar_categoria_fin(*p); });
}

void seleccionar_categoria(const PantallaCategorias& p) {
    // Without a selected row the field is left alone, so a name being typed is not wiped.
    if (const logica::Categoria* c = elegida(p)) {
        p.entry_cat.llamar({"delete", 0, "end"});
        p.entry_cat.llamar({"insert", 0, c->nombre});
    }
}

void agregar_categoria_fin(const PantallaCategorias& p) {
    std::string nombre = nombre_escrito(p);
    if (!_texto_obligatorio(nombre, ETIQUETA_NOMBRE)) {
        return;
    }
    // A false answer is reported as a duplicate name. With no current account, 0 is passed as the
    // account id.
    if (!logica::agregar_categoria1(nombre, app().cuenta_id_actual.value_or(0))) {
        dialogos().error("Categoria duplicada", "Ya existe una categoria con ese nombre.");
        return;
    }
    p.entry_cat.llamar({"delete", 0, "end"});
    reconstruir_e_informar("Categoria agregada", "La categoria se agrego correctamente.");
}

void editar_categoria_fin(const PantallaCategorias& p) {
    // The selection is checked before the name, so with no row chosen the user hears about that
    // first, even if the field is empty too.
    const logica::Categoria* c = elegida(p);
    if (!c) {
        dialogos().error("Categoria invalida", "Selecciona una categoria para editar.");
        return;
    }
    std::string nombre = nombre_escrito(p);
    if (!_texto_obligatorio(nombre, ETIQUETA_NOMBRE)) {
        return;
    }
    // The selected record gives the id and the field gives the new name, so the row's old text
    // plays no part.
    if (!logica::editar_categoria(c->id, nombre, app().cuenta_id_actual.value_or(0))) {
        dialogos().error("Categoria duplicada", "No se puede usar un nombre que ya existe.");
        return;
    }
    reconstruir_e_informar("Categoria actualizada", "La categoria se edito correctamente.");
}

void eliminar_categoria_fin(const PantallaCategorias& p) {
    const logica::Categoria* c = elegida(p);
    if (!c) {
        dialogos().error("Categoria invalida", "Selecciona una categoria para eliminar.");
        return;
    }
    // Asked only once a row is known to be selected; answering no returns before anything changes.
    if (!dialogos().si_no("Eliminar categoría",
                          "Los movimientos quedarán sin categoría. ¿Continuar?")) {
        return;
    }
    // Deletion goes by the selected record's id; whatever is typed in the name field is ignored.
    if (!logica::eliminar_categoria(c->id, app().cuenta_id_actual.value_or(0))) {
        dialogos().error("Error", "No se pudo eliminar la categoria.");
        return;
    }
    reconstruir_e_informar(
        "Categoria eliminada",
        "La categoria se elimino. Sus movimientos se conservaron sin categoria.");
}

}  // namespace app
