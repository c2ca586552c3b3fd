/*
 * Does the guard's socket work with Linux system calls. A listener goes through socket_tcp() and
 * escuchar(), then repeats esperar(), aceptar() and recibir_sin_esperar(); a client goes through
 * socket_tcp(), conectar(), enviar_todo() and recibir(). Failed lookups, binds and transfers come
 * back as an empty optional, false or 0, and errno decides whether a failure is final or worth
 * another try. Addresses are swapped to network byte order only where a sockaddr_in is filled in
 * or read.
 */
#include "single_instance/red.hpp"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace single_instance {
namespace {

sockaddr_in a_sockaddr(const Direccion& direccion) {
    sockaddr_in crudo{};
    crudo.sin_family = AF_INET;
    crudo.sin_addr.s_addr = htonl(direccion.ip);
    crudo.sin_port = htons(direccion.puerto);
    return crudo;
}

}  // namespace

void cerrar_nativo(Nativo descriptor) {
    ::close(descriptor);
}

std::optional<Direccion> direccion_ipv4(const std::string& host, int port) {
    if (port < 0 || port > 65535) {
        return std::nullopt;
    }
    addrinfo pista{};
    // Asking for AF_INET alone is what makes the fixed-size copy into a sockaddr_in below valid.
    pista.ai_family = AF_INET;
    pista.ai_socktype = SOCK_STREAM;
    pista.ai_flags = AI_NUMERICSERV;
    addrinfo* resultado = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &pista, &resultado) != 0) {
        return std::nullopt;
    }
    // Frees the whole result list on return; only its first entry is used.
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> dueno(resultado, ::freeaddrinfo);
    sockaddr_in crudo{};
    std::memcpy(&crudo, resultado->ai_addr, sizeof crudo);
    return Direccion{ntohl(crudo.sin_addr.s_addr), ntohs(crudo.sin_port)};
}

Descriptor socket_tcp(bool no_bloqueante) {
    return Descriptor(
        ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (no_bloqueante ? SOCK_NONBLOCK : 0), 0));
}

std::optional<int> escuchar(const Descriptor& servidor, const Direccion& direccion) {
    // On Linux SO_REUSEADDR still refuses a port that another socket listens on, so the port
    // stays ours alone; it only lets a new first copy start while connections that the last one
    // answered linger in TIME_WAIT, which would otherwise keep the port for a minute after it
    // quit and make the new start believe a first copy is running.
    const int si = 1;
    const sockaddr_in crudo = a_sockaddr(direccion);
    if (::setsockopt(servidor.get(), SOL_SOCKET, SO_REUSEADDR, &si, sizeof si) != 0 ||
        ::bind(servidor.get(), reinterpret_cast<const sockaddr*>(&crudo), sizeof crudo) != 0 ||
        ::listen(servidor.get(), SOMAXCONN) != 0) {
        return std::nullopt;
    }
    // Asks the kernel which port was bound, because a request for port 0 lets it pick a free one.
    sockaddr_in ligada{};
    socklen_t largo = sizeof ligada;
    if (::getsockname(servidor.get(), reinterpret_cast<sockaddr*>(&ligada), &largo) != 0) {
        return std::nullopt;
    }
    return ntohs(ligada.sin_port);
}

Aceptacion aceptar(const Descriptor& servidor, Descriptor& conexion) {
    // accept4() does not pass on the listener's non-blocking mode, so the new connection blocks
    // unless a call says otherwise. `conexion` should come in empty: a descriptor it still held
    // would be closed by this assignment, and that could change the errno tested below.
    conexion = Descriptor(::accept4(servidor.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (conexion.valid()) {
        return Aceptacion::hecha;
    }
    if (errno == EINTR || errno == ECONNABORTED) {
        return Aceptacion::reintentar;
    }
    return errno == EAGAIN || errno == EWOULDBLOCK ? Aceptacion::cola_vacia : Aceptacion::pausar;
}

std::optional<std::size_t> recibir_sin_esperar(const Descriptor& conexion, char* destino,
                                               std::size_t largo) {
    const ssize_t leidos = ::recv(conexion.get(), destino, largo, MSG_DONTWAIT);
    // An interrupted read counts as "nothing yet", so the caller keeps the connection and tries
    // again after its next wait. A close by the peer is different: recv() gives 0, which is
    // returned as a value.
    if (leidos < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        return std::nullopt;
    }
    return leidos > 0 ? static_cast<std::size_t>(leidos) : 0;
}

std::size_t recibir(const Descriptor& conexion, char* destino, std::size_t largo) {
    const ssize_t leidos = ::recv(conexion.get(), destino, largo, 0);
    return leidos > 0 ? static_cast<std::size_t>(leidos) : 0;
}

bool enviar_todo(const Descriptor& conexion, std::string_view datos, bool sin_esperar) {
    const int banderas = MSG_NOSIGNAL | (sin_esperar ? MSG_DONTWAIT : 0);
    // send() may take only part of the data: if it accepts 3 bytes of "SHOW", the next turn sends
    // "W". A socket time-out shows up as EAGAIN and ends the loop with false; it bounds each
    // send() call, not the whole loop.
    while (!datos.empty()) {
        const ssize_t enviados = ::send(conexion.get(), datos.data(), datos.size(), banderas);
        if (enviados < 0 && errno == EINTR) {
            continue;
        }
        if (enviados <= 0) {
            return false;
        }
        datos.remove_prefix(static_cast<size_t>(enviados));
    }
    return true;
}

bool conectar(const Descriptor& cliente, const Direccion& direccion,
              std::chrono::milliseconds limite) {
    const int fd = cliente.get();
    const sockaddr_in crudo = a_sockaddr(direccion);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&crudo), sizeof crudo) != 0) {
        if (errno != EINPROGRESS) {
            return false;
        }
        // The connection is still being made. The socket turns writable when the attempt ends,
        // whether it worked or not, so SO_ERROR has to be read to tell the two apart. A poll()
        // result other than 1 is a time-out or an error.
        pollfd vigilado{fd, POLLOUT, 0};
        int error = 0;
        socklen_t largo = sizeof error;
        if (::poll(&vigilado, 1, static_cast<int>(limite.count())) != 1 ||
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &largo) != 0 || error != 0) {
            return false;
        }
    }
    // 1500 ms becomes 1 s and 500000 µs. Both fields at zero would mean no time-out at all, so
    // `limite` must be at least 1 ms.
    timeval tiempo{};
    tiempo.tv_sec = static_cast<time_t>(limite.count() / 1000);
    tiempo.tv_usec = static_cast<suseconds_t>(limite.count() % 1000 * 1000);
    // The send and receive time-outs only matter on a blocking socket, so O_NONBLOCK is cleared
    // while the other status flags are kept.
    const int banderas = ::fcntl(fd, F_GETFL);
    return banderas >= 0 && ::fcntl(fd, F_SETFL, banderas & ~O_NONBLOCK) == 0 &&
           ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tiempo, sizeof tiempo) == 0 &&
           ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tiempo, sizeof tiempo) == 0;
}

bool esperar(std::vector<Vigilado>& vigilados, int milisegundos) {
    std::vector<pollfd> crudos;
    crudos.reserve(vigilados.size());
    for (const Vigilado& v : vigilados) {
        // With no events requested, poll() still reports errors and hang-ups, so an entry with
        // `leer` false can come back as `listo`.
        crudos.push_back({v.descriptor, static_cast<short>(v.leer ? POLLIN : 0), 0});
    }
    if (::poll(crudos.data(), crudos.size(), milisegundos) <= 0) {
        return false;
    }
    // Both vectors share the same order, so index i is the same descriptor in each.
    for (std::size_t i = 0; i < crudos.size(); ++i) {
        vigilados[i].listo = crudos[i].revents != 0;
    }
    return true;
}

// If pipe2() fails, both ends stay invalid and valido() answers false. Non-blocking ends keep
// despertar() from ever stalling on a full pipe.
Despertador::Despertador() {
    int extremos[2];
    if (::pipe2(extremos, O_CLOEXEC | O_NONBLOCK) == 0) {
        lectura_ = Descriptor(extremos[0]);
        escritura_ = Descriptor(extremos[1]);
    }
}

void Despertador::despertar() {
    const char uno = 1;
    // The result can be ignored: a write refused because the pipe is full means unread bytes
    // already keep the reading end ready. No method here reads them back, so one wake-up stays
    // visible to later waits.
    [[maybe_unused]] const auto escrito = ::write(escritura_.get(), &uno, 1);
}

}  // namespace single_instance
