#pragma once
// Sole owner of one of the guard's sockets (or of the wake-up channel's ends): closed when the
// owner goes.

#include <cstdint>
#include <utility>

namespace single_instance {

#ifdef _WIN32
using Nativo = std::uintptr_t;  // a SOCKET
inline constexpr Nativo NATIVO_INVALIDO = ~Nativo{0};
#else
using Nativo = int;  // a file descriptor
inline constexpr Nativo NATIVO_INVALIDO = -1;
#endif

// close() or closesocket(), as the system wants.
void cerrar_nativo(Nativo descriptor);

class Descriptor {
  public:
    Descriptor() = default;
    explicit Descriptor(Nativo fd) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, NATIVO_INVALIDO)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            reset(std::exchange(other.fd_, NATIVO_INVALIDO));
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    Nativo get() const { return fd_; }
    bool valid() const { return fd_ != NATIVO_INVALIDO; }
    void reset(Nativo fd = NATIVO_INVALIDO) {
        if (valid()) {
            cerrar_nativo(fd_);
        }
        fd_ = fd;
    }

  private:
    Nativo fd_ = NATIVO_INVALIDO;
};

}  // namespace single_instance
