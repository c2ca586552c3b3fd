// Fuzz target for the QIF reader, in each date order the user may choose.

#include <cstdint>

#include "importacion_comun.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano) {
    const auto texto = fuzz::bytes(datos, tamano);
    auto detectada = logica::leer_qif(texto);
    fuzz::comprobar_lectura(detectada);
    // The question is asked only of a file that is otherwise read.
    fuzz::comprobar(!detectada.pide_orden_fecha ||
                    logica::leer_qif(texto, logica::OrdenFecha::dia_mes).leida());
    fuzz::comprobar_lectura(logica::leer_qif(texto, logica::OrdenFecha::mes_dia));
    return 0;
}
