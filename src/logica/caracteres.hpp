#pragma once
// Text as the documents can hold it. A name may carry anything its source let through (a
// pasted noncharacter, a control character from an imported file); the PDF writer refuses a
// whole document for one noncharacter, and a workbook reader stops at the first character that
// XML 1.0 does not allow. Both write text through here.

#include <string>
#include <string_view>

namespace logica {

// `texto` with every byte sequence that is not UTF-8, every Unicode noncharacter (U+FDD0 to
// U+FDEF, and the last two code points of every plane: U+FFFE, U+FFFF, U+1FFFE, ...) and every
// control character other than tab, line feed and carriage return replaced by U+FFFD, the
// replacement character. The result is valid XML 1.0 character data.
std::string caracteres_validos(std::string_view texto);

}  // namespace logica
