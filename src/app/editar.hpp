#pragma once
// Correcting what was recorded: the edit menu, the account's name and password, and one
// movement loaded by its id.

#include <vector>

#include "logica/categorias.hpp"
#include "tk/widget.hpp"

namespace app {

void editar();

// The account editing screen on view.
struct EditarCuenta {
    tk::Widget entryNombre, entryContrasena, labelErrorEditarCuenta;
};
void ventanaEditarCuenta();
void editarCuentaFin(const EditarCuenta& c);

// The movement editing screen on view; row i of the list is record i of categorias_data.
struct EditarMovimiento {
    tk::Widget idDelMovimiento, entryNombreEditarMovimiento, entryCantidadEditarMovimiento,
        entryComentarioEditarMovimiento, entryTipoEditarMovimiento, listaMovimiento,
        labelErrorEditarMovimiento;
    std::vector<logica::Categoria> categorias_data;
};
void ventanaEditarMovimientos();
void cargarUnMovimiento(const EditarMovimiento& m);
void editarMovimientoFin(const EditarMovimiento& m);

}  // namespace app
