#pragma once
// Reading the sample statements and invoices of tests/muestras/importacion, and the checks the
// readers' tests share.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>

#include "logica/importacion_lectores.hpp"

namespace logica {

inline void PrintTo(const MovimientoPropuesto& m, std::ostream* os) {
    *os << "{" << m.fecha << ", \"" << m.descripcion << "\", " << m.cantidad << ", " << m.tipo
        << ", " << m.referencia.value_or("-") << ", " << m.cuenta_archivo << "}";
}

}  // namespace logica

namespace muestras {

inline std::string leer(std::string_view nombre) {
    std::ifstream archivo(std::filesystem::path(FONDARA_MUESTRAS) / "importacion" / nombre,
                          std::ios::binary);
    EXPECT_TRUE(archivo) << nombre;
    return {std::istreambuf_iterator<char>(archivo), std::istreambuf_iterator<char>()};
}

inline logica::MovimientoPropuesto mov(const char* fecha, const char* descripcion, double cantidad,
                                       const char* tipo,
                                       std::optional<std::string> referencia = std::nullopt,
                                       std::string cuenta = "") {
    return {fecha, descripcion, cantidad, tipo, std::move(referencia), std::move(cuenta)};
}

// A refusal: the message says what `fragmento` says, and nothing is proposed.
inline void espera_rechazo(const logica::LecturaImportacion& lectura, std::string_view fragmento,
                           std::string_view caso) {
    EXPECT_FALSE(lectura.leida()) << caso;
    EXPECT_TRUE(lectura.movimientos.empty()) << caso;
    EXPECT_NE(lectura.error.find(fragmento), std::string::npos)
        << caso << ": \"" << lectura.error << "\" no dice \"" << fragmento << "\"";
}

// The whole CSV road with the proposed mapping, as the screen takes it when the user accepts.
inline logica::LecturaImportacion leer_csv(std::string_view bytes) {
    auto tabla = logica::leer_tabla_csv(bytes);
    if (!tabla.leida()) {
        logica::LecturaImportacion lectura;
        lectura.error = tabla.error;
        return lectura;
    }
    return logica::aplicar_mapeo_csv(tabla.tabla, logica::proponer_mapeo_csv(tabla.tabla));
}

}  // namespace muestras
