#pragma once
// The categories screen: the account's categories in a list, and adding, renaming and
// deleting one. Every successful change rebuilds the screen.

#include <vector>

#include "logica/categorias.hpp"
#include "tk/widget.hpp"

namespace app {

// The screen on view: row i of the list box is record i of categorias_data.
struct PantallaCategorias {
    std::vector<logica::Categoria> categorias_data;
    tk::Widget categorias_exis;  // the list box
    tk::Widget entry_cat;        // the name field
};

void agregar_categoria();
void seleccionar_categoria(const PantallaCategorias& p);
void agregar_categoria_fin(const PantallaCategorias& p);
void editar_categoria_fin(const PantallaCategorias& p);
void eliminar_categoria_fin(const PantallaCategorias& p);

}  // namespace app
