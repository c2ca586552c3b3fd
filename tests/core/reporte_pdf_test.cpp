/*
 * Exports the financial report and the cash closing, then inspects the files with the Poppler
 * command-line tools, which must be installed: pdftotext for words and their positions, pdffonts
 * for fonts and pdfimages for pictures. Some tests check wording and money formats; others fill
 * several pages, inserting rows through one cursor and committing before the export, and check
 * headings, margins and column positions. The cash closing is exported as PDF and as a workbook
 * from the same movements, so the totals of both can be compared. Failures are judged by the
 * printed line and by what is left on disk.
 */
#include "logica/reporte_pdf.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "documentos.hpp"
#include "inventario_entorno.hpp"
#include "logica/carteras.hpp"
#include "logica/compras.hpp"
#include "logica/configuracion.hpp"
#include "logica/corte_caja.hpp"
#include "logica/movimientos.hpp"
#include "logica/ventas.hpp"

namespace {

using prueba::texto_pdf;

// Splits the text at the form feeds that pdftotext writes after each page. The last page ends with
// one too, so whatever follows the final form feed is not counted as a page.
std::vector<std::string> paginas(const std::string& texto) {
    std::vector<std::string> lista;
    std::size_t inicio = 0, fin;
    while ((fin = texto.find('\f', inicio)) != std::string::npos) {
        lista.push_back(texto.substr(inicio, fin - inicio));
        inicio = fin + 1;
    }
    return lista;
}

// The right edge of every word on the pages, as pdftotext places them.
std::vector<double> bordes_derechos(const std::filesystem::path& ruta) {
    // The -bbox option gives one word element with its box for each word, in points from the top
    // left corner of the page.
    std::string html = prueba::salida_comando("pdftotext -bbox '" + ruta.string() + "' -");
    std::vector<double> bordes;
    // The raw string needs its own delimiter because the pattern contains a bracket followed by a
    // quote, which would end a plain one. The single group captures xMax.
    std::regex palabra(R"re(<word xMin="[0-9.]+" yMin="[0-9.]+" xMax="([0-9.]+)")re");
    // A default-built iterator marks the end of the matches, so fin needs no value.
    for (std::sregex_iterator it(html.begin(), html.end(), palabra), fin; it != fin; ++it) {
        bordes.push_back(std::stod((*it)[1]));
    }
    return bordes;
}

class ReportePdf : public prueba::Inventario {};

TEST_F(ReportePdf, TextosYFormasDeDinero) {
    // The logo path points to a file that was never created.
    ASSERT_TRUE(
        logica::guardar_configuracion("Café Ñandú", "MXN", "$", (base_ / "falta.png").string()));
    ASSERT_TRUE(logica::egreso1(12.5, cuenta_, "Pan dulce · 2", "", std::nullopt));
    ASSERT_TRUE(logica::ingreso1(1000000, "Premio", "", std::nullopt, cuenta_));
    auto ruta = base_ / "reporte 'á'.pdf";
    ASSERT_EQ(logica::exportar_reporte_pdf(cuenta_, ruta), ruta.string());
    std::string texto = texto_pdf(ruta);
    // A logo path that names no file is left out: the document starts with the business name.
    EXPECT_EQ(texto.find_first_not_of(" \n"), texto.find("Café Ñandú")) << texto;
    // The summary line holds 1,000,000.00 - 12.50 = 999,987.50, with the symbol in front, commas
    // between thousands and two decimals.
    for (const char* esperado :
         {"Reporte financiero", "Cuenta: ana",
          "Saldo: $999,987.50 | Ingresos: $1,000,000.00 | Egresos: $12.50", "Pan dulce · 2",
          "$12.50", "egreso", "$1,000,000.00", "2024-03-15 10:30:00"}) {
        EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
    }
    // The first two lines of pdffonts are headings, which tail skips. The count then takes in
    // lines with a "no" in any of its yes/no columns, so 0 means that every font is embedded.
    EXPECT_EQ(
        prueba::salida_comando("pdffonts '" + ruta.string() + "' | tail -n +3 | grep -c ' no '"),
        "0\n")
        << "every font embedded";

    // Exports over the first file with a currency symbol outside ASCII, which the embedded font
    // has to be able to draw and map back to text.
    ASSERT_TRUE(logica::guardar_configuracion("Café", "EUR", "€"));
    ASSERT_TRUE(logica::exportar_reporte_pdf(cuenta_, ruta));
    EXPECT_NE(texto_pdf(ruta).find("€1,000,000.00"), std::string::npos);

    // No account: nothing written, nothing said.
    auto otra = base_ / "nadie.pdf";
    EXPECT_EQ(salida_de([&] { EXPECT_FALSE(logica::exportar_reporte_pdf(999, otra)); }), "");
    EXPECT_FALSE(std::filesystem::exists(otra));
}

TEST_F(ReportePdf, TablaLargaRepiteEncabezadoYNoSaleDeLaPagina) {
    auto c = abrir();
    auto cur = c->cursor();
    // Enough rows to fill three pages or more, so the header has to be repeated.
    for (int i = 0; i < 300; ++i) {
        cur.execute(
            "INSERT INTO movimientos (nombre, comentario, cantidad, tipo, cuenta_id, fecha) "
            "VALUES (%s, '', 10, 'egreso', %s, '2024-03-01 08:00:00')",
            {"Gasto " + std::to_string(i), cuenta_});
    }
    // A name far wider than the page wraps inside its cell.
    cur.execute(
        "INSERT INTO movimientos (nombre, comentario, cantidad, tipo, cuenta_id) "
        "VALUES (%s, '', 1, 'ingreso', %s)",
        {std::string(600, 'W'), cuenta_});
    // The export reads the store for itself, so the rows must be committed before it runs.
    c->commit();
    auto ruta = base_ / "largo.pdf";
    ASSERT_TRUE(logica::exportar_reporte_pdf(cuenta_, ruta));
    auto hojas = paginas(texto_pdf(ruta));
    ASSERT_GE(hojas.size(), 3u);
    // The gaps between headings depend on the column widths, so the pattern accepts any run of
    // blanks.
    std::regex encabezado(R"(Id\s+Nombre\s+Tipo\s+Cantidad\s+Fecha)");
    for (std::size_t i = 0; i < hojas.size(); ++i) {
        EXPECT_TRUE(std::regex_search(hojas[i], encabezado)) << "page " << i + 1;
    }
    EXPECT_NE(hojas.back().find("Gasto 299"), std::string::npos);
    for (double borde : bordes_derechos(ruta)) {
        // The page is 612 points wide with a margin of 36, so words must end by 576; the extra 0.5
        // allows for rounding.
        EXPECT_LE(borde, 612 - 36 + 0.5);
    }
}

// A name longer than a page can hold continues on the next pages under the repeated header:
// every one of its characters reaches the document, and the rows after it follow.
TEST_F(ReportePdf, FilaMasAltaQueUnaPaginaSigueEnLaSiguiente) {
    auto c = abrir();
    auto cur = c->cursor();
    // Takes the date so that the long row can be placed between two groups of ordinary ones. All
    // the rows wait for the commit below.
    auto insertar = [&](const std::string& nombre, const char* fecha) {
        cur.execute(
            "INSERT INTO movimientos (nombre, comentario, cantidad, tipo, cuenta_id, fecha) "
            "VALUES (%s, '', 10, 'egreso', %s, %s)",
            {nombre, cuenta_, std::string(fecha)});
    };
    for (int i = 0; i < 30; ++i) {
        insertar("Gasto " + std::to_string(i), "2024-03-01 08:00:00");
    }
    // Counted later over the whole text of the document, which works as long as no heading, name
    // or label on the page contains an x.
    const std::size_t equis = 4988;
    // One word with no place to break, dated between the two groups: 30 rows lie on either side of
    // it, whichever way the report sorts its dates. "Inicio" and "Final" mark its two ends.
    insertar("Inicio" + std::string(equis, 'x') + "Final", "2024-03-02 08:00:00");
    for (int i = 30; i < 60; ++i) {
        insertar("Gasto " + std::to_string(i), "2024-03-03 08:00:00");
    }
    c->commit();
    auto ruta = base_ / "palabra.pdf";
    ASSERT_TRUE(logica::exportar_reporte_pdf(cuenta_, ruta));
    std::string texto = texto_pdf(ruta);
    EXPECT_EQ(static_cast<std::size_t>(std::count(texto.begin(), texto.end(), 'x')), equis);
    EXPECT_NE(texto.find("Inicio"), std::string::npos);
    EXPECT_NE(texto.find("Final"), std::string::npos);
    // An ellipsis would mean that the name was shortened to fit.
    EXPECT_EQ(texto.find("…"), std::string::npos);
    for (int i = 0; i < 60; ++i) {
        // The blank after the number keeps "Gasto 5" from being found inside "Gasto 50".
        EXPECT_NE(texto.find("Gasto " + std::to_string(i) + " "), std::string::npos) << i;
    }
    auto hojas = paginas(texto);
    ASSERT_GE(hojas.size(), 3u);
    std::regex encabezado(R"(Id\s+Nombre\s+Tipo\s+Cantidad\s+Fecha)");
    for (std::size_t i = 0; i < hojas.size(); ++i) {
        // The pages that hold only the continuation of the long name need the header as well.
        EXPECT_TRUE(std::regex_search(hojas[i], encabezado)) << "page " << i + 1;
    }
    // Nothing is drawn below the bottom margin.
    std::string cajas = prueba::salida_comando("pdftotext -bbox '" + ruta.string() + "' -");
    std::regex palabra(
        R"re(<word xMin="[0-9.]+" yMin="[0-9.]+" xMax="[0-9.]+" yMax="([0-9.]+)")re");
    for (std::sregex_iterator it(cajas.begin(), cajas.end(), palabra), fin; it != fin; ++it) {
        // The page is 792 points high and boxes are measured from the top, so with a margin of 36
        // nothing may reach below 756, plus 0.5 for rounding.
        EXPECT_LE(std::stod((*it)[1]), 792 - 36 + 0.5);
    }
}

// The table's columns are sized once for all its rows: every page puts each heading at the
// same place, even when the widest cell is on the last page.
TEST_F(ReportePdf, ColumnasIgualesEnTodasLasPaginas) {
    auto c = abrir();
    auto cur = c->cursor();
    // The widest name comes with the last row inserted. If the columns were sized page by page,
    // the page holding it would set its headings further to the right.
    for (int i = 0; i < 150; ++i) {
        cur.execute(
            "INSERT INTO movimientos (nombre, comentario, cantidad, tipo, cuenta_id, fecha) "
            "VALUES (%s, '', 10, 'egreso', %s, '2024-03-01 08:00:00')",
            {i == 149 ? std::string("Un nombre bastante mas largo que los demas")
                      : "G" + std::to_string(i),
             cuenta_});
    }
    c->commit();
    auto ruta = base_ / "columnas.pdf";
    ASSERT_TRUE(logica::exportar_reporte_pdf(cuenta_, ruta));
    std::string cajas = prueba::salida_comando("pdftotext -bbox '" + ruta.string() + "' -");
    // Both headings stand to the right of the name column, so they move when its width does. The
    // groups take the left edge and the heading.
    std::regex titulo(R"re(<word xMin="([0-9.]+)"[^>]*>(Tipo|Fecha)</word>)re");
    // Gathers the distinct left edges of each heading. They are kept as printed, so two pages
    // agree only when the figures are identical.
    std::map<std::string, std::set<std::string>> posiciones;
    int vistos = 0;
    for (std::sregex_iterator it(cajas.begin(), cajas.end(), titulo), fin; it != fin; ++it) {
        posiciones[(*it)[2]].insert((*it)[1]);
        ++vistos;
    }
    EXPECT_GE(vistos, 6);  // two headings on each of three pages or more
    for (const auto& [nombre, xs] : posiciones) {
        EXPECT_EQ(xs.size(), 1u) << nombre;
    }
}

TEST_F(ReportePdf, LogoYFallos) {
    // A 30 × 10 PNG of one colour.
    const char bytes[] =
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x1e"
        "\x00\x00\x00\x0a\x08\x02\x00\x00\x00\x2c\x15\x79\x78\x00\x00\x00\x17\x49\x44\x41"
        "\x54\x78\xda\x63\x50\x70\x68\xa0\x11\x62\x18\x35\x7a\xd4\xe8\x51\xa3\x49\x41\x00"
        "\x3b\xdc\x06\x90\x51\x4b\x5e\x07\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
    auto png = base_ / "logo.png";
    // The length is given because the data contains zero bytes, and the 1 taken off is the
    // terminator of the literal. The unnamed stream closes at the end of the statement, so the
    // file is complete before the export opens it.
    std::ofstream(png, std::ios::binary).write(bytes, sizeof bytes - 1);
    ASSERT_TRUE(logica::guardar_configuracion("Tienda", "MXN", "$", png.string()));
    auto ruta = base_ / "logo.pdf";
    ASSERT_TRUE(logica::exportar_reporte_pdf(cuenta_, ruta));
    std::string lista = prueba::salida_comando("pdfimages -list '" + ruta.string() + "'");
    // The tool lists the width and height of each picture, so the logo must be in the document at
    // its own 30 by 10 pixels.
    EXPECT_NE(lista.find(" 30    10 "), std::string::npos) << lista;

    // An unreadable logo or folder fails with the printed line, and the old file stays.
    auto tamano = std::filesystem::file_size(ruta);
    // Replaces the picture under the same path, so the configuration still points to it and only
    // the content is wrong.
    std::ofstream(png) << "no es una imagen";
    auto salida = salida_de([&] { EXPECT_FALSE(logica::exportar_reporte_pdf(cuenta_, ruta)); });
    EXPECT_EQ(salida.rfind("Error al exportar reporte PDF: ", 0), 0u) << salida;
    // Same size as before: the failed export did not truncate or replace the finished document.
    EXPECT_EQ(std::filesystem::file_size(ruta), tamano);
    salida = salida_de(
        [&] { EXPECT_FALSE(logica::exportar_reporte_pdf(cuenta_, base_ / "no" / "r.pdf")); });
    EXPECT_EQ(salida.rfind("Error al exportar reporte PDF: ", 0), 0u) << salida;
}

// Adds the day that the cash closing is asked for, which is the day the fixture's clock stamps on
// new movements.
class CorteCaja : public prueba::Inventario {
  protected:
    // Sales and purchases are stamped with the program's clock, fixed by the fixture.
    const std::string dia_ = "2024-03-15";
};

TEST_F(CorteCaja, VentasCompraYTransferencia) {
    auto leche = producto("Leche", 25.0, 18.5);
    lote(leche, 50);
    // Two tickets of 50 and 25 make the income of 75, and the purchase of 10 at 20.0 makes the
    // expense of 200.
    auto t1 = logica::registrar_venta_ticket({{leche, 2, "Leche", 25.0, 50.0}}, cuenta_);
    auto t2 = logica::registrar_venta_ticket({{leche, 1, "Leche", 25.0, 25.0}}, cuenta_);
    ASSERT_TRUE(t1 && t2);
    ASSERT_TRUE(
        logica::registrar_entrada_producto(leche, 10, cuenta_, "", "pieza", std::nullopt, 20.0));
    auto banco = logica::crear_cartera(cuenta_, "Banco", "banco");
    // Money moved between the account's own wallets is neither income nor expense, so the 5.0 must
    // not appear in the totals.
    ASSERT_TRUE(
        logica::transferir_entre_carteras(cuenta_, cartera_principal(cuenta_), *banco, 5.0));
    // Moved to the day before, outside the period.
    ASSERT_TRUE(logica::egreso1(99, cuenta_, "Viejo", "", std::nullopt));
    ejecutar("UPDATE movimientos SET fecha = '2024-03-14 12:00:00' WHERE nombre = 'Viejo'", {});
    const std::string& dia = dia_;

    auto pdf = base_ / "corte.pdf";
    ASSERT_EQ(logica::exportar_corte_caja_pdf(cuenta_, dia, dia, pdf), pdf.string());
    std::string texto = texto_pdf(pdf);
    for (const std::string& esperado :
         {std::string("Corte de caja"), std::string("Cuenta: ana"), "Periodo: " + dia + " a " + dia,
          std::string("Venta (ticket)"), std::string("Compra: Leche")}) {
        EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
    }
    // The dollar signs, bars and points are escaped because they have meanings of their own in a
    // regular expression. The net is 75 - 200 = -125, with the minus after the symbol.
    EXPECT_TRUE(std::regex_search(
        texto,
        std::regex(
            R"(Total ingresos: \$75\.00 +\| +Total egresos: \$200\.00 +\| +Neto: \$-125\.00)")))
        << texto;
    EXPECT_EQ(texto.find("Viejo"), std::string::npos);
    // The line for an empty section must be missing when the section has rows.
    EXPECT_EQ(texto.find("Sin ingresos"), std::string::npos);

    auto xlsx = base_ / "corte.xlsx";
    ASSERT_EQ(logica::exportar_corte_caja_excel(cuenta_, dia, dia, xlsx), xlsx.string());
    EXPECT_EQ(prueba::nombres_hojas(xlsx),
              (std::vector<std::string>{"Resumen", "Ingresos", "Egresos"}));
    auto resumen = prueba::leer_hoja(xlsx, 1);
    EXPECT_EQ(resumen.celdas["B2"].texto, dia + " a " + dia);
    EXPECT_EQ(resumen.celdas["B5"].texto, "-125");
    EXPECT_EQ(resumen.celdas["B5"].tipo, "n");
    auto ingresos = prueba::leer_hoja(xlsx, 2);
    // The headings and one row per ticket. The last column carries the number that each sale
    // returned, in the order of sale.
    EXPECT_EQ(ingresos.filas, 3);
    EXPECT_EQ(ingresos.celdas["F1"].texto, "Ticket");
    EXPECT_EQ(ingresos.celdas["F2"].texto, *t1);
    EXPECT_EQ(ingresos.celdas["F3"].texto, *t2);
    auto egresos = prueba::leer_hoja(xlsx, 3);
    // The headings and the purchase: neither the transfer nor the expense of the day before is
    // there.
    EXPECT_EQ(egresos.filas, 2);
    // Expenses have no ticket column, so their headings stop before F.
    EXPECT_FALSE(egresos.celdas.contains("F1"));
}

TEST_F(CorteCaja, PeriodoVacioYCuentaInexistente) {
    ASSERT_TRUE(logica::egreso1(99, cuenta_, "Viejo", "", std::nullopt));
    // The expense carries the clock's date, 15 March. The first period starts after it; the second
    // is reversed and would contain it if the ends were swapped; the third is not made of dates.
    // All three are treated as empty periods and not as errors.
    for (auto [desde, hasta] :
         {std::pair{"2024-03-16", "2024-03-20"}, {"2024-03-20", "2024-03-01"}, {"ayer", "hoy"}}) {
        auto pdf = base_ / "vacio.pdf";
        ASSERT_TRUE(logica::exportar_corte_caja_pdf(cuenta_, desde, hasta, pdf));
        std::string texto = texto_pdf(pdf);
        EXPECT_TRUE(std::regex_search(texto, std::regex(R"(-\s+Sin ingresos en el periodo)")))
            << texto;
        EXPECT_TRUE(std::regex_search(texto, std::regex(R"(-\s+Sin egresos en el periodo)")));
        EXPECT_NE(texto.find("Neto: $0.00"), std::string::npos);
        auto xlsx = base_ / "vacio.xlsx";
        ASSERT_TRUE(logica::exportar_corte_caja_excel(cuenta_, desde, hasta, xlsx));
        // The workbook leaves an empty section with its headings alone, where the PDF prints a
        // line that says so.
        EXPECT_EQ(prueba::leer_hoja(xlsx, 2).filas, 1);
        EXPECT_EQ(prueba::leer_hoja(xlsx, 3).filas, 1);
        EXPECT_EQ(prueba::leer_hoja(xlsx, 1).celdas["B5"].texto, "0");
    }
    // An unknown account makes both exports return no path and print nothing, the same as in the
    // financial report.
    std::string salida = salida_de([&] {
        EXPECT_FALSE(
            logica::exportar_corte_caja_pdf(999, "2024-01-01", "2024-12-31", base_ / "x.pdf"));
        EXPECT_FALSE(
            logica::exportar_corte_caja_excel(999, "2024-01-01", "2024-12-31", base_ / "x.xlsx"));
    });
    EXPECT_EQ(salida, "");
    // The text periods are accepted, as shown above, so the missing folder is what fails here.
    // Each format prints its own message.
    salida = salida_de([&] {
        EXPECT_FALSE(logica::exportar_corte_caja_pdf(cuenta_, "a", "b", base_ / "no" / "x.pdf"));
        EXPECT_FALSE(logica::exportar_corte_caja_excel(cuenta_, "a", "b", base_ / "no" / "x.xlsx"));
    });
    EXPECT_NE(salida.find("Error al exportar corte de caja PDF: "), std::string::npos);
    EXPECT_NE(salida.find("Error al exportar corte de caja Excel: "), std::string::npos);
}

}  // namespace
