#pragma once
// The twin entry screens that record one income or one expense: name, category, wallet, whole
// amount and comment. After a recording the category and the wallet stay chosen for the next.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "logica/categorias.hpp"
#include "tk/recursos.hpp"
#include "tk/widget.hpp"

namespace app {

// What tells the two screens apart.
struct ClaseEntrada {
    int indice_nav;
    const char* titulo;
    const char* subtitulo;
    const char* boton;
    const char* tipo_boton;
    const char* fallo;
    const char* exito;
    bool es_egreso;
};

// One entry screen on view: its fields, the categories its list shows (row i is record i) and
// the wallet selector's option text -> wallet id. Lives as long as the screen's widgets.
struct FormularioEntrada {
    explicit FormularioEntrada(const ClaseEntrada& c, tk::Interprete& tk)
        : clase(c), cartera_var(tk) {}
    const ClaseEntrada& clase;
    tk::Widget nombre, cantidad, comentario, lista, alerta;
    std::vector<logica::Categoria> categorias_data;
    std::map<std::string, std::int64_t> carteras;
    tk::Variable cartera_var;
};

void ingreso();
void egreso();
// The confirm buttons' handlers: check the form in order and record the movement.
void ingreso_fin(FormularioEntrada& f);
void egreso_fin(FormularioEntrada& f);

}  // namespace app
