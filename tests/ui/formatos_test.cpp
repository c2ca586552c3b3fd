// Text forms and arithmetic shared by the screens.
#include <gtest/gtest.h>

#include "app/formatos.hpp"

namespace {

using namespace std::chrono;

// Each test here feeds a table of inputs through one or two plain functions of app and compares
// the exact result, streaming the input so that a failing row can be told from the others. No
// screen, clock or database takes part, so the tests hold no state and can run in any order. In
// this one, money is grouped by thousands and the symbol goes before the minus sign, as in
// "$-80.00".
TEST(Formatos, DineroConMilesDosDecimalesYMitadesAlPar) {
    struct Caso {
        double cantidad;
        const char* esperado;
    };
    for (const Caso& c :
         std::initializer_list<Caso>{{0, "$0.00"},
                                     {1000, "$1,000.00"},
                                     {-80, "$-80.00"},
                                     {1000000.891, "$1,000,000.89"},
                                     {-0.5, "$-0.50"},
                                     {-1234567.5, "$-1,234,567.50"},
                                     {0.125, "$0.12"},  // exact half: to even
                                     {0.375, "$0.38"},
                                     {2.675, "$2.67"},  // the binary value lies below the half
                                     {100, "$100.00"}}) {
        // Rows differ only in the amount, so the amount is enough to name the one that failed.
        EXPECT_EQ(app::formato_dinero(c.cantidad, "$"), c.esperado) << c.cantidad;
    }
    // The symbol is an argument, not a constant: a multibyte one must go in front unchanged and
    // leave the grouping alone.
    EXPECT_EQ(app::formato_dinero(1500, "€"), "€1,500.00");
}

TEST(Formatos, FechaLegible) {
    struct Caso {
        // Optional because a date may be absent; absent and empty both give an empty text.
        std::optional<std::string> valor;
        bool hora;
        const char* esperado;
    };
    for (const Caso& c :
         std::initializer_list<Caso>{{"2025-03-05 14:07:09", false, "5 mar 2025"},
                                     {"2025-03-05 14:07:09", true, "5 mar 2025 14:07"},
                                     {"2024-12-01", false, "1 dic 2024"},
                                     {"2024-12-01", true, "1 dic 2024 00:00"},
                                     {"2024-01-31T08:05", true, "31 ene 2024 08:05"},
                                     {"2024-06-10 23:59:59.123456", true, "10 jun 2024 23:59"},
                                     {"no es fecha", true, "no es fecha"},
                                     {"2024-02-30", false, "2024-02-30"},
                                     {"2024-02-03 25:00", true, "2024-02-03 25:00"},
                                     {"", false, ""},
                                     {std::nullopt, true, ""}}) {
        EXPECT_EQ(app::_fecha_legible(c.valor, c.hora), c.esperado) << c.valor.value_or("(nada)");
    }
}

// A comma is taken as the decimal mark, never as grouping, so "12,5" is 12.5 while "1,250.00" is
// refused. Amounts must be above zero, with at most two decimals. Exponents, hexadecimal, "inf"
// and "nan" are refused too, although the C library's number parser would take them.
TEST(Formatos, MontoIngresado) {
    struct Caso {
        const char* texto;
        // No value means the text was refused. Comparing doubles exactly works because 12.5, 7 and
        // 0.5 have exact binary forms.
        std::optional<double> esperado;
    };
    for (const Caso& c : std::initializer_list<Caso>{{"12,5", 12.5},
                                                     {" 7 ", 7.0},
                                                     {"12.50", 12.5},
                                                     {".5", 0.5},
                                                     {"1,250.00", std::nullopt},
                                                     {"0", std::nullopt},
                                                     {"-3", std::nullopt},
                                                     {"abc", std::nullopt},
                                                     {"", std::nullopt},
                                                     {"1e3", std::nullopt},
                                                     {"12.505", std::nullopt},
                                                     {"1000000000000", std::nullopt},
                                                     {"inf", std::nullopt},
                                                     {"nan", std::nullopt},
                                                     {"1e999", std::nullopt},
                                                     {"0x10", std::nullopt},
                                                     {"1e", std::nullopt}}) {
        EXPECT_EQ(app::_monto_ingresado(c.texto), c.esperado) << c.texto;
    }
}

TEST(Formatos, MesesYSuAritmetica) {
    // Months are held as their first day, so a shift never lands on a day the target month lacks.
    year_month_day enero = 2025y / January / 1d;
    EXPECT_EQ(app::_desplazar_mes(enero, -1), 2024y / December / 1d);
    // Going back 13 months from January 2025 crosses two year ends: one step reaches December
    // 2024, twelve more reach December 2023.
    EXPECT_EQ(app::_desplazar_mes(enero, -13), 2023y / December / 1d);
    EXPECT_EQ(app::_desplazar_mes(enero, 12), 2026y / January / 1d);
    EXPECT_EQ(app::_desplazar_mes(enero, 0), enero);
    EXPECT_EQ(app::_desplazar_mes(2025y / March / 1d, 10), 2026y / January / 1d);
    // The month is padded to two digits, which makes these texts sort in date order.
    EXPECT_EQ(app::_mes_iso(2025y / March / 1d), "2025-03");
    EXPECT_EQ(app::_texto_mes(2025y / March / 1d), "Marzo 2025");
    EXPECT_EQ(app::_texto_mes(2024y / December / 1d), "Diciembre 2024");
}

TEST(Formatos, AnchoDelRellenoDeLaBarra) {
    struct Caso {
        int ancho;
        double porcentaje;
        int esperado;
    };
    // The width is the share of the track, rounded, then held between 0 and the track. Any
    // positive share gets at least 3: 0.1 % of 300 is 0.3 and becomes 3. The track limit comes
    // last, so a track of 2 gives 2.
    for (const Caso& c :
         std::initializer_list<Caso>{{300, 0, 0},
                                     {300, 0.1, 3},
                                     {300, 50, 150},
                                     {300, 150, 300},
                                     {300, -5, 0},
                                     {2, 50, 2},  // at least 3, never past the track
                                     {5, 50, 3},
                                     {10, 25, 3},
                                     {30, 25, 8},     // 7.5 -> 8 (to even)
                                     {10, 45, 4}}) {  // 4.5 -> 4
        EXPECT_EQ(app::ancho_relleno(c.ancho, c.porcentaje), c.esperado)
            << c.ancho << " " << c.porcentaje;
    }
}

// Each full 120 of delta is one unit with the sign turned round. Division cuts towards zero, so 60
// and -60 both give 0 and -359 gives 2, not 3.
TEST(Formatos, UnidadesDeLaRueda) {
    EXPECT_EQ(app::unidades_rueda(60), 0);
    EXPECT_EQ(app::unidades_rueda(-60), 0);
    EXPECT_EQ(app::unidades_rueda(120), -1);
    EXPECT_EQ(app::unidades_rueda(240), -2);
    EXPECT_EQ(app::unidades_rueda(-120), 1);
    EXPECT_EQ(app::unidades_rueda(-359), 2);
}

TEST(Formatos, ContarCaracteresNoBytes) {
    // In UTF-8 this text takes 8 bytes, since ñ and ú use two each.
    EXPECT_EQ(app::contar_caracteres("ñandú1"), 6u);
    EXPECT_EQ(app::contar_caracteres("abcde"), 5u);
    EXPECT_EQ(app::recortar("  ana \t"), "ana");
}

}  // namespace
