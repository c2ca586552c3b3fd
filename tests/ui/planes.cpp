/*
 * Signs in a new account before each test, then lets the test find, read and work the Tk widgets
 * of whatever screen the shell's frame holds. Searches by class go through de_clase, which walks
 * the live widget tree on each call, so a search repeated after a screen change sees the new
 * widgets. Pressing an entry or choosing an option ends in procesar, so that Tk's pending work is
 * handled before the test looks again.
 */
#include "ui/planes.hpp"

#include "app/estado.hpp"
#include "estilos/simbolos.hpp"

namespace prueba {

void Planes::SetUp() {
    Interfaz::SetUp();
    cuenta_ = nueva_cuenta("ana");
    entrar("ana");
    ASSERT_TRUE(app::app().cuenta_id_actual);
}

void Planes::abrir_entrada(int indice) {
    app::app().shell.NAV_BUTTONS.at(static_cast<std::size_t>(indice)).llamar({"invoke"});
    procesar();
}

std::vector<tk::Widget> Planes::de_clase(const tk::Widget& dentro, const std::string& clase) const {
    std::vector<tk::Widget> encontrados;
    for (const tk::Widget& hijo : dentro.hijos()) {
        if (tk().llamar({"winfo", "class", hijo.ruta()}).texto() == clase) {
            // A widget goes in before its own descendants, and `dentro` itself is left out: with
            // children A (holding A1) and B, all of the class, the result is A, A1, B.
            encontrados.push_back(hijo);
        }
        for (const tk::Widget& w : de_clase(hijo, clase)) {
            encontrados.push_back(w);
        }
    }
    return encontrados;
}

tk::Widget Planes::entrada(const std::string& etiqueta) {
    tk::Widget label = buscar_texto(frame(), etiqueta, "Label");
    if (!label.valido()) {
        ADD_FAILURE() << "no hay campo \"" << etiqueta << "\"";
        return {};
    }
    std::vector<tk::Widget> entradas = de_clase(label.padre(), "Entry");
    // The Entry is sought under the label's parent; if there is none, the caller gets an invalid
    // widget and no failure is recorded here.
    return entradas.empty() ? tk::Widget{} : entradas.front();
}

tk::Widget Planes::lista(std::size_t i) const {
    return de_clase(frame(), "TCombobox").at(i);
}

std::vector<std::string> Planes::opciones(const tk::Widget& l) const {
    std::vector<std::string> r;
    for (const tk::Obj& o : tk::Obj(tk().llamar({l.ruta(), "cget", "-values"})).elementos()) {
        r.push_back(o.texto());
    }
    return r;
}

std::string Planes::mostrado(const tk::Widget& l) const {
    return l.llamar({"get"}).texto();
}

std::size_t Planes::opcion_que_termina(const tk::Widget& l, const std::string& final) const {
    std::vector<std::string> textos = opciones(l);
    for (std::size_t i = 0; i < textos.size(); ++i) {
        if (textos[i].ends_with(final)) {
            return i;
        }
    }
    ADD_FAILURE() << "ninguna opcion termina en \"" << final << "\"";
    // The failure above is not fatal, so the caller carries on with option 0.
    return 0;
}

void Planes::elegir(const tk::Widget& l, std::size_t i) {
    l.llamar({"current", static_cast<std::int64_t>(i)});
    // Tk does not fire this event when a script sets `current`, so without it the screen's
    // handlers would miss the choice.
    tk().llamar({"event", "generate", l.ruta(), "<<ComboboxSelected>>"});
    procesar();
}

std::vector<std::string> Planes::textos(const tk::Widget& dentro) const {
    std::vector<std::string> r;
    for (const tk::Widget& l : de_clase(dentro, "Label")) {
        r.push_back(l.cget("-text"));
    }
    return r;
}

bool Planes::muestra(const tk::Widget& dentro, const std::string& buscado) const {
    // Where pictographs are drawn as images, a label shows a leading one as its image and the
    // rest as its text.
    const auto [simbolo, resto] = estilos::separar_simbolo(buscado);
    for (const tk::Widget& l : de_clase(dentro, "Label")) {
        const std::string t = l.cget("-text");
        // The bare remainder counts only on a label that has an image; otherwise a label that lost
        // its symbol would pass.
        if (t == buscado || (!simbolo.empty() && t == resto && !l.cget("-image").empty())) {
            return true;
        }
    }
    return false;
}

std::vector<tk::DialogoMostrado> Planes::tomar_dialogos() {
    std::vector<tk::DialogoMostrado> r = std::move(dialogos_->mostrados);
    // A moved-from vector has unspecified contents; clearing it makes the next call start from
    // none.
    dialogos_->mostrados.clear();
    return r;
}

const tk::Widget& Planes::frame() const {
    return app::app().shell.frame;
}

}  // namespace prueba
