#pragma once
// UTF-8 inside the program, UTF-16 at every Windows call.

#include <string>
#include <string_view>

namespace plataforma {

// Invalid UTF-8 becomes U+FFFD rather than being dropped.
std::wstring a_utf16(std::string_view texto);
std::string a_utf8(std::wstring_view texto);

}  // namespace plataforma
