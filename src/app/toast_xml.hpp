#pragma once
// The content of a Windows toast: the generic template with a title line and a text line.

#include <string>

namespace app {

// `titulo` and `mensaje` are plain text: every character that XML would read as markup is
// escaped, so a name typed by the user shows as typed.
std::string xml_de_toast(const std::string& titulo, const std::string& mensaje);

}  // namespace app
