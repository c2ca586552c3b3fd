#include "plataforma/archivo_destino.hpp"

#include <system_error>

#include "plataforma/archivos.hpp"

namespace plataforma {

ArchivoDestino::ArchivoDestino(std::filesystem::path destino) : destino_(std::move(destino)) {
    const std::filesystem::path carpeta = destino_.parent_path();
    const std::string base = "." + texto_ruta(destino_.filename()) + ".fondara-";
    for (int intento = 0;; ++intento) {
        temporal_ = carpeta / ruta_utf8(base + sufijo_aleatorio() + ".tmp");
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
