#include "single_instance/single_instance.hpp"

namespace single_instance {

// The desktop search comes in the next commit; until then no window is ever raised.
bool activate_existing_window(const std::string&, const std::string&) {
    return false;
}

}  // namespace single_instance
