#include "single_instance/single_instance.hpp"

#include <algorithm>
#include <array>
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
    if (!direccion || !_wake.valido()) {
        return;
    }
    // Non-blocking, so that a client that gives up between the wait and accept() cannot stall
    // the loop.
    Descriptor servidor = socket_tcp(true);
    const auto ligado = servidor.valid() ? escuchar(servidor, *direccion) : std::nullopt;
    if (!ligado) {
        return;
    }
    _server = std::move(servidor);
    port_ = *ligado;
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
    // The server thread blocks only in its wait, which also watches the wake-up channel: it ends
    // at once, well inside the 1 s the caller may wait, and is joined rather than left behind.
    _wake.despertar();
    _thread.join();
    _server.reset();  // only now that the thread is gone; the port is free again
}

void SingleInstance::_serve() {
    std::vector<Pendiente> pendientes;  // in the order they were accepted, oldest first
    std::vector<Vigilado> vigilados;
    auto escucha_desde = Reloj::now();  // accepting pauses briefly after a failed accept()
    while (!_closed.load()) {
        auto ahora = Reloj::now();
        std::erase_if(pendientes, [ahora](const Pendiente& p) { return p.limite <= ahora; });
        const bool escuchar = escucha_desde <= ahora;
        int espera = milisegundos_hasta(escuchar ? ahora + ESPERA_CONEXION : escucha_desde, ahora);
        vigilados.assign({{_wake.para_esperar()}, {_server.get(), escuchar}});
        for (const Pendiente& p : pendientes) {
            vigilados.push_back({p.conexion.get()});
            espera = std::min(espera, milisegundos_hasta(p.limite, ahora));
        }
        if (!esperar(vigilados, espera) || vigilados[0].listo) {
            continue;  // time-out, signal or the wake-up from close(): back to the loop test
        }
        // Each ready connection has its one read, maybe an answer, and is dropped.
        for (size_t i = pendientes.size(); i-- > 0;) {
            if (vigilados[i + 2].listo && _answer(pendientes[i].conexion)) {
                pendientes.erase(pendientes.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        if (!vigilados[1].listo) {
            continue;
        }
        // Take what the listen queue holds, a bounded number per round.
        for (size_t aceptadas = 0; aceptadas < ACEPTADAS_POR_VUELTA; ++aceptadas) {
            Descriptor conexion;
            const Aceptacion aceptacion = aceptar(_server, conexion);
            if (aceptacion == Aceptacion::reintentar) {
                continue;
            }
            if (aceptacion != Aceptacion::hecha) {
                if (aceptacion == Aceptacion::pausar) {
                    // Out of descriptors or the like: the connection stays queued and the
                    // socket stays readable, so wait a little instead of spinning on it.
                    escucha_desde = Reloj::now() + milliseconds(100);
                }
                break;
            }
            // A second copy sends its request right after connecting; it is often here already.
            if (_answer(conexion)) {
                continue;
            }
            if (pendientes.size() == PENDIENTES_MAXIMO) {
                pendientes.erase(pendientes.begin());  // the oldest one has said nothing so far
            }
            pendientes.push_back({std::move(conexion), Reloj::now() + ESPERA_PETICION});
        }
    }
}

bool SingleInstance::_answer(const Descriptor& conexion) {
    std::array<char, LECTURA_MAXIMA> leido{};
    const auto largo = recibir_sin_esperar(conexion, leido.data(), leido.size());
    if (!largo) {
        return false;  // nothing yet: the connection keeps waiting
    }
    if (std::string_view(leido.data(), *largo) == PETICION) {
        _activation_requested.store(true);
        // Two bytes on a fresh connection always fit its send buffer; never wait for the peer.
        enviar_todo(conexion, RESPUESTA, true);
    }
    return true;
}

}  // namespace single_instance
