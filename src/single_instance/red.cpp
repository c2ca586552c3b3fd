/*
 * Resolves an IPv4 address, opens a TCP socket and sends whole messages over a raw descriptor. The
 * resolved address stays in network byte order, ready for the socket calls, and a failed lookup or
 * send is reported by the return value.
 */
#include "single_instance/red.hpp"

#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace single_instance {

std::optional<sockaddr_in> direccion_ipv4(const std::string& host, int port) {
    if (port < 0 || port > 65535) {
        return std::nullopt;
    }
    addrinfo pista{};
    pista.ai_family = AF_INET;
    pista.ai_socktype = SOCK_STREAM;
    pista.ai_flags = AI_NUMERICSERV;
    addrinfo* resultado = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &pista, &resultado) != 0) {
        return std::nullopt;
    }
    // Frees the result list on return; the address is copied out first.
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> dueno(resultado, ::freeaddrinfo);
    sockaddr_in direccion{};
    std::memcpy(&direccion, resultado->ai_addr, sizeof direccion);
    return direccion;
}

Descriptor socket_tcp(int extra_flags) {
    return Descriptor(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | extra_flags, 0));
}

bool enviar_todo(int fd, std::string_view datos, int flags) {
    while (!datos.empty()) {
        const ssize_t enviados = ::send(fd, datos.data(), datos.size(), flags | MSG_NOSIGNAL);
        if (enviados < 0 && errno == EINTR) {
            continue;
        }
        if (enviados <= 0) {
            return false;
        }
        // Drops what was sent: after 3 of 4 bytes, the next turn sends the last one.
        datos.remove_prefix(static_cast<size_t>(enviados));
    }
    return true;
}

}  // namespace single_instance
