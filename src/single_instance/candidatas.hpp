#pragma once
// The parts of the window search that need no display: which executable counts as the first
// copy's, and in what order its windows are tried.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace single_instance {

struct Candidata {
    std::uintptr_t ventana = 0;  // an X window id or an HWND
    std::string titulo;          // UTF-8
};

// True when the file-name parts of both paths are equal once case-folded ("/opt/Fondara" and
// "fondara" match).
bool mismo_ejecutable(std::string_view ruta, std::string_view nombre);

// The windows titled `titulo_preferido` (ignoring case; an empty one matches empty titles) come
// first; within each group the order found stays.
void ordenar_candidatas(std::vector<Candidata>& candidatas, std::string_view titulo_preferido);

}  // namespace single_instance
