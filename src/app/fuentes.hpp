#pragma once
// The interface's typefaces: the family the design names where the system has it, otherwise
// the fonts the program carries in resources/fuentes, registered for this process alone.

#include <string>

namespace app {

// Makes the fonts available and answers the family to draw the interface in. GUI thread, once,
// before the first widget takes a font.
std::string preparar_fuentes();

}  // namespace app
