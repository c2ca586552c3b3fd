#include "logica/pdf_formador.hpp"

#include <cairo-pdf.h>
#include <gtest/gtest.h>

#include "documentos.hpp"
#include "plataforma/archivos.hpp"

namespace {

using logica::pdf::Formado;
using logica::pdf::Formador;
using logica::pdf::TextoFormado;

// The documents' pango context, on a PDF surface that writes nowhere.
class PdfFormador : public ::testing::Test {
  protected:
    void SetUp() override {
        superficie_ = cairo_pdf_surface_create(nullptr, 612, 792);
        cr_ = cairo_create(superficie_);
        contexto_ = logica::pdf::nuevo_contexto(cr_);
        fuente_ = pango_font_description_from_string("DejaVu Sans 8");
        layout_ = pango_layout_new(contexto_);
    }
    void TearDown() override {
        g_object_unref(layout_);
        pango_font_description_free(fuente_);
        g_object_unref(contexto_);
        cairo_destroy(cr_);
        cairo_surface_destroy(superficie_);
    }

    // What pango itself lays out for `texto` on one line.
    TextoFormado de_pango(const std::string& texto) {
        pango_layout_set_font_description(layout_, fuente_);
        pango_layout_set_text(layout_, texto.data(), static_cast<int>(texto.size()));
        return logica::pdf::glifos_de(layout_);
    }

    static void esperar_iguales(const TextoFormado& a, const TextoFormado& b,
                                const std::string& texto) {
        SCOPED_TRACE(texto);
        EXPECT_EQ(a.ancho, b.ancho);
        EXPECT_EQ(a.alto, b.alto);
        ASSERT_EQ(a.tramos.size(), b.tramos.size());
        for (std::size_t i = 0; i < a.tramos.size(); ++i) {
            EXPECT_EQ(a.tramos[i].fuente.get(), b.tramos[i].fuente.get());
            ASSERT_EQ(a.tramos[i].glifos.size(), b.tramos[i].glifos.size());
            for (std::size_t j = 0; j < a.tramos[i].glifos.size(); ++j) {
                const auto& g = a.tramos[i].glifos[j];
                const auto& h = b.tramos[i].glifos[j];
                EXPECT_EQ(g.index, h.index) << j;
                EXPECT_DOUBLE_EQ(g.x, h.x) << j;
                EXPECT_DOUBLE_EQ(g.y, h.y) << j;
            }
        }
    }

    cairo_surface_t* superficie_ = nullptr;
    cairo_t* cr_ = nullptr;
    PangoContext* contexto_ = nullptr;
    PangoFontDescription* fuente_ = nullptr;
    PangoLayout* layout_ = nullptr;
};

// Ids, dates and amounts are put together glyph by glyph; names go through a layout. Either
// way the glyphs, their places and the text's box are pango's own.
TEST_F(PdfFormador, CadaTextoSaleComoLoDisponePango) {
    Formador formador(contexto_);
    for (std::string texto :
         {"0", "7", "11", "104", "2026-01-19 10:22:00", "$1,234.56", "-$1,000.00", "(5%) 1/2 #3",
          " 1 ", "1.1", "Café", "AVATAR Ty", "Teléfono · €", "12 abc", ""}) {
        esperar_iguales(*formador.natural(texto, fuente_), de_pango(texto), texto);
        EXPECT_EQ(formador.ancho_natural(texto, fuente_), de_pango(texto).ancho) << texto;
        // Asked twice, the same answer (the second from the cache or composed again).
        esperar_iguales(*formador.natural(texto, fuente_), de_pango(texto), texto);
    }
}

TEST_F(PdfFormador, TextoAnchoSeParteYCaracterSinGlifoLoDibujaPango) {
    Formador formador(contexto_);
    std::string largo = "Un comentario que no cabe en su columna y se parte en varias lineas";
    Formado una_linea = formador.natural(largo, fuente_);
    Formado partido = formador.en_ancho(largo, fuente_, 80, 0);
    EXPECT_GT(partido->alto, 2 * una_linea->alto);
    EXPECT_LE(partido->ancho, 80 * PANGO_SCALE);
    // Wide enough: the one-line form itself.
    EXPECT_EQ(formador.en_ancho(largo, fuente_, 1000, 0), una_linea);
    // Cut with an ellipsis at the height asked for.
    Formado cortado = formador.en_ancho(largo + largo + largo, fuente_, 80, 30);
    EXPECT_LE(cortado->alto, 30 * PANGO_SCALE);

    EXPECT_FALSE(formador.natural("abc 123", fuente_)->necesita_pango);
    EXPECT_TRUE(formador.natural("a \xCD\xB8 b", fuente_)->necesita_pango);  // unassigned
}

// Noncharacters (here U+FFFF, U+FDD0 and U+10FFFF) are valid UTF-8 that cairo refuses; a
// name holding one must not make the whole document fail.
TEST(PdfTexto, NoCaracteresSalenComoCaracterDeReemplazo) {
    auto ruta = std::filesystem::temp_directory_path() /
                ("fondara-no-caracter-" + plataforma::sufijo_aleatorio() + ".pdf");
    {
        logica::pdf::Documento doc(ruta);
        doc.parrafo(
            "Cuenta: a\xEF\xBF\xBF"
            "b");
        doc.tabla({"Nombre"},
                  {{"c\xEF\xB7\x90"
                    "d"},
                   {"e\xF4\x8F\xBF\xBF"
                    "f"}},
                  {.fondo_encabezado = logica::pdf::color("#243156"),
                   .fila_alterna = logica::pdf::color("#F2F4FA")});
        EXPECT_NO_THROW(doc.terminar());
    }
    std::string texto = prueba::texto_pdf(ruta);
    std::filesystem::remove(ruta);
    for (const char* esperado : {"a\xEF\xBF\xBD"
                                 "b",
                                 "c\xEF\xBF\xBD"
                                 "d",
                                 "e\xEF\xBF\xBD"
                                 "f"}) {
        EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
    }
}

}  // namespace
