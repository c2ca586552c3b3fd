// Fuzz target for the CSV reader: the table, the proposed mapping, the movements under it, the
// stored form of the mapping, and the format detector on the same bytes.

#include <cstdint>

#include "importacion_comun.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t tamano) {
    const auto texto = fuzz::bytes(datos, tamano);
    logica::detectar_formato(texto, "extracto.csv");
    auto tabla = logica::leer_tabla_csv(texto);
    if (!tabla.leida()) {
        fuzz::comprobar(tabla.tabla.filas.empty());
        return 0;
    }
    const auto& t = tabla.tabla;
    fuzz::comprobar(t.encabezado.size() >= 2 && !t.filas.empty() &&
                    t.filas.size() == t.lineas.size());
    for (const auto& fila : t.filas) {
        fuzz::comprobar(fila.size() == t.encabezado.size());
    }
    auto mapeo = logica::proponer_mapeo_csv(t);
    fuzz::comprobar(logica::mapeo_csv_de_texto(logica::mapeo_csv_a_texto(mapeo)) == mapeo);
    fuzz::comprobar_lectura(logica::aplicar_mapeo_csv(t, mapeo));
    logica::clave_encabezado_csv(t);
    return 0;
}
