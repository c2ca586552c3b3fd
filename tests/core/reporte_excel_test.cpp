/*
 * Exports the account's workbook and reads it back sheet by sheet, checking cell texts, cell
 * types, column widths and row counts. Data goes in through the logica functions,
 * logica::exportar_reporte_excel writes the file, and leer_hoja opens a sheet by its position,
 * counted from 1 in the order that nombres_hojas lists. The failure test exports once successfully
 * and then breaks the store, so that it can tell whether the earlier file survives.
 */
#include "logica/reporte_excel.hpp"

#include <gtest/gtest.h>

#include "documentos.hpp"
#include "inventario_entorno.hpp"
#include "logica/configuracion.hpp"
#include "logica/movimientos.hpp"
#include "logica/productos.hpp"

namespace {

using prueba::ancho_guardado;
using prueba::leer_hoja;

class ReporteExcel : public prueba::Inventario {};

TEST_F(ReporteExcel, HojasValoresTiposYAnchos) {
    // The name carries characters that XML reserves, so it comes back intact only if the writer
    // escapes them. The currency code is entered in small letters and read back in capitals.
    ASSERT_TRUE(logica::guardar_configuracion("Tienda <Ana> & Hijos", "usd", "$"));
    std::string comentario(80, 'x');
    ASSERT_TRUE(
        logica::ingreso1(1000000, "Venta grande", "", categoria(cuenta_, "Sueldo"), cuenta_));
    ASSERT_TRUE(logica::egreso1(12.5, cuenta_, "=SUM(A1:A9)", comentario, std::nullopt));
    auto leche = producto("Leche", 25.0, 18.5);
    lote(leche, 4, "2024-05-01");
    // Raises the lot of 4 to a stock of 6, which gives the last sheet its one movement, an
    // "ajuste_entrada".
    ASSERT_TRUE(logica::ajustar_stock_producto(leche, 6, cuenta_, "ajuste"));

    auto ruta = base_ / "reporte ñ 'uno'.xlsx";
    ASSERT_EQ(logica::exportar_reporte_excel(cuenta_, ruta), ruta.string());
    EXPECT_EQ(prueba::nombres_hojas(ruta),
              (std::vector<std::string>{"Resumen", "Categorias", "Movimientos", "Inventario",
                                        "Movimientos inventario"}));

    auto resumen = leer_hoja(ruta, 1);
    EXPECT_EQ(resumen.filas, 5);
    EXPECT_EQ(resumen.celdas["A1"].texto, "Tienda <Ana> & Hijos");
    // Asked with contains because indexing would add the missing cell to the map.
    EXPECT_FALSE(resumen.celdas.contains("B1"));
    EXPECT_EQ(resumen.celdas["B2"].texto, "USD");
    // The balance is 1000000 - 12.5 = 999987.5. Amounts are stored as numbers, not text, and a
    // whole one is written without decimals.
    for (auto [ref, valor] : {std::pair{"B3", "999987.5"}, {"B4", "1000000"}, {"B5", "12.5"}}) {
        EXPECT_EQ(resumen.celdas[ref].tipo, "n") << ref;
        EXPECT_EQ(resumen.celdas[ref].texto, valor) << ref;
    }
    // "Tienda <Ana> & Hijos" has 20 characters; "1000000.0" is the widest of column B.
    EXPECT_EQ(resumen.anchos[1], ancho_guardado(22));
    // A column is as wide as its longest text plus 2: 20 + 2 = 22 above, and 9 + 2 = 11 here.
    EXPECT_EQ(resumen.anchos[2], ancho_guardado(11));

    auto categorias = leer_hoja(ruta, 2);
    EXPECT_EQ(categorias.filas, 15);
    EXPECT_EQ(categorias.celdas["B2"].texto, "Sueldo");
    EXPECT_EQ(categorias.celdas["A2"].tipo, "n");

    auto movs = leer_hoja(ruta, 3);
    EXPECT_EQ(movs.celdas["D1"].texto, "Cantidad");
    // Row 1 holds the headings. The income was entered first and takes row 2; the expense without
    // a category is in row 3.
    EXPECT_EQ(movs.celdas["F2"].texto, "Sueldo");
    EXPECT_EQ(movs.celdas["D2"].texto, "1000000");
    EXPECT_EQ(movs.celdas["D2"].tipo, "n");
    // A text that looks like a formula stays a text.
    EXPECT_EQ(movs.celdas["B3"].texto, "=SUM(A1:A9)");
    EXPECT_NE(movs.celdas["B3"].tipo, "n");
    EXPECT_FALSE(movs.celdas["B3"].formula);
    EXPECT_EQ(movs.celdas["F3"].texto, "Sin categoria");
    EXPECT_EQ(movs.celdas["G3"].texto, "2024-03-15 10:30:00");
    EXPECT_EQ(movs.anchos[1], ancho_guardado(4));   // "Id" and one-digit ids
    // Widths stop at 35, so a long comment does not stretch the column to 82.
    EXPECT_EQ(movs.anchos[3], ancho_guardado(35));  // the 80-character comment
    EXPECT_EQ(movs.anchos[4], ancho_guardado(11));  // "1000000.0"

    auto inventario = leer_hoja(ruta, 4);
    EXPECT_EQ(inventario.celdas["F1"].texto, "Proveedor");
    EXPECT_EQ(inventario.celdas["B2"].texto, "Leche");
    EXPECT_EQ(inventario.celdas["G2"].texto, "6");
    EXPECT_EQ(inventario.celdas["J2"].texto, "2024-05-01");
    // The selling price less the cost, 25.0 - 18.5.
    EXPECT_EQ(inventario.celdas["K2"].texto, "6.5");
    EXPECT_EQ(inventario.celdas["K2"].tipo, "n");

    auto inv = leer_hoja(ruta, 5);
    // The headings and the adjustment: the lot added by the fixture's helper logs no movement.
    EXPECT_EQ(inv.filas, 2);
    EXPECT_EQ(inv.celdas["B2"].texto, "Leche");
    EXPECT_EQ(inv.celdas["C2"].texto, "ajuste_entrada");
}

// A noncharacter or a control character in a name must not leave a workbook that readers
// refuse: each becomes U+FFFD, and every sheet stays well-formed XML.
TEST_F(ReporteExcel, CaracteresQueXmlNoAdmiteSeReemplazan) {
    // Holds U+FFFF in the name, and a control character and U+FDD0 in the comment. The comment is
    // split before the b, which the hex escape would otherwise take as a digit.
    ASSERT_TRUE(logica::egreso1(5, cuenta_, "Gasolina\xEF\xBF\xBF",
                                "a\x01"
                                "b\xEF\xB7\x90",
                                std::nullopt));
    ASSERT_TRUE(logica::egreso1(6, cuenta_, "Después", "tab\tfin", std::nullopt));
    auto ruta = base_ / "r.xlsx";
    ASSERT_TRUE(logica::exportar_reporte_excel(cuenta_, ruta));
    // All five sheets are parsed, since one bad character is enough to make a sheet unreadable.
    for (int hoja = 1; hoja <= 5; ++hoja) {
        EXPECT_EQ(prueba::errores_xml_hoja(ruta, hoja), "") << hoja;
    }
    auto movs = leer_hoja(ruta, 3);
    EXPECT_EQ(movs.celdas["B2"].texto, "Gasolina\xEF\xBF\xBD");
    EXPECT_EQ(movs.celdas["C2"].texto,
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
    // Accented letters must pass unchanged, and so must the tab, one of the few control characters
    // XML allows.
    EXPECT_EQ(movs.celdas["B3"].texto, "Después");
    EXPECT_EQ(movs.celdas["C3"].texto, "tab\tfin");
    EXPECT_EQ(movs.celdas["G3"].tipo, "inlineStr");  // the later cells are all there
}

TEST_F(ReporteExcel, CuentaNuevaYFallos) {
    auto ruta = base_ / "r.xlsx";
    ASSERT_TRUE(logica::exportar_reporte_excel(cuenta_, ruta));
    // Without products or movements, these sheets hold just their row of headings.
    EXPECT_EQ(leer_hoja(ruta, 4).filas, 1);
    EXPECT_EQ(leer_hoja(ruta, 5).filas, 1);
    EXPECT_EQ(leer_hoja(ruta, 3).filas, 1);
    // Noted before the failures so that the old file can be compared with itself afterwards.
    auto tamano = std::filesystem::file_size(ruta);

    // A store failure fails the export: no workbook of empty sheets, the old file untouched.
    ejecutar("ALTER TABLE productos RENAME TO productos_x");
    auto salida = salida_de([&] { EXPECT_FALSE(logica::exportar_reporte_excel(cuenta_, ruta)); });
    EXPECT_EQ(salida.rfind("Error al exportar Excel: no such table: productos", 0), 0u) << salida;
    EXPECT_EQ(std::filesystem::file_size(ruta), tamano);
    // The table gets its name back so that the next failure can come from the missing folder
    // alone.
    ejecutar("ALTER TABLE productos_x RENAME TO productos");

    salida = salida_de(
        [&] { EXPECT_FALSE(logica::exportar_reporte_excel(cuenta_, base_ / "falta" / "r.xlsx")); });
    EXPECT_EQ(salida.rfind("Error al exportar Excel: ", 0), 0u) << salida;
}

}  // namespace
