// The guard's sockets on Winsock.

#include "single_instance/red.hpp"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>
#include <memory>

namespace single_instance {
namespace {

// Winsock wants WSAStartup before its first call; once for the whole process is enough.
bool winsock_listo() {
    // The static initialiser runs once even when several threads arrive together, and its result
    // is kept: after a failed startup every later call answers false without trying again.
    static const bool listo = [] {
        WSADATA datos{};
        return ::WSAStartup(MAKEWORD(2, 2), &datos) == 0;
    }();
    return listo;
}

sockaddr_in a_sockaddr(const Direccion& direccion) {
    sockaddr_in crudo{};
    crudo.sin_family = AF_INET;
    // Direccion keeps address and port in host byte order and Winsock wants network order. Port
    // 47931 is 0xBB3B, so the bytes BB 3B must lie in that order in memory.
    crudo.sin_addr.s_addr = htonl(direccion.ip);
    crudo.sin_port = htons(direccion.puerto);
    return crudo;
}

bool no_bloqueante(SOCKET s, bool si) {
    u_long valor = si ? 1 : 0;
    return ::ioctlsocket(s, FIONBIO, &valor) == 0;
}

// A socket no child process inherits.
Descriptor socket_propio(int tipo, int protocolo) {
    // Both TCP and wake-up sockets are made here, so none is asked for before Winsock has started.
    if (!winsock_listo()) {
        return Descriptor();
    }
    return Descriptor(::WSASocketW(AF_INET, tipo, protocolo, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT));
}

}  // namespace

void cerrar_nativo(Nativo descriptor) {
    ::closesocket(descriptor);
}

std::optional<Direccion> direccion_ipv4(const std::string& host, int port) {
    // Port 0 passes, since it asks the system for a free one when binding; 65536 would not fit the
    // 16-bit port field.
    if (port < 0 || port > 65535 || !winsock_listo()) {
        return std::nullopt;
    }
    addrinfo pista{};
    pista.ai_family = AF_INET;
    pista.ai_socktype = SOCK_STREAM;
    // The port goes in as digits, so no service name is looked up.
    pista.ai_flags = AI_NUMERICSERV;
    addrinfo* resultado = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &pista, &resultado) != 0) {
        return std::nullopt;
    }
    // Frees the whole result list on both normal and exceptional exits; only its first address is
    // used.
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> dueno(resultado, ::freeaddrinfo);
    sockaddr_in crudo{};
    // The AF_INET hint guarantees that the address is a sockaddr_in.
    std::memcpy(&crudo, resultado->ai_addr, sizeof crudo);
    return Direccion{ntohl(crudo.sin_addr.s_addr), ntohs(crudo.sin_port)};
}

Descriptor socket_tcp(bool sin_bloqueo) {
    Descriptor nuevo = socket_propio(SOCK_STREAM, IPPROTO_TCP);
    // A socket that cannot be made non-blocking is dropped, so a caller that asked for one never
    // gets a socket that could stall it.
    if (nuevo.valid() && sin_bloqueo && !no_bloqueante(nuevo.get(), true)) {
        return Descriptor();
    }
    return nuevo;
}

std::optional<int> escuchar(const Descriptor& servidor, const Direccion& direccion) {
    // Without it Windows lets another socket bind the same address and port over ours.
    const BOOL si = TRUE;
    const sockaddr_in crudo = a_sockaddr(direccion);
    // The option must be set before bind to have effect, and the chain stops at the first failing
    // call.
    if (::setsockopt(servidor.get(), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                     reinterpret_cast<const char*>(&si), sizeof si) != 0 ||
        ::bind(servidor.get(), reinterpret_cast<const sockaddr*>(&crudo), sizeof crudo) != 0 ||
        ::listen(servidor.get(), SOMAXCONN) != 0) {
        return std::nullopt;
    }
    // Reads back the port really bound: when 0 was asked for, this is the only way to learn which
    // one the system chose.
    sockaddr_in ligada{};
    int largo = sizeof ligada;
    if (::getsockname(servidor.get(), reinterpret_cast<sockaddr*>(&ligada), &largo) != 0) {
        return std::nullopt;
    }
    return ntohs(ligada.sin_port);
}

// Whatever `conexion` held before is replaced, even when no connection is accepted.
Aceptacion aceptar(const Descriptor& servidor, Descriptor& conexion) {
    conexion = Descriptor(::accept(servidor.get(), nullptr, nullptr));
    if (conexion.valid()) {
        // A socket accepted from a non-blocking one is non-blocking too; the handle's
        // inheritance is switched off as for every socket of ours.
        ::SetHandleInformation(reinterpret_cast<HANDLE>(conexion.get()), HANDLE_FLAG_INHERIT, 0);
        return Aceptacion::hecha;
    }
    const int error = ::WSAGetLastError();
    // These errors concern one interrupted call or one client that left early; the listening
    // socket still works, so the caller may try again at once.
    if (error == WSAEINTR || error == WSAECONNRESET || error == WSAECONNABORTED) {
        return Aceptacion::reintentar;
    }
    // An empty queue is the normal end of a round of accepts; other errors, such as running out of
    // sockets, ask for a pause.
    return error == WSAEWOULDBLOCK ? Aceptacion::cola_vacia : Aceptacion::pausar;
}

std::optional<std::size_t> recibir_sin_esperar(const Descriptor& conexion, char* destino,
                                               std::size_t largo) {
    // Every connection the server reads is non-blocking already.
    const int leidos = ::recv(conexion.get(), destino, static_cast<int>(largo), 0);
    // No value means "nothing yet, ask again". Zero means the peer closed or the read failed, so
    // the two must stay apart: "SHOW" arriving whole gives 4, a closed peer gives 0.
    if (leidos == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK) {
        return std::nullopt;
    }
    return leidos > 0 ? static_cast<std::size_t>(leidos) : 0;
}

std::size_t recibir(const Descriptor& conexion, char* destino, std::size_t largo) {
    const int leidos = ::recv(conexion.get(), destino, static_cast<int>(largo), 0);
    // On a socket prepared by conectar, an expired receive timeout also ends here as 0, just like
    // a closed peer.
    return leidos > 0 ? static_cast<std::size_t>(leidos) : 0;
}

bool enviar_todo(const Descriptor& conexion, std::string_view datos, bool) {
    // Windows raises no signal for a gone peer; the server's sockets never block.
    while (!datos.empty()) {
        const int enviados = ::send(conexion.get(), datos.data(), static_cast<int>(datos.size()), 0);
        // On a non-blocking socket a full send buffer also ends here, so false may follow a partly
        // sent text.
        if (enviados <= 0) {
            return false;
        }
        // send may take only part: if it takes 1 byte of "OK", the next turn sends "K".
        datos.remove_prefix(static_cast<std::size_t>(enviados));
    }
    return true;
}

bool conectar(const Descriptor& cliente, const Direccion& direccion,
              std::chrono::milliseconds limite) {
    const SOCKET s = cliente.get();
    const sockaddr_in crudo = a_sockaddr(direccion);
    if (::connect(s, reinterpret_cast<const sockaddr*>(&crudo), sizeof crudo) != 0) {
        // On a non-blocking socket this error only says that the connection is under way; any
        // other is final.
        if (::WSAGetLastError() != WSAEWOULDBLOCK) {
            return false;
        }
        WSAPOLLFD vigilado{s, POLLOUT, 0};
        int error = 0;
        int largo = sizeof error;
        // WSAPoll returns 1 when the socket has an event and 0 when `limite` runs out. The event
        // alone does not prove success, so SO_ERROR tells an established connection from a refused
        // one.
        if (::WSAPoll(&vigilado, 1, static_cast<INT>(limite.count())) != 1 ||
            ::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &largo) != 0 ||
            error != 0) {
            return false;
        }
    }
    // Winsock takes these timeouts as a DWORD of milliseconds. They bound each later send or
    // receive separately, not the whole exchange.
    const DWORD tiempo = static_cast<DWORD>(limite.count());
    // Back to blocking mode, because the timeouts act only on blocking calls.
    return no_bloqueante(s, false) &&
           ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&tiempo),
                        sizeof tiempo) == 0 &&
           ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&tiempo),
                        sizeof tiempo) == 0;
}

bool esperar(std::vector<Vigilado>& vigilados, int milisegundos) {
    // Only the sockets watched this round go to WSAPoll, which takes no entry that asks for
    // nothing; `indices` maps them back.
    std::vector<WSAPOLLFD> crudos;
    // With entries 0 and 2 watched, `indices` is {0, 2}, so the result of crudos[1] goes to
    // vigilados[2].
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < vigilados.size(); ++i) {
        if (vigilados[i].leer) {
            crudos.push_back({vigilados[i].descriptor, POLLRDNORM, 0});
            indices.push_back(i);
        }
    }
    // WSAPoll rejects an empty array at once; sleeping keeps the caller's loop from spinning.
    if (crudos.empty()) {
        ::Sleep(static_cast<DWORD>(milisegundos));
        return false;
    }
    if (::WSAPoll(crudos.data(), static_cast<ULONG>(crudos.size()), milisegundos) <= 0) {
        return false;
    }
    for (std::size_t i = 0; i < crudos.size(); ++i) {
        // Hang-ups and errors count as ready too, so that the following read discovers them.
        // Entries not watched keep their old `listo`.
        vigilados[indices[i]].listo = crudos[i].revents != 0;
    }
    return true;
}

Despertador::Despertador() {
    // Two loopback datagram sockets: one bound to a free port and watched, one sending to it.
    lectura_ = socket_propio(SOCK_DGRAM, IPPROTO_UDP);
    escritura_ = socket_propio(SOCK_DGRAM, IPPROTO_UDP);
    // Port 0 lets bind choose; getsockname then overwrites `direccion` with the real port, which
    // connect needs, so the order of the three calls matters.
    sockaddr_in direccion = a_sockaddr({INADDR_LOOPBACK, 0});
    int largo = sizeof direccion;
    if (!lectura_.valid() || !escritura_.valid() ||
        ::bind(lectura_.get(), reinterpret_cast<sockaddr*>(&direccion), largo) != 0 ||
        ::getsockname(lectura_.get(), reinterpret_cast<sockaddr*>(&direccion), &largo) != 0 ||
        ::connect(escritura_.get(), reinterpret_cast<sockaddr*>(&direccion), largo) != 0) {
        // Both are dropped together, so there is never half a pair.
        lectura_.reset();
        escritura_.reset();
    }
}

// The datagram stays queued until it is read, so a signal sent before the wait begins still ends
// it.
void Despertador::despertar() {
    const char uno = 1;
    ::send(escritura_.get(), &uno, 1, 0);
}

}  // namespace single_instance
