#pragma once
// A handle on one Tk widget: its path and the interpreter it lives in.
//
// Copying the handle does not copy the widget; the widget lives until it (or an ancestor) is
// destroyed, and the callbacks registered through the handle go with it.

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "tk/interprete.hpp"

namespace tk {

class Widget {
  public:
    Widget() = default;
    Widget(Interprete& tk, std::string ruta) : tk_(&tk), ruta_(std::move(ruta)) {}

    const std::string& ruta() const { return ruta_; }
    Interprete& tk() const { return *tk_; }
    bool valido() const { return tk_ != nullptr; }
    bool operator==(const Widget& otro) const { return ruta_ == otro.ruta_; }

    // True while the widget exists.
    bool existe() const;

    // Runs the widget's own command: `ruta args...`.
    Obj llamar(const Argumentos& argumentos) const;
    Obj llamar(std::initializer_list<Obj> argumentos) const {
        return llamar(Argumentos(argumentos));
    }

    void configurar(const Argumentos& opciones) const;
    void configurar(std::initializer_list<Obj> opciones) const { configurar(Argumentos(opciones)); }
    std::string cget(std::string_view opcion) const;

    void pack(std::initializer_list<Obj> opciones = {}) const;
    void grid(std::initializer_list<Obj> opciones = {}) const;
    void place(std::initializer_list<Obj> opciones = {}) const;
    void pack_forget() const;
    // Keeps the requested size whatever the children ask for (pack and grid).
    void fijar_tamano() const;

    void destruir() const;
    Widget padre() const;
    std::vector<Widget> hijos() const;
    // winfo queries answering whole numbers: "width", "height", "ismapped", "reqwidth"...
    int winfo(std::string_view pregunta) const;

    // Calls `fn` on `evento`; see Interprete::ligar. The callback belongs to this widget.
    void bind(const std::string& evento, std::function<void(const Evento&)> fn,
              bool anadir = true) const;
    void desligar(const std::string& evento) const;
    // A timer and an idle call that are dropped if this widget is destroyed first.
    std::uint64_t despues(int milisegundos, std::function<void()> fn) const {
        return tk_->despues(milisegundos, std::move(fn), ruta_);
    }
    std::uint64_t al_quedar_libre(std::function<void()> fn) const {
        return tk_->al_quedar_libre(std::move(fn), ruta_);
    }
    // A command name for -command options that runs `fn`; it belongs to this widget.
    std::string comando(std::function<void()> fn) const;

  private:
    Interprete* tk_ = nullptr;
    std::string ruta_;
};

// Creates a widget of Tk class command `clase` ("frame", "ttk::treeview"...) under `padre`.
Widget crear(const Widget& padre, std::string_view clase, const Argumentos& opciones = {});
inline Widget crear(const Widget& padre, std::string_view clase,
                    std::initializer_list<Obj> opciones) {
    return crear(padre, clase, Argumentos(opciones));
}

// The main window ".".
inline Widget raiz(Interprete& tk) {
    return Widget(tk, ".");
}

}  // namespace tk
