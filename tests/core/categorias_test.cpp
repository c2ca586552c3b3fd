/*
 * Checks the categories of an account: the default set, the rule for names, and what happens to
 * movements when their category goes. Names are unique within an account, ignoring the case of
 * unaccented letters, and each test reads the list back to see the effect. The last test works on
 * an open cursor, where a category is looked up or created inside the caller's transaction.
 */
#include <gtest/gtest.h>

#include "entorno.hpp"
#include "logica/categorias.hpp"
#include "logica/movimientos.hpp"

namespace {

using prueba::Entorno;

class Categorias : public Entorno {
  protected:
    // Keeps the order of leer_categorias, so back() is the category added last.
    std::vector<std::string> nombres(std::int64_t cuenta) {
        std::vector<std::string> lista;
        for (const auto& c : logica::leer_categorias(cuenta)) {
            lista.push_back(c.nombre);
        }
        return lista;
    }
};

TEST_F(Categorias, CuentaNuevaTieneLasCatorcePorDefectoEnOrden) {
    auto cuenta = nueva_cuenta();
    auto lista = logica::leer_categorias(cuenta);
    // Stops the test on a wrong size, before the loop indexes CATEGORIAS_POR_DEFECTO with the same
    // positions.
    ASSERT_EQ(lista.size(), 14u);
    for (size_t i = 0; i < lista.size(); ++i) {
        EXPECT_EQ(lista[i].nombre, logica::CATEGORIAS_POR_DEFECTO[i]);
        EXPECT_EQ(lista[i].comentario, "");
        EXPECT_EQ(lista[i].cuenta_id, cuenta);
        if (i > 0) {
            // Rising ids show that the defaults were also inserted in that order.
            EXPECT_GT(lista[i].id, lista[i - 1].id);
        }
    }
}

TEST_F(Categorias, AgregarYRenombrarRespetanLaReglaDeNombres) {
    auto cuenta = nueva_cuenta();
    auto otra = nueva_cuenta("otra");
    EXPECT_FALSE(logica::agregar_categoria1("Sueldo", cuenta));
    EXPECT_FALSE(logica::agregar_categoria1("sUELDO", cuenta));
    // The percent sign, underscore, quotes, backslash and emoji must be stored as plain text, not
    // taken as placeholders, wildcards or SQL.
    EXPECT_TRUE(logica::agregar_categoria1("Café 50% _x_ \"'\\ 🙂", cuenta));
    EXPECT_EQ(nombres(cuenta).back(), "Café 50% _x_ \"'\\ 🙂");
    // Accented letters compare exactly: "CAFÉ" differs from "Café" only in É.
    EXPECT_TRUE(logica::agregar_categoria1("CAFÉ 50% _X_ \"'\\ 🙂", cuenta));

    auto salud = categoria(cuenta, "Salud");
    // A category may take its own name in another case; the check for duplicates must not count
    // the category being renamed.
    EXPECT_TRUE(logica::editar_categoria(salud, "  salud  ", cuenta));
    EXPECT_EQ(categoria(cuenta, "salud"), salud);
    EXPECT_FALSE(logica::editar_categoria(salud, "VIVIENDA", cuenta));
    EXPECT_EQ(categoria(cuenta, "salud"), salud);

    // Another account's category: nothing changes, the answer is still true.
    auto ajena = categoria(otra, "Ahorro");
    EXPECT_TRUE(logica::editar_categoria(ajena, "Robada", cuenta));
    EXPECT_TRUE(logica::eliminar_categoria(ajena, cuenta));
    // A fresh account holds only the defaults, so equality shows that the other account's list was
    // left untouched.
    EXPECT_EQ(nombres(otra), nombres(nueva_cuenta("tercera")));
}

TEST_F(Categorias, EliminarDejaLosMovimientosSinCategoria) {
    auto cuenta = nueva_cuenta();
    auto alimentacion = categoria(cuenta, "Alimentacion");
    ASSERT_TRUE(logica::egreso1(40, cuenta, "super", "", alimentacion));
    // "alim" does not occur in "super", so the movement is found through its category's name. That
    // is why the same search comes back empty after the deletion.
    ASSERT_EQ(logica::buscar_movimientos(cuenta, "alim").size(), 1u);

    EXPECT_TRUE(logica::eliminar_categoria(alimentacion, cuenta));
    auto movimientos = logica::leer_movimientos(cuenta);
    ASSERT_EQ(movimientos.size(), 1u);
    EXPECT_EQ(movimientos[0].categoria_id, std::nullopt);
    EXPECT_EQ(logica::obtener_saldo(cuenta)->saldo, -40.0);
    EXPECT_TRUE(logica::buscar_movimientos(cuenta, "alim").empty());
    EXPECT_EQ(nombres(cuenta).size(), 13u);
}

TEST_F(Categorias, ObtenerOCrearPorNombre) {
    auto cuenta = nueva_cuenta();
    logica::agregar_categoria1("VENTA", cuenta);
    auto con = abrir();
    auto cur = con->cursor();
    EXPECT_EQ(logica::_obtener_o_crear_categoria_id(cur, cuenta, "Venta"),
              categoria(cuenta, "VENTA"));
    auto nueva = logica::_obtener_o_crear_categoria_id(cur, cuenta, "Compra a proveedor");
    // Found on the same cursor before any commit, and without regard to case, so no second row is
    // made.
    EXPECT_EQ(logica::_obtener_o_crear_categoria_id(cur, cuenta, "compra a PROVEEDOR"), nueva);
    // Must come before nombres, which is not given this cursor: until the commit the new row
    // belongs to this connection's transaction.
    con->commit();
    EXPECT_EQ(nombres(cuenta).back(), "Compra a proveedor");
}

}  // namespace
