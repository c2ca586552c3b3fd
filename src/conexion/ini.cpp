/*
 * Parses INI text into a model, answers lookups on it and writes it back as text. Sections and
 * keys sit in vectors in order of appearance, and two hash indexes hold positions in those
 * vectors, so entries may be appended or overwritten but not removed or reordered without
 * rebuilding the indexes. Loading and setting end in the same insertion step, so a repeated key
 * keeps its first place and its last value. Section names match by exact case, keys in lower case.
 */
#include "conexion/ini.hpp"

#include <array>
#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "plataforma/archivo_destino.hpp"

namespace conexion {
namespace {

constexpr std::string_view kBlancos = " \t\r\n\f\v";

// Moves the 26 letters starting at `desde` to those starting at `hasta`; other bytes stay.
std::string cambiar_letras(std::string_view texto, char desde, char hasta) {
    std::string resultado(texto);
    for (char& c : resultado) {
        if (c >= desde && c < desde + 26) {
            // From 'a' to 'A', 'b' becomes 98 - 97 + 65 = 66, 'B'.
            c = static_cast<char>(c - desde + hasta);
        }
    }
    return resultado;
}

// A carriage return, a line feed or a NUL inside a name or value would let one setting write
// lines of its own into the file (a new [admin] section with its master key, say).
void comprobar_una_linea(std::string_view texto) {
    // The explicit length 3 keeps the NUL in the search set; built from the bare literal, the view
    // would end before it.
    if (texto.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
        throw std::invalid_argument(
            "config.ini no admite saltos de linea ni caracteres nulos en un ajuste");
    }
}

// The result is a view into `texto` and must not outlive it. "  ab " starts at 2 and ends at 3, so
// 2 characters remain.
std::string_view recortada(std::string_view texto) {
    const auto inicio = texto.find_first_not_of(kBlancos);
    if (inicio == std::string_view::npos) {
        return {};
    }
    return texto.substr(inicio, texto.find_last_not_of(kBlancos) - inicio + 1);
}

std::size_t hash_de(std::string_view nombre) {
    return std::hash<std::string_view>{}(nombre);
}

// A key's hash mixes in its section's position, so one index serves every section.
std::size_t hash_de(std::size_t seccion, std::string_view clave) {
    return hash_de(clave) ^ (seccion * 0x9E3779B97F4A7C15ULL);
}

}  // namespace

std::string recortar(std::string_view texto) {
    return std::string(recortada(texto));
}

std::string minusculas_ascii(std::string_view texto) {
    return cambiar_letras(texto, 'A', 'a');
}

std::string mayusculas_ascii(std::string_view texto) {
    return cambiar_letras(texto, 'a', 'A');
}

ModeloIni ModeloIni::desde_texto(std::string_view texto) {
    // Left in place, the byte order mark would hide the '[' of a header on the first line.
    if (texto.starts_with("\xEF\xBB\xBF")) {
        texto.remove_prefix(3);
    }
    ModeloIni modelo;
    std::size_t actual = kNinguna;
    while (!texto.empty()) {
        const auto salto = texto.find('\n');
        // Without a final line feed `salto` is npos: the rest is taken as the last line and the
        // loop ends.
        const std::string_view cruda = texto.substr(0, salto);
        texto.remove_prefix(salto == std::string_view::npos ? texto.size() : salto + 1);

        const std::string_view linea = recortada(cruda);
        if (linea.empty() || linea.front() == '#' || linea.front() == ';') {
            continue;
        }
        // A repeated header resumes the earlier section. Blanks inside the brackets stay part of
        // the name.
        if (linea.front() == '[' && linea.back() == ']') {
            actual = modelo.seccion_o_nueva(linea.substr(1, linea.size() - 2));
            continue;
        }
        // The first of the two separators splits the line, so "a:b=c" is key "a" with value "b=c".
        // Lines before the first header, or with no separator, are dropped and will be absent from
        // a rewrite.
        const auto separador = linea.find_first_of("=:");
        if (actual == kNinguna || separador == std::string_view::npos) {
            continue;
        }
        std::string clave = minusculas_ascii(recortada(linea.substr(0, separador)));
        if (clave.empty()) {
            continue;
        }
        modelo.poner(actual, std::move(clave), std::string(recortada(linea.substr(separador + 1))));
    }
    return modelo;
}

ModeloIni ModeloIni::leer(const std::filesystem::path& ruta) {
    std::ifstream archivo(ruta, std::ios::binary);
    // A file that cannot be opened reads as an empty model, which leaves callers with their
    // defaults.
    if (!archivo) {
        return {};
    }
    // One copy of the file in memory: room for it first, when its size is known.
    std::string contenido;
    // The size is only a hint for the reservation; if asking for it fails, the loop still reads to
    // the end.
    std::error_code sin_tamano;
    if (const auto largo = std::filesystem::file_size(ruta, sin_tamano); !sin_tamano) {
        contenido.reserve(static_cast<std::size_t>(largo));
    }
    std::array<char, 64 * 1024> trozo;
    // A short last block makes read() fail with bytes delivered, hence the gcount test: 70000
    // bytes arrive as 65536 and then 4464.
    while (archivo.read(trozo.data(), trozo.size()) || archivo.gcount() > 0) {
        contenido.append(trozo.data(), static_cast<std::size_t>(archivo.gcount()));
    }
    return desde_texto(contenido);
}

std::size_t ModeloIni::buscar_seccion(std::string_view nombre) const {
    auto [desde, hasta] = indice_secciones_.equal_range(hash_de(nombre));
    for (auto it = desde; it != hasta; ++it) {
        // Different names can share a hash, so the name itself decides.
        if (secciones_[it->second].nombre == nombre) {
            return it->second;
        }
    }
    return kNinguna;
}

std::size_t ModeloIni::seccion_o_nueva(std::string_view nombre) {
    std::size_t posicion = buscar_seccion(nombre);
    if (posicion == kNinguna) {
        // The size before the append is the new section's position.
        posicion = secciones_.size();
        secciones_.push_back(Seccion{std::string(nombre), {}});
        indice_secciones_.emplace(hash_de(nombre), posicion);
    }
    return posicion;
}

std::optional<std::string> ModeloIni::valor(std::string_view seccion,
                                            std::string_view clave) const {
    const std::size_t posicion = buscar_seccion(seccion);
    if (posicion == kNinguna) {
        return std::nullopt;
    }
    // Keys are stored in lower case, so the query is lowered before hashing.
    const std::string buscada = minusculas_ascii(clave);
    const auto& claves = secciones_[posicion].claves;
    auto [desde, hasta] = indice_claves_.equal_range(hash_de(posicion, buscada));
    for (auto it = desde; it != hasta; ++it) {
        if (claves[it->second].first == buscada) {
            return claves[it->second].second;
        }
    }
    return std::nullopt;
}

void ModeloIni::fijar(std::string_view seccion, std::string_view clave, std::string valor) {
    // All three checks come before the section is looked up, so a refused setting does not leave
    // an empty new section behind.
    comprobar_una_linea(seccion);
    comprobar_una_linea(clave);
    comprobar_una_linea(valor);
    // Trimmed as reading trims it, so the model answers what the written file will.
    poner(seccion_o_nueva(seccion), minusculas_ascii(clave), recortar(valor));
}

// Expects a lower-case key and a trimmed value; both callers prepare them.
void ModeloIni::poner(std::size_t seccion, std::string clave, std::string valor) {
    auto& claves = secciones_[seccion].claves;
    const std::size_t hash = hash_de(seccion, clave);
    auto [desde, hasta] = indice_claves_.equal_range(hash);
    for (auto it = desde; it != hasta; ++it) {
        if (claves[it->second].first == clave) {
            claves[it->second].second = std::move(valor);
            return;
        }
    }
    // Must precede the append, while the size is still the new key's position and `clave` has not
    // been moved from.
    indice_claves_.emplace(hash, claves.size());
    claves.emplace_back(std::move(clave), std::move(valor));
}

// Sections without keys are written too, and a blank line follows each section. An empty value
// becomes "clave = ", which reads back as empty.
std::string ModeloIni::a_texto() const {
    std::string texto;
    for (const auto& seccion : secciones_) {
        texto += "[" + seccion.nombre + "]\n";
        for (const auto& [clave, valor] : seccion.claves) {
            texto += clave + " = " + valor + "\n";
        }
        texto += "\n";
    }
    return texto;
}

void ModeloIni::escribir(const std::filesystem::path& ruta) const {
    plataforma::escribir_archivo_completo(ruta, a_texto());
}

}  // namespace conexion
