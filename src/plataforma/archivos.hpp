#pragma once
// The few file and process services whose calls differ between systems: files created
// exclusively, flushed to disk and renamed over others in one step, the running executable, the
// user's roaming configuration folder, the local time, and paths in the UTF-8 the rest of the
// program speaks.
//
// Every function here throws std::system_error on failure unless it says otherwise.

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace plataforma {

// Paths as UTF-8 text and back. The program keeps text in UTF-8; on Windows the narrow forms of
// std::filesystem::path are not UTF-8, so every conversion between a path and text (a name the
// user typed or chose, a C library's char* argument, a message) goes through these two.
std::filesystem::path ruta_utf8(std::string_view texto);
std::string texto_ruta(const std::filesystem::path& ruta);

// An open file that nobody else made: owns the system's handle and closes it when it goes.
class ArchivoNuevo {
  public:
    // Creates `ruta`, which must not exist; a link of any kind at that name is refused too
    // (std::errc::file_exists), so the file written is always the one created here.
    explicit ArchivoNuevo(const std::filesystem::path& ruta);
    ~ArchivoNuevo();
    ArchivoNuevo(const ArchivoNuevo&) = delete;
    ArchivoNuevo& operator=(const ArchivoNuevo&) = delete;

    void escribir(std::string_view datos);
    // Flushes what was written to the disk and closes the file.
    void cerrar_sincronizado();

  private:
    std::intptr_t manejador_;
};

// std::fopen for a path of any name: the system's narrow code page cannot hold every name on
// Windows, so the file is opened through its wide name there. Null with errno set on failure.
std::FILE* abrir_flujo(const std::filesystem::path& ruta, const char* modo);

// The whole content of a regular file, read without ever waiting on a FIFO or a device: no value
// when there is no such file (or no folder for it). Throws std::system_error for any other
// failure: std::errc::invalid_argument when the name is not a regular file,
// std::errc::file_too_large when it holds more than `maximo` bytes.
std::optional<std::string> leer_archivo_regular(const std::filesystem::path& ruta,
                                                std::size_t maximo);

// Flushes a file that someone else (a library given its name) wrote and closed.
void sincronizar_archivo(const std::filesystem::path& ruta);

// Renames `origen` over `destino` in one step: a reader sees the old file or the new one.
void reemplazar_con(const std::filesystem::path& origen, const std::filesystem::path& destino);

// Sixteen hexadecimal digits from the system's random source, for names nobody can guess.
std::string sufijo_aleatorio();

// The calendar time of `segundos` in the system's local time zone.
std::tm hora_local(std::time_t segundos);

// The running program's file, or an empty path when the system cannot tell.
std::filesystem::path ruta_ejecutable();

// The per-user roaming configuration folder: %APPDATA% on Windows; here $APPDATA when set,
// then $XDG_CONFIG_HOME (absolute), then ~/.config.
std::filesystem::path carpeta_configuracion_usuario();

}  // namespace plataforma
