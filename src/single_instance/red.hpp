#pragma once
// What the guard's server and its client share: the two messages, and the few socket services
// they need, each made with the calls of the system it runs on.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "single_instance/descriptor.hpp"

namespace single_instance {

// The whole protocol: the second copy sends exactly these 4 bytes, the first one answers these
// 2 and closes the connection. No framing and no line end.
inline constexpr std::string_view PETICION = "SHOW";
inline constexpr std::string_view RESPUESTA = "OK";

// An IPv4 address and port, in host byte order.
struct Direccion {
    std::uint32_t ip = 0;
    std::uint16_t puerto = 0;
};

// The address for (host, port); no value when the host does not name an IPv4 address or the
// port is outside 0..65535.
std::optional<Direccion> direccion_ipv4(const std::string& host, int port);

// A new IPv4 stream socket that no child process inherits, non-blocking when asked; invalid when
// the system refuses one.
Descriptor socket_tcp(bool no_bloqueante);

// Binds `servidor` to `direccion` so that no other socket can take the port while it is held
// (SO_EXCLUSIVEADDRUSE on Windows; on Linux a bound port is exclusive already) and listens.
// Answers the port bound, or no value on any failure.
std::optional<int> escuchar(const Descriptor& servidor, const Direccion& direccion);

enum class Aceptacion {
    hecha,       // `conexion` holds a new connection
    cola_vacia,  // nothing more is waiting
    reintentar,  // interrupted or aborted by the peer: the next one may be fine
    pausar,      // out of descriptors or the like: wait a little before trying again
};
// Takes one waiting connection from a non-blocking listening socket; the connection is
// non-inheritable.
Aceptacion aceptar(const Descriptor& servidor, Descriptor& conexion);

// One read that never waits: no value when nothing has arrived yet; otherwise the bytes read,
// 0 when the peer closed or the read failed.
std::optional<std::size_t> recibir_sin_esperar(const Descriptor& conexion, char* destino,
                                               std::size_t largo);
// One read bounded by the socket's time-out; 0 on a time-out, a failure or a close.
std::size_t recibir(const Descriptor& conexion, char* destino, std::size_t largo);

// Sends all of `datos`, never raising a signal when the peer has gone; with `sin_esperar` a
// full send buffer is a failure instead of a wait. False on any failure, a time-out included.
bool enviar_todo(const Descriptor& conexion, std::string_view datos, bool sin_esperar = false);

// Connects a non-blocking socket within `limite`, then leaves it blocking with every later send
// and receive bounded by the same `limite`.
bool conectar(const Descriptor& cliente, const Direccion& direccion,
              std::chrono::milliseconds limite);

struct Vigilado {
    Nativo descriptor = NATIVO_INVALIDO;
    bool leer = true;    // watch for something to read (or a connection to accept)
    bool listo = false;  // set by esperar(): readable, closed or failed
};
// Waits at most `milisegundos` for one of them to be ready. False on a time-out or an
// interruption, with no `listo` set.
bool esperar(std::vector<Vigilado>& vigilados, int milisegundos);

// A channel whose reading end another thread can make ready at once, to end every wait of the
// server thread (an eventfd-like pipe on Linux, a loopback datagram socket on Windows).
class Despertador {
  public:
    Despertador();
    bool valido() const { return lectura_.valid() && escritura_.valid(); }
    Nativo para_esperar() const { return lectura_.get(); }
    void despertar();

  private:
    Descriptor lectura_;
    Descriptor escritura_;
};

}  // namespace single_instance
