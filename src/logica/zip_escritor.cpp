/*
 * Compresses data and writes a ZIP archive in one forward pass. A header carries its entry's CRC
 * and sizes, so these must be known before the entry's bytes go out. Either one call compresses a
 * whole content, or the caller announces an already compressed entry and sends its bytes in
 * pieces. The writer tracks the file offset, the bytes still owed to the open entry and the list
 * of entries, from which the closing call builds the central directory. An entry must be complete
 * before the next one or the close.
 */
#include "logica/zip_escritor.hpp"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "plataforma/archivos.hpp"

namespace logica {
namespace {

constexpr std::uint64_t MAXIMO_32 = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t MAXIMO_ENTRADAS = 0xFFFF;
// zlib counts in unsigned int: longer pieces go in slices.
constexpr std::size_t TROZO_ZLIB = std::size_t{1} << 30;
// Version 2.0, the first with deflate; bit 11 of the flags: the name is UTF-8.
constexpr std::uint16_t VERSION_ZIP = 20;
constexpr std::uint16_t NOMBRE_UTF8 = 0x0800;

// Low byte first whatever the machine's byte order, as ZIP requires: 0x0800 goes out as 00 08.
void poner16(std::string& s, std::uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}

void poner32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

bool ascii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return (c & 0x80) == 0; });
}

[[noreturn]] void fallo_de_tamano() {
    throw std::runtime_error(
        "El libro es demasiado grande para el formato ZIP (4 GiB o 65535 partes como mucho).");
}

}  // namespace

// make_unique zeroes the z_stream, and its null allocator fields tell zlib to use its own
// allocators.
Deflador::Deflador(int nivel) : flujo_(std::make_unique<z_stream>()) {
    // Negative window bits: a raw stream. Memory level 8 is zlib's default.
    if (deflateInit2(flujo_.get(), nivel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("No hay memoria para comprimir el libro.");
    }
}

Deflador::~Deflador() {
    deflateEnd(flujo_.get());
}

// Appends to `salida`. The flush mode goes only with the last slice; Z_FINISH ends the stream and
// resets it for a new one, while with other modes the state carries over to the next call.
void Deflador::comprimir(std::string_view datos, int vaciado, std::string& salida) {
    z_stream& z = *flujo_;
    // The body runs once even for empty data, because a flush or Z_FINISH may still have output to
    // put out.
    do {
        const std::size_t trozo = std::min(datos.size(), TROZO_ZLIB);
        const int este = trozo == datos.size() ? vaciado : Z_NO_FLUSH;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(datos.data()));
        z.avail_in = static_cast<uInt>(trozo);
        datos.remove_prefix(trozo);
        // deflateBound covers the whole piece and the flush's marker; more room only when a
        // stream with pending data asks for it.
        std::size_t margen = deflateBound(&z, static_cast<uLong>(trozo)) + 16;
        for (;;) {
            const std::size_t antes = salida.size();
            salida.resize(antes + margen);
            z.next_out = reinterpret_cast<Bytef*>(salida.data() + antes);
            z.avail_out = static_cast<uInt>(margen);
            const int resultado = deflate(&z, este);
            salida.resize(salida.size() - z.avail_out);
            if (resultado == Z_STREAM_ERROR) {
                throw std::runtime_error("Fallo al comprimir el libro.");
            }
            if (resultado == Z_STREAM_END) {
                deflateReset(&z);
                break;
            }
            // Done when every byte went in and, for a flush, the output had room to spare.
            if (z.avail_in == 0 && (este == Z_NO_FLUSH || z.avail_out > 0)) {
                break;
            }
            margen = std::max<std::size_t>(margen, 1 << 16);
        }
    } while (!datos.empty());
}

void Deflador::reiniciar() {
    deflateReset(flujo_.get());
}

// Start with 0; passing an earlier result continues it, so the CRC of two pieces taken in turn
// equals that of both joined.
std::uint32_t crc32_de(std::uint32_t crc, std::string_view datos) {
    uLong resultado = crc;
    while (!datos.empty()) {
        const std::size_t trozo = std::min(datos.size(), TROZO_ZLIB);
        resultado = crc32(resultado, reinterpret_cast<const Bytef*>(datos.data()),
                          static_cast<uInt>(trozo));
        datos.remove_prefix(trozo);
    }
    return static_cast<std::uint32_t>(resultado);
}

std::uint32_t crc32_seguidos(std::uint32_t primero, std::uint32_t segundo, std::uint64_t largo) {
    // zlib takes the length as a long, 32 bits on Windows. Moving the first CRC past a length
    // is the same as moving it past each of its parts in turn.
    uLong crc = primero;
    // A second CRC of 0 makes crc32_combine only move the first one. 3 GiB takes two passes of 1
    // GiB and leaves 1 GiB for the final call, which brings in `segundo`.
    while (largo > TROZO_ZLIB) {
        crc = crc32_combine(crc, 0, static_cast<z_off_t>(TROZO_ZLIB));
        largo -= TROZO_ZLIB;
    }
    return static_cast<std::uint32_t>(crc32_combine(crc, segundo, static_cast<z_off_t>(largo)));
}

ZipEscritor::ZipEscritor(const std::filesystem::path& ruta, std::time_t hora)
    : ruta_(plataforma::texto_ruta(ruta)) {
    archivo_.reset(plataforma::abrir_flujo(ruta, "wb"));
    if (!archivo_) {
        throw std::runtime_error("No se pudo crear " + ruta_ + ": " + std::strerror(errno));
    }
    std::setvbuf(archivo_.get(), nullptr, _IOFBF, 1 << 18);
    // MS-DOS time: two-second steps, years from 1980.
    std::tm t = plataforma::hora_local(hora);
    if (t.tm_year < 80) {
        t = std::tm{};
        t.tm_year = 80;
        t.tm_mday = 1;
    }
    hora_dos_ = static_cast<std::uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
    // Seven bits hold the years since 1980, so later ones stop at 2107 (207 in tm_year); tm_mon
    // counts from 0, hence the + 1.
    fecha_dos_ = static_cast<std::uint16_t>(((std::min(t.tm_year, 207) - 80) << 9) |
                                            ((t.tm_mon + 1) << 5) | t.tm_mday);
}

ZipEscritor::~ZipEscritor() = default;

// The archive's writes all pass through here, which keeps posicion_ in step with the file offset
// that the entries and the directory record.
void ZipEscritor::bytes(std::string_view datos) {
    if (std::fwrite(datos.data(), 1, datos.size(), archivo_.get()) != datos.size()) {
        throw std::runtime_error("No se pudo escribir " + ruta_ + ": " + std::strerror(errno));
    }
    posicion_ += datos.size();
}

// Only a check, it writes nothing: the header already promised the size, so missing bytes cannot
// be made up here.
void ZipEscritor::cerrar_entrada() {
    if (pendiente_ != 0) {
        throw std::logic_error("Entrada del ZIP sin terminar.");
    }
}

void ZipEscritor::entrada(std::string_view nombre, std::string_view contenido) {
    comprimido_.clear();
    deflador_.comprimir(contenido, Z_FINISH, comprimido_);
    abrir_entrada(nombre, crc32_de(0, contenido), contenido.size(), comprimido_.size());
    escribir(comprimido_);
}

void ZipEscritor::abrir_entrada(std::string_view nombre, std::uint32_t crc, std::uint64_t tamano,
                                std::uint64_t comprimido) {
    cerrar_entrada();
    // Checked before the casts below would cut the values to 32 bits, and before anything of the
    // entry is written. The offset counts as well, since the directory stores it in 32 bits.
    if (tamano > MAXIMO_32 || comprimido > MAXIMO_32 || posicion_ > MAXIMO_32 ||
        entradas_.size() >= MAXIMO_ENTRADAS || nombre.size() > 0xFFFF) {
        fallo_de_tamano();
    }
    // posicion_ is taken here, before the header moves it: the directory must point at the header,
    // not at the data.
    Entrada e{std::string(nombre), crc, static_cast<std::uint32_t>(tamano),
              static_cast<std::uint32_t>(comprimido), static_cast<std::uint32_t>(posicion_)};
    std::string cabecera;
    poner32(cabecera, 0x04034B50);
    describir(cabecera, e);
    poner16(cabecera, 0);  // no extra field
    cabecera += nombre;
    bytes(cabecera);
    entradas_.push_back(std::move(e));
    pendiente_ = comprimido;
}

void ZipEscritor::describir(std::string& s, const Entrada& e) const {
    poner16(s, VERSION_ZIP);  // needed to extract
    poner16(s, ascii(e.nombre) ? 0 : NOMBRE_UTF8);
    poner16(s, Z_DEFLATED);
    poner16(s, hora_dos_);
    poner16(s, fecha_dos_);
    poner32(s, e.crc);
    poner32(s, e.comprimido);
    poner32(s, e.tamano);
    poner16(s, static_cast<std::uint16_t>(e.nombre.size()));
}

void ZipEscritor::escribir(std::string_view datos) {
    if (datos.size() > pendiente_) {
        throw std::logic_error("Entrada del ZIP más larga de lo anunciado.");
    }
    bytes(datos);
    pendiente_ -= datos.size();
}

// Call it once, after the last entry: it closes the file, and nothing can be written afterwards.
void ZipEscritor::terminar() {
    cerrar_entrada();
    const std::uint64_t inicio = posicion_;
    std::string directorio;
    for (const Entrada& e : entradas_) {
        poner32(directorio, 0x02014B50);
        poner16(directorio, VERSION_ZIP);  // made by: MS-DOS attributes, version 2.0
        describir(directorio, e);
        poner16(directorio, 0);  // extra field
        poner16(directorio, 0);  // comment
        poner16(directorio, 0);  // disk
        poner16(directorio, 0);  // internal attributes
        poner32(directorio, 0);  // external attributes
        poner32(directorio, e.posicion);
        directorio += e.nombre;
    }
    if (inicio + directorio.size() > MAXIMO_32) {
        fallo_de_tamano();
    }
    const auto cuantas = static_cast<std::uint16_t>(entradas_.size());
    // Taken before the end record is appended to the same string, because those bytes do not count
    // in the directory's size.
    const auto tamano = static_cast<std::uint32_t>(directorio.size());
    poner32(directorio, 0x06054B50);
    poner16(directorio, 0);  // this disk
    poner16(directorio, 0);  // the directory's disk
    poner16(directorio, cuantas);
    poner16(directorio, cuantas);
    poner32(directorio, tamano);
    poner32(directorio, static_cast<std::uint32_t>(inicio));
    poner16(directorio, 0);  // comment
    bytes(directorio);
    // Released so that fclose is called here and its result seen: buffered data may fail to be
    // written only at the flush or the close.
    std::FILE* archivo = archivo_.release();
    const bool escrito = std::fflush(archivo) == 0 && std::ferror(archivo) == 0;
    // Saved because fclose may change errno; the message uses this value when the flush failed and
    // the newer one when only the close did.
    const int numero = errno;
    if (std::fclose(archivo) != 0 || !escrito) {
        throw std::runtime_error("No se pudo escribir " + ruta_ + ": " +
                                 std::strerror(escrito ? errno : numero));
    }
}

}  // namespace logica
