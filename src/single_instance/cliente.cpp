#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <string_view>

#include "single_instance/red.hpp"
#include "single_instance/single_instance.hpp"

namespace single_instance {

bool activate_existing_instance(const std::string& host, int port, double timeout) {
    // No time at all (or not a number) leaves nothing to wait for; a socket time-out of zero
    // would even mean waiting for ever.
    if (!(timeout > 0) || !std::isfinite(timeout)) {
        return false;
    }
    // At least 1 ms, at most a day: the waits take an int of milliseconds.
    const std::chrono::milliseconds limite(
        std::clamp<long long>(std::llround(std::min(timeout, 86'400.0) * 1000.0), 1, 86'400'000));
    const auto direccion = direccion_ipv4(host, port);
    Descriptor cliente = socket_tcp(true);
    if (!direccion || !cliente.valid() || !conectar(cliente, *direccion, limite) ||
        !enviar_todo(cliente, PETICION)) {
        return false;
    }
    std::array<char, RESPUESTA.size()> leido{};
    const std::size_t largo = recibir(cliente, leido.data(), leido.size());
    return std::string_view(leido.data(), largo) == RESPUESTA;
}

}  // namespace single_instance
