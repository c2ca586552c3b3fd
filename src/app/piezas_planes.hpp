#pragma once
// Pieces the planning screens (budgets, savings goals, recurring payments) share: a card with
// inner margins, read-only choice lists that remember which row each option stands for, and
// Return bound to a form's action.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "estilos/estilos.hpp"
#include "tk/widget.hpp"

namespace app {

// A card (crear_card), not placed, and the frame inside it that keeps `padx` across and `pady`
// down from its border; the content goes into `interior`.
struct TarjetaInterior {
    tk::Widget card;
    tk::Widget interior;
};
TarjetaInterior crear_tarjeta(const tk::Widget& parent, int padx, int pady);

// A read-only drop-down list, not placed, whose options stand for rows. The row behind the
// shown option is found through the option's position, so two options with the same text
// still name different rows; a text that is not one of the options names none.
class Eleccion {
  public:
    Eleccion() = default;
    Eleccion(const tk::Widget& parent, int ancho);

    const tk::Widget& lista() const { return lista_; }
    // Replaces the options; the shown text stays as it is.
    void opciones(const std::vector<std::string>& textos, const std::vector<std::int64_t>& ids);
    // The row of the shown option, or no value.
    std::optional<std::int64_t> elegido() const;
    // Shows the first option of row `id`; false (and nothing changes) when no option has it.
    bool elegir(std::int64_t id) const;
    // Shows `texto` whether or not it is an option.
    void mostrar(const std::string& texto) const;
    std::string texto() const;

  private:
    tk::Widget lista_;
    std::vector<std::int64_t> ids_;
};

// A read-only drop-down list of fixed texts, not placed, showing `inicial`.
tk::Widget crear_lista_fija(const tk::Widget& parent, const std::vector<std::string>& textos,
                            int ancho, const std::string& inicial);

// Widths below which a shrinking form column would cut a text: a field's label whole, and a
// drop-down list showing `texto` whole beside its arrow.
int ancho_etiqueta(const estilos::CampoFormulario& campo);
int ancho_minimo_lista(const tk::Widget& lista, const std::string& texto);

// Return in any of `campos` runs `accion`.
void intro_ejecuta(const std::vector<tk::Widget>& campos, const std::function<void()>& accion);

// The text of an entry, and replacing it.
std::string texto_entrada(const tk::Widget& entrada);
void poner_texto(const tk::Widget& entrada, const std::string& texto);

}  // namespace app
