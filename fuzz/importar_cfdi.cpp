// Fuzz target for the CFDI reader: at most one movement, and always with its UUID.

#include <cstdint>

#include "importacion_comun.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano) {
    auto lectura = logica::leer_cfdi(fuzz::bytes(datos, tamano));
    fuzz::comprobar_lectura(lectura);
    fuzz::comprobar(!lectura.leida() ||
                    (lectura.movimientos.size() == 1 && lectura.movimientos[0].referencia &&
                     lectura.movimientos[0].referencia->size() == 36));
    return 0;
}
