/*
 * Converts between UTF-8 and UTF-16 with two calls each way: one without a buffer to learn the
 * length, one to fill a string of that length.
 */
#include "plataforma/windows/texto_ancho.hpp"

#include <windows.h>

namespace plataforma {

std::wstring a_utf16(std::string_view texto) {
    // Windows rejects a zero length as an error, so empty text is answered without asking.
    if (texto.empty()) {
        return {};
    }
    const int largo =
        ::MultiByteToWideChar(CP_UTF8, 0, texto.data(), static_cast<int>(texto.size()), nullptr, 0);
    std::wstring ancho(static_cast<std::size_t>(largo), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, texto.data(), static_cast<int>(texto.size()), ancho.data(),
                          largo);
    return ancho;
}

std::string a_utf8(std::wstring_view texto) {
    if (texto.empty()) {
        return {};
    }
    // Counts bytes, without a terminator because the input length is explicit: "€" is one unit and
    // gives 3.
    const int largo = ::WideCharToMultiByte(
        CP_UTF8, 0, texto.data(), static_cast<int>(texto.size()), nullptr, 0, nullptr, nullptr);
    std::string estrecho(static_cast<std::size_t>(largo), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, texto.data(), static_cast<int>(texto.size()), estrecho.data(),
                          largo, nullptr, nullptr);
    return estrecho;
}

}  // namespace plataforma
