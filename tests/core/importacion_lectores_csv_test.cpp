/*
 * CSV statements are followed along their three steps: the bytes become a table, the table
 * suggests which column holds what, and that mapping turns the rows into proposed movements. Some
 * tests stop between steps to inspect or change the mapping, as a user could, and others run the
 * whole chain through muestras::leer_csv. A table has to be checked with leida() before it is
 * mapped. Refused input must bring a message and no movement at all.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/importacion_lectores_muestras.hpp"
#include "logica/importacion_lectores.hpp"

namespace {

using logica::MapeoCsv;
using logica::OrdenFecha;
using muestras::espera_rechazo;
using muestras::leer;
using muestras::mov;
using Lista = std::vector<logica::MovimientoPropuesto>;

TEST(ImportacionLectoresCsv, BancoEuropeoConCargoYAbonoEnUtf8ConBom) {
    auto tabla = logica::leer_tabla_csv(leer("banco_eu.csv"));
    ASSERT_TRUE(tabla.leida()) << tabla.error;
    EXPECT_EQ(tabla.tabla.separador, ';');
    // A byte order mark left in front of the first header cell would make this comparison fail.
    EXPECT_EQ(tabla.tabla.encabezado[0], "Fecha operación");
    auto mapeo = logica::proponer_mapeo_csv(tabla.tabla);
    // The whole mapping is compared, so the fields not set here count as well: with separate
    // charge and credit columns, cantidad must stay empty.
    MapeoCsv esperado;
    esperado.fecha = 0;  // not "Fecha valor"
    esperado.descripcion = 2;
    esperado.cargo = 3;
    esperado.abono = 4;  // and never the balance
    esperado.orden = OrdenFecha::dia_mes;
    EXPECT_EQ(mapeo, esperado);
    auto l = logica::aplicar_mapeo_csv(tabla.tabla, mapeo);
    ASSERT_TRUE(l.leida()) << l.error;
    // Amounts are positive and the column they came from decides the type. The second description
    // contains both the separator and quotes, so it also proves that a quoted field is neither
    // split nor stripped of its inner quotes.
    EXPECT_EQ(l.movimientos,
              (Lista{mov("2025-01-02", "Recibo luz enero", 45.20, "egreso"),
                     mov("2025-01-15", "Transferencia; alquiler \"piso\"", 650, "egreso"),
                     mov("2025-01-31", "Nómina enero", 1850, "ingreso")}));
    EXPECT_EQ(l.omitidos, 1u);  // the closing balance line moves no money
}

TEST(ImportacionLectoresCsv, BancoEstadounidenseEnWindows1252ConUnaColumnaConSigno) {
    auto tabla = logica::leer_tabla_csv(leer("banco_us.csv"));
    ASSERT_TRUE(tabla.leida()) << tabla.error;
    auto mapeo = logica::proponer_mapeo_csv(tabla.tabla);
    EXPECT_EQ(mapeo.fecha, 0u);
    EXPECT_EQ(mapeo.descripcion, 1u);
    EXPECT_EQ(mapeo.cantidad, 2u);
    // The days 13 and 20 cannot be months, so the column settles the order by itself and nobody
    // has to be asked.
    EXPECT_EQ(mapeo.orden, OrdenFecha::mes_dia);
    auto l = logica::aplicar_mapeo_csv(tabla.tabla, mapeo);
    ASSERT_TRUE(l.leida()) << l.error;
    // With one signed column the sign chooses between expense and income, and the stored amount
    // loses it.
    EXPECT_EQ(l.movimientos, (Lista{mov("2025-01-05", "Cafetería \"El Grano\"", 4.50, "egreso"),
                                    mov("2025-01-13", "Payroll, ACME", 1500, "ingreso"),
                                    mov("2025-01-20", "Gym", 35, "egreso")}));

    // The user's corrections: card statements write expenses as positive amounts.
    mapeo.signo_invertido = true;
    mapeo.descripcion.reset();
    auto invertido = logica::aplicar_mapeo_csv(tabla.tabla, mapeo);
    EXPECT_EQ(invertido.movimientos[0], mov("2025-01-05", "Movimiento importado", 4.50, "ingreso"));
}

// Decimal marks and date forms are read from the whole column.
TEST(ImportacionLectoresCsv, FormasDeCantidadYFechaPorColumna) {
    // A single value can be unclear where its column is not. In the first case "1.234" and "2.000"
    // have three digits after every dot, so the dot marks thousands. In the second, "-0,5" shows
    // that the comma is the decimal mark, which makes "1.234" again 1234.
    const struct {
        // The texts also cover amounts in parentheses or with a trailing minus (both negative),
        // currency signs, spaces as thousands marks, and a first line "sep=;" that declares the
        // separator and is not data.
        const char* csv;
        // In the case with Debit and Credit, a 0.00 counts as an empty cell, so the row is not
        // refused for filling both columns, and a negative debit is still an expense. Two-digit
        // years fall on either side of 2000: 99 is 1999 and 24 is 2024.
        Lista esperada;
    } casos[] = {
        {"fecha,concepto,importe\n2025-03-01,a,\"1.234\"\n2025-03-02,b,\"2.000\"\n",
         {mov("2025-03-01", "a", 1234, "ingreso"), mov("2025-03-02", "b", 2000, "ingreso")}},
        {"fecha;concepto;importe\n20250301;a;1.234\n20250302;b;-0,5\n",
         {mov("2025-03-01", "a", 1234, "ingreso"), mov("2025-03-02", "b", 0.5, "egreso")}},
        {"fecha\tconcepto\timporte\n13.03.25\ta\t(12.50)\n14.03.25 14:05\tb\t$ 1 000.00-\n",
         {mov("2025-03-13", "a", 12.5, "egreso"), mov("2025-03-14", "b", 1000, "egreso")}},
        {"sep=;\ndia;monto;nota\n15-03-2025T10:00;+7,25;x\n",
         {mov("2025-03-15", "x", 7.25, "ingreso")}},
        {"Date,Payee,Debit,Credit\n12/31/99,a,0.00,10\n12/30/24,b,\"-3.10\",\n",
         {mov("1999-12-31", "a", 10, "ingreso"), mov("2024-12-30", "b", 3.10, "egreso")}},
        // Months as Spanish or English abbreviations settle the order by themselves.
        {"Fecha;Concepto;Importe\n05/ENE/2024;a;-1\n7-dic-24;b;2\n2024-Abr-10;c;3\n"
         "05AGO2024;d;4\n",
         {mov("2024-01-05", "a", 1, "egreso"), mov("2024-12-07", "b", 2, "ingreso"),
          mov("2024-04-10", "c", 3, "ingreso"), mov("2024-08-05", "d", 4, "ingreso")}},
        {"Date,Payee,Amount\n05-Jan-2024,a,1\nDEC 07 2024 10:30,b,-2\n",
         {mov("2024-01-05", "a", 1, "ingreso"), mov("2024-12-07", "b", 2, "egreso")}},
    };
    for (const auto& c : casos) {
        auto l = muestras::leer_csv(c.csv);
        EXPECT_TRUE(l.leida()) << c.csv << ": " << l.error;
        EXPECT_EQ(l.movimientos, c.esperada) << c.csv;
    }
}

// Banks close their exports with totals and balances: in the date column, in fewer cells, or
// with both amount columns filled.
TEST(ImportacionLectoresCsv, LineasFinalesDeTotalesSeOmitenYSeListan) {
    auto l = muestras::leer_csv(
        "Fecha;Concepto;Cargo;Abono\n20/01/2025;Luz;45,20;\n31/01/2025;Nómina;;1.850,00\n"
        "Totales;;45,20;1.850,00\n;Saldo final;;1.804,80\nSaldo al cierre;1.804,80\n");
    ASSERT_TRUE(l.leida()) << l.error;
    EXPECT_EQ(l.movimientos, (Lista{mov("2025-01-20", "Luz", 45.20, "egreso"),
                                    mov("2025-01-31", "Nómina", 1850, "ingreso")}));
    EXPECT_EQ(l.lineas_finales_omitidas, (std::vector<std::size_t>{4, 5, 6}));
    EXPECT_EQ(logica::aviso_lineas_omitidas(l),
              "Líneas finales omitidas (totales o saldos, sin fecha): 4, 5, 6.");
    // A file of movements only lists nothing.
    EXPECT_EQ(
        logica::aviso_lineas_omitidas(muestras::leer_csv("Fecha,Concepto,Importe\n1/1/2025,a,1\n")),
        "");
}

TEST(ImportacionLectoresCsv, FechasAmbiguasPidenElOrden) {
    auto tabla =
        logica::leer_tabla_csv("Fecha,Concepto,Importe\n01/02/2025,a,-1\n03/04/2025,b,2\n");
    ASSERT_TRUE(tabla.leida());
    auto mapeo = logica::proponer_mapeo_csv(tabla.tabla);
    // No number in either date passes 12, so the mapping leaves the order open instead of choosing
    // one.
    EXPECT_EQ(mapeo.orden, OrdenFecha::detectar);
    auto pregunta = logica::aplicar_mapeo_csv(tabla.tabla, mapeo);
    // The question is a kind of refusal: it carries a message and no movements, plus the flag that
    // tells it apart from a broken file.
    EXPECT_TRUE(pregunta.pide_orden_fecha);
    espera_rechazo(pregunta, "mes/día", "ambiguo");
    // Once the order is given, the same table is accepted, and 01/02/2025 becomes 2 January.
    mapeo.orden = OrdenFecha::mes_dia;
    EXPECT_EQ(logica::aplicar_mapeo_csv(tabla.tabla, mapeo).movimientos,
              (Lista{mov("2025-01-02", "a", 1, "egreso"), mov("2025-03-04", "b", 2, "ingreso")}));
}

TEST(ImportacionLectoresCsv, SinNombresConocidosElContenidoDecideLasColumnas) {
    // The headers say nothing, so each column is judged by its values: the one that reads as
    // dates, the one that reads as amounts, and the remaining text as the description.
    auto tabla =
        logica::leer_tabla_csv("c1;c2;c3\nSupermercado;15/03/2025;-20,00\nCine;16/03/2025;-8,5\n");
    ASSERT_TRUE(tabla.leida());
    auto mapeo = logica::proponer_mapeo_csv(tabla.tabla);
    EXPECT_EQ(mapeo.fecha, 1u);
    EXPECT_EQ(mapeo.cantidad, 2u);
    EXPECT_EQ(mapeo.descripcion, 0u);
}

// A column named for the description wins over reference and kind columns; among columns that
// may hold it, the one whose values vary most.
TEST(ImportacionLectoresCsv, ColumnaDeDescripcionPreferida) {
    const struct {
        const char* csv;
        // In the third case "Movimiento" repeats CARGO in every row while "Detalle" changes, so
        // the latter wins. In the fourth, both candidates vary and the name decides against
        // "Referencia".
        std::size_t descripcion;
    } casos[] = {
        {"Fecha Operación,Referencia,Concepto,Cargo,Abono,Saldo\n"
         "02/01/2025,000123,Recibo luz,45.20,,954.80\n03/01/2025,000124,Super,10.00,,944.80\n",
         2},
        {"Details,Posting Date,Description,Amount,Type,Balance\n"
         "DEBIT,01/05/2025,COFFEE SHOP,-4.50,DEBIT_CARD,100\n"
         "DEBIT,01/06/2025,GROCERY,-20.00,DEBIT_CARD,80\n",
         2},
        {"Fecha;Movimiento;Detalle;Importe\n02/01/2025;CARGO;Luz;-1\n03/01/2025;CARGO;Agua;-2\n",
         2},
        {"Fecha;Detalle del movimiento;Referencia;Importe\n02/01/2025;Luz;R1;-1\n"
         "03/01/2025;Agua;R2;-2\n",
         1},
    };
    for (const auto& c : casos) {
        auto tabla = logica::leer_tabla_csv(c.csv);
        ASSERT_TRUE(tabla.leida()) << c.csv;
        EXPECT_EQ(logica::proponer_mapeo_csv(tabla.tabla).descripcion, c.descripcion) << c.csv;
    }
}

// Lines above the header are skipped; a file that starts with data keeps its first row.
TEST(ImportacionLectoresCsv, LineasSobreElEncabezadoYArchivoSinEncabezado) {
    // The line with the period has three cells, two of them dates, just like a row of the real
    // table could. It must be taken neither for the header nor for data.
    auto con_titulo = logica::leer_tabla_csv(
        "Estado de cuenta\nCuenta;0001\nPeriodo;01/01/2025;31/01/2025\n\n"
        "Fecha;Concepto;Importe\n13/01/2025;Pan;-3,50\n");
    ASSERT_TRUE(con_titulo.leida()) << con_titulo.error;
    EXPECT_EQ(con_titulo.tabla.encabezado[1], "Concepto");
    EXPECT_EQ(con_titulo.tabla.lineas, std::vector<std::size_t>{6});
    EXPECT_EQ(
        logica::aplicar_mapeo_csv(con_titulo.tabla, logica::proponer_mapeo_csv(con_titulo.tabla))
            .movimientos,
        (Lista{mov("2025-01-13", "Pan", 3.5, "egreso")}));

    auto sin_encabezado = logica::leer_tabla_csv("02/01/2025;Pan;-3,50\n13/01/2025;Leche;-20\n");
    ASSERT_TRUE(sin_encabezado.leida()) << sin_encabezado.error;
    // A table without a header gets numbered column names, so it still has a key like any other.
    EXPECT_EQ(logica::clave_encabezado_csv(sin_encabezado.tabla), "columna 1|columna 2|columna 3");
    // The second date has day 13, which also fixes the first one as 2 January.
    EXPECT_EQ(
        muestras::leer_csv("02/01/2025;Pan;-3,50\n13/01/2025;Leche;-20\n").movimientos,
        (Lista{mov("2025-01-02", "Pan", 3.5, "egreso"), mov("2025-01-13", "Leche", 20, "egreso")}));
}

TEST(ImportacionLectoresCsv, ClaveDelEncabezadoYMapeoGuardado) {
    // The two headers differ in capitals, accents, quotes and spacing, which the key ignores. Both
    // reduce to the same text, so a mapping stored under it serves for either file.
    auto a = logica::leer_tabla_csv("Fecha  Operación;CONCEPTO ;Importe\n1/1/2025;x;1\n");
    auto b = logica::leer_tabla_csv("\"fecha operacion\";Concepto;importe\n1/1/2025;x;1\n");
    ASSERT_TRUE(a.leida() && b.leida());
    EXPECT_EQ(logica::clave_encabezado_csv(a.tabla), "fecha operacion|concepto|importe");
    EXPECT_EQ(logica::clave_encabezado_csv(b.tabla), logica::clave_encabezado_csv(a.tabla));

    // The round trip leaves descripcion and cantidad unset on purpose: an empty column must come
    // back empty and not as column 0.
    MapeoCsv mapeo;
    mapeo.fecha = 0;
    mapeo.cargo = 3;
    mapeo.abono = 4;
    mapeo.orden = OrdenFecha::mes_dia;
    mapeo.signo_invertido = true;
    EXPECT_EQ(logica::mapeo_csv_de_texto(logica::mapeo_csv_a_texto(mapeo)), mapeo);
    EXPECT_EQ(logica::mapeo_csv_de_texto(logica::mapeo_csv_a_texto(MapeoCsv{})), MapeoCsv{});
    // Stored text is accepted or refused as a whole: a negative or fractional index, a value of
    // the wrong type or an unknown order name gives no mapping, not one with the bad field
    // dropped.
    for (const char* malo :
         {"", "[]", "{\"fecha\":-1}", "{\"fecha\":\"0\"}", "{\"orden\":3}", "{\"orden\":\"otro\"}",
          "{\"signo_invertido\":1}", "{\"fecha\":1.5}"}) {
        EXPECT_FALSE(logica::mapeo_csv_de_texto(malo)) << malo;
    }
}

TEST(ImportacionLectoresCsv, ArchivosYMapeosHostilesSeRechazanSinProponerNada) {
    std::string muchas;
    for (int i = 0; i < 20; ++i) {
        muchas += "1/1/2025,a,1\n";
    }
    const struct {
        const char* caso;
        // A std::string and not a plain pointer, because the UTF-16 case contains a zero byte and
        // its length must be given.
        std::string csv;
        // Part of the expected message. Most cases include the line or the offending value, so a
        // refusal for some other reason does not pass.
        const char* fragmento;
    } casos[] = {
        {"fila con más campos", "Fecha,Concepto,Importe\n1/1/2025,a,1\n2/1/2025,b,2,3\n",
         "línea 3 del CSV tiene 4 campos y el encabezado 3"},
        {"fila larga tras muchas buenas", "Fecha,Concepto,Importe\n" + muchas + "2/1/2025,b,2,3\n",
         "línea 22 del CSV tiene más campos que el encabezado (3)"},
        {"fila con menos campos", "Fecha,Concepto,Importe\r\n1/1/2025,a\r\n",
         "2 campos y el encabezado 3"},
        {"comillas sin cerrar", "Fecha,Concepto,Importe\n1/1/2025,\"a,1\n",
         "comillas que no se cierran"},
        {"sin separador", "Hola\nmundo\n", "no parece un CSV"},
        {"solo encabezado", "Fecha;Importe\n\n;\n", "solo el encabezado"},
        {"fecha 20241345", "Fecha,Concepto,Importe\n20241345,a,1\n",
         "Línea 2 del CSV: la fecha \"20241345\""},
        {"mes inventado", "Fecha,Concepto,Importe\n1/1/2025,a,1\n05/XYZ/2024,a,1\n",
         "Línea 3 del CSV: la fecha \"05/XYZ/2024\""},
        {"31 de febrero", "Fecha,Concepto,Importe\n31/FEB/2024,a,1\n",
         "Línea 2 del CSV: la fecha \"31/FEB/2024\""},
        // Totals are skipped only at the end: between movements a line without a date is an
        // error, and so is a last line whose date is only wrong.
        {"totales en medio", "Fecha;Concepto;Importe\n2/1/2025;a;-1\nTotales;;-1\n3/1/2025;b;-2\n",
         "Línea 3 del CSV: la fecha \"Totales\""},
        {"total corto en medio", "Fecha;Concepto;Importe\n2/1/2025;a;-1\nTotal;-1\n3/1/2025;b;-2\n",
         "línea 3 del CSV tiene 2 campos y el encabezado 3"},
        {"fecha mala al final", "Fecha;Concepto;Importe\n2/1/2025;a;-1\n32/01/2025;b;-2\n",
         "Línea 3 del CSV: la fecha \"32/01/2025\""},
        {"fechas mezcladas", "Fecha,Concepto,Importe\n31/01/2025,a,1\n01/31/2025,b,1\n", "mezclan"},
        {"cantidad abc", "Fecha,Concepto,Importe\n1/1/2025,a,abc\n", "\"abc\""},
        {"cantidad 1e400", "Fecha,Concepto,Importe\n1/1/2025,a,1e400\n", "\"1e400\""},
        {"cantidad NaN", "Fecha,Concepto,Importe\n1/1/2025,a,NaN\n", "\"NaN\""},
        {"cantidad gigante", "Fecha,Concepto,Importe\n1/1/2025,a," + std::string(400, '9') + "\n",
         "no es un importe"},
        {"decimales mezclados", "Fecha;Concepto;Importe\n1/1/2025;a;1.234,5\n1/1/2025;b;1,234.5\n",
         "mezclan la coma"},
        {"cargo y abono a la vez", "Fecha,Concepto,Cargo,Abono\n1/1/2025,a,5,6\n",
         "cargo y abono a la vez"},
        {"utf-16 sin sentido", std::string("\xFF\xFE\x00\xD8", 4), "UTF-16"},
        {"control en el texto", std::string("Fecha,Importe\n1/1/2025,\x01\n"), "binarios"},
    };
    for (const auto& c : casos) {
        espera_rechazo(muestras::leer_csv(c.csv), c.fragmento, c.caso);
    }

    // This table is valid, so every refusal below comes from the mapping alone.
    auto tabla = logica::leer_tabla_csv("Fecha,Concepto,Importe,Saldo\n1/1/2025,a,1,2\n").tabla;
    // The description is never set: it is optional and must not be the cause of the refusal.
    auto mapeo = [](std::optional<std::size_t> fecha, std::optional<std::size_t> cantidad,
                    std::optional<std::size_t> cargo) {
        MapeoCsv m;
        m.fecha = fecha;
        m.cantidad = cantidad;
        m.cargo = cargo;
        return m;
    };
    // The columns go from 0 to 3, so 9 lies outside. Using column 0 for both date and amount is
    // refused even though it exists.
    const struct {
        MapeoCsv mapeo;
        const char* fragmento;
    } mapeos[] = {
        {mapeo(std::nullopt, 2, std::nullopt), "columna de la fecha"},
        {mapeo(0, std::nullopt, std::nullopt), "columna de la cantidad"},
        {mapeo(0, 2, 3), "no ambas"},
        {mapeo(0, 9, std::nullopt), "no existe"},
        {mapeo(0, 0, std::nullopt), "dos datos distintos"},
    };
    for (const auto& m : mapeos) {
        espera_rechazo(logica::aplicar_mapeo_csv(tabla, m.mapeo), m.fragmento, m.fragmento);
    }
}

}  // namespace
