#pragma once
// Case folding for comparing window titles and executable names without regard to case.

#include <string>
#include <string_view>

namespace single_instance {

// Folds UTF-8 text as Unicode case folding does for Basic Latin, Latin-1 and Latin Extended-A
// (every letter Spanish and its neighbours write, "ß" becoming "ss"); other characters, and
// bytes that are not valid UTF-8, are kept as they are.
std::string plegar(std::string_view texto);

}  // namespace single_instance
