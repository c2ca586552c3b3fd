#pragma once
// Pieces the ledger screens share (entry, history, deletion, editing, categories, wallets):
// cards with an inner margin and the category list box.

#include <cstddef>
#include <optional>
#include <vector>

#include "logica/categorias.hpp"
#include "tk/widget.hpp"

namespace app {

// A card and the frame inside it, `margen_x` and `margen_y` pixels from its ring. With `ancho`
// the card is exactly that wide and as tall as its content; without it, it takes what its
// content needs. The caller places the card and builds into `interior`.
struct Tarjeta {
    tk::Widget card;
    tk::Widget interior;
};
Tarjeta crear_tarjeta(const tk::Widget& parent, std::optional<int> ancho, int margen_x,
                      int margen_y);

// A single-selection list box of `filas` rows in a framed well of the input colour, with a
// 6-pixel margin. The caller places `marco`.
struct ListaCategorias {
    tk::Widget marco;
    tk::Widget lista;
};
ListaCategorias crear_lista_categorias(const tk::Widget& parent, int filas);

// Reads the signed-in account's categories and shows their names in `lista`, in order: row i
// is record i of the answer. A failure while filling leaves the rows shown so far.
std::vector<logica::Categoria> llenar_lista_categorias(const tk::Widget& lista);

// The selected row of a list box, if any.
std::optional<std::size_t> fila_elegida(const tk::Widget& lista);

}  // namespace app
