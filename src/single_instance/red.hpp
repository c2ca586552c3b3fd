#pragma once
// What the guard's server and its client share: the two messages and a few socket helpers.

#include <netinet/in.h>

#include <optional>
#include <string>
#include <string_view>

#include "single_instance/descriptor.hpp"

namespace single_instance {

// The whole protocol: the second copy sends exactly these 4 bytes, the first one answers these
// 2 and closes the connection. No framing and no line end.
inline constexpr std::string_view PETICION = "SHOW";
inline constexpr std::string_view RESPUESTA = "OK";

// The IPv4 address for (host, port); no value when the host does not name an IPv4 address or
// the port is outside 0..65535.
std::optional<sockaddr_in> direccion_ipv4(const std::string& host, int port);

// A new IPv4 stream socket (close-on-exec, plus `extra_flags` such as SOCK_NONBLOCK); invalid
// when the system refuses one.
Descriptor socket_tcp(int extra_flags = 0);

// Sends all of `datos` with the send `flags` given, never raising SIGPIPE when the peer has
// gone. False on any failure, a time-out included.
bool enviar_todo(int fd, std::string_view datos, int flags = 0);

}  // namespace single_instance
