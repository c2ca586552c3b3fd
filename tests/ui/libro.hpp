#pragma once
// Fixture for the ledger screens: an account "ana" signed in, and ways to reach a screen's
// widgets as a user finds them, by the text of their labels.

#include <cstdint>
#include <string>
#include <vector>

#include "ui/interfaz.hpp"

namespace prueba {

class Libro : public Interfaz {
  protected:
    void SetUp() override;

    // The content area, where screens build.
    const tk::Widget& contenido() const;
    // The entry of the form field labelled `etiqueta`.
    tk::Widget entrada(const std::string& etiqueta);
    // Every widget of Tk class `clase` in the content area, in building order.
    std::vector<tk::Widget> de_clase(const std::string& clase);
    tk::Widget primero(const std::string& clase);
    // Presses the button showing `texto` in the content area.
    void pulsar_en(const std::string& texto);
    // The label showing `texto` in the content area, if any.
    bool muestra(const std::string& texto);
    // The value of a cell of each row of a table, top to bottom.
    std::vector<std::string> columna(const tk::Widget& tabla, const std::string& columna);
    std::vector<std::string> filas_lista(const tk::Widget& lista);
    void elegir_fila(const tk::Widget& lista, int fila);
    // The widget that has, or gets when the window is focused, the keyboard focus.
    std::string enfocado();
    std::int64_t contar(const std::string& sql, const conexion::Parametros& p = {});

    std::int64_t cuenta_ = 0;
};

// Texts that would run code or break quoting if they were ever pasted into a script.
extern const std::vector<std::string> TEXTOS_HOSTILES;

}  // namespace prueba
