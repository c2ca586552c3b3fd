#include "app/libro_comun.hpp"

#include "app/estado.hpp"
#include "estilos/estilos.hpp"

namespace app {
namespace {

using estilos::COLORES;
using tk::Obj;

}  // namespace

TarjetaInterior crear_tarjeta_fija(const tk::Widget& parent, int ancho, int padx, int pady) {
    tk::Widget card = estilos::crear_card(parent, ancho);
    tk::Widget interior = tk::crear(card, "frame", {"-bg", estilos::fondo(card)});
    // The grid keeps the column at the card's width (less its 1-pixel ring) while the row
    // follows the content.
    interior.grid({"-row", 0, "-column", 0, "-sticky", "nsew", "-padx", padx, "-pady", pady});
    card.tk().llamar(
        {"grid", "columnconfigure", card.ruta(), 0, "-minsize", ancho - 2, "-weight", 1});
    card.tk().llamar({"grid", "rowconfigure", card.ruta(), 0, "-weight", 1});
    return {card, interior};
}

ListaCategorias crear_lista_categorias(const tk::Widget& parent, int filas) {
    tk::Widget marco =
        tk::crear(parent, "frame",
                  {"-bg", COLORES.bg_input, "-highlightthickness", 1, "-highlightbackground",
                   COLORES.borde, "-highlightcolor", COLORES.borde});
    // clang-format off
    tk::Widget lista = tk::crear(marco, "listbox", {
        "-height", filas,
        "-bg", COLORES.bg_input,
        "-fg", COLORES.texto_primario,
        "-font", estilos::fuente("cuerpo"),
        "-relief", "flat",
        "-bd", 0,
        "-highlightthickness", 0,
        "-selectbackground", COLORES.acento,
        "-selectforeground", estilos::BLANCO,
        "-selectmode", "single",
        "-activestyle", "none",
        // Selecting text in a field must not take the chosen category away.
        "-exportselection", 0});
    // clang-format on
    lista.pack({"-fill", "both", "-expand", 1, "-padx", 6, "-pady", 6});
    // The keyboard cursor starts on the chosen row, or the first; Tk leaves it on the last row
    // inserted, so that Down from Tab picked the wrong category.
    lista.bind("<FocusIn>", [lista](const tk::Evento&) {
        std::optional<std::size_t> fila = fila_elegida(lista);
        lista.llamar({"activate", static_cast<int>(fila.value_or(0))});
        lista.llamar({"see", "active"});
    });
    return {marco, lista};
}

std::vector<logica::Categoria> llenar_lista_categorias(const tk::Widget& lista) {
    std::vector<logica::Categoria> categorias;
    if (!app().cuenta_id_actual) {
        return categorias;
    }
    categorias = logica::leer_categorias(*app().cuenta_id_actual);
    std::vector<Obj> nombres;
    nombres.reserve(categorias.size());
    for (const logica::Categoria& c : categorias) {
        nombres.emplace_back(c.nombre);
    }
    std::vector<Obj> orden = {"insert", "end"};
    orden.insert(orden.end(), nombres.begin(), nombres.end());
    lista.llamar(orden);
    return categorias;
}

std::optional<std::size_t> fila_elegida(const tk::Widget& lista) {
    std::vector<Obj> elegidas = lista.llamar({"curselection"}).elementos();
    if (elegidas.empty()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(std::stoul(elegidas.front().texto()));
}

}  // namespace app
