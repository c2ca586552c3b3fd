#pragma once
// The ordered INI model behind config.ini.
//
// Sections keep file order and each section keeps its keys in file order. Section names match
// exactly; keys match without regard to case and are held (and written) in lower case. Values
// are taken literally, trimmed of surrounding blanks.
//
// Reading is lenient, so a hand-edited file never stops the program: a UTF-8 byte-order mark is
// skipped, key lines before the first section and lines that are neither a section, a key nor a
// comment are ignored, a section given twice is merged into its first place, and a key given
// twice keeps its first place with the last value (the last word of whoever edited the file).
//
// Every section and key is found through an index beside the ordered lists, so reading a file
// takes time in proportion to its size however many sections and keys it holds.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace conexion {

class ModeloIni {
  public:
    struct Seccion {
        std::string nombre;
        std::vector<std::pair<std::string, std::string>> claves;  // lower-case key, value
    };

    static ModeloIni desde_texto(std::string_view texto);
    // Reads the file; a file that is missing or cannot be opened gives an empty model.
    static ModeloIni leer(const std::filesystem::path& ruta);

    std::optional<std::string> valor(std::string_view seccion, std::string_view clave) const;
    // Sets a key, adding the section at the end and the key at the end of its section when new.
    // The value is kept trimmed. Throws std::invalid_argument, changing nothing, when the section,
    // the key or the value holds a carriage return, a line feed or a NUL: each setting stays on its
    // own line.
    void fijar(std::string_view seccion, std::string_view clave, std::string valor);

    // "[seccion]" lines, "clave = valor" lines and one empty line after each section.
    std::string a_texto() const;
    // Replaces the file through a temporary file in the same folder, so a failed write (a full
    // disk, say) leaves the old file whole. Throws std::system_error on failure.
    void escribir(const std::filesystem::path& ruta) const;

    const std::vector<Seccion>& secciones() const { return secciones_; }

  private:
    static constexpr std::size_t kNinguna = static_cast<std::size_t>(-1);

    // The position of the section of that name, or kNinguna.
    std::size_t buscar_seccion(std::string_view nombre) const;
    // The position of the section, added at the end when missing.
    std::size_t seccion_o_nueva(std::string_view nombre);
    // Sets a lower-case key in the section at that position, unchecked: reading keeps whatever
    // a line of the file holds.
    void poner(std::size_t seccion, std::string clave, std::string valor);

    std::vector<Seccion> secciones_;
    // Hash of a section name → its position; hash of (section position, key) → the key's
    // position in its section. Entries whose hashes meet are told apart by their names. Positions
    // rather than pointers, so the model copies and moves freely.
    std::unordered_multimap<std::size_t, std::size_t> indice_secciones_;
    std::unordered_multimap<std::size_t, std::size_t> indice_claves_;
};

// Trims the blanks (space, tab, CR, LF, FF, VT) around a text.
std::string recortar(std::string_view texto);
// Lower-cases the letters A to Z only.
std::string minusculas_ascii(std::string_view texto);
// Upper-cases the letters a to z only.
std::string mayusculas_ascii(std::string_view texto);

}  // namespace conexion
