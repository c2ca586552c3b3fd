#pragma once
// Fixture for GUI tests: a fresh base folder and clock (prueba::Entorno), a real Tk main window
// with the sign-in screen on it, and scripted dialogs that record what was shown.

#include <cstdint>
#include <string>

#include "app/estado.hpp"
#include "core/entorno.hpp"
#include "tk/dialogos_guion.hpp"

namespace prueba {

class Interfaz : public Entorno {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Handles every pending event and idle call.
    void procesar();
    // The first widget of Tk class `clase` ("" = any) under `dentro`, itself included, whose
    // -text is `texto`; an invalid handle when there is none.
    tk::Widget buscar_texto(const tk::Widget& dentro, const std::string& texto,
                            const std::string& clase = "");
    // Presses the button whose text is `texto` somewhere in the main window.
    void pulsar(const std::string& texto);
    // Clicks the link label whose text is `texto`.
    void pulsar_enlace(const std::string& texto);
    void escribir(const tk::Widget& entrada, const std::string& texto);
    // Delivers `evento` to `w` the way Tk dispatches it, through its binding tags until one
    // breaks, with the percent fields given. Generated key and wheel events would go to whichever
    // window holds the keyboard focus of a display that parallel tests share.
    void despachar(const tk::Widget& w, const std::string& evento, const std::string& delta = "0");
    void intro_en(const tk::Widget& w) { despachar(w, "<Return>"); }
    std::string texto(const tk::Widget& w) const { return w.cget("-text"); }
    // The fields of the sign-in card, top to bottom.
    tk::Widget campo(std::size_t i) const { return app::app().auth.campos.at(i); }
    // Types the name and password into the sign-in form and presses its button.
    void entrar(const std::string& nombre, const std::string& contrasena = "clave123");
    // `n` movements of kind `tipo` with amount 10, inserted in one transaction.
    void insertar_movimientos(std::int64_t cuenta, int n, const std::string& tipo = "egreso");
    tk::Interprete& tk() const { return *app::app().tk; }

    tk::DialogosGuion* dialogos_ = nullptr;
};

}  // namespace prueba
