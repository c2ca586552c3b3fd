// fontconfig finds what stands in for the design's family (DejaVu Sans on a Debian desktop, and
// Symbola for the sidebar's symbols), so the name stays as the design gives it.

#include "app/fuentes.hpp"

#include "estilos/estilos.hpp"

namespace app {

std::string preparar_fuentes() {
    return estilos::FAMILIA;
}

}  // namespace app
