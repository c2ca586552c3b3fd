/*
 * Serves the platform functions through POSIX calls, reporting failures as the errno value in the
 * generic category. ArchivoNuevo owns a descriptor from creation to sync. For a file written by
 * name, sincronizar_archivo has to run before reemplazar_con, so that the target's name does not
 * come to point at data still unwritten. Whole-file reads pass detalle::leer_todo a callback that
 * makes one successful read per call.
 */
#include "plataforma/archivos.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "plataforma/lectura.hpp"

namespace plataforma {
namespace {

// The number is a parameter so that a caller can save errno before a close() overwrites it.
[[noreturn]] void fallar(int numero, const std::filesystem::path& ruta) {
    throw std::system_error(numero, std::generic_category(), ruta.string());
}

// The shared header stores an intptr_t, wide enough for a Windows HANDLE; here it only ever holds
// an int, so narrowing loses nothing.
int descriptor(std::intptr_t manejador) {
    return static_cast<int>(manejador);
}

// An unset variable and an empty one both come back as "", so callers test only for empty.
std::string variable(const char* nombre) {
    const char* valor = std::getenv(nombre);
    return valor ? valor : "";
}

}  // namespace

std::filesystem::path ruta_utf8(std::string_view texto) {
    return std::filesystem::path(texto);
}

std::string texto_ruta(const std::filesystem::path& ruta) {
    return ruta.string();
}

ArchivoNuevo::ArchivoNuevo(const std::filesystem::path& ruta)
    // The mode lets the umask decide, as for any file the user creates.
    : manejador_(::open(ruta.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666)) {
    if (manejador_ < 0) {
        fallar(errno, ruta);
    }
}

ArchivoNuevo::~ArchivoNuevo() {
    // Negative after cerrar_sincronizado(), which has already closed the descriptor.
    if (manejador_ >= 0) {
        ::close(descriptor(manejador_));
    }
}

void ArchivoNuevo::escribir(std::string_view datos) {
    // write() may take less than it was offered: of 10000 bytes, 4096 taken leaves 5904 for the
    // next turn. An interrupted call took nothing and is repeated unchanged.
    while (!datos.empty()) {
        const ssize_t escritos = ::write(descriptor(manejador_), datos.data(), datos.size());
        if (escritos < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::system_error(errno, std::generic_category());
        }
        datos.remove_prefix(static_cast<std::size_t>(escritos));
    }
}

void ArchivoNuevo::cerrar_sincronizado() {
    // The member is cleared first, so that the destructor does not close the same number again,
    // even when this throws.
    const int fd = descriptor(std::exchange(manejador_, -1));
    const bool sincronizado = ::fsync(fd) == 0;
    // close() may change errno, so the value from fsync() is kept; when both fail, that first one
    // is reported.
    const int numero = errno;
    if (::close(fd) != 0 || !sincronizado) {
        throw std::system_error(sincronizado ? errno : numero, std::generic_category());
    }
}

std::FILE* abrir_flujo(const std::filesystem::path& ruta, const char* modo) {
    return std::fopen(ruta.c_str(), modo);
}

std::optional<std::string> leer_archivo_regular(const std::filesystem::path& ruta,
                                                std::size_t maximo) {
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer for ever.
    const int fd = ::open(ruta.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR means that a parent in the path is not a folder, so the file cannot exist
        // either.
        if (errno == ENOENT || errno == ENOTDIR) {
            return std::nullopt;
        }
        fallar(errno, ruta);
    }
    // Closes the descriptor on every way out, including exceptions from leer_todo.
    struct Cerrar {
        int fd;
        ~Cerrar() { ::close(fd); }
    } cerrar{fd};
    struct stat datos {};
    if (::fstat(fd, &datos) != 0) {
        fallar(errno, ruta);
    }
    // Tested on the open descriptor rather than on the name, so what is checked is what gets read.
    // A folder also opens with O_RDONLY and is turned away here.
    if (!S_ISREG(datos.st_mode)) {
        fallar(EINVAL, ruta);
    }
    // The size is only a first guess. Files under /proc report 0: the buffer then starts at 1
    // byte, grows to 8192 and reading goes on until read() returns 0.
    return detalle::leer_todo(static_cast<std::size_t>(datos.st_size), maximo, ruta,
                              [&](char* destino, std::size_t cuanto) {
                                  for (;;) {
                                      const ssize_t leidos = ::read(fd, destino, cuanto);
                                      if (leidos >= 0) {
                                          return static_cast<std::size_t>(leidos);
                                      }
                                      // An interrupted read is retried here, since returning 0
                                      // would be taken as the end of the file.
                                      if (errno != EINTR) {
                                          fallar(errno, ruta);
                                      }
                                  }
                              });
}

void sincronizar_archivo(const std::filesystem::path& ruta) {
    // A read-only descriptor is enough: fsync() flushes the file's pending data whichever
    // descriptor wrote it. A link at this name makes open() fail.
    const int fd = ::open(ruta.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        fallar(errno, ruta);
    }
    const bool sincronizado = ::fsync(fd) == 0;
    const int numero = errno;
    ::close(fd);
    if (!sincronizado) {
        fallar(numero, ruta);
    }
}

void reemplazar_con(const std::filesystem::path& origen, const std::filesystem::path& destino) {
    // rename() works only within one filesystem, hence temporary files in the target's own folder.
    if (::rename(origen.c_str(), destino.c_str()) != 0) {
        fallar(errno, destino);
    }
}

std::tm hora_local(std::time_t segundos) {
    std::tm local{};
    localtime_r(&segundos, &local);
    return local;
}

std::filesystem::path ruta_ejecutable() {
    // The error_code overload keeps a missing /proc from throwing.
    std::error_code error;
    auto ruta = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : ruta;
}

std::filesystem::path carpeta_configuracion_usuario() {
    if (std::string appdata = variable("APPDATA"); !appdata.empty()) {
        return appdata;
    }
    // A relative value is ignored: "conf" falls through to the home folder, "/home/u/conf" is
    // used.
    if (std::string xdg = variable("XDG_CONFIG_HOME"); !xdg.empty() && xdg.front() == '/') {
        return xdg;
    }
    std::string casa = variable("HOME");
    if (casa.empty()) {
        if (const passwd* usuario = getpwuid(getuid())) {
            casa = usuario->pw_dir;
        }
    }
    return std::filesystem::path(casa) / ".config";
}

}  // namespace plataforma
