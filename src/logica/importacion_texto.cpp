/*
 * Turns the raw bytes of a statement file into clean UTF-8 text, and turns the values read from it
 * into proposed movements or Spanish error messages. texto_utf8 first asks rechazo_previo for a
 * reason to refuse the file, then picks an encoding, and last looks for control characters in the
 * converted text. Descriptions, quoted values and header names go through limpiar_descripcion, so
 * they share one treatment of blanks. Nothing is kept between calls: results go into the
 * LecturaImportacion or the error string that the caller passes, or are returned.
 */
#include "logica/importacion_texto.hpp"

#include <glib.h>

#include <memory>

namespace logica::importacion {
namespace {

constexpr std::string_view kBomUtf8 = "\xEF\xBB\xBF";
constexpr std::string_view kBomUtf16Le = "\xFF\xFE";
constexpr std::string_view kBomUtf16Be = "\xFE\xFF";

struct LiberarG {
    void operator()(gchar* p) const { g_free(p); }
};

// Gives nothing when g_convert fails, for instance on a sequence that is invalid in the source
// encoding. The length comes from `escritos` and not from a terminator, so a NUL inside the text
// survives and control_ajeno can find it later.
std::optional<std::string> convertir(std::string_view bytes, const char* desde) {
    gsize escritos = 0;
    std::unique_ptr<gchar, LiberarG> salida(g_convert(bytes.data(),
                                                      static_cast<gssize>(bytes.size()), "UTF-8",
                                                      desde, nullptr, &escritos, nullptr));
    if (!salida) {
        return std::nullopt;
    }
    return std::string(salida.get(), escritos);
}

// Tab, line breaks, form feed and the DOS end-of-file mark are the only control characters a
// text export carries; anything else means the bytes are not text.
bool control_ajeno(unsigned char c) {
    // Bytes from 0x80 up pass, since in UTF-8 they belong to longer characters.
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' && c != 0x1A;
}

bool espacio(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

std::string citado(std::string_view valor) {
    constexpr std::size_t kMaximo = 40;
    std::string limpio = limpiar_descripcion(valor);
    if (limpio.size() > kMaximo) {
        // Backs up while the first byte to be cut off is a continuation byte (10xxxxxx). If "ñ"
        // takes bytes 39 and 40, the cut moves from 40 to 39 and the whole letter goes.
        std::size_t corte = kMaximo;
        while (corte > 0 && (static_cast<unsigned char>(limpio[corte]) & 0xC0) == 0x80) {
            --corte;  // not inside a UTF-8 sequence
        }
        limpio = limpio.substr(0, corte) + "…";
    }
    return "\"" + limpio + "\"";
}

std::string demasiados_movimientos() {
    return "El archivo tiene más de " + std::to_string(LIMITE_MOVIMIENTOS_IMPORTACION) +
           " movimientos; divídalo en archivos más pequeños.";
}

std::string fecha_no_valida(std::string_view valor) {
    return "la fecha " + citado(valor) + " no es una fecha válida.";
}

std::string importe_no_valido(std::string_view valor) {
    return "la cantidad " + citado(valor) + " no es un importe válido.";
}

LecturaImportacion lectura_fallida(std::string mensaje) {
    LecturaImportacion lectura;
    lectura.error = std::move(mensaje);
    return lectura;
}

void proponer(LecturaImportacion& lectura, std::string fecha, double importe,
              std::initializer_list<std::string_view> textos,
              std::optional<std::string> referencia) {
    if (importe == 0) {
        ++lectura.omitidos;
        return;
    }
    MovimientoPropuesto m;
    m.fecha = std::move(fecha);
    // Stops at the first text that is not empty once cleaned; if none is, the description is still
    // empty after the loop and gets the fixed text.
    for (auto texto : textos) {
        m.descripcion = limpiar_descripcion(texto);
        if (!m.descripcion.empty()) {
            break;
        }
    }
    if (m.descripcion.empty()) {
        m.descripcion = DESCRIPCION_SIN_TEXTO;
    }
    // The amount is stored without its sign, which lives on in `tipo`: -12.5 becomes 12.5 and
    // "egreso".
    m.cantidad = importe < 0 ? -importe : importe;
    m.tipo = importe < 0 ? "egreso" : "ingreso";
    m.referencia = std::move(referencia);
    lectura.movimientos.push_back(std::move(m));
}

std::string rechazo_previo(std::string_view bytes) {
    if (bytes.size() > LIMITE_ARCHIVO_IMPORTACION) {
        return "El archivo pesa más de 50 MB; un extracto o una factura no ocupan tanto.";
    }
    // A file with nothing but a BOM and blanks counts as empty too. The signature checks below
    // look at the original bytes, from the very first one.
    std::string_view sin_bom = bytes.starts_with(kBomUtf8) ? bytes.substr(3) : bytes;
    if (recortar(sin_bom).empty()) {
        return "El archivo está vacío.";
    }
    if (bytes.starts_with("PK\x03\x04")) {
        return "El archivo es una hoja de cálculo (XLSX u ODS) o un ZIP. Guárdelo como CSV desde "
               "su programa de hojas de cálculo e impórtelo de nuevo.";
    }
    if (bytes.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        return "El archivo es una hoja de cálculo de Excel antigua (XLS). Guárdelo como CSV e "
               "impórtelo de nuevo.";
    }
    if (bytes.starts_with("%PDF")) {
        return "El archivo es un PDF; los extractos se importan en OFX, QFX, QIF o CSV.";
    }
    return "";
}

std::optional<std::string> texto_utf8(std::string_view bytes, std::string& error) {
    error = rechazo_previo(bytes);
    if (!error.empty()) {
        return std::nullopt;
    }
    std::optional<std::string> texto;
    // The order matters: a BOM settles the encoding, strict UTF-8 comes next, and Windows-1252 is
    // last because it accepts almost every byte sequence and would garble accented UTF-8. A file
    // with a UTF-8 BOM but invalid contents is refused, not retried as Windows-1252.
    if (bytes.starts_with(kBomUtf8)) {
        bytes.remove_prefix(kBomUtf8.size());
        if (g_utf8_validate_len(bytes.data(), bytes.size(), nullptr)) {
            texto.emplace(bytes);
        }
    } else if (bytes.starts_with(kBomUtf16Le) || bytes.starts_with(kBomUtf16Be)) {
        const char* desde = bytes.starts_with(kBomUtf16Le) ? "UTF-16LE" : "UTF-16BE";
        texto = convertir(bytes.substr(2), desde);
    } else if (g_utf8_validate_len(bytes.data(), bytes.size(), nullptr)) {
        texto.emplace(bytes);
    } else {
        texto = convertir(bytes, "WINDOWS-1252");
    }
    if (!texto) {
        error = "El texto del archivo no está en UTF-8, UTF-16 ni Windows-1252.";
        return std::nullopt;
    }
    // Runs on the converted text, because raw UTF-16 has a zero byte in each ASCII character and
    // would look binary.
    for (unsigned char c : *texto) {
        if (control_ajeno(c)) {
            error = "El archivo no es de texto: contiene datos binarios.";
            return std::nullopt;
        }
    }
    return texto;
}

// The result points into the caller's text and copies nothing, so it must not outlive that text.
std::string_view recortar(std::string_view texto) {
    while (!texto.empty() && espacio(texto.front())) {
        texto.remove_prefix(1);
    }
    while (!texto.empty() && espacio(texto.back())) {
        texto.remove_suffix(1);
    }
    return texto;
}

std::string limpiar_descripcion(std::string_view texto) {
    std::string limpio;
    limpio.reserve(texto.size());
    // A blank is only noted here and written when the next visible character arrives. That drops
    // blanks at both ends and joins runs: " a \t\n b " gives "a b".
    bool hueco = false;
    for (char c : texto) {
        // Without the cast, a signed char would make UTF-8 bytes negative, below 0x20, and
        // accented letters would turn into spaces.
        if (static_cast<unsigned char>(c) < 0x20 || c == ' ' || c == 0x7F) {
            hueco = true;
            continue;
        }
        if (hueco && !limpio.empty()) {
            limpio += ' ';
        }
        hueco = false;
        limpio += c;
    }
    return limpio;
}

std::string normalizar_nombre(std::string_view texto) {
    // The Latin-1 letters U+00C0..U+00FF (UTF-8 "\xC3\x80".."\xC3\xBF") by their low five bits;
    // a zero keeps the letter as it is (×, ÷, Þ, þ, ß).
    static constexpr char kBase[] = "aaaaaaaceeeeiiiidnooooo\0ouuuuy\0\0";
    std::string salida;
    salida.reserve(texto.size());
    std::string limpio = limpiar_descripcion(texto);
    for (std::size_t i = 0; i < limpio.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(limpio[i]);
        if (c >= 'A' && c <= 'Z') {
            salida += static_cast<char>(c - 'A' + 'a');
        } else if (c == 0xC3 && i + 1 < limpio.size()) {
            unsigned char sig = static_cast<unsigned char>(limpio[i + 1]);
            // Capital and small letters differ by 0x20, which the mask removes: "É" (C3 89) and
            // "é" (C3 A9) both give index 9, 'e'. "ÿ" shares index 31 with "ß", which must stay as
            // it is, hence its own case.
            char base = sig == 0xBF ? 'y' : kBase[sig & 0x1F];
            if (sig >= 0x80 && sig <= 0xBF && base != '\0') {
                salida += base;
            } else {
                salida += limpio.substr(i, 2);
            }
            // Skips the second byte of the pair, already dealt with; otherwise the last branch
            // would add it again.
            ++i;
        } else {
            salida += static_cast<char>(c);
        }
    }
    return salida;
}

}  // namespace logica::importacion
