// Which reader a file is for, guessed before reading it.

#include <algorithm>

#include "logica/importacion_lectores.hpp"
#include "logica/importacion_texto.hpp"

namespace logica {
namespace {

using namespace importacion;

// Keeps the dot in its result. A dot before the last slash belongs to a folder, so
// "datos.2024/estado" has no extension.
std::string extension(std::string_view nombre) {
    auto punto = nombre.rfind('.');
    auto barra = nombre.find_last_of("/\\");
    if (punto == nombre.npos || (barra != nombre.npos && barra > punto)) {
        return "";
    }
    return normalizar_nombre(nombre.substr(punto));
}

// The name of the first element of an XML or SGML text, past declarations and comments
// ("OFX", "cfdi:Comprobante"); "" when the text does not start with one.
std::string_view primer_elemento(std::string_view t) {
    // Each pass strips one declaration or comment. An unclosed one empties the view, so the next
    // pass returns "" and the loop ends.
    while (true) {
        t = recortar(t);
        if (t.starts_with("<?")) {
            auto fin = t.find("?>");
            t.remove_prefix(fin == t.npos ? t.size() : fin + 2);
        } else if (t.starts_with("<!--")) {
            auto fin = t.find("-->");
            t.remove_prefix(fin == t.npos ? t.size() : fin + 3);
        } else if (t.starts_with('<')) {
            auto fin = t.find_first_of(" \t\r\n/>", 1);
            // For "<OFX>" the name ends at position 4, which leaves three characters after the
            // "<". The view returned points into the caller's bytes.
            return t.substr(1, (fin == t.npos ? t.size() : fin) - 1);
        } else {
            return "";
        }
    }
}

}  // namespace

// Content is tried before the extension, so a file named ".csv" that opens with "OFXHEADER" is
// still read as OFX. Only the first 64 KiB are examined, whatever the file's size.
FormatoImportacion detectar_formato(std::string_view bytes, std::string_view nombre_archivo) {
    std::string_view t = bytes.substr(0, 64 * 1024);
    // The byte order mark goes first, or none of the tests on the start of the text would match.
    if (t.starts_with("\xEF\xBB\xBF")) {
        t.remove_prefix(3);
    }
    t = recortar(t);
    const std::string primera = normalizar_nombre(t.substr(0, t.find_first_of("\r\n")));
    if (t.starts_with("OFXHEADER")) {
        return FormatoImportacion::ofx;
    }
    if (primera.starts_with("!type:") || primera.starts_with("!account") ||
        primera.starts_with("!option")) {
        return FormatoImportacion::qif;
    }
    std::string_view elemento = primer_elemento(t);
    auto dos_puntos = elemento.find(':');
    // XML lets a file choose its namespace prefix, so "cfdi:Comprobante" is compared as
    // "Comprobante".
    std::string_view local =
        dos_puntos == elemento.npos ? elemento : elemento.substr(dos_puntos + 1);
    if (elemento == "OFX") {
        return FormatoImportacion::ofx;
    }
    if (local == "Comprobante") {
        return FormatoImportacion::cfdi;
    }
    const std::string ext = extension(nombre_archivo);
    if (ext == ".ofx" || ext == ".qfx") {
        return FormatoImportacion::ofx;
    }
    if (ext == ".qif") {
        return FormatoImportacion::qif;
    }
    // Reached when the root element decided nothing; such an XML file is handed to the CFDI
    // reader.
    if (ext == ".xml") {
        return FormatoImportacion::cfdi;
    }
    if (ext == ".csv" || ext == ".txt" || ext == ".tsv") {
        return FormatoImportacion::csv;
    }
    return FormatoImportacion::desconocido;
}

}  // namespace logica
