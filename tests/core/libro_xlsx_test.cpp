/*
 * Writes workbooks with logica::LibroXlsx and inspects the finished archive from outside, through
 * unzip, zipinfo and helpers that read cells, widths and XML errors. Cells are added left to right
 * under the sheet last opened; fin_fila closes a row built cell by cell, while fila writes and
 * closes a whole one. The file is read only after terminar and the end of the writer's block. The
 * remaining tests cover refused sheet names and a destination that must survive a workbook which
 * never reaches terminar.
 */
#include "logica/libro_xlsx.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <sstream>

#include "documentos.hpp"
#include "entorno.hpp"

namespace {

namespace fs = std::filesystem;
using prueba::leer_hoja;
using prueba::salida_comando;

class LibroXlsx : public prueba::Entorno {
  protected:
    // Error output is merged into the result, so a failing unzip shows its message in the
    // assertion's text.
    std::string unzip(const std::string& argumentos) {
        return salida_comando("unzip " + argumentos + " '" + ruta_.string() + "' 2>&1");
    }
    fs::path ruta_;
    void SetUp() override {
        Entorno::SetUp();
        // Built from the base fixture's base_, hence after its SetUp.
        ruta_ = base_ / "libro.xlsx";
    }
};

// These two need no ruta_, since their tests pick their own paths under base_.
class LibroXlsxNombres : public prueba::Entorno {};
class LibroXlsxFallos : public prueba::Entorno {};

// Counts files and folders directly inside the folder, which is how leftover temporary files are
// noticed. A default-made iterator marks the end.
std::ptrdiff_t entradas(const fs::path& carpeta) {
    return std::distance(fs::directory_iterator(carpeta), fs::directory_iterator());
}

std::string leer(const fs::path& ruta) {
    // Binary mode returns the bytes unchanged. A file that cannot be opened reads as an empty
    // string, which then fails the comparison.
    std::ifstream archivo(ruta, std::ios::binary);
    std::stringstream texto;
    texto << archivo.rdbuf();
    return texto.str();
}

// Several sheets, columns past Z, every kind of cell: the archive tests clean, and every cell
// is where its reference says.
TEST_F(LibroXlsx, HojasReferenciasYNumeros) {
    {
        logica::LibroXlsx libro(ruta_);
        libro.hoja("Año <1> & \"2\"");
        // Each value is its column's zero-based index: 25 falls in Z, 26 in AA, 52 in BA and 59 in
        // BH, the last one.
        for (int c = 0; c < 60; ++c) {
            libro.entero(c);
        }
        libro.fin_fila();
        libro.fin_fila();  // an empty row is left out, and the next keeps its number
        // The integer is -(2^53 + 1), which a double cannot hold, so E3 is expected to read one
        // unit nearer zero. This call closes its own row, so the cells that follow belong to row
        // 4.
        libro.fila(0.1, 1e20, -0.0001, 1.0 / 3, std::int64_t{-9007199254740993}, 120.0);
        libro.vacia();
        libro.texto("");
        libro.texto("tras dos vacías");
        libro.fin_fila();
        libro.hoja("Segunda");
        libro.fila("solo");
        libro.hoja("Vacía");
        libro.terminar();
    }
    EXPECT_NE(unzip("-t").find("No errors detected"), std::string::npos) << unzip("-t");
    EXPECT_EQ(prueba::nombres_hojas(ruta_),
              (std::vector<std::string>{"Año <1> & \"2\"", "Segunda", "Vacía"}));
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(prueba::errores_xml_hoja(ruta_, n), "") << n;
    }

    auto hoja = leer_hoja(ruta_, 1);
    // Rows 1, 3 and 4 are stored; the empty row 2 is not.
    EXPECT_EQ(hoja.filas, 3);
    for (auto [ref, valor] : {std::pair{"A1", "0"},
                              {"Z1", "25"},
                              {"AA1", "26"},
                              {"AZ1", "51"},
                              {"BA1", "52"},
                              {"BH1", "59"},
                              {"A3", "0.1"},
                              {"B3", "1e+20"},
                              {"C3", "-0.0001"},
                              {"D3", "0.3333333333333333"},
                              {"E3", "-9007199254740992"},
                              {"F3", "120"}}) {
        EXPECT_EQ(hoja.celdas[ref].texto, valor) << ref;
        EXPECT_EQ(hoja.celdas[ref].tipo, "n") << ref;
    }
    // BI is column 61, one past the last written.
    EXPECT_FALSE(hoja.celdas.contains("BI1"));
    EXPECT_FALSE(hoja.celdas.contains("A4"));  // blank
    EXPECT_FALSE(hoja.celdas.contains("B4"));  // an empty text stays blank too
    EXPECT_EQ(hoja.celdas["C4"].texto, "tras dos vacías");
    EXPECT_EQ(hoja.celdas["C4"].tipo, "inlineStr");
    // Widths: "0.3333333333333333" has 18 characters, "120.0" reads as 5.
    EXPECT_EQ(hoja.anchos[4], prueba::ancho_guardado(20));
    // Expected widths are the longest text plus 2: 18 + 2 for column D above, 5 + 2 for column F
    // here.
    EXPECT_EQ(hoja.anchos[6], prueba::ancho_guardado(7));
    // Column 60 is BH, which holds only "59", so 2 + 2.
    EXPECT_EQ(hoja.anchos[60], prueba::ancho_guardado(4));
    EXPECT_EQ(hoja.anchos.size(), 60u);

    EXPECT_EQ(leer_hoja(ruta_, 2).celdas["A1"].texto, "solo");
    EXPECT_EQ(leer_hoja(ruta_, 3).filas, 0);

    // Every entry carries today's date.
    char hoy[16];
    std::time_t ahora = std::time(nullptr);
    std::strftime(hoy, sizeof hoy, "%Y%m%d", std::localtime(&ahora));
    const std::string lista = salida_comando("zipinfo -T '" + ruta_.string() + "'");
    // zipinfo -T prints times as yyyymmdd.hhmmss, so the dot ties the match to the date part.
    EXPECT_NE(lista.find(std::string(hoy) + "."), std::string::npos) << lista;
}

// Markup characters, control characters, invalid UTF-8 and surrounding spaces: every sheet
// stays well-formed and every text reads back as written, each unusable character as U+FFFD.
TEST_F(LibroXlsx, TextosQueXmlNoAdmiteTalCual) {
    // Each pair is the text written and the text expected back. A cut two-byte sequence becomes
    // one U+FFFD, two invalid bytes become two, and a text starting with "=" stays text.
    const std::pair<std::string, std::string> casos[] = {
        {"<a href=\"x\">&amp;</a> ]]>", "<a href=\"x\">&amp;</a> ]]>"},
        {"nul\x01y\x1F", "nul\xEF\xBF\xBDy\xEF\xBF\xBD"},
        {"corte\xC3", "corte\xEF\xBF\xBD"},
        {"\xFF\xFE", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"  espacios  ", "  espacios  "},
        {"línea\tsegunda", "línea\tsegunda"},
        {"=SUM(A1:A2)", "=SUM(A1:A2)"},
    };
    {
        logica::LibroXlsx libro(ruta_);
        libro.hoja("Textos");
        for (const auto& [texto, leido] : casos) {
            // The number after each text shows that an awkward text does not spoil the cell that
            // follows it.
            libro.fila(texto, std::int64_t{1});
        }
        // The line break is looked for in the raw XML at the end, not through leer_hoja.
        libro.fila("dos\nlíneas");
        libro.terminar();
    }
    EXPECT_EQ(prueba::errores_xml_hoja(ruta_, 1), "");
    auto hoja = leer_hoja(ruta_, 1);
    for (std::size_t i = 0; i < std::size(casos); ++i) {
        const std::string fila = std::to_string(i + 1);
        EXPECT_EQ(hoja.celdas["A" + fila].texto, casos[i].second) << fila;
        EXPECT_EQ(hoja.celdas["B" + fila].texto, "1") << fila;
    }
    EXPECT_NE(unzip("-p").find("<t>dos\nlíneas</t>"), std::string::npos);
}

// Sheets far larger than what the writer keeps in memory, one after another with a small one
// between them: each reads back whole, its last row included.
TEST_F(LibroXlsx, HojasLargas) {
    constexpr int kFilas = 200'000;
    {
        logica::LibroXlsx libro(ruta_);
        for (const char* nombre : {"Grande", "Chica", "Otra grande"}) {
            libro.hoja(nombre);
            const int filas = std::string(nombre) == "Chica" ? 3 : kFilas;
            for (int i = 1; i <= filas; ++i) {
                // The largest product, 200,000 * 7919 = 1,583,800,000, still fits a 32-bit int.
                libro.fila(std::int64_t{i}, std::string(nombre) + " " + std::to_string(i * 7919));
            }
        }
        libro.terminar();
    }
    EXPECT_NE(unzip("-tq").find("No errors detected"), std::string::npos) << unzip("-tq");
    for (auto [n, nombre, filas] :
         {std::tuple{1, "Grande", kFilas}, {2, "Chica", 3}, {3, "Otra grande", kFilas}}) {
        const std::string hoja =
            "unzip -p '" + ruta_.string() + "' xl/worksheets/sheet" + std::to_string(n) + ".xml";
        // grep -o prints one line per match, so wc counts rows even if the XML has no line breaks.
        EXPECT_EQ(salida_comando(hoja + " | grep -o '<row ' | wc -l"), std::to_string(filas) + "\n")
            << nombre;
        const std::string f = std::to_string(filas);
        // The last 300 bytes are enough for the final row. For "Chica" that is row 3, with the
        // text "Chica 23757" (3 * 7919).
        EXPECT_EQ(salida_comando(hoja + " | tail -c 300 | grep -o '<row r=\"" + f + "\">.*</row>'"),
                  "<row r=\"" + f + "\"><c r=\"A" + f + "\"><v>" + f + "</v></c><c r=\"B" + f +
                      "\" t=\"inlineStr\"><is><t>" + nombre + " " + std::to_string(filas * 7919) +
                      "</t></is></c></row>\n")
            << nombre;
        EXPECT_EQ(prueba::errores_xml_hoja(ruta_, n), "") << nombre;
    }
}

// What a spreadsheet program refuses as a sheet's name is refused before anything is written.
TEST_F(LibroXlsxNombres, NombresQueUnaHojaNoAdmite) {
    logica::LibroXlsx libro(base_ / "n.xlsx");
    // The second name has exactly 31 characters, the longest allowed. The last takes far more than
    // 31 bytes in UTF-8, so the limit counts characters. Apostrophes are fine inside a name, only
    // not at its ends.
    for (const char* bueno : {"Hoja", "1234567890123456789012345678901", "Año ñandú 'medio' ok",
                              "Ñ ÁÉÍÓÚ áéíóú ÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑ"}) {
        EXPECT_NO_THROW(libro.hoja(bueno)) << bueno;
    }
    // The last two repeat accepted names in another case, accented letters included, so they are
    // refused only because the loop above has already added those sheets.
    for (const char* malo :
         {"", "12345678901234567890123456789012", "a[b", "a]b", "a:b", "a*b", "a?b", "a/b", "a\\b",
          "'inicio", "fin'", "hoja", "AÑO ÑANDÚ 'MEDIO' OK"}) {
        try {
            libro.hoja(malo);
            ADD_FAILURE() << malo;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), "Nombre de hoja no valido: " + std::string(malo));
        }
    }
    // Finishing without an exception shows that refused names leave the workbook usable.
    libro.terminar();
}

// A workbook that fails or is dropped halfway leaves the file it would have replaced as it was,
// and no temporary file behind.
TEST_F(LibroXlsxFallos, ElDestinoQuedaComoEstaba) {
    const fs::path carpeta = base_ / "salida";
    fs::create_directories(carpeta);
    const fs::path destino = carpeta / "libro.xlsx";
    // The temporary stream closes at the end of this statement, so the old content is on disk
    // before the workbook starts.
    std::ofstream(destino) << "el de antes";
    {
        logica::LibroXlsx libro(destino);
        libro.hoja("Uno");
        for (int i = 0; i < 150'000; ++i) {
            // The product passes 15,000 million, more than a 32-bit int holds, hence the 64-bit
            // factor.
            libro.fila(std::int64_t{i}, "texto " + std::to_string(std::int64_t{i} * 104729));
        }
        // The rows went on to a temporary file of their own, beside the workbook's.
        EXPECT_EQ(entradas(carpeta), 3);
        // After this refusal the block ends without terminar, so the workbook is dropped with its
        // rows unsaved.
        EXPECT_THROW(libro.hoja("Uno"), std::runtime_error);
    }
    // A text of 32,768 characters is one over the limit of a spreadsheet cell; here the exception
    // itself destroys the workbook.
    EXPECT_THROW(
        {
            logica::LibroXlsx libro(destino);
            libro.hoja("Uno");
            libro.texto(std::string(32768, 'x'));
        },
        std::runtime_error);
    EXPECT_EQ(leer(destino), "el de antes");
    // Only the old file remains, out of the three entries counted while writing.
    EXPECT_EQ(entradas(carpeta), 1);

    // The folder does not exist, and the constructor reports that instead of creating it.
    EXPECT_THROW(logica::LibroXlsx(carpeta / "falta" / "libro.xlsx"), std::runtime_error);
}

}  // namespace
