#pragma once
// Pictographs before a text, such as those before the brand and the sidebar's entries. Tk 8.6 on
// Windows draws each half of the UTF-16 pair of a symbol beyond Unicode's first plane as an
// empty box; there, a leading pictograph (arrows, symbols and dingbats of the first plane too,
// so that a column of them looks alike) is drawn from a font file the program carries into a
// photo image that the widget shows to the left of the rest of its text.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "tk/interprete.hpp"
#include "tk/widget.hpp"

namespace estilos {

// Leading symbols become images drawn from the font file `archivo` (set once at start by the
// system's font set-up); an empty path, or a file that cannot be read as a font, leaves them as
// text. Answers whether they are images now.
bool fijar_fuente_de_simbolos(const std::filesystem::path& archivo);
bool simbolos_como_imagen();

// `texto` split after its leading pictograph (with a variation selector that follows it), as in
// {"💰", " Fondara"} or {"⚙", " Editar"}; {"", texto} when it starts with none.
std::pair<std::string_view, std::string_view> separar_simbolo(std::string_view texto);

// The options that show `texto` on a label or a button drawn in the font FUENTES[tipo] and the
// colour `color` ("#RRGGBB"): "-text" alone, or, where symbols become images and `texto` starts
// with one, "-image" (made once per symbol, font and colour) and "-compound left" with the rest.
tk::Argumentos opciones_de_texto(tk::Interprete& tk, std::string_view texto, std::string_view tipo,
                                 const std::string& color);

}  // namespace estilos
