// The guard's loopback server and client, over real sockets on ports the system chooses.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "single_instance/descriptor.hpp"
#include "single_instance/single_instance.hpp"

namespace {

using single_instance::activate_existing_instance;
using single_instance::Descriptor;
using single_instance::SingleInstance;
using Reloj = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A blocking connection to the loopback port, made without the module's own client.
Descriptor conectar(int port) {
    Descriptor fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in direccion{};
    direccion.sin_family = AF_INET;
    direccion.sin_port = htons(static_cast<uint16_t>(port));
    direccion.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd.get(), reinterpret_cast<sockaddr*>(&direccion), sizeof direccion), 0);
    return fd;
}

// Everything the server sends until it closes the connection; no value when it neither
// answers nor closes within `limite`.
std::optional<std::string> respuesta(int fd, std::chrono::milliseconds limite = 2s) {
    std::string recibido;
    std::array<char, 64> trozo{};
    for (const auto fin = Reloj::now() + limite;;) {
        const auto resta = std::chrono::ceil<std::chrono::milliseconds>(fin - Reloj::now());
        pollfd vigilado{fd, POLLIN, 0};
        if (resta.count() <= 0 || ::poll(&vigilado, 1, static_cast<int>(resta.count())) != 1) {
            return std::nullopt;
        }
        const ssize_t n = ::recv(fd, trozo.data(), trozo.size(), 0);
        if (n <= 0) {
            return recibido;
        }
        recibido.append(trozo.data(), static_cast<size_t>(n));
    }
}

// A listening socket on a free loopback port that accepts nothing and never answers.
struct Mudo {
    Descriptor fd{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    int port = 0;
    Mudo() {
        sockaddr_in direccion{};
        direccion.sin_family = AF_INET;
        direccion.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t largo = sizeof direccion;
        EXPECT_EQ(::bind(fd.get(), reinterpret_cast<sockaddr*>(&direccion), largo), 0);
        EXPECT_EQ(::listen(fd.get(), 4), 0);
        ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&direccion), &largo);
        port = ntohs(direccion.sin_port);
    }
};

// `cuantos` clients that connect and never say a word, on a thread of their own until the swarm
// is destroyed (10 s at most). With `reconectar` each one connects again as soon as the server
// drops it, and gives up and tries again when its connection is not taken within 50 ms, so the
// listen queue never rests; without, a dropped client stays gone.
class Enjambre {
  public:
    Enjambre(int port, size_t cuantos, bool reconectar)
        : hilo_([this, port, cuantos, reconectar] { correr(port, cuantos, reconectar); }) {}
    ~Enjambre() {
        parar_ = true;
        hilo_.join();
    }
    Enjambre(const Enjambre&) = delete;
    Enjambre& operator=(const Enjambre&) = delete;

    // Connections that the server closed so far.
    size_t soltados() const { return soltados_.load(); }

  private:
    struct Cliente {
        Descriptor fd;
        bool conectado = false;
        Reloj::time_point desde;
    };

    static Cliente conectar_sin_esperar(int port) {
        Cliente cliente{
            Descriptor(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)), false,
            Reloj::now()};
        sockaddr_in direccion{};
        direccion.sin_family = AF_INET;
        direccion.sin_port = htons(static_cast<uint16_t>(port));
        direccion.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        cliente.conectado = ::connect(cliente.fd.get(), reinterpret_cast<sockaddr*>(&direccion),
                                      sizeof direccion) == 0;
        return cliente;
    }

    void correr(int port, size_t cuantos, bool reconectar) {
        std::vector<Cliente> clientes;
        std::vector<pollfd> vigilados(cuantos);
        for (size_t i = 0; i < cuantos; ++i) {
            clientes.push_back(conectar_sin_esperar(port));
        }
        for (const auto fin = Reloj::now() + 10s; !parar_ && Reloj::now() < fin;) {
            for (size_t i = 0; i < cuantos; ++i) {
                Cliente& c = clientes[i];
                if (reconectar &&
                    (!c.fd.valid() || (!c.conectado && Reloj::now() - c.desde > 50ms))) {
                    c = conectar_sin_esperar(port);
                }
                // A negative fd is skipped by poll().
                vigilados[i] = {c.fd.get(), static_cast<short>(c.conectado ? POLLIN : POLLOUT), 0};
            }
            if (::poll(vigilados.data(), vigilados.size(), 10) <= 0) {
                continue;
            }
            for (size_t i = 0; i < cuantos; ++i) {
                Cliente& c = clientes[i];
                if (vigilados[i].revents == POLLOUT) {
                    c.conectado = true;
                } else if (vigilados[i].revents != 0) {  // closed by the server, or refused
                    c.fd.reset();
                    c.conectado = false;
                    ++soltados_;
                }
            }
        }
    }

    std::atomic<bool> parar_{false};
    std::atomic<size_t> soltados_{0};
    std::thread hilo_;
};

// The time that a second start takes to be answered; no value when it is not answered.
std::optional<std::chrono::milliseconds> tiempo_de_show(int port) {
    const auto inicio = Reloj::now();
    if (!activate_existing_instance("127.0.0.1", port, 1.0)) {
        return std::nullopt;
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(Reloj::now() - inicio);
}

TEST(Guardia, PrimeraCopiaContestaOkYElAvisoSeTomaUnaVez) {
    SingleInstance guardia("127.0.0.1", 0);
    ASSERT_TRUE(guardia.is_primary());
    ASSERT_GT(guardia.port(), 0);
    EXPECT_FALSE(guardia.poll_activation());

    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(activate_existing_instance("127.0.0.1", guardia.port()));
    }
    EXPECT_TRUE(guardia.poll_activation());
    EXPECT_FALSE(guardia.poll_activation());

    const Descriptor cliente = conectar(guardia.port());
    ASSERT_EQ(::send(cliente.get(), "SHOW", 4, 0), 4);
    EXPECT_EQ(respuesta(cliente.get()), "OK");  // and the server closes the connection
    EXPECT_TRUE(guardia.poll_activation());
}

TEST(Guardia, CualquierOtraPeticionQuedaSinRespuesta) {
    SingleInstance guardia("127.0.0.1", 0);
    ASSERT_TRUE(guardia.is_primary());
    for (const std::string peticion : {"SHOW\n", "show", "SHO", "SHOWSHOW", "", "OK"}) {
        SCOPED_TRACE("peticion: '" + peticion + "'");
        Descriptor cliente = conectar(guardia.port());
        if (peticion.empty()) {
            ::shutdown(cliente.get(), SHUT_WR);  // connects and hangs up without a byte
        } else {
            ASSERT_EQ(::send(cliente.get(), peticion.data(), peticion.size(), 0),
                      static_cast<ssize_t>(peticion.size()));
        }
        EXPECT_EQ(respuesta(cliente.get()), "");  // closed, nothing sent back
    }
    EXPECT_FALSE(guardia.poll_activation());

    // A connection torn down with a reset only ends that connection; the server goes on.
    {
        const Descriptor cortada = conectar(guardia.port());
        const linger sin_espera{1, 0};
        ::setsockopt(cortada.get(), SOL_SOCKET, SO_LINGER, &sin_espera, sizeof sin_espera);
    }
    EXPECT_TRUE(activate_existing_instance("127.0.0.1", guardia.port()));
    EXPECT_TRUE(guardia.poll_activation());
}

TEST(Guardia, UnClienteMudoNoDetieneAlSiguiente) {
    SingleInstance guardia("127.0.0.1", 0);
    ASSERT_TRUE(guardia.is_primary());
    const Descriptor mudo = conectar(guardia.port());

    const auto inicio = Reloj::now();
    EXPECT_TRUE(activate_existing_instance("127.0.0.1", guardia.port(), 1.0));
    EXPECT_LT(Reloj::now() - inicio, 500ms);
    EXPECT_TRUE(guardia.poll_activation());

    // The silent one is dropped after its own second, unanswered.
    EXPECT_EQ(respuesta(mudo.get(), 3s), "");
}

TEST(Guardia, DoscientosClientesMudosQueReconectanNoRetrasanUnShow) {
    SingleInstance guardia("127.0.0.1", 0);
    ASSERT_TRUE(guardia.is_primary());
    const Enjambre enjambre(guardia.port(), 200, true);
    std::this_thread::sleep_for(300ms);  // the swarm fills the server's table first

    // Spread over more than the 1 s each silent connection may hold, so that the second starts
    // also meet the moments when the swarm is dropped and reconnects.
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const auto tardo = tiempo_de_show(guardia.port());
        ASSERT_TRUE(tardo.has_value());
        EXPECT_LT(*tardo, 200ms);
        std::this_thread::sleep_for(250ms);
    }
    EXPECT_TRUE(guardia.poll_activation());
    EXPECT_GT(enjambre.soltados(), 0u);  // the silent ones were dropped after their second
}

TEST(Guardia, ConLaTablaLlenaSeSueltaAlMudoMasAntiguo) {
    SingleInstance guardia("127.0.0.1", 0);
    ASSERT_TRUE(guardia.is_primary());
    // More silent connections than the server holds at once, none of which reconnects.
    const Enjambre enjambre(guardia.port(), 400, false);
    std::this_thread::sleep_for(300ms);

    const auto tardo = tiempo_de_show(guardia.port());
    ASSERT_TRUE(tardo.has_value());
    EXPECT_LT(*tardo, 200ms);
    EXPECT_TRUE(guardia.poll_activation());
    // Room was made by dropping silent ones, well before their own second ran out.
    EXPECT_GE(enjambre.soltados(), 400u - 256u);
}

TEST(Guardia, SegundaGuardiaEnElMismoPuertoEsSecundaria) {
    SingleInstance primera("127.0.0.1", 0);
    ASSERT_TRUE(primera.is_primary());
    SingleInstance segunda("127.0.0.1", primera.port());
    EXPECT_FALSE(segunda.is_primary());
    EXPECT_EQ(segunda.port(), primera.port());
    EXPECT_FALSE(segunda.poll_activation());

    segunda.close();  // a secondary has nothing to stop
    segunda.close();
    EXPECT_TRUE(activate_existing_instance("127.0.0.1", primera.port()));
}

TEST(Guardia, CerrarLiberaElPuertoYSePuedeRepetir) {
    SingleInstance guardia("127.0.0.1", 0);
    ASSERT_TRUE(guardia.is_primary());
    const int port = guardia.port();
    // An answered request leaves the server's side of that connection in TIME_WAIT; the next
    // first copy must still get the port.
    ASSERT_TRUE(activate_existing_instance("127.0.0.1", port));

    const auto inicio = Reloj::now();
    guardia.close();
    EXPECT_LT(Reloj::now() - inicio, 1s);
    guardia.close();

    EXPECT_FALSE(activate_existing_instance("127.0.0.1", port));
    SingleInstance siguiente("127.0.0.1", port);
    EXPECT_TRUE(siguiente.is_primary());
    EXPECT_EQ(siguiente.port(), port);
}

TEST(Guardia, DireccionOPuertoInvalidosDanUnaCopiaSecundaria) {
    for (const auto& [host, port] :
         {std::pair{"no es una direccion", 0}, {"127.0.0.1", -1}, {"127.0.0.1", 70000}}) {
        SingleInstance guardia(host, port);
        EXPECT_FALSE(guardia.is_primary()) << host << ":" << port;
        EXPECT_EQ(guardia.port(), port);
    }
}

TEST(Cliente, SinNadieEscuchandoFallaEnseguida) {
    int port = 0;
    {
        SingleInstance libre("127.0.0.1", 0);  // a port known to be free once it is closed
        port = libre.port();
    }
    const auto inicio = Reloj::now();
    EXPECT_FALSE(activate_existing_instance("127.0.0.1", port));
    EXPECT_LT(Reloj::now() - inicio, 200ms);
}

TEST(Cliente, UnServidorQueNuncaContestaAgotaElTiempo) {
    const Mudo mudo;
    EXPECT_FALSE(SingleInstance("127.0.0.1", mudo.port).is_primary());  // another program's port

    const auto inicio = Reloj::now();
    EXPECT_FALSE(activate_existing_instance("127.0.0.1", mudo.port, 1.0));
    const auto tardo = Reloj::now() - inicio;
    EXPECT_GE(tardo, 900ms);
    EXPECT_LT(tardo, 2s);

    EXPECT_FALSE(activate_existing_instance("127.0.0.1", mudo.port, 0.0));
}

}  // namespace
