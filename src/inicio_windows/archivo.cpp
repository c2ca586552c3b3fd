#include "inicio_windows/archivo.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace inicio_windows {
namespace {

[[noreturn]] void fallar(int numero) {
    throw std::system_error(numero, std::generic_category());
}

void escribir_todo(int fd, const std::string& texto) {
    const char* resto = texto.data();
    std::size_t quedan = texto.size();
    while (quedan > 0) {
        ssize_t escritos = ::write(fd, resto, quedan);
        if (escritos < 0) {
            if (errno == EINTR) {
                continue;
            }
            fallar(errno);
        }
        resto += escritos;
        quedan -= static_cast<std::size_t>(escritos);
    }
}

}  // namespace

void reemplazar_archivo(const std::filesystem::path& ruta, const std::string& texto) {
    std::filesystem::create_directories(ruta.parent_path());
    std::filesystem::path temporal = ruta;
    temporal.replace_extension(".tmp");
    int fd = ::open(temporal.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        fallar(errno);
    }
    try {
        escribir_todo(fd, texto);
        if (::fsync(fd) != 0) {
            fallar(errno);
        }
    } catch (...) {
        ::close(fd);
        ::unlink(temporal.c_str());
        throw;
    }
    if (::close(fd) != 0 || ::rename(temporal.c_str(), ruta.c_str()) != 0) {
        int numero = errno;
        ::unlink(temporal.c_str());
        fallar(numero);
    }
}

}  // namespace inicio_windows
