#pragma once
// What every statement reader must answer for any bytes: either a refusal with a message and no
// movement, or movements that the import can take as they are. A broken promise aborts, which
// the fuzzer reports with the input that broke it.

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "logica/fechas.hpp"
#include "logica/importacion_lectores.hpp"

namespace fuzz {

inline void comprobar(bool condicion) {
    if (!condicion) {
        std::abort();
    }
}

inline void comprobar_lectura(const logica::LecturaImportacion& lectura) {
    if (!lectura.leida()) {
        comprobar(lectura.movimientos.empty());
        return;
    }
    comprobar(!lectura.pide_orden_fecha);
    for (const auto& m : lectura.movimientos) {
        comprobar(logica::leer_fecha(m.fecha).has_value());
        comprobar(std::isfinite(m.cantidad) && m.cantidad > 0);
        comprobar(m.tipo == "ingreso" || m.tipo == "egreso");
        comprobar(!m.descripcion.empty() && m.descripcion.front() != ' ' &&
                  m.descripcion.back() != ' ');
        comprobar(!m.referencia || !m.referencia->empty());
    }
}

inline std::string_view bytes(const std::uint8_t* datos, std::size_t tamano) {
    return {reinterpret_cast<const char*>(datos), tamano};
}

}  // namespace fuzz
