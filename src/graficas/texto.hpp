#pragma once
// One line of chart text laid out by pango: measured once, drawn as often as needed.

#include <pango/pangocairo.h>

#include <memory>
#include <string>
#include <string_view>

#include "graficas/figura.hpp"

namespace graficas {

// The pango context every text of one figure is laid out in: grey-scale anti-aliasing and no
// metric hinting, so that measured and drawn sizes agree also when text is turned.
class ContextoTexto {
  public:
    ContextoTexto(std::string familia, double dpi);
    ContextoTexto(const ContextoTexto&) = delete;
    ContextoTexto& operator=(const ContextoTexto&) = delete;
    PangoContext* crudo() const { return contexto_.get(); }
    const std::string& familia() const { return familia_; }
    double dpi() const { return dpi_; }

  private:
    struct Liberar {
        void operator()(void* objeto) const { g_object_unref(objeto); }
    };
    std::unique_ptr<PangoContext, Liberar> contexto_;
    std::string familia_;
    double dpi_;
};

class Texto {
  public:
    // `texto` is shown as it is (no markup); invalid UTF-8 is replaced, never rejected.
    Texto(const ContextoTexto& contexto, std::string_view texto, const EstiloTexto& estilo);
    Texto(Texto&&) noexcept = default;
    Texto& operator=(Texto&&) noexcept = default;

    // Shortens the text with "…" so that it is at most `ancho` pixels wide.
    void limitar_ancho(double ancho);
    double ancho() const { return ancho_; }
    double alto() const { return alto_; }
    const EstiloTexto& estilo() const { return estilo_; }
    // What a reader sees, shortened or not.
    std::string visible() const;

    // Draws with the top-left corner of the unturned text at the current origin of `cr`.
    void dibujar(cairo_t* cr) const;

  private:
    void medir();
    struct Liberar {
        void operator()(void* objeto) const { g_object_unref(objeto); }
    };
    std::unique_ptr<PangoLayout, Liberar> layout_;
    EstiloTexto estilo_;
    double ancho_ = 0.0;
    double alto_ = 0.0;
};

}  // namespace graficas
