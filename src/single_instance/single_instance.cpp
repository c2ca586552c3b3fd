#include "single_instance/single_instance.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <string_view>
#include <vector>

#include "single_instance/red.hpp"

namespace single_instance {

namespace {

using Reloj = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How often the server looks at the closed flag while nothing happens.
constexpr milliseconds ESPERA_CONEXION{500};
// How long an accepted connection may take to send its request. Connections are served side
// by side, so a client that connects and stays silent holds only its own connection, and only
// this long; it never delays the next second start.
constexpr milliseconds ESPERA_PETICION{1000};
// Connections waiting for their request at one time. When the table is full the oldest one is
// dropped to make room, so silent clients, however many, can never keep a second start out.
constexpr size_t PENDIENTES_MAXIMO = 256;
// Connections taken from the listen queue in one round, so that those already accepted get
// their turn too while many arrive at once.
constexpr size_t ACEPTADAS_POR_VUELTA = 64;
// The longest request read in one go; anything but exactly "SHOW" gets no answer.
constexpr size_t LECTURA_MAXIMA = 16;

struct Pendiente {
    Descriptor conexion;
    Reloj::time_point limite;
};

int milisegundos_hasta(Reloj::time_point momento, Reloj::time_point ahora) {
    const auto resta = std::chrono::ceil<milliseconds>(momento - ahora).count();
    return static_cast<int>(std::clamp<long long>(resta, 0, ESPERA_CONEXION.count()));
}

}  // namespace

SingleInstance::SingleInstance(const std::string& host, int port) : port_(port) {
    const auto direccion = direccion_ipv4(host, port);
    if (!direccion) {
        return;
    }
    // Non-blocking, so that a client that gives up between poll() and accept() cannot stall the
    // loop.
    Descriptor servidor = socket_tcp(SOCK_NONBLOCK);
    Descriptor despertador(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    // On Linux SO_REUSEADDR still refuses a port that another socket listens on, so the port
    // stays ours alone; it only lets a new first copy start while connections that the last one
    // answered linger in TIME_WAIT, which would otherwise keep the port for a minute after it
    // quit and make the new start believe a first copy is running.
    const int si = 1;
    if (!servidor.valid() || !despertador.valid() ||
        ::setsockopt(servidor.get(), SOL_SOCKET, SO_REUSEADDR, &si, sizeof si) != 0 ||
        ::bind(servidor.get(), reinterpret_cast<const sockaddr*>(&*direccion), sizeof *direccion) !=
            0 ||
        ::listen(servidor.get(), SOMAXCONN) != 0) {
        return;
    }
    sockaddr_in ligada{};
    socklen_t largo = sizeof ligada;
    if (::getsockname(servidor.get(), reinterpret_cast<sockaddr*>(&ligada), &largo) != 0) {
        return;
    }
    _server = std::move(servidor);
    _wake = std::move(despertador);
    port_ = ntohs(ligada.sin_port);
    is_primary_ = true;
    _thread = std::thread(&SingleInstance::_serve, this);
}

SingleInstance::~SingleInstance() {
    close();
}

bool SingleInstance::poll_activation() {
    return _activation_requested.exchange(false);
}

void SingleInstance::close() {
    if (_closed.exchange(true) || !_thread.joinable()) {
        return;
    }
    // The server thread blocks only in poll(), which also watches this eventfd: it ends at
    // once, well inside the 1 s the caller may wait, and is joined rather than left behind.
    const std::uint64_t uno = 1;
    [[maybe_unused]] const auto escrito = ::write(_wake.get(), &uno, sizeof uno);
    _thread.join();
    _server.reset();  // only now that the thread is gone; the port is free again
    _wake.reset();
}

void SingleInstance::_serve() {
    std::vector<Pendiente> pendientes;  // in the order they were accepted, oldest first
    std::vector<pollfd> vigilados;
    auto escucha_desde = Reloj::now();  // accepting pauses briefly after a failed accept()
    while (!_closed.load()) {
        auto ahora = Reloj::now();
        std::erase_if(pendientes, [ahora](const Pendiente& p) { return p.limite <= ahora; });
        const bool escuchar = escucha_desde <= ahora;
        int espera = milisegundos_hasta(escuchar ? ahora + ESPERA_CONEXION : escucha_desde, ahora);
        vigilados.assign({{_wake.get(), POLLIN, 0},
                          {_server.get(), static_cast<short>(escuchar ? POLLIN : 0), 0}});
        for (const Pendiente& p : pendientes) {
            vigilados.push_back({p.conexion.get(), POLLIN, 0});
            espera = std::min(espera, milisegundos_hasta(p.limite, ahora));
        }
        if (::poll(vigilados.data(), vigilados.size(), espera) <= 0 || vigilados[0].revents) {
            continue;  // time-out, signal or the wake-up from close(): back to the loop test
        }
        // Each ready connection has its one read, maybe an answer, and is dropped.
        for (size_t i = pendientes.size(); i-- > 0;) {
            if (vigilados[i + 2].revents != 0 && _answer(pendientes[i].conexion.get())) {
                pendientes.erase(pendientes.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        if (vigilados[1].revents == 0) {
            continue;
        }
        // Take what the listen queue holds, a bounded number per round.
        for (size_t aceptadas = 0; aceptadas < ACEPTADAS_POR_VUELTA; ++aceptadas) {
            Descriptor conexion(::accept4(_server.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (!conexion.valid()) {
                if (errno == EINTR || errno == ECONNABORTED) {
                    continue;
                }
                if (errno != EAGAIN && errno != EWOULDBLOCK) {
                    // Out of descriptors or the like: the connection stays queued and the
                    // socket stays readable, so wait a little instead of spinning on it.
                    escucha_desde = Reloj::now() + milliseconds(100);
                }
                break;
            }
            // A second copy sends its request right after connecting; it is often here already.
            if (_answer(conexion.get())) {
                continue;
            }
            if (pendientes.size() == PENDIENTES_MAXIMO) {
                pendientes.erase(pendientes.begin());  // the oldest one has said nothing so far
            }
            pendientes.push_back({std::move(conexion), Reloj::now() + ESPERA_PETICION});
        }
    }
}

bool SingleInstance::_answer(int conexion) {
    std::array<char, LECTURA_MAXIMA> leido{};
    const ssize_t largo = ::recv(conexion, leido.data(), leido.size(), MSG_DONTWAIT);
    if (largo < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        return false;  // nothing yet: the connection keeps waiting
    }
    if (largo > 0 && std::string_view(leido.data(), static_cast<size_t>(largo)) == PETICION) {
        _activation_requested.store(true);
        // Two bytes on a fresh connection always fit its send buffer; never wait for the peer.
        enviar_todo(conexion, RESPUESTA, MSG_DONTWAIT);
    }
    return true;
}

}  // namespace single_instance
