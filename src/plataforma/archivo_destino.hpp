#pragma once
// Files the program writes for the user (backups, reports, settings) go first to a temporary
// file in the target's own folder and replace the target only once complete, so a failed write
// never leaves a half-written file where a good one stood.
//
// The temporary file is ".{name}.fondara-{random}.tmp": created exclusively under a name nobody
// can guess, so no file or link planted beforehand is ever written through.

#include <filesystem>
#include <string_view>

namespace plataforma {

class ArchivoDestino {
  public:
    // Creates an empty temporary file beside `destino`. Throws std::system_error when the folder
    // cannot take it.
    explicit ArchivoDestino(std::filesystem::path destino);
    // Removes the temporary file unless it was confirmed.
    ~ArchivoDestino();
    ArchivoDestino(const ArchivoDestino&) = delete;
    ArchivoDestino& operator=(const ArchivoDestino&) = delete;

    // Where a writer that opens files by name puts the document.
    const std::filesystem::path& temporal() const { return temporal_; }
    // Writes `contenido` as the temporary file's whole content.
    void escribir(std::string_view contenido);
    // Flushes the temporary file to disk and renames it over the target. Throws
    // std::system_error on failure (the target is then as it was).
    void confirmar();

  private:
    std::filesystem::path destino_;
    std::filesystem::path temporal_;
    bool confirmado_ = false;
};

// Writes `contenido` as the whole new content of `destino`, through an ArchivoDestino.
void escribir_archivo_completo(const std::filesystem::path& destino, std::string_view contenido);

}  // namespace plataforma
