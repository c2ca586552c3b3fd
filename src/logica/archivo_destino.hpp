#pragma once
// Documents the program writes for the user (backups, reports) go first to a temporary file in
// the target's own folder and replace the target only once complete, so a failed write never
// leaves a half-written file where a good one stood.

#include <filesystem>
#include <string_view>

namespace logica {

class ArchivoDestino {
  public:
    // Creates an empty temporary file beside `destino`. Throws std::system_error when the folder
    // cannot take it.
    explicit ArchivoDestino(std::filesystem::path destino);
    // Removes the temporary file unless it was confirmed.
    ~ArchivoDestino();
    ArchivoDestino(const ArchivoDestino&) = delete;
    ArchivoDestino& operator=(const ArchivoDestino&) = delete;

    // Where the writer puts the document.
    const std::filesystem::path& temporal() const { return temporal_; }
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

}  // namespace logica
