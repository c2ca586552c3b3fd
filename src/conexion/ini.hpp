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

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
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
    // disk, say) leaves the old file whole. Throws std::filesystem::filesystem_error on failure.
    void escribir(const std::filesystem::path& ruta) const;

    const std::vector<Seccion>& secciones() const { return secciones_; }

  private:
    // Sets a lower-case key in a section of this model, unchecked: reading keeps whatever a
    // line of the file holds.
    void poner(Seccion& destino, std::string nombre, std::string valor);
    Seccion* buscar_seccion(std::string_view nombre);
    const Seccion* buscar_seccion(std::string_view nombre) const;

    std::vector<Seccion> secciones_;
};

// Trims the blanks (space, tab, CR, LF, FF, VT) around a text.
std::string recortar(std::string_view texto);
// Lower-cases the letters A to Z only.
std::string minusculas_ascii(std::string_view texto);
// Upper-cases the letters a to z only.
std::string mayusculas_ascii(std::string_view texto);

}  // namespace conexion
