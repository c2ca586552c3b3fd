#pragma once
// Fixture for the planning screens: a signed-in account and ways to reach the widgets of the
// screen on show.

#include <string>
#include <vector>

#include "app/piezas_planes.hpp"
#include "ui/interfaz.hpp"

namespace prueba {

using app::texto_entrada;

class Planes : public Interfaz {
  protected:
    void SetUp() override;

    // Presses navigation entry `indice` in the sidebar.
    void abrir_entrada(int indice);
    // Every widget of Tk class `clase` under `dentro`, in creation order (depth first).
    std::vector<tk::Widget> de_clase(const tk::Widget& dentro, const std::string& clase) const;
    // The entry of the labelled field whose label reads `etiqueta`, on the current screen.
    tk::Widget entrada(const std::string& etiqueta);
    // The `i`-th drop-down list of the current screen.
    tk::Widget lista(std::size_t i) const;
    // The options of a drop-down list, and the text it shows.
    std::vector<std::string> opciones(const tk::Widget& lista) const;
    std::string mostrado(const tk::Widget& lista) const;
    // The position of the option of `lista` that ends with `final`.
    std::size_t opcion_que_termina(const tk::Widget& lista, const std::string& final) const;
    // Chooses the option at position `i` as a click in the drop-down would.
    void elegir(const tk::Widget& lista, std::size_t i);
    // The texts of every label under `dentro`, in creation order.
    std::vector<std::string> textos(const tk::Widget& dentro) const;
    // True when some label under `dentro` reads `texto`.
    bool muestra(const tk::Widget& dentro, const std::string& texto) const;
    // The dialogs shown since the last call, and forgetting them.
    std::vector<tk::DialogoMostrado> tomar_dialogos();
    const tk::Widget& frame() const;

    std::int64_t cuenta_ = 0;
};

}  // namespace prueba
