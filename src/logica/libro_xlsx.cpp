#include "logica/libro_xlsx.hpp"

#include <glib.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "logica/caracteres.hpp"
#include "logica/zip_escritor.hpp"
#include "plataforma/archivo_destino.hpp"
#include "plataforma/archivos.hpp"

namespace logica {
namespace {

// What a sheet of a spreadsheet holds at most, and a cell's text.
constexpr std::size_t MAXIMO_FILAS = 1048576;
constexpr std::size_t MAXIMO_COLUMNAS = 16384;
constexpr std::size_t MAXIMO_TEXTO = 32767;
constexpr std::size_t MAXIMO_NOMBRE_HOJA = 31;

// The rows' XML is compressed in pieces of this size, and their compressed stream goes to a
// temporary file in pieces of this size: all a sheet keeps in memory, however long.
constexpr std::size_t PIEZA_XML = std::size_t{1} << 18;
constexpr std::size_t PIEZA_COMPRIMIDA = std::size_t{1} << 20;

constexpr std::string_view CABECERA_XML =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view ESPACIO_PRINCIPAL =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view ESPACIO_RELACIONES =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The package's parts that never change.
constexpr std::string_view RELACIONES_PAQUETE =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "officeDocument\" Target=\"xl/workbook.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
    "core-properties\" Target=\"docProps/core.xml\"/>"
    "<Relationship Id=\"rId3\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "extended-properties\" Target=\"docProps/app.xml\"/>"
    "</Relationships>";
constexpr std::string_view PROPIEDADES_APLICACION =
    "<Properties "
    "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
    "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
    "<Application>Fondara</Application></Properties>";
// One font, no fills or borders of its own, one cell format: the plain values of the sheets.
constexpr std::string_view ESTILOS =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/>"
    "<family val=\"2\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border>"
    "</borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
    "borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
    "xfId=\"0\"/></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
    "</cellStyles><dxfs count=\"0\"/><tableStyles count=\"0\"/></styleSheet>";

std::size_t caracteres(std::string_view s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// A real number in its shortest form that reads back the same: fixed notation from 1e-4 up to
// 1e16, scientific outside, as most readers print. Answers where the text ends; `buffer` has
// room for any double in those notations.
char* cifras_real(double numero, char* buffer, char* fin_buffer) {
    double magnitud = std::fabs(numero);
    bool fija = magnitud == 0 || (magnitud >= 1e-4 && magnitud < 1e16);
    auto [fin, error] =
        std::to_chars(buffer, fin_buffer, numero,
                      fija ? std::chars_format::fixed : std::chars_format::scientific);
    return error == std::errc() ? fin : buffer;
}

// The number as a reader of the data would print it: "120.0" for whole ones.
char* texto_real(double numero, char (&buffer)[400]) {
    char* fin = cifras_real(numero, buffer, buffer + sizeof buffer - 2);
    if (std::isfinite(numero) &&
        std::find_if(buffer, fin, [](char c) { return c == '.' || c == 'e'; }) == fin) {
        *fin++ = '.';
        *fin++ = '0';
    }
    return fin;
}

bool ascii_imprimible(std::string_view texto) {
    return std::all_of(texto.begin(), texto.end(), [](char c) {
        auto b = static_cast<unsigned char>(c);
        return (b >= 0x20 && b < 0x80) || c == '\t' || c == '\n' || c == '\r';
    });
}

// Bytes that go into an XML text as they are: printable ASCII other than the three that
// markup uses, tab, line feed and carriage return.
constexpr std::array<bool, 256> LLANOS = [] {
    std::array<bool, 256> llanos{};
    for (int b = 0x20; b < 0x7F; ++b) {
        llanos[b] = b != '<' && b != '>' && b != '&';
    }
    llanos['\t'] = llanos['\n'] = llanos['\r'] = true;
    return llanos;
}();

bool espacio(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

char* copiar(char* p, std::string_view s) {
    std::memcpy(p, s.data(), s.size());
    return p + s.size();
}

// `texto`, valid XML characters already, escaped for an element's text or an attribute's value.
char* escapar(char* p, std::string_view texto) {
    for (char c : texto) {
        switch (c) {
            case '<':
                p = copiar(p, "&lt;");
                break;
            case '>':
                p = copiar(p, "&gt;");
                break;
            case '&':
                p = copiar(p, "&amp;");
                break;
            case '"':
                p = copiar(p, "&quot;");
                break;
            default:
                *p++ = c;
        }
    }
    return p;
}
constexpr std::size_t ESCAPE_MAXIMO = 6;  // "&quot;" for one byte

void poner_escapado(std::string& s, std::string_view texto) {
    const std::size_t antes = s.size();
    s.resize(antes + texto.size() * ESCAPE_MAXIMO);
    s.resize(static_cast<std::size_t>(escapar(s.data() + antes, texto) - s.data()));
}

// "A" for the first column, "Z", "AA", "AZ", "BA", ... "XFD" for the last.
std::string letras_columna(std::size_t columna) {
    std::string letras;
    for (std::size_t n = columna + 1; n > 0; n = (n - 1) / 26) {
        letras.insert(letras.begin(), static_cast<char>('A' + (n - 1) % 26));
    }
    return letras;
}

std::string referencia(std::size_t fila, std::size_t columna) {
    return letras_columna(columna) + std::to_string(fila + 1);
}

void poner_numero(std::string& s, double v) {
    char cifras[32];
    s.append(cifras, std::to_chars(cifras, cifras + sizeof cifras, v).ptr);
}

// The width stored for a column of `caracteres` characters: the characters of the default
// font's digit width (7 pixels) plus 5 pixels of cell margins, in 1/256 of a character.
double ancho_guardado(double caracteres_columna) {
    const double pixeles = std::floor(caracteres_columna * 7 + 0.5) + 5;
    return std::floor(pixeles / 7 * 256) / 256;
}

// The time as W3C date and time in UTC, "2024-05-01T09:30:00Z".
std::string fecha_w3c(std::time_t hora) {
    using namespace std::chrono;
    const auto segundos = floor<seconds>(system_clock::from_time_t(hora));
    const auto dias = floor<days>(segundos);
    const year_month_day fecha(dias);
    const hh_mm_ss reloj(segundos - dias);
    char texto[32];
    std::snprintf(texto, sizeof texto, "%04d-%02u-%02uT%02d:%02d:%02dZ",
                  static_cast<int>(fecha.year()), static_cast<unsigned>(fecha.month()),
                  static_cast<unsigned>(fecha.day()), static_cast<int>(reloj.hours().count()),
                  static_cast<int>(reloj.minutes().count()),
                  static_cast<int>(reloj.seconds().count()));
    return texto;
}

// The compressed rows of a sheet too long to keep in memory, in a temporary file beside the
// workbook that goes away with this object.
class Derrame {
  public:
    explicit Derrame(const std::filesystem::path& destino)
        : archivo_(destino), ruta_(plataforma::texto_ruta(archivo_.temporal())) {
        flujo_.reset(plataforma::abrir_flujo(archivo_.temporal(), "w+b"));
        if (!flujo_) {
            fallar();
        }
    }

    // Starts the next sheet's rows, over the last one's.
    void empezar() {
        if (std::fseek(flujo_.get(), 0, SEEK_SET) != 0) {
            fallar();
        }
        largo_ = 0;
    }
    void escribir(std::string_view datos) {
        if (std::fwrite(datos.data(), 1, datos.size(), flujo_.get()) != datos.size()) {
            fallar();
        }
        largo_ += datos.size();
    }
    std::uint64_t largo() const { return largo_; }
    // Everything written since empezar(), into the open entry of `zip`.
    void copiar_a(ZipEscritor& zip) {
        if (std::fflush(flujo_.get()) != 0 || std::fseek(flujo_.get(), 0, SEEK_SET) != 0) {
            fallar();
        }
        std::string pieza(PIEZA_COMPRIMIDA, '\0');
        for (std::uint64_t faltan = largo_; faltan > 0;) {
            const auto quiero =
                static_cast<std::size_t>(std::min<std::uint64_t>(faltan, pieza.size()));
            if (std::fread(pieza.data(), 1, quiero, flujo_.get()) != quiero) {
                fallar();
            }
            zip.escribir(std::string_view(pieza.data(), quiero));
            faltan -= quiero;
        }
    }

  private:
    struct Cerrar {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    [[noreturn]] void fallar() const {
        const int numero = errno;
        throw std::runtime_error("No se pudo usar el archivo temporal " + ruta_ + ": " +
                                 (numero != 0 ? std::strerror(numero) : "error de lectura"));
    }

    plataforma::ArchivoDestino archivo_;  // never confirmed: removed once the stream is closed
    std::string ruta_;
    std::unique_ptr<std::FILE, Cerrar> flujo_;
    std::uint64_t largo_ = 0;
};

}  // namespace

Celda celda_texto(std::string texto) {
    return Celda{texto, texto};
}
Celda celda_numero(double numero) {
    char buffer[400];
    return Celda{numero, std::string(buffer, texto_real(numero, buffer))};
}
Celda celda_entero(std::int64_t numero) {
    return Celda{static_cast<double>(numero), std::to_string(numero)};
}
Celda celda_vacia() {
    return Celda{};
}

double ancho_columna(std::size_t caracteres_celda) {
    return static_cast<double>(std::min<std::size_t>(caracteres_celda + 2, 35));
}

struct LibroXlsx::Impl {
    std::filesystem::path destino;
    std::time_t hora = std::time(nullptr);
    plataforma::ArchivoDestino archivo;
    ZipEscritor zip;
    std::vector<std::string> nombres;  // of the sheets so far, as written
    std::vector<std::string> claves;   // the same, case folded, to refuse a repeated one
    bool terminado = false;

    // The current sheet. Its rows' XML gathers in `xml` (its first `usado` bytes). A full piece
    // trades places with `xml_en_compresion` and is compressed on a thread of its own while the
    // next one is written: through `filas` into `comprimido`, and from there to `derrame` when
    // it grows. Until esperar_filas() has returned, only that thread touches `filas`, `crc`,
    // `tamano`, `comprimido` and `derrame`.
    bool en_hoja = false;
    std::string xml = std::string(PIEZA_XML, '\0');
    std::string xml_en_compresion = std::string(PIEZA_XML, '\0');
    std::size_t usado = 0;
    Deflador filas;
    Deflador partes;
    std::string comprimido;
    std::optional<Derrame> derrame;
    std::uint32_t crc = 0;            // of the rows' XML
    std::uint64_t tamano = 0;         // of the rows' XML
    std::vector<std::size_t> anchos;  // of the sheet's columns, in characters
    std::vector<std::string> letras;  // of the columns used so far
    std::size_t fila = 0;
    std::size_t columna = 0;
    bool fila_abierta = false;
    char cifras_fila[8] = {'1'};
    std::size_t largo_fila = 1;
    // The block of cells written, for the sheet's dimension.
    bool con_celdas = false;
    std::size_t ultima_fila = 0, primera_columna = 0, ultima_columna = 0, primera_fila = 0;

    // The piece being compressed. Last, so that it is waited for before anything it uses goes.
    std::future<void> compresion;

    explicit Impl(const std::filesystem::path& ruta)
        : destino(ruta), archivo(ruta), zip(archivo.temporal(), hora) {}

    void empezar_hoja(const std::string& nombre) {
        if (terminado) {
            throw std::logic_error("Libro ya terminado.");
        }
        std::string limpio = caracteres_validos(nombre);
        std::unique_ptr<gchar, decltype(&g_free)> plegado(
            g_utf8_casefold(limpio.c_str(), static_cast<gssize>(limpio.size())), &g_free);
        std::string clave(plegado.get());
        // The names a spreadsheet program refuses: too long, with a character that its
        // references use, quoted, or the same as another's but for case.
        if (limpio.empty() || caracteres(limpio) > MAXIMO_NOMBRE_HOJA ||
            limpio.find_first_of("[]:*?/\\") != std::string::npos || limpio.front() == '\'' ||
            limpio.back() == '\'' ||
            std::find(claves.begin(), claves.end(), clave) != claves.end()) {
            throw std::runtime_error("Nombre de hoja no valido: " + nombre);
        }
        if (en_hoja) {
            cerrar_hoja();
        }
        esperar_filas();
        nombres.push_back(std::move(limpio));
        claves.push_back(std::move(clave));
        en_hoja = true;
        fila = 0;
        columna = 0;
        fila_abierta = false;
        cifras_fila[0] = '1';
        largo_fila = 1;
        con_celdas = false;
        usado = 0;
        crc = 0;
        tamano = 0;
        comprimido.clear();
        filas.reiniciar();
        if (derrame) {
            derrame->empezar();
        }
    }

    // The rows' XML so far into the compressed stream, on the compressing thread.
    void comprimir_filas(int vaciado) {
        esperar_filas();
        std::swap(xml, xml_en_compresion);
        const std::size_t largo = std::exchange(usado, 0);
        compresion = std::async(std::launch::async, [this, largo, vaciado] {
            comprimir_pieza(std::string_view(xml_en_compresion.data(), largo), vaciado);
        });
    }

    // Waits for the piece being compressed, and throws what stopped it.
    void esperar_filas() {
        if (compresion.valid()) {
            compresion.get();
        }
    }

    void comprimir_pieza(std::string_view pieza, int vaciado) {
        crc = crc32_de(crc, pieza);
        tamano += pieza.size();
        filas.comprimir(pieza, vaciado, comprimido);
        if (comprimido.size() >= PIEZA_COMPRIMIDA) {
            if (!derrame) {
                derrame.emplace(destino);
            }
            derrame->escribir(comprimido);
            comprimido.clear();
        }
    }

    // Room for `n` more bytes of XML.
    char* reservar(std::size_t n) {
        if (usado + n > xml.size()) {
            comprimir_filas(Z_NO_FLUSH);
            if (n > xml.size()) {
                xml.resize(n);
            }
        }
        return xml.data() + usado;
    }

    // The current column takes a cell whose text has `ancho` characters.
    void contar(std::size_t ancho) {
        if (!en_hoja) {
            throw std::logic_error("Celda fuera de una hoja.");
        }
        if (anchos.size() <= columna) {
            anchos.resize(columna + 1u, 0);
        }
        anchos[columna] = std::max(anchos[columna], ancho);
    }

    // Starts the XML of a cell in the current column, up to the end of its reference, with room
    // for `cuerpo` more bytes; cerrar_celda() then takes where the cell's XML ends.
    char* abrir_celda(std::size_t cuerpo) {
        if (fila >= MAXIMO_FILAS || columna >= MAXIMO_COLUMNAS) {
            throw std::runtime_error(
                "La hoja " + nombres.back() +
                " no cabe en una hoja de cálculo: " + std::to_string(MAXIMO_FILAS) + " filas y " +
                std::to_string(MAXIMO_COLUMNAS) + " columnas como mucho.");
        }
        while (letras.size() <= columna) {
            letras.push_back(letras_columna(letras.size()));
        }
        if (!con_celdas) {
            con_celdas = true;
            primera_fila = fila;
            primera_columna = ultima_columna = columna;
        }
        ultima_fila = fila;
        primera_columna = std::min(primera_columna, columna);
        ultima_columna = std::max(ultima_columna, columna);
        const std::string_view letra = letras[columna];
        const std::string_view cifras(cifras_fila, largo_fila);
        char* p = reservar(cuerpo + 2 * cifras.size() + letra.size() + 24);
        if (!fila_abierta) {
            p = copiar(p, "<row r=\"");
            p = copiar(p, cifras);
            p = copiar(p, "\">");
            fila_abierta = true;
        }
        p = copiar(p, "<c r=\"");
        p = copiar(p, letra);
        p = copiar(p, cifras);
        *p++ = '"';
        return p;
    }

    void cerrar_celda(char* fin) {
        usado = static_cast<std::size_t>(fin - xml.data());
        ++columna;
    }

    // A real number; its column counts `ancho` characters for it, or as many as texto_real
    // gives when there is none.
    void numero(double valor, std::optional<std::size_t> ancho = std::nullopt) {
        if (!en_hoja) {
            throw std::logic_error("Celda fuera de una hoja.");
        }
        char* p = abrir_celda(64);
        if (std::isfinite(valor)) {
            p = copiar(p, "><v>");
            char* cifras = p;
            p = cifras_real(valor, p, p + 40);
            if (!ancho) {
                // "120.0" for a whole number, as texto_real reads it.
                const bool entero =
                    std::find_if(cifras, p, [](char c) { return c == '.' || c == 'e'; }) == p;
                ancho = static_cast<std::size_t>(p - cifras) + (entero ? 2 : 0);
            }
            p = copiar(p, "</v></c>");
        } else {
            // What a spreadsheet shows for a number it cannot hold: its own error value.
            p = copiar(p, " t=\"e\"><v>#NUM!</v></c>");
            if (!ancho) {
                char buffer[400];
                ancho = static_cast<std::size_t>(texto_real(valor, buffer) - buffer);
            }
        }
        contar(*ancho);
        cerrar_celda(p);
    }

    void entero(std::int64_t valor) {
        char cifras[24];
        auto fin = std::to_chars(cifras, cifras + sizeof cifras, valor).ptr;
        const auto largo = static_cast<std::size_t>(fin - cifras);
        // Beyond 2^53 a double does not hold every integer: the cell holds the double.
        constexpr std::int64_t EXACTO = std::int64_t{1} << 53;
        if (valor > EXACTO || valor < -EXACTO) {
            numero(static_cast<double>(valor), largo);
            return;
        }
        contar(largo);
        char* p = abrir_celda(largo + 16);
        p = copiar(p, "><v>");
        p = copiar(p, std::string_view(cifras, largo));
        p = copiar(p, "</v></c>");
        cerrar_celda(p);
    }

    void texto(const std::string& texto) {
        const bool imprimible = ascii_imprimible(texto);
        const std::size_t ancho = imprimible ? texto.size() : caracteres(texto);
        contar(ancho);
        if (texto.empty()) {  // nothing to show: the cell stays blank
            ++columna;
            return;
        }
        if (ancho > MAXIMO_TEXTO) {
            throw std::runtime_error("La celda " + referencia(fila, columna) + " de la hoja " +
                                     nombres.back() + " pasa de " + std::to_string(MAXIMO_TEXTO) +
                                     " caracteres.");
        }
        std::string limpio;
        std::string_view fuente = texto;
        if (!imprimible) {
            limpio = caracteres_validos(texto);
            fuente = limpio;
        }
        char* p = abrir_celda(fuente.size() * ESCAPE_MAXIMO + 64);
        p = copiar(p, espacio(fuente.front()) || espacio(fuente.back())
                          ? " t=\"inlineStr\"><is><t xml:space=\"preserve\">"
                          : " t=\"inlineStr\"><is><t>");
        for (char c : fuente) {
            if (LLANOS[static_cast<unsigned char>(c)]) {
                *p++ = c;
            } else {
                p = escapar(p, std::string_view(&c, 1));
            }
        }
        p = copiar(p, "</t></is></c>");
        cerrar_celda(p);
    }

    void fin_fila() {
        if (fila_abierta) {
            std::memcpy(reservar(8), "</row>", 6);
            usado += 6;
            fila_abierta = false;
        }
        ++fila;
        columna = 0;
        largo_fila = static_cast<std::size_t>(
            std::to_chars(cifras_fila, cifras_fila + sizeof cifras_fila, fila + 1).ptr -
            cifras_fila);
    }

    // The sheet's XML around its rows: the prefix with what is known only now (the block of
    // cells and the columns' widths), and the end.
    std::string prefijo() const {
        std::string s(CABECERA_XML);
        s += "<worksheet xmlns=\"";
        s += ESPACIO_PRINCIPAL;
        s += "\" xmlns:r=\"";
        s += ESPACIO_RELACIONES;
        s += "\"><dimension ref=\"";
        if (!con_celdas) {
            s += "A1";
        } else {
            s += referencia(primera_fila, primera_columna);
            if (ultima_fila != primera_fila || ultima_columna != primera_columna) {
                s += ':' + referencia(ultima_fila, ultima_columna);
            }
        }
        s += "\"/><sheetViews><sheetView ";
        if (nombres.size() == 1) {
            s += "tabSelected=\"1\" ";
        }
        s += "workbookViewId=\"0\"/></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>";
        if (!anchos.empty()) {
            s += "<cols>";
            for (std::size_t c = 0; c < anchos.size(); ++c) {
                s += "<col min=\"" + std::to_string(c + 1) + "\" max=\"" + std::to_string(c + 1) +
                     "\" width=\"";
                poner_numero(s, ancho_guardado(ancho_columna(anchos[c])));
                s += "\" customWidth=\"1\"/>";
            }
            s += "</cols>";
        }
        s += "<sheetData>";
        return s;
    }

    void cerrar_hoja() {
        if (fila_abierta) {
            fin_fila();
        }
        esperar_filas();
        if (usado > 0 || tamano > 0) {
            comprimir_filas(Z_SYNC_FLUSH);
            esperar_filas();
        }
        const std::string inicio = prefijo();
        const std::string_view fin =
            "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
            "header=\"0.3\" footer=\"0.3\"/></worksheet>";
        // Three raw deflate streams one after the other make one: the first two end on a byte
        // boundary without a final block, the last one ends the entry.
        std::string inicio_comprimido, fin_comprimido;
        partes.reiniciar();
        partes.comprimir(inicio, Z_SYNC_FLUSH, inicio_comprimido);
        partes.reiniciar();
        partes.comprimir(fin, Z_FINISH, fin_comprimido);
        const std::uint32_t crc_hoja = crc32_seguidos(
            crc32_seguidos(crc32_de(0, inicio), crc, tamano), crc32_de(0, fin), fin.size());
        const std::uint64_t derramado = derrame ? derrame->largo() : 0;
        zip.abrir_entrada(
            "xl/worksheets/sheet" + std::to_string(nombres.size()) + ".xml", crc_hoja,
            inicio.size() + tamano + fin.size(),
            inicio_comprimido.size() + derramado + comprimido.size() + fin_comprimido.size());
        zip.escribir(inicio_comprimido);
        if (derramado > 0) {
            derrame->copiar_a(zip);
        }
        zip.escribir(comprimido);
        zip.escribir(fin_comprimido);
        comprimido.clear();
        anchos.clear();
        en_hoja = false;
    }

    // One XML part of the package, under the XML declaration.
    void parte(std::string_view nombre, std::string_view cuerpo) {
        std::string completa(CABECERA_XML);
        completa += cuerpo;
        zip.entrada(nombre, completa);
    }

    // The package's other parts, which name the sheets.
    void escribir_partes() {
        const std::size_t n = nombres.size();
        std::string tipos =
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" "
            "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/docProps/app.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/"
            ">"
            "<Override PartName=\"/docProps/core.xml\" "
            "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
            "<Override PartName=\"/xl/styles.xml\" "
            "ContentType=\"application/"
            "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
            "<Override PartName=\"/xl/workbook.xml\" "
            "ContentType=\"application/"
            "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
        for (std::size_t i = 1; i <= n; ++i) {
            tipos += "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(i) +
                     ".xml\" ContentType=\"application/"
                     "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        }
        tipos += "</Types>";
        parte("[Content_Types].xml", tipos);

        parte("_rels/.rels", RELACIONES_PAQUETE);

        const std::string fecha = fecha_w3c(hora);
        std::string core =
            "<cp:coreProperties "
            "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
            "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
            "xmlns:dcterms=\"http://purl.org/dc/terms/\" "
            "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
            "<dcterms:created xsi:type=\"dcterms:W3CDTF\">" +
            fecha + "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + fecha +
            "</dcterms:modified></cp:coreProperties>";
        parte("docProps/core.xml", core);

        parte("docProps/app.xml", PROPIEDADES_APLICACION);

        std::string libro = "<workbook xmlns=\"";
        libro += ESPACIO_PRINCIPAL;
        libro += "\" xmlns:r=\"";
        libro += ESPACIO_RELACIONES;
        libro += "\"><workbookPr/><bookViews><workbookView/></bookViews><sheets>";
        for (std::size_t i = 1; i <= n; ++i) {
            libro += "<sheet name=\"";
            poner_escapado(libro, nombres[i - 1]);
            libro +=
                "\" sheetId=\"" + std::to_string(i) + "\" r:id=\"rId" + std::to_string(i) + "\"/>";
        }
        libro += "</sheets></workbook>";
        parte("xl/workbook.xml", libro);

        std::string relaciones =
            "<Relationships "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
        for (std::size_t i = 1; i <= n; ++i) {
            relaciones += "<Relationship Id=\"rId" + std::to_string(i) +
                          "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                          "relationships/worksheet\" Target=\"worksheets/sheet" +
                          std::to_string(i) + ".xml\"/>";
        }
        relaciones += "<Relationship Id=\"rId" + std::to_string(n + 1) +
                      "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                      "relationships/styles\" Target=\"styles.xml\"/></Relationships>";
        parte("xl/_rels/workbook.xml.rels", relaciones);

        parte("xl/styles.xml", ESTILOS);
    }

    void terminar() {
        if (terminado) {
            throw std::logic_error("Libro ya terminado.");
        }
        if (en_hoja) {
            cerrar_hoja();
        }
        if (nombres.empty()) {  // a workbook holds one sheet at least
            empezar_hoja("Hoja1");
            cerrar_hoja();
        }
        terminado = true;
        escribir_partes();
        zip.terminar();
        derrame.reset();
        archivo.confirmar();
    }
};

LibroXlsx::LibroXlsx(const std::filesystem::path& destino)
    : impl_(std::make_unique<Impl>(destino)) {}
LibroXlsx::~LibroXlsx() = default;

void LibroXlsx::hoja(const std::string& nombre) {
    impl_->empezar_hoja(nombre);
}

void LibroXlsx::texto(const std::string& texto) {
    impl_->texto(texto);
}

void LibroXlsx::numero(double numero) {
    impl_->numero(numero);
}

void LibroXlsx::entero(std::int64_t numero) {
    impl_->entero(numero);
}

void LibroXlsx::vacia() {
    impl_->contar(0);
    ++impl_->columna;
}

void LibroXlsx::celda(const Celda& celda) {
    if (const auto* numero = std::get_if<double>(&celda.valor)) {
        impl_->numero(*numero, caracteres(celda.texto));
    } else if (const auto* t = std::get_if<std::string>(&celda.valor)) {
        texto(*t);
    } else {
        vacia();
    }
}

void LibroXlsx::fin_fila() {
    impl_->fin_fila();
}

void LibroXlsx::terminar() {
    impl_->terminar();
}

void escribir_libro(const std::filesystem::path& destino, const std::vector<Hoja>& hojas) {
    LibroXlsx libro(destino);
    for (const Hoja& hoja : hojas) {
        libro.hoja(hoja.nombre);
        for (const auto& fila : hoja.filas) {
            for (const Celda& celda : fila) {
                libro.celda(celda);
            }
            libro.fin_fila();
        }
    }
    libro.terminar();
}

}  // namespace logica
