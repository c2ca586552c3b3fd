#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <string_view>

#include "single_instance/red.hpp"
#include "single_instance/single_instance.hpp"

namespace single_instance {

namespace {

using std::chrono::milliseconds;

// Connects within `limite`, then leaves the socket blocking with every later send and receive
// bounded by the same `limite`.
bool conectar(int fd, const sockaddr_in& direccion, milliseconds limite) {
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&direccion), sizeof direccion) != 0) {
        if (errno != EINPROGRESS) {
            return false;
        }
        pollfd vigilado{fd, POLLOUT, 0};
        int error = 0;
        socklen_t largo = sizeof error;
        if (::poll(&vigilado, 1, static_cast<int>(limite.count())) != 1 ||
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &largo) != 0 || error != 0) {
            return false;
        }
    }
    timeval tiempo{};
    tiempo.tv_sec = static_cast<time_t>(limite.count() / 1000);
    tiempo.tv_usec = static_cast<suseconds_t>(limite.count() % 1000 * 1000);
    const int banderas = ::fcntl(fd, F_GETFL);
    return banderas >= 0 && ::fcntl(fd, F_SETFL, banderas & ~O_NONBLOCK) == 0 &&
           ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tiempo, sizeof tiempo) == 0 &&
           ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tiempo, sizeof tiempo) == 0;
}

}  // namespace

bool activate_existing_instance(const std::string& host, int port, double timeout) {
    // No time at all (or not a number) leaves nothing to wait for; a socket time-out of zero
    // would even mean waiting for ever.
    if (!(timeout > 0) || !std::isfinite(timeout)) {
        return false;
    }
    // At least 1 ms, at most a day: poll() takes an int of milliseconds.
    const milliseconds limite(
        std::clamp<long long>(std::llround(std::min(timeout, 86'400.0) * 1000.0), 1, 86'400'000));
    const auto direccion = direccion_ipv4(host, port);
    Descriptor cliente = socket_tcp(SOCK_NONBLOCK);
    if (!direccion || !cliente.valid() || !conectar(cliente.get(), *direccion, limite) ||
        !enviar_todo(cliente.get(), PETICION)) {
        return false;
    }
    std::array<char, RESPUESTA.size()> leido{};
    const ssize_t largo = ::recv(cliente.get(), leido.data(), leido.size(), 0);
    return largo > 0 && std::string_view(leido.data(), static_cast<size_t>(largo)) == RESPUESTA;
}

}  // namespace single_instance
