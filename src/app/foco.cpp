/*
 * Decides which widget gets the keyboard by walking the widget tree. acepta_entrada judges one
 * widget, primer_campo searches depth first with it, and enfocar_primer_campo focuses what was
 * found; intro_en_formulario uses the same test to choose where Enter is bound. tomar_foco_ventana
 * forces the focus to the main window, then hands it back to the widget that had it or, failing
 * that, to the screen or the sign-in form.
 */
#include "app/foco.hpp"

#include <array>
#include <optional>
#include <string_view>

#include "app/estado.hpp"
#include "app/shell.hpp"

namespace app {
namespace {

struct ClaseCampo {
    std::string_view clase;
    bool tematico;      // a themed control: its state is asked with instate
    bool solo_lectura;  // its read-only state still takes input (a selector's choice)
};
constexpr std::array<ClaseCampo, 6> CAMPOS = {{
    {"Entry", false, false},
    {"Spinbox", false, false},
    {"Text", false, false},
    {"TEntry", true, false},
    {"TSpinbox", true, false},
    {"TCombobox", true, true},
}};

bool acepta_entrada(const tk::Widget& w) {
    tk::Interprete& tk = w.tk();
    std::string clase = tk.llamar({"winfo", "class", w.ruta()}).texto();
    const ClaseCampo* campo = nullptr;
    for (const ClaseCampo& c : CAMPOS) {
        if (c.clase == clase) {
            campo = &c;
        }
    }
    // Unknown classes are ruled out first because the queries below need an option or subcommand,
    // -state or instate, that a plain frame lacks and Tk would answer with an error.
    if (!campo || w.cget("-takefocus") == "0") {
        return false;
    }
    if (campo->tematico) {
        if (w.llamar({"instate", "disabled"}).texto() == "1") {
            return false;
        }
        return campo->solo_lectura || w.llamar({"instate", "readonly"}).texto() == "0";
    }
    std::string estado = w.cget("-state");
    return estado != "disabled" && estado != "readonly";
}

// Depth first, children in the order Tab visits them; toplevels (dialogs) are not inside.
std::optional<tk::Widget> primer_campo(const tk::Widget& w) {
    if (acepta_entrada(w)) {
        return w;
    }
    for (const tk::Widget& hijo : w.hijos()) {
        if (w.tk().llamar({"winfo", "toplevel", hijo.ruta()}).texto() == hijo.ruta()) {
            continue;
        }
        if (std::optional<tk::Widget> encontrado = primer_campo(hijo)) {
            return encontrado;
        }
    }
    return std::nullopt;
}

}  // namespace

bool enfocar_primer_campo(const tk::Widget& contenedor) {
    if (!contenedor.valido() || !contenedor.existe()) {
        return false;
    }
    std::optional<tk::Widget> campo = primer_campo(contenedor);
    if (!campo) {
        return false;
    }
    contenedor.tk().llamar({"focus", campo->ruta()});
    return true;
}

void intro_en_formulario(const tk::Widget& formulario, const std::function<void()>& accion) {
    // Listbox is named here because CAMPOS leaves it out: it takes Enter but is not chosen as a
    // first field. A match ends the descent.
    if (formulario.tk().llamar({"winfo", "class", formulario.ruta()}).texto() == "Listbox" ||
        acepta_entrada(formulario)) {
        for (const char* tecla : {"<Return>", "<KP_Enter>"}) {
            formulario.bind(tecla, [accion](const tk::Evento&) { accion(); });
        }
        return;
    }
    for (const tk::Widget& hijo : formulario.hijos()) {
        intro_en_formulario(hijo, accion);
    }
}

bool foco_dentro_de(const tk::Widget& contenedor) {
    std::string foco = contenedor.tk().llamar({"focus", "-lastfor", contenedor.ruta()}).texto();
    const std::string& ruta = contenedor.ruta();
    // The added dot keeps siblings apart: for ".a", a focus on ".a.b" is inside but ".ab" is not.
    // The root's path is already the dot that starts every Tk path.
    return foco == ruta || foco.starts_with(ruta == "." ? ruta : ruta + ".");
}

void tomar_foco_ventana() {
    Estado& e = app();
    tk::Interprete& tk = *e.tk;
    // Read before the forced focus below, which makes "." the last focused widget and would lose
    // the earlier one.
    std::string antes = tk.llamar({"focus", "-lastfor", "."}).texto();
    tk.llamar({"focus", "-force", "."});
    // Focusing a path that no longer exists is a Tcl error, hence the test.
    if (antes != "." && tk.llamar({"winfo", "exists", antes}).texto() == "1") {
        tk.llamar({"focus", antes});
    } else if (e.cuenta_id_actual) {
        enfocar_pantalla();
    } else if (e.auth.auth_card_frame.valido()) {
        enfocar_primer_campo(e.auth.auth_card_frame);
    }
}

}  // namespace app
