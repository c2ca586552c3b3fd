/*
 * Ties Tcl variables and photo images to the lifetime of C++ handles, and forwards style settings
 * to ttk::style. Every class here keeps a reference or pointer to its Interprete without owning
 * it, so the interpreter must outlive them.
 */
#include "tk/recursos.hpp"

#include "plataforma/archivos.hpp"

namespace tk {

// nueva_ruta supplies a unique number: if the next is 9, the variable is ::fondara_var.w9.
Variable::Variable(Interprete& tk, std::string_view inicial)
    : tk_(tk), nombre_(tk.nueva_ruta("::fondara_var")) {
    set(inicial);
}

Variable::~Variable() {
    if (tk_.crudo()) {
        Tcl_UnsetVar(tk_.crudo(), nombre_.c_str(), TCL_GLOBAL_ONLY);
    }
}

std::string Variable::get() const {
    return Obj(Tcl_GetVar2Ex(tk_.crudo(), nombre_.c_str(), nullptr, TCL_GLOBAL_ONLY)).texto();
}

void Variable::set(std::string_view valor) const {
    Tcl_SetVar2Ex(tk_.crudo(), nombre_.c_str(), nullptr, Obj(valor).get(), TCL_GLOBAL_ONLY);
}

Imagen::Imagen(Interprete& tk, const std::filesystem::path& archivo)
    : tk_(tk),
      nombre_(tk.llamar({"image", "create", "photo", "-file", plataforma::texto_ruta(archivo)})
                  .texto()) {}

// llamar throws on failure, and an exception must not leave a destructor.
Imagen::~Imagen() {
    try {
        tk_.llamar({"image", "delete", nombre_});
    } catch (const Error&) {
        // The interpreter already dropped it.
    }
}

bool Estilo::usar_tema(std::string_view tema) const {
    try {
        tk_->llamar({"ttk::style", "theme", "use", tema});
        return true;
    } catch (const Error&) {
        return false;
    }
}

void Estilo::configurar(std::string_view estilo, const Argumentos& opciones) const {
    tk_->llamar(unir({"ttk::style", "configure", estilo}, opciones));
}

void Estilo::mapear(std::string_view estilo, const Argumentos& opciones) const {
    tk_->llamar(unir({"ttk::style", "map", estilo}, opciones));
}

}  // namespace tk
