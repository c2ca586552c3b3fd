#pragma once
// Pieces the ledger screens share (entry, history, deletion, editing, categories, wallets):
// cards with an inner margin and the category list box.

#include <cstddef>
#include <optional>
#include <vector>

#include "app/piezas_planes.hpp"
#include "logica/categorias.hpp"
#include "tk/widget.hpp"

namespace app {

// Like crear_tarjeta, but exactly `ancho` pixels wide whatever its content asks, and as tall
// as its content. The caller places the card and builds into `interior`.
TarjetaInterior crear_tarjeta_fija(const tk::Widget& parent, int ancho, int padx, int pady);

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
