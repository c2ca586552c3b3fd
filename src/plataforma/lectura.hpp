#pragma once
// The reading loop shared by the platforms' whole-file readers.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace plataforma::detalle {

// Reads into the buffer it is given up to the size it is given; answers the bytes read, 0 at
// the end of the file. Throws on failure.
using LeerBloque = std::function<std::size_t(char*, std::size_t)>;

// A whole file read through `leer` into one string sized from `previsto` (the size the file
// reported) up front, so that a large file takes a few calls and no copies. A file that grew
// meanwhile is still read to its end. Throws std::system_error (std::errc::file_too_large,
// naming `ruta`) once more than `maximo` bytes have come.
std::string leer_todo(std::size_t previsto, std::size_t maximo, const std::filesystem::path& ruta,
                      const LeerBloque& leer);

// The most one read call is asked for: both systems take a 32-bit count.
inline constexpr std::size_t kBloqueMaximo = std::size_t{1} << 30;

}  // namespace plataforma::detalle
