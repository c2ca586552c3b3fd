#pragma once
// ZIP archives written front to back, the container of the XLSX workbooks: deflated entries with
// their CRC-32, UTF-8 names and the time they were written, then the central directory. Sizes
// beyond what the plain ZIP format holds (4 GiB, 65535 entries) are refused rather than written
// wrong. Failures throw std::runtime_error with the reason.

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct z_stream_s;

namespace logica {

// Compression level of every entry. On a workbook's XML level 2 is as fast as level 1 and 4%
// smaller; the default level 6 takes three times as long for a file 13% smaller.
inline constexpr int NIVEL_ZIP = 2;

// A raw deflate stream (no zlib or gzip wrapper), as ZIP entries hold them.
class Deflador {
  public:
    explicit Deflador(int nivel = NIVEL_ZIP);
    ~Deflador();
    Deflador(const Deflador&) = delete;
    Deflador& operator=(const Deflador&) = delete;

    // Compresses `datos` onto the end of `salida`. Z_NO_FLUSH leaves the stream open; Z_SYNC_FLUSH
    // ends what was given on a byte boundary, leaving the stream open too, so that another
    // stream's blocks can follow it in the same entry; Z_FINISH ends the stream with its final
    // block, and the next call starts a new one.
    void comprimir(std::string_view datos, int vaciado, std::string& salida);
    // Forgets the stream so far: the next call starts a new one, with no history.
    void reiniciar();

  private:
    std::unique_ptr<z_stream_s> flujo_;
};

// CRC-32 of `datos` following `crc` (0 to start).
std::uint32_t crc32_de(std::uint32_t crc, std::string_view datos);
// CRC-32 of two pieces one after the other, from each one's CRC and the second's length.
std::uint32_t crc32_seguidos(std::uint32_t primero, std::uint32_t segundo, std::uint64_t largo);

class ZipEscritor {
  public:
    // Creates or empties `ruta`. Every entry carries the local time `hora`.
    ZipEscritor(const std::filesystem::path& ruta, std::time_t hora);
    ~ZipEscritor();
    ZipEscritor(const ZipEscritor&) = delete;
    ZipEscritor& operator=(const ZipEscritor&) = delete;

    // A whole entry, deflated here.
    void entrada(std::string_view nombre, std::string_view contenido);

    // An entry whose deflated data the caller gives in pieces with escribir(): `crc` and
    // `tamano` are those of the uncompressed content, `comprimido` the sum of the pieces.
    void abrir_entrada(std::string_view nombre, std::uint32_t crc, std::uint64_t tamano,
                       std::uint64_t comprimido);
    void escribir(std::string_view datos);

    // Writes the central directory and closes the file, checking that everything reached it.
    void terminar();

  private:
    struct Entrada {
        std::string nombre;
        std::uint32_t crc;
        std::uint32_t tamano;
        std::uint32_t comprimido;
        std::uint32_t posicion;
    };
    struct CerrarArchivo {
        void operator()(std::FILE* archivo) const { std::fclose(archivo); }
    };

    void bytes(std::string_view datos);
    // The fields that an entry's local header and its central directory record share, from
    // the version needed to extract up to the name's length.
    void describir(std::string& s, const Entrada& e) const;
    void cerrar_entrada();

    std::unique_ptr<std::FILE, CerrarArchivo> archivo_;
    std::string ruta_;
    std::uint16_t hora_dos_ = 0;
    std::uint16_t fecha_dos_ = 0;
    std::uint64_t posicion_ = 0;
    std::vector<Entrada> entradas_;
    std::uint64_t pendiente_ = 0;  // deflated bytes the open entry still expects
    Deflador deflador_;
    std::string comprimido_;
};

}  // namespace logica
