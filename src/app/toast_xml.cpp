/*
 * Builds the toast document in one string: fixed markup is appended as it stands, and the two
 * caller texts go through the escaper on their way in.
 */
#include "app/toast_xml.hpp"

namespace app {
namespace {

// Appends to `destino`, keeping what it already holds. Each source character is read once, so the
// ampersand an escape adds is not escaped again.
void escapar_en(std::string& destino, const std::string& texto) {
    for (char c : texto) {
        switch (c) {
            case '&':
                destino += "&amp;";
                break;
            case '<':
                destino += "&lt;";
                break;
            case '>':
                destino += "&gt;";
                break;
            case '"':
                destino += "&quot;";
                break;
            case '\'':
                destino += "&apos;";
                break;
            default:
                destino += c;
        }
    }
}

}  // namespace

std::string xml_de_toast(const std::string& titulo, const std::string& mensaje) {
    std::string xml = "<toast><visual><binding template=\"ToastGeneric\"><text>";
    escapar_en(xml, titulo);
    xml += "</text><text>";
    escapar_en(xml, mensaje);
    xml += "</text></binding></visual></toast>";
    return xml;
}

}  // namespace app
