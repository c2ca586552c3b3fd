/*
 * Checks monthly budgets, one limit for an account, category and month, together with the spending
 * reported beside that limit. The fixture opens an account and looks up three of its categories;
 * the tests then save, copy or delete budgets through the logica functions and read them back with
 * leer_presupuestos. Spending comes from movement rows that the fixture inserts directly in SQL,
 * which lets a test choose type and date to the second. A row count over the whole table backs up
 * the monthly listings, since a listing shows just one account and month.
 */
#include "logica/presupuestos.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "entorno.hpp"
#include "logica/categorias.hpp"

namespace {

using logica::MontoEntrada;
using logica::Presupuesto;

class Presupuestos : public prueba::Entorno {
  protected:
    void SetUp() override {
        // This override hides the base version, so the base set-up runs only because it is called
        // here, ahead of the helpers that follow.
        Entorno::SetUp();
        cuenta_ = nueva_cuenta();
        // Categories are looked up within the account. The same name in another account has a
        // different id, which the refusal test below relies on.
        comida_ = categoria(cuenta_, "Alimentacion");
        transporte_ = categoria(cuenta_, "Transporte");
        vivienda_ = categoria(cuenta_, "Vivienda");
    }
    // Writes the row without going through the movement functions, so the date is the one given
    // and not the program's clock. The row belongs to the account's main wallet.
    void movimiento(const char* tipo, double cantidad, std::int64_t categoria_id,
                    const char* fecha) {
        ejecutar(
            "INSERT INTO movimientos (nombre, cantidad, tipo, categoria_id, cuenta_id, fecha, "
            "cartera_id) VALUES ('m', %s, %s, %s, %s, %s, %s)",
            {cantidad, tipo, categoria_id, cuenta_, fecha, cartera_principal(cuenta_)});
    }
    // Counts over all accounts and months, so it also notices a row saved under the wrong one.
    std::int64_t cuantos() { return consultar_uno("SELECT COUNT(*) FROM presupuestos").entero(); }

    std::int64_t cuenta_ = 0, comida_ = 0, transporte_ = 0, vivienda_ = 0;
};

TEST_F(Presupuestos, GuardarOtraVezReemplazaElLimite) {
    EXPECT_TRUE(logica::guardar_presupuesto(cuenta_, comida_, "2024-03", 500.0));
    // The amount may arrive as a number or as text. Text is trimmed and parsed, so " 650 " becomes
    // 650.0.
    EXPECT_TRUE(logica::guardar_presupuesto(cuenta_, comida_, "2024-03", std::string(" 650 ")));
    auto lista = logica::leer_presupuestos(cuenta_, "2024-03");
    ASSERT_EQ(lista.size(), 1u);
    EXPECT_EQ(lista[0].categoria, "Alimentacion");
    EXPECT_EQ(lista[0].monto, 650.0);
    EXPECT_EQ(cuantos(), 1);
}

TEST_F(Presupuestos, GastadoSumaSoloEgresosDeLaCategoriaEnElMes) {
    ASSERT_TRUE(logica::guardar_presupuesto(cuenta_, comida_, "2024-03", 500.0));
    ASSERT_TRUE(logica::guardar_presupuesto(cuenta_, comida_, "2024-04", 500.0));
    // Rows sit on both edges of March 2024. The two March expenses on food give 120 + 30 = 150;
    // the income of 1000, the 77 of transport, the first second of April and the last second of
    // February, a leap month here, stay out.
    movimiento("egreso", 120, comida_, "2024-03-31 23:59:59");
    movimiento("egreso", 30, comida_, "2024-03-01 00:00:00");
    movimiento("ingreso", 1000, comida_, "2024-03-10 10:00:00");
    movimiento("egreso", 77, transporte_, "2024-03-10 10:00:00");
    movimiento("egreso", 5, comida_, "2024-04-01 00:00:00");
    movimiento("egreso", 9, comida_, "2024-02-29 23:59:59");

    auto marzo = logica::leer_presupuestos(cuenta_, "2024-03");
    ASSERT_EQ(marzo.size(), 1u);
    EXPECT_EQ(marzo[0].gastado, 150.0);
    EXPECT_EQ(logica::leer_presupuestos(cuenta_, "2024-04")[0].gastado, 5.0);
    // A month without its leading zero gives an empty list, not an error.
    EXPECT_TRUE(logica::leer_presupuestos(cuenta_, "2024-3").empty());
}

TEST_F(Presupuestos, RechazosNoGuardanNiImprimen) {
    auto otra = nueva_cuenta("otra");
    // Same category name, but owned by the other account: the id exists and must still be refused
    // for cuenta_.
    auto ajena = categoria(otra, "Alimentacion");
    struct Caso {
        std::int64_t categoria_id;
        const char* mes;
        // Holds a number, a text or nothing at all (std::monostate). The cases cover a decimal
        // comma and an empty text as well as zero, negative, infinite and NaN numbers.
        MontoEntrada monto;
    };
    const Caso casos[] = {
        {comida_, "2024-03", 0.0},
        {comida_, "2024-03", -1.0},
        {comida_, "2024-03", std::numeric_limits<double>::infinity()},
        {comida_, "2024-03", std::nan("")},
        {comida_, "2024-03", std::string("12,50")},
        {comida_, "2024-03", std::string("")},
        {comida_, "2024-03", std::monostate{}},
        {comida_, "2024-3", 10.0},
        {comida_, "2024-13", 10.0},
        {comida_, " 2024-03", 10.0},
        {comida_, "03-2024", 10.0},
        {ajena, "2024-03", 10.0},
    };
    for (const auto& caso : casos) {
        // A capture must be closed before the next one starts, so each case opens and reads its
        // own. The empty text shows that a refusal prints nothing.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(logica::guardar_presupuesto(cuenta_, caso.categoria_id, caso.mes, caso.monto))
            << caso.mes;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
    EXPECT_EQ(cuantos(), 0);
}

TEST_F(Presupuestos, CopiarReemplazaSoloLasCategoriasDelOrigen) {
    ASSERT_TRUE(logica::guardar_presupuesto(cuenta_, comida_, "2024-02", 400.0));
    ASSERT_TRUE(logica::guardar_presupuesto(cuenta_, transporte_, "2024-02", 100.0));
    ASSERT_TRUE(logica::guardar_presupuesto(cuenta_, comida_, "2024-03", 500.0));
    ASSERT_TRUE(logica::guardar_presupuesto(cuenta_, vivienda_, "2024-03", 900.0));

    // The result counts the budgets in the source month. Food falls from 500 to 400, transport is
    // added with 100, and housing keeps its 900 because February has no budget for it.
    EXPECT_EQ(logica::copiar_presupuestos_mes(cuenta_, "2024-02", "2024-03"), 2);
    auto marzo = logica::leer_presupuestos(cuenta_, "2024-03");
    ASSERT_EQ(marzo.size(), 3u);
    EXPECT_EQ(marzo[0].categoria, "Alimentacion");
    EXPECT_EQ(marzo[0].monto, 400.0);
    EXPECT_EQ(marzo[1].categoria, "Transporte");
    EXPECT_EQ(marzo[1].monto, 100.0);
    EXPECT_EQ(marzo[2].categoria, "Vivienda");
    EXPECT_EQ(marzo[2].monto, 900.0);

    // Onto itself: nothing changes, the count is the month's budgets.
    EXPECT_EQ(logica::copiar_presupuestos_mes(cuenta_, "2024-03", "2024-03"), 3);
    // Two rows of February and three of March.
    EXPECT_EQ(cuantos(), 5);
    // From an empty month: 0, which is not a failure.
    EXPECT_EQ(logica::copiar_presupuestos_mes(cuenta_, "2023-12", "2024-03"), 0);
    // A malformed month on either side gives no value, which callers can tell apart from the 0 of
    // an empty month.
    EXPECT_EQ(logica::copiar_presupuestos_mes(cuenta_, "2024-2", "2024-03"), std::nullopt);
    EXPECT_EQ(logica::copiar_presupuestos_mes(cuenta_, "2024-02", "2024-13"), std::nullopt);
    EXPECT_EQ(cuantos(), 5);
}

TEST_F(Presupuestos, CategoriaEliminadaVaPrimeroYOrdenSinMayusculas) {
    ASSERT_TRUE(logica::agregar_categoria1("banco", cuenta_));
    auto banco = categoria(cuenta_, "banco");
    ASSERT_TRUE(logica::guardar_presupuesto(cuenta_, transporte_, "2024-03", 1.0));
    ASSERT_TRUE(logica::guardar_presupuesto(cuenta_, banco, "2024-03", 2.0));
    ASSERT_TRUE(logica::guardar_presupuesto(cuenta_, comida_, "2024-03", 3.0));
    movimiento("egreso", 50, comida_, "2024-03-02 09:00:00");
    // The budget outlives its category: it is listed under a fixed name and its spending reads 0,
    // although 50 had been spent.
    ASSERT_TRUE(logica::eliminar_categoria(comida_, cuenta_));

    auto lista = logica::leer_presupuestos(cuenta_, "2024-03");
    ASSERT_EQ(lista.size(), 3u);
    EXPECT_EQ(lista[0].categoria, "Categoria eliminada");
    EXPECT_EQ(lista[0].gastado, 0.0);
    // Byte order would put "Transporte" before "banco", since capitals come first; the listing
    // ignores case. The deleted category leads by rule, as "Categoria" would otherwise follow
    // "banco".
    EXPECT_EQ(lista[1].categoria, "banco");
    EXPECT_EQ(lista[2].categoria, "Transporte");
}

TEST_F(Presupuestos, EliminarSoloCuandoExiste) {
    ASSERT_TRUE(logica::guardar_presupuesto(cuenta_, comida_, "2024-03", 10.0));
    EXPECT_FALSE(logica::eliminar_presupuesto(cuenta_, comida_, "2024-04"));
    EXPECT_TRUE(logica::eliminar_presupuesto(cuenta_, comida_, "2024-03"));
    // The second deletion finds no row and returns false, as did the month that never had a
    // budget.
    EXPECT_FALSE(logica::eliminar_presupuesto(cuenta_, comida_, "2024-03"));
}

}  // namespace
