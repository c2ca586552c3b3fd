#include "single_instance/plegado.hpp"

#include <cstdint>

namespace single_instance {

namespace {

// The folded form of one code point, or 0 when it folds to itself. "ß" and "İ" fold to two
// code points and are handled by the caller.
char32_t plegar_letra(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
        return c + 0x20;
    }
    if (c == 0xB5) {
        return 0x3BC;  // micro sign → Greek small mu
    }
    if (c == 0x178) {
        return 0xFF;  // Ÿ
    }
    if (c == 0x17F) {
        return U's';  // long s
    }
    // Latin Extended-A pairs capital and small letters side by side: capitals sit on even code
    // points in 0100–0137 and 014A–0177, on odd ones in 0139–0148 and 0179–017E.
    const bool par = c % 2 == 0;
    if (((c >= 0x100 && c <= 0x137 && c != 0x130) || (c >= 0x14A && c <= 0x177)) && par) {
        return c + 1;
    }
    if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && !par) {
        return c + 1;
    }
    return 0;
}

void anadir_utf8(std::string& salida, char32_t c) {
    if (c < 0x80) {
        salida += static_cast<char>(c);
    } else if (c < 0x800) {
        salida += static_cast<char>(0xC0 | (c >> 6));
        salida += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        salida += static_cast<char>(0xE0 | (c >> 12));
        salida += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        salida += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string plegar(std::string_view texto) {
    std::string salida;
    salida.reserve(texto.size());
    for (size_t i = 0; i < texto.size();) {
        const auto b0 = static_cast<std::uint8_t>(texto[i]);
        // Every letter folded here is written in one or two bytes.
        char32_t c = b0;
        size_t largo = 1;
        if (b0 >= 0xC2 && b0 <= 0xDF && i + 1 < texto.size() &&
            (static_cast<std::uint8_t>(texto[i + 1]) & 0xC0) == 0x80) {
            c = static_cast<char32_t>(((b0 & 0x1F) << 6) |
                                      (static_cast<std::uint8_t>(texto[i + 1]) & 0x3F));
            largo = 2;
        } else if (b0 >= 0x80) {
            c = 0;  // a longer sequence or a stray byte: copied through untouched
        }
        if (c == 0xDF) {
            salida += "ss";
        } else if (c == 0x130) {
            salida += "i\xCC\x87";  // İ → i + combining dot above
        } else if (const char32_t plegada = c != 0 ? plegar_letra(c) : 0; plegada != 0) {
            anadir_utf8(salida, plegada);
        } else {
            salida.append(texto.substr(i, largo));
        }
        i += largo;
    }
    return salida;
}

}  // namespace single_instance
