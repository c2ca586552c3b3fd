#pragma once
// Files the program writes whole (backups, reports, the preferences file, the autostart entry)
// go first to a temporary file in the target's own folder and replace the target only once
// complete, so a failed write never leaves a half-written file where a good one stood.
//
// The temporary file gets a fresh unpredictable name and is created exclusively, never through
// an existing name or a symbolic link: a link planted in the folder cannot make the program
// write into another file, nor turn the target into a link. Its name shows whose it is
// (".{target}.{16 hex digits}.fondara-tmp"), so the ones a killed program left behind are
// recognised and removed by the next write to that folder once they are a day old.

#include <chrono>
#include <filesystem>
#include <string_view>

namespace logica {

// How old a leftover temporary file must be before a later write removes it: older than any
// write still running.
inline constexpr std::chrono::hours EDAD_TEMPORAL_ABANDONADO{24};

class ArchivoDestino {
  public:
    // Removes this program's stale temporary files from the folder of `destino`, then creates
    // an empty temporary file there. Throws std::system_error when the folder cannot take it.
    explicit ArchivoDestino(std::filesystem::path destino);
    // Removes the temporary file unless it was confirmed.
    ~ArchivoDestino();
    ArchivoDestino(const ArchivoDestino&) = delete;
    ArchivoDestino& operator=(const ArchivoDestino&) = delete;

    // Where the writer puts the document; writers that open it by name write over it in place.
    const std::filesystem::path& temporal() const { return temporal_; }
    // The temporary file, open for writing, for writers that take a descriptor.
    int descriptor() const { return fd_; }
    // Flushes the temporary file to disk and renames it over the target. Throws
    // std::system_error on failure (the target is then as it was).
    void confirmar();

  private:
    std::filesystem::path destino_;
    std::filesystem::path temporal_;
    int fd_ = -1;
    bool confirmado_ = false;
};

// True when `nombre` is the name of a temporary file an ArchivoDestino creates.
bool es_temporal_de_fondara(std::string_view nombre);

// Writes `contenido` as the whole new content of `destino`, through an ArchivoDestino.
void escribir_archivo_completo(const std::filesystem::path& destino, std::string_view contenido);

}  // namespace logica
