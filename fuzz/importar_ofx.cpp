// Fuzz target for the OFX reader (SGML and XML).

#include <cstdint>

#include "importacion_comun.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano) {
    fuzz::comprobar_lectura(logica::leer_ofx(fuzz::bytes(datos, tamano)));
    return 0;
}
