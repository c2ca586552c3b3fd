#include "plataforma/archivo_destino.hpp"

#include <algorithm>
#include <string>
#include <system_error>

#include "plataforma/archivos.hpp"

namespace plataforma {
namespace {

constexpr std::string_view PREFIJO = ".fondara-";
constexpr std::string_view SUFIJO = ".tmp";
constexpr std::size_t CIFRAS = 16;

// Leftovers of writes that were killed: our temporary files, regular files only, a day old.
void quitar_abandonados(const std::filesystem::path& carpeta) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator it(carpeta.empty() ? fs::path(".") : carpeta, error);
    const auto limite = fs::file_time_type::clock::now() - EDAD_TEMPORAL_ABANDONADO;
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        if (!es_temporal_de_fondara(texto_ruta(it->path().filename()))) {
            continue;
        }
        std::error_code fallo;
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
    if (nombre.size() < CIFRAS + PREFIJO.size() + 1) {
        return false;
    }
    const std::string_view cifras = nombre.substr(nombre.size() - CIFRAS);
    nombre.remove_suffix(CIFRAS);
    return nombre.ends_with(PREFIJO) && std::all_of(cifras.begin(), cifras.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

ArchivoDestino::ArchivoDestino(std::filesystem::path destino) : destino_(std::move(destino)) {
    const std::filesystem::path carpeta = destino_.parent_path();
    quitar_abandonados(carpeta);
    const std::string base = "." + texto_ruta(destino_.filename()) + std::string(PREFIJO);
    for (int intento = 0;; ++intento) {
        temporal_ = carpeta / ruta_utf8(base + sufijo_aleatorio() + std::string(SUFIJO));
        try {
            ArchivoNuevo creado(temporal_);  // closed at once: writers open it by name
            return;
        } catch (const std::system_error& error) {
            // A clash of sixteen random digits is all but impossible; anything else is final.
            if (error.code() != std::errc::file_exists || intento >= 3) {
                throw std::system_error(error.code(), texto_ruta(destino_));
            }
        }
    }
}

ArchivoDestino::~ArchivoDestino() {
    if (!confirmado_) {
        std::error_code ignorado;
        std::filesystem::remove(temporal_, ignorado);
    }
}

void ArchivoDestino::escribir(std::string_view contenido) {
    // The empty file made above is ours: it is replaced by a new one under the same name.
    std::filesystem::remove(temporal_);
    ArchivoNuevo archivo(temporal_);
    archivo.escribir(contenido);
    archivo.cerrar_sincronizado();
}

void ArchivoDestino::confirmar() {
    try {
        sincronizar_archivo(temporal_);
        reemplazar_con(temporal_, destino_);
    } catch (const std::system_error& error) {
        throw std::system_error(error.code(), texto_ruta(destino_));
    }
    confirmado_ = true;
}

void escribir_archivo_completo(const std::filesystem::path& destino, std::string_view contenido) {
    ArchivoDestino archivo(destino);
    archivo.escribir(contenido);
    archivo.confirmar();
}

}  // namespace plataforma
