#pragma once
// Statement import over the generated installation: the preview of a 10,000-row statement
// (goal: 300 ms with the reading) and its import with duplicate detection (goal: 1 s).

#include "instalacion.hpp"

namespace bench {

void registrar_importacion(const Instalacion& instalacion);

}  // namespace bench
