// The file services every writer of the program stands on.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "core/entorno.hpp"
#include "logica/movimientos.hpp"
#include "logica/reporte_excel.hpp"
#include "logica/reporte_pdf.hpp"
#include "logica/respaldo.hpp"
#include "plataforma/archivo_destino.hpp"
#include "plataforma/archivos.hpp"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps line ends as they are on disk, so the tests compare exact bytes. A file that
// cannot be opened reads as an empty string, which means a match with non-empty text also proves
// that the file exists.
std::string leer(const fs::path& ruta) {
    std::ifstream archivo(ruta, std::ios::binary);
    return {std::istreambuf_iterator<char>(archivo), std::istreambuf_iterator<char>()};
}

// Counts the direct children of a folder without descending into subfolders. The tests use it to
// catch temporary files left beside a target; the iterator throws when the folder does not exist.
std::size_t entradas(const fs::path& carpeta) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(carpeta), fs::directory_iterator()));
}

using Plataforma = prueba::Entorno;

TEST_F(Plataforma, UnaRutaConAcentosVaYVuelveComoUtf8) {
    // The name is spelled as UTF-8 bytes so that the source file's encoding plays no part. The
    // literal is split before "ez" because a hex escape takes in all the hex digits that follow:
    // "\xB1ez" would read the e as part of the number.
    const std::string nombre =
        "Jos\xC3\xA9 N\xC3\xBA\xC3\xB1"
        "ez";
    const fs::path carpeta = base_ / plataforma::ruta_utf8(nombre);
    fs::create_directories(carpeta);
    plataforma::escribir_archivo_completo(carpeta / "datos.txt", "uno");
    EXPECT_EQ(plataforma::texto_ruta(carpeta.filename()), nombre);
    EXPECT_EQ(leer(carpeta / "datos.txt"), "uno");
    // The listing checks the name as the file system hands it back, not just as the path object
    // built above remembers it.
    bool hallada = false;
    for (const auto& entrada : fs::directory_iterator(base_)) {
        hallada = hallada || plataforma::texto_ruta(entrada.path().filename()) == nombre;
    }
    EXPECT_TRUE(hallada);
}

TEST_F(Plataforma, ReemplazarDejaSoloElArchivoNuevo) {
    const fs::path destino = base_ / "config.ini";
    plataforma::escribir_archivo_completo(destino, "viejo");
    plataforma::escribir_archivo_completo(destino, "nuevo");
    EXPECT_EQ(leer(destino), "nuevo");
    // One entry after two writes: the second replaced the first, and neither left a temporary file
    // or a copy beside it.
    EXPECT_EQ(entradas(base_), 1u);
    {
        // Abandoned before confirming: the target stays as it was, no temporary file remains.
        plataforma::ArchivoDestino archivo(destino);
        archivo.escribir("a medias");
    }
    // Read after the inner block closes, because it is the destructor of the unconfirmed file that
    // has to discard "a medias".
    EXPECT_EQ(leer(destino), "nuevo");
    EXPECT_EQ(entradas(base_), 1u);
}

TEST_F(Plataforma, UnArchivoNuevoNuncaEscribeAtravesDeOtroNiDeUnEnlace) {
    const fs::path ajeno = base_ / "ajeno.txt";
    plataforma::escribir_archivo_completo(ajeno, "del usuario");
    try {
        plataforma::ArchivoNuevo existente(ajeno);
        // Reached only if the constructor did not throw. FAIL records the failure and leaves the
        // test body.
        FAIL() << "se abrio un archivo que ya existia";
    } catch (const std::system_error& error) {
        // Comparing with std::errc goes through the portable error condition, so the system's own
        // code for an existing file matches too.
        EXPECT_EQ(error.code(), std::errc::file_exists);
    }
    // Some systems refuse symbolic links to ordinary users. The overload with an error code
    // reports that without throwing, and the link check is then skipped.
    std::error_code sin_enlaces;
    fs::create_symlink(ajeno, base_ / "enlace.tmp", sin_enlaces);
    if (!sin_enlaces) {
        EXPECT_THROW(plataforma::ArchivoNuevo(base_ / "enlace.tmp"), std::system_error);
    }
    // Covers both attempts: neither the direct path nor the link may have truncated or changed the
    // user's file.
    EXPECT_EQ(leer(ajeno), "del usuario");
}

// Every writer of documents (cairo, the workbook writer, our own) takes a folder whose name the
// system's narrow code page could not hold.
TEST_F(Plataforma, LosDocumentosSeEscribenEnCarpetasConAcentos) {
    const auto cuenta = nueva_cuenta();
    ASSERT_TRUE(logica::egreso1(12.5, cuenta, "Caf\xC3\xA9", "", categoria(cuenta, "Alimentacion"),
                                cartera_principal(cuenta)));
    const fs::path carpeta = base_ / plataforma::ruta_utf8(
                                         "Jos\xC3\xA9 N\xC3\xBA\xC3\xB1"
                                         "ez");
    fs::create_directories(carpeta);
    // The exports run while the array is being initialised, in the order written. Each result is
    // kept with the bytes its format must begin with; a workbook is a ZIP archive, hence "PK".
    const struct {
        std::optional<std::string> escrito;
        const char* cabecera;
    } documentos[] = {
        {logica::exportar_reporte_pdf(cuenta, carpeta / "reporte.pdf"), "%PDF"},
        {logica::exportar_reporte_excel(cuenta, carpeta / "libro.xlsx"), "PK"},
        {logica::exportar_backup(cuenta, carpeta / "respaldo.json"), "{"},
    };
    for (const auto& documento : documentos) {
        // Stops before the dereferences below when an export returned no path.
        ASSERT_TRUE(documento.escrito.has_value()) << documento.cabecera;
        // The returned path is UTF-8 text, so it goes back through ruta_utf8; building a path
        // straight from the string could read it in the system's narrow code page.
        const std::string contenido = leer(plataforma::ruta_utf8(*documento.escrito));
        // With a start position of 0, rfind can match only at the beginning, which makes this a
        // prefix test.
        EXPECT_EQ(contenido.rfind(documento.cabecera, 0), 0u) << *documento.escrito;
    }
    EXPECT_EQ(entradas(carpeta), 3u);
}

// Whole files come back byte for byte at every size around the reader's buffer, and the limit
// holds to the byte; a missing file is no value and a folder is refused.
TEST_F(Plataforma, UnArchivoSeLeeEnteroHastaSuLimite) {
    const fs::path ruta = base_ / "contenido.bin";
    for (std::size_t tamano : {std::size_t{0}, std::size_t{1}, std::size_t{8191}, std::size_t{8192},
                               std::size_t{8193}, std::size_t{3'000'001}}) {
        std::string datos(tamano, '\0');
        for (std::size_t i = 0; i < tamano; ++i) {
            // The pattern repeats after 251 bytes, which does not divide 8192, so a block lost,
            // doubled or swapped would show up as different bytes.
            datos[i] = static_cast<char>(i * 7 % 251);
        }
        plataforma::escribir_archivo_completo(ruta, datos);
        // The limit equals the size here, so a file of exactly the limit must be accepted.
        EXPECT_EQ(plataforma::leer_archivo_regular(ruta, tamano), datos) << tamano;
        // An empty file has no smaller limit to try: 0 - 1 would wrap round to the largest
        // std::size_t.
        if (tamano > 0) {
            try {
                plataforma::leer_archivo_regular(ruta, tamano - 1);
                // ADD_FAILURE notes the failure without leaving the test, so the remaining sizes
                // still run.
                ADD_FAILURE() << tamano << " bytes pasaron un limite de " << tamano - 1;
            } catch (const std::system_error& error) {
                EXPECT_EQ(error.code(), std::errc::file_too_large) << tamano;
            }
        }
    }
    EXPECT_EQ(plataforma::leer_archivo_regular(base_ / "no existe", 10), std::nullopt);
    EXPECT_THROW(plataforma::leer_archivo_regular(base_, 10), std::system_error);
}

TEST(PlataformaSufijo, DieciseisCifrasQueNoSeRepiten) {
    const std::string uno = plataforma::sufijo_aleatorio();
    EXPECT_EQ(uno.size(), 16u);
    EXPECT_EQ(uno.find_first_not_of("0123456789abcdef"), std::string::npos);
    // Sixteen hex digits hold 64 bits, so two equal suffixes in a row would mean a repeating
    // source rather than chance.
    EXPECT_NE(uno, plataforma::sufijo_aleatorio());
}

}  // namespace
