/*
 * Runs a table of typed amounts through leer_monto_escrito and checks, for each text, the parsed
 * value or the reason for refusal. Together the rows fix what is accepted: blanks around the
 * number, a leading plus, a point or comma as decimal mark, at most two decimals, and a value
 * above zero and below 1000000000000.
 */
#include "logica/monto_escrito.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace {

using logica::FalloMonto;

TEST(MontoEscrito, CentavosConPuntoOComaYSusRechazos) {
    struct Caso {
        const char* texto;
        std::optional<double> valor;
        std::optional<FalloMonto> fallo;
    };
    // Some rows pin the order of the checks: "-12.555" is both negative and too long in decimals,
    // and must report no_es_positivo. The size limit goes by value, not by digit count, so
    // "000999999999999" passes.
    const Caso casos[] = {
        {"12", 12.0, std::nullopt},
        {" 12.50 ", 12.5, std::nullopt},
        {"12,5", 12.5, std::nullopt},
        {"+0.01", 0.01, std::nullopt},
        {".5", 0.5, std::nullopt},
        {"7.", 7.0, std::nullopt},
        {"999999999999.99", 999999999999.99, std::nullopt},
        {"000999999999999", 999999999999.0, std::nullopt},
        {"", std::nullopt, FalloMonto::no_es_numero},
        {"doce", std::nullopt, FalloMonto::no_es_numero},
        {"1e3", std::nullopt, FalloMonto::no_es_numero},
        {"1,250.00", std::nullopt, FalloMonto::no_es_numero},
        {"12..5", std::nullopt, FalloMonto::no_es_numero},
        {"inf", std::nullopt, FalloMonto::no_es_numero},
        {"-", std::nullopt, FalloMonto::no_es_numero},
        {".", std::nullopt, FalloMonto::no_es_numero},
        {"1 000", std::nullopt, FalloMonto::no_es_numero},
        {"٣", std::nullopt, FalloMonto::no_es_numero},
        {"0", std::nullopt, FalloMonto::no_es_positivo},
        {"0,00", std::nullopt, FalloMonto::no_es_positivo},
        {"-3", std::nullopt, FalloMonto::no_es_positivo},
        {"-12.555", std::nullopt, FalloMonto::no_es_positivo},
        {"12.505", std::nullopt, FalloMonto::demasiados_decimales},
        // A thousands separator of another habit: three decimals, never read as 1.5.
        {"1,500", std::nullopt, FalloMonto::demasiados_decimales},
        {"12.500", std::nullopt, FalloMonto::demasiados_decimales},
        {"1000000000000", std::nullopt, FalloMonto::demasiado_grande},
        {"99999999999999999999999", std::nullopt, FalloMonto::demasiado_grande},
    };
    for (const Caso& c : casos) {
        logica::MontoEscrito m = logica::leer_monto_escrito(c.texto);
        EXPECT_EQ(m.fallo, c.fallo) << c.texto;
        // Only accepted rows carry a value; for a refused text, the content of m.valor is left
        // unchecked.
        if (c.valor) {
            EXPECT_DOUBLE_EQ(m.valor, *c.valor) << c.texto;
        }
    }
}

}  // namespace
