#pragma once
// Looking back over the ledger: the history with its search and paging, and the deletion of
// one movement by its id.

#include <memory>

#include "tk/widget.hpp"

namespace app {

// The history on view. Lives as long as the screen's widgets.
struct Historial {
    tk::Widget historial_busqueda;  // the search field
    tk::Widget historial_wrap;      // holds the table and the paging button
    tk::Widget tabla;
    tk::Widget historial_cargar_mas_btn;     // invalid while there is none
    long long historial_desplazamiento = 0;  // rows shown so far: the next page's offset
    std::weak_ptr<Historial> yo;             // for the commands of the buttons it makes
};

void historial();
// Without `cargar_mas` the table starts again from the first page of what the search field
// asks for; with it the next page is appended. Every load reads the field as it stands.
void actualizar_historial(Historial& h, bool cargar_mas = false);

// eliminar_registro() is declared with the navigation table.
// The deletion button's handler.
void eliminar_fin(const tk::Widget& entry_r, const tk::Widget& label_err_el);

}  // namespace app
