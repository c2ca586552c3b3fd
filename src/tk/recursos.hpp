#pragma once
// Tk resources with a name of their own, each released by its handle: text variables, photo
// images and the themed-control style database.

#include <filesystem>
#include <string>
#include <string_view>

#include "tk/interprete.hpp"

namespace tk {

// A global Tcl variable holding text, for -textvariable options. Unset when the handle dies.
class Variable {
  public:
    explicit Variable(Interprete& tk, std::string_view inicial = "");
    ~Variable();
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

    const std::string& nombre() const { return nombre_; }
    std::string get() const;
    void set(std::string_view valor) const;

  private:
    Interprete& tk_;
    std::string nombre_;
};

// A photo image read from a file (PNG or GIF). Deleted when the handle dies.
class Imagen {
  public:
    // Throws Error when the file cannot be read as an image.
    Imagen(Interprete& tk, const std::filesystem::path& archivo);
    ~Imagen();
    Imagen(const Imagen&) = delete;
    Imagen& operator=(const Imagen&) = delete;

    const std::string& nombre() const { return nombre_; }

  private:
    Interprete& tk_;
    std::string nombre_;
};

// The themed-control style database (ttk::style).
class Estilo {
  public:
    explicit Estilo(Interprete& tk) : tk_(&tk) {}
    // False when the theme cannot be used; the current one stays.
    bool usar_tema(std::string_view tema) const;
    void configurar(std::string_view estilo, const Argumentos& opciones) const;
    // Values that depend on the state: each option is followed by a list {state value ...}.
    void mapear(std::string_view estilo, const Argumentos& opciones) const;

  private:
    Interprete* tk_;
};

}  // namespace tk
