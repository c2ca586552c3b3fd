#include "tk/widget.hpp"

#include <tk.h>
#if FONDARA_TK_X11
#include <tkInt.h>
#endif

#include <algorithm>
#include <iterator>

namespace tk {

bool Widget::existe() const {
    if (!tk_) {
        return false;
    }
    return tk_->llamar({"winfo", "exists", ruta_}).texto() == "1";
}

Obj Widget::llamar(const Argumentos& argumentos) const {
    return tk_->llamar(unir({ruta_}, argumentos));
}

void Widget::configurar(const Argumentos& opciones) const {
    tk_->llamar(unir({ruta_, "configure"}, opciones));
}

std::string Widget::cget(std::string_view opcion) const {
    return tk_->llamar({ruta_, "cget", opcion}).texto();
}

void Widget::pack(std::initializer_list<Obj> opciones) const {
    tk_->llamar(unir({"pack", ruta_}, Argumentos(opciones)));
}

void Widget::grid(std::initializer_list<Obj> opciones) const {
    tk_->llamar(unir({"grid", ruta_}, Argumentos(opciones)));
}

void Widget::place(std::initializer_list<Obj> opciones) const {
    tk_->llamar(unir({"place", ruta_}, Argumentos(opciones)));
}

void Widget::pack_forget() const {
    tk_->llamar({"pack", "forget", ruta_});
}

void Widget::fijar_tamano() const {
    tk_->llamar({"pack", "propagate", ruta_, 0});
    tk_->llamar({"grid", "propagate", ruta_, 0});
}

void Widget::destruir() const {
    tk_->llamar({"destroy", ruta_});
}

Widget Widget::padre() const {
    return Widget(*tk_, tk_->llamar({"winfo", "parent", ruta_}).texto());
}

std::vector<Widget> Widget::hijos() const {
    std::vector<Widget> resultado;
    for (const Obj& ruta : tk_->llamar({"winfo", "children", ruta_}).elementos()) {
        resultado.emplace_back(*tk_, ruta.texto());
    }
    return resultado;
}

int Widget::winfo(std::string_view pregunta) const {
    return std::stoi(tk_->llamar({"winfo", pregunta, ruta_}).texto());
}

void Widget::bind(const std::string& evento, std::function<void(const Evento&)> fn,
                  bool anadir) const {
    tk_->ligar(ruta_, evento, std::move(fn), ruta_, anadir);
}

void Widget::desligar(const std::string& evento) const {
    tk_->desligar(ruta_, evento);
}

std::string Widget::comando(std::function<void()> fn) const {
    return tk_->registrar_comando([fn = std::move(fn)](const Argumentos&) { fn(); }, ruta_);
}

namespace {

// Under X, Tk gives every window an input context of the input method (what composes an accent
// typed with a dead key) at the window's first event, each made with a round trip to the X
// server: a screen of a few hundred windows spent most of its time there. Only a window that
// turns keys into text needs one. The others (frames, labels, buttons, charts, lists), even those
// that hold the keyboard for Tab, Return or the arrows, are marked as already looked at and never
// get one. Elsewhere Tk has no such contexts and the mark means nothing.
bool escribe_texto(std::string_view clase) {
    constexpr std::string_view kClasesDeTexto[] = {"entry", "ttk::entry", "ttk::combobox",
                                                   "spinbox", "ttk::spinbox", "text",
                                                   // Where the keyboard rests when no widget
                                                   // of the window holds it.
                                                   "toplevel"};
    return std::find(std::begin(kClasesDeTexto), std::end(kClasesDeTexto), clase) !=
           std::end(kClasesDeTexto);
}

void sin_contexto_de_entrada([[maybe_unused]] Interprete& tk,
                             [[maybe_unused]] const std::string& ruta) {
#if FONDARA_TK_X11 && defined(TK_USE_INPUT_METHODS)
    Tk_Window principal = Tk_MainWindow(tk.crudo());
    auto* ventana = reinterpret_cast<TkWindow*>(
        principal ? Tk_NameToWindow(tk.crudo(), ruta.c_str(), principal) : nullptr);
    if (ventana) {
        // Tk looks again at a window whose mark is older than the display's input method.
        ventana->flags |= TK_CHECKED_IC;
        ventana->ximGeneration = ventana->dispPtr->ximGeneration;
    }
#endif
}

}  // namespace

Widget crear(const Widget& padre, std::string_view clase, const Argumentos& opciones) {
    Interprete& tk = padre.tk();
    std::string ruta = tk.nueva_ruta(padre.ruta());
    tk.llamar(unir({clase, ruta}, opciones));
    if (!escribe_texto(clase)) {
        sin_contexto_de_entrada(tk, ruta);
    }
    return Widget(tk, ruta);
}

}  // namespace tk
