/*
 * Prints an operation's failure line and closes its cursor and connection, in separate try blocks
 * so that an error closing the cursor does not keep the connection open.
 */
#include "logica/llamada.hpp"

namespace logica {

void imprimir_error(std::string_view accion, std::string_view detalle) {
    std::cout << "Error al " << accion << ": " << detalle << std::endl;
}

void _cerrar_conexion(ConexionSQLite* conexion, CursorSQLite* cursor) noexcept {
    try {
        if (cursor != nullptr) {
            cursor->close();
        }
    } catch (...) {
    }
    try {
        if (conexion != nullptr && conexion->is_connected()) {
            conexion->close();
        }
    } catch (...) {
    }
}

}  // namespace logica
