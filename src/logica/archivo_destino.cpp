/*
 * Replaces a file by filling a temporary one in the same folder and renaming it over the target.
 * Constructing an ArchivoDestino clears old leftovers and creates the temporary file; the writer
 * then fills it, and confirmar must come last. Without that call the destructor deletes the
 * temporary file and the target stays as it was. es_temporal_de_fondara recognises the names the
 * constructor builds, so a change to the pattern must be made in both.
 */
#include "logica/archivo_destino.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <string>
#include <system_error>

namespace logica {
namespace {

constexpr std::string_view SUFIJO = ".fondara-tmp";
constexpr std::size_t CIFRAS = 16;
// Bytes of the target's name kept in the temporary one, so the whole stays below any file
// system's limit of 255.
constexpr std::size_t LARGO_NOMBRE = 100;

[[noreturn]] void fallar(const std::string& que) {
    // Reads errno, so it has to follow the failed call with nothing in between that could change
    // it.
    throw std::system_error(errno, std::generic_category(), que);
}

std::string cifras_al_azar() {
    static constexpr char HEX[] = "0123456789abcdef";
    std::random_device azar;
    std::uniform_int_distribution<int> cifra(0, 15);
    std::string texto;
    for (std::size_t i = 0; i < CIFRAS; ++i) {
        texto += HEX[cifra(azar)];
    }
    return texto;
}

// The start of the target's name, cut at a character boundary.
std::string nombre_corto(const std::filesystem::path& destino) {
    std::string nombre = destino.filename().string();
    if (nombre.size() > LARGO_NOMBRE) {
        std::size_t corte = LARGO_NOMBRE;
        // Bytes of the form 10xxxxxx continue a UTF-8 character. If byte 100 is the second half of
        // one that starts at 99, the cut moves back to 99.
        while (corte > 0 && (static_cast<unsigned char>(nombre[corte]) & 0xC0) == 0x80) {
            --corte;
        }
        nombre.resize(corte);
    }
    return nombre;
}

// Leftovers of writes that were killed: our temporary files, regular files only, a day old.
void quitar_abandonados(const std::filesystem::path& carpeta) {
    namespace fs = std::filesystem;
    std::error_code error;
    // An empty parent path stands for the current folder. Errors end the clean-up quietly, as it
    // must not stop the write itself.
    fs::directory_iterator it(carpeta.empty() ? "." : carpeta, error);
    const auto limite = fs::file_time_type::clock::now() - EDAD_TEMPORAL_ABANDONADO;
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        if (!es_temporal_de_fondara(it->path().filename().string())) {
            continue;
        }
        std::error_code fallo;
        // symlink_status does not follow links, so a link with a matching name is left alone.
        const bool regular = it->symlink_status(fallo).type() == fs::file_type::regular;
        const auto escrito = it->last_write_time(fallo);
        if (!fallo && regular && escrito < limite) {
            fs::remove(it->path(), fallo);
        }
    }
}

}  // namespace

bool es_temporal_de_fondara(std::string_view nombre) {
    if (!nombre.starts_with('.') || !nombre.ends_with(SUFIJO)) {
        return false;
    }
    nombre.remove_suffix(SUFIJO.size());
    // Shortest form: two dots and the digits, 18 characters. The check also keeps the index below
    // in range, since ".fondara-tmp" alone passes the first test and is empty by now.
    if (nombre.size() < CIFRAS + 2) {
        return false;
    }
    std::string_view cifras = nombre.substr(nombre.size() - CIFRAS);
    return nombre[nombre.size() - CIFRAS - 1] == '.' &&
           std::all_of(cifras.begin(), cifras.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

ArchivoDestino::ArchivoDestino(std::filesystem::path destino) : destino_(std::move(destino)) {
    std::filesystem::path carpeta = destino_.parent_path();
    quitar_abandonados(carpeta);
    const std::string base = "." + nombre_corto(destino_) + ".";
    for (int intento = 0;; ++intento) {
        temporal_ = carpeta / (base + cifras_al_azar() + std::string(SUFIJO));
        // The mode lets the umask decide, as for any file the user creates.
        fd_ = ::open(temporal_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            return;
        }
        // Only a name already taken is worth another draw; the 102nd clash in a row gives up.
        if (errno != EEXIST || intento > 100) {
            fallar(destino_.string());
        }
    }
}

ArchivoDestino::~ArchivoDestino() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (!confirmado_) {
        ::unlink(temporal_.c_str());
    }
}

void ArchivoDestino::confirmar() {
    if (::fsync(fd_) != 0) {
        fallar(destino_.string());
    }
    int fd = fd_;
    // Cleared before closing, so the destructor does not close the descriptor again if a step
    // below throws.
    fd_ = -1;
    // The rename is tried only after a clean close, and `confirmado_` is set only after the
    // rename, so a failure still gets the temporary file deleted.
    if (::close(fd) != 0 || ::rename(temporal_.c_str(), destino_.c_str()) != 0) {
        fallar(destino_.string());
    }
    confirmado_ = true;
}

void escribir_archivo_completo(const std::filesystem::path& destino, std::string_view contenido) {
    ArchivoDestino archivo(destino);
    while (!contenido.empty()) {
        // write may take fewer bytes than offered: if 4 of 10 go out, the remaining 6 are offered
        // next. An interrupted call wrote nothing and is repeated unchanged.
        ssize_t escritos = ::write(archivo.descriptor(), contenido.data(), contenido.size());
        if (escritos < 0) {
            if (errno == EINTR) {
                continue;
            }
            fallar(destino.string());
        }
        contenido.remove_prefix(static_cast<std::size_t>(escritos));
    }
    archivo.confirmar();
}

}  // namespace logica
