#pragma once
// Replacing a small file whole: the text goes to an exclusively created temporary file beside
// it, is flushed to disk and renamed onto the file in one step, so a reader sees the old file or
// the new one, never half of one. The temporary file does not outlive a failure.

#include <filesystem>
#include <string>

namespace inicio_windows {

// Creates the folder when missing. Throws std::system_error on failure.
void reemplazar_archivo(const std::filesystem::path& ruta, const std::string& texto);

}  // namespace inicio_windows
