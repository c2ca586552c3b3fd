/*
 * Checks unit conversion within one kind of measure, the message thrown when two units don't go
 * together, and name normalization, which gives the canonical spelling or nothing.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "logica/unidades.hpp"

namespace {

using logica::convertir_cantidad;

struct Conversion {
    double cantidad;
    const char* origen;
    const char* producto;
    double esperada;
};

TEST(Unidades, ConvierteDentroDeCadaTipo) {
    // Surrounding blanks and letter case don't count: " G " to "KG" reads as g to kg, so 250 gives
    // 0.25.
    const Conversion casos[] = {
        {500, "g", "kg", 0.5},  {2, "kg", "g", 2000},     {250, "ml", "l", 0.25},
        {1.5, "l", "ml", 1500}, {250, " G ", "KG", 0.25}, {3, "pieza", "pieza", 3},
        {7, "lb", "lb", 7},  // equal names pass unchanged, known or not
    };
    for (const auto& c : casos) {
        EXPECT_DOUBLE_EQ(convertir_cantidad(c.cantidad, c.origen, c.producto), c.esperada)
            << c.cantidad << " " << c.origen << " -> " << c.producto;
    }
}

TEST(Unidades, RechazaUnidadesDeOtroTipoODesconocidas) {
    // Pounds to kilos fails although lb to lb passes in the table above: an unknown unit is
    // accepted only against its own name.
    const std::pair<const char*, const char*> casos[] = {
        {"g", "pieza"}, {"pieza", "kg"}, {"g", "ml"}, {"l", "kg"}, {"lb", "kg"}, {"g", ""}};
    for (const auto& [origen, producto] : casos) {
        try {
            convertir_cantidad(1, origen, producto);
            // Reached only when nothing was thrown; the failure is recorded and the loop goes on.
            ADD_FAILURE() << origen << " -> " << producto << " no fallo";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "Las unidades no son compatibles.");
        }
    }
}

TEST(Unidades, NormalizaSoloLasCincoUnidades) {
    EXPECT_EQ(logica::normalizar_unidad("  KG "), "kg");
    EXPECT_EQ(logica::normalizar_unidad("Pieza"), "pieza");
    EXPECT_EQ(logica::normalizar_unidad("lb"), std::nullopt);
    EXPECT_EQ(logica::normalizar_unidad(""), std::nullopt);
}

}  // namespace
