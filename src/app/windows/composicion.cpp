// Windows has no X input method and no compose table to read.

#include "app/composicion.hpp"

namespace app {

void preparar_cache_composicion() {}

}  // namespace app
