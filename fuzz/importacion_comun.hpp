#pragma once
// What every statement reader must answer for any bytes: either a refusal with a message and no
// movement, or movements that the import can take as they are. A broken promise aborts, which
// the fuzzer reports with the input that broke it.

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "logica/fechas.hpp"
#include "logica/importacion_duplicados.hpp"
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
        // The stored reference joins account and identifier with a character neither holds.
        comprobar(!m.referencia ||
                  m.referencia->find(logica::SEPARADOR_REFERENCIA) == std::string::npos);
        comprobar(m.cuenta_archivo.find(logica::SEPARADOR_REFERENCIA) == std::string::npos);
    }
    // Each statement's movements are its own and lie in the file's order.
    std::size_t fin = 0;
    for (const auto& x : lectura.extractos) {
        comprobar(x.desde >= fin && x.desde <= x.hasta && x.hasta <= lectura.movimientos.size());
        for (std::size_t i = x.desde; i < x.hasta; ++i) {
            comprobar(lectura.movimientos[i].cuenta_archivo == x.cuenta);
        }
        fin = x.hasta;
    }
}

inline std::string_view bytes(const std::uint8_t* datos, std::size_t tamano) {
    return {reinterpret_cast<const char*>(datos), tamano};
}

}  // namespace fuzz
