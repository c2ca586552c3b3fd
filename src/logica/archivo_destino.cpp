#include "logica/archivo_destino.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>

namespace logica {
namespace {

std::atomic<unsigned> contador{0};

[[noreturn]] void fallar(const std::string& que) {
    throw std::system_error(errno, std::generic_category(), que);
}

// Closes the descriptor on every path.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

}  // namespace

ArchivoDestino::ArchivoDestino(std::filesystem::path destino) : destino_(std::move(destino)) {
    std::filesystem::path carpeta = destino_.parent_path();
    std::string base = "." + destino_.filename().string() + "." + std::to_string(::getpid()) + ".";
    for (int intento = 0;; ++intento) {
        temporal_ = carpeta / (base + std::to_string(contador++) + ".tmp");
        // The mode lets the umask decide, as for any file the user creates.
        Descriptor d{::open(temporal_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)};
        if (d.fd >= 0) {
            return;
        }
        if (errno != EEXIST || intento > 100) {
            fallar(destino_.string());
        }
    }
}

ArchivoDestino::~ArchivoDestino() {
    if (!confirmado_) {
        std::error_code ignorado;
        std::filesystem::remove(temporal_, ignorado);
    }
}

void ArchivoDestino::confirmar() {
    {
        Descriptor d{::open(temporal_.c_str(), O_RDONLY | O_CLOEXEC)};
        if (d.fd < 0 || ::fsync(d.fd) != 0) {
            fallar(destino_.string());
        }
    }
    if (::rename(temporal_.c_str(), destino_.c_str()) != 0) {
        fallar(destino_.string());
    }
    confirmado_ = true;
}

void escribir_archivo_completo(const std::filesystem::path& destino, std::string_view contenido) {
    ArchivoDestino archivo(destino);
    {
        Descriptor d{::open(archivo.temporal().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC)};
        if (d.fd < 0) {
            fallar(destino.string());
        }
        while (!contenido.empty()) {
            ssize_t escritos = ::write(d.fd, contenido.data(), contenido.size());
            if (escritos < 0) {
                if (errno == EINTR) {
                    continue;
                }
                fallar(destino.string());
            }
            contenido.remove_prefix(static_cast<std::size_t>(escritos));
        }
    }
    archivo.confirmar();
}

}  // namespace logica
