/*
 * Copies a text while putting U+FFFD in place of malformed UTF-8, control characters other than
 * tab, line feed and carriage return, and Unicode noncharacters.
 */
#include "logica/caracteres.hpp"

#include <glib.h>

namespace logica {
namespace {

constexpr std::string_view REEMPLAZO = "\xEF\xBF\xBD";  // U+FFFD

bool ascii_valido(char c) {
    auto b = static_cast<unsigned char>(c);
    return (b >= 0x20 && b < 0x80) || c == '\t' || c == '\n' || c == '\r';
}

bool valido(gunichar c) {
    if (c < 0x20) {
        return c == '\t' || c == '\n' || c == '\r';
    }
    // The mask catches the last two code points of every plane: 0x1FFFF & 0xFFFE is 0xFFFE, as for
    // U+FFFF.
    const bool no_caracter = (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
    return !no_caracter;
}

}  // namespace

std::string caracteres_validos(std::string_view texto) {
    std::string limpio;
    limpio.reserve(texto.size());
    std::size_t i = 0;
    while (i < texto.size()) {
        if (ascii_valido(texto[i])) {
            limpio += texto[i++];
            continue;
        }
        const gchar* p = texto.data() + i;
        gunichar c = g_utf8_get_char_validated(p, static_cast<gssize>(texto.size() - i));
        // GLib answers -1 for a malformed sequence and -2 for one cut short. Advancing a single
        // byte lets decoding resume at the next good character; a text ending in E2 82 gets two
        // replacements.
        if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
            limpio += REEMPLAZO;  // one for each stray byte
            ++i;
            continue;
        }
        const auto largo = static_cast<std::size_t>(g_utf8_next_char(p) - p);
        limpio += valido(c) ? texto.substr(i, largo) : REEMPLAZO;
        i += largo;
    }
    return limpio;
}

}  // namespace logica
