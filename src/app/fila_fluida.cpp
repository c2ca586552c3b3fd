#include "app/fila_fluida.hpp"

#include <memory>

#include "estilos/estilos.hpp"

namespace app {
namespace {

struct Fila {
    tk::Widget contenedor;
    std::vector<tk::Widget> controles;
    std::vector<tk::Widget> lineas;  // one frame a line, made as needed
    std::vector<std::size_t> linea_de;
    int separacion = 0;
    int separacion_lineas = 0;
};

// The line each control goes on at `ancho` pixels; a control wider than the whole width
// still gets a line of its own.
std::vector<std::size_t> repartir(const Fila& f, int ancho) {
    std::vector<std::size_t> linea_de;
    std::size_t linea = 0;
    int ocupado = 0;
    for (const tk::Widget& c : f.controles) {
        int w = c.winfo("reqwidth");
        if (ocupado > 0 && ancho > 1 && ocupado + f.separacion + w > ancho) {
            ++linea;
            ocupado = 0;
        }
        ocupado += (ocupado > 0 ? f.separacion : 0) + w;
        linea_de.push_back(linea);
    }
    return linea_de;
}

void colocar(Fila& f, int ancho) {
    std::vector<std::size_t> linea_de = repartir(f, ancho);
    if (linea_de == f.linea_de) {
        return;
    }
    f.linea_de = linea_de;
    tk::Interprete& tk = f.contenedor.tk();
    for (const tk::Widget& linea : f.lineas) {
        tk.llamar({"pack", "forget", linea.ruta()});
    }
    std::size_t lineas = linea_de.empty() ? 0 : linea_de.back() + 1;
    while (f.lineas.size() < lineas) {
        f.lineas.push_back(tk::crear(f.contenedor, "frame", {"-bg", estilos::fondo(f.contenedor)}));
    }
    for (std::size_t i = 0; i < lineas; ++i) {
        f.lineas[i].pack(
            {"-anchor", "w", "-pady", tk::Obj::lista({i > 0 ? f.separacion_lineas : 0, 0})});
    }
    for (std::size_t i = 0; i < f.controles.size(); ++i) {
        bool primero = i == 0 || linea_de[i - 1] != linea_de[i];
        f.controles[i].pack({"-in", f.lineas[linea_de[i]].ruta(), "-side", "left", "-anchor", "s",
                             "-padx", tk::Obj::lista({primero ? 0 : f.separacion, 0})});
        // Above the line frames, which were made after them; in order, so that Tab, which
        // follows the stacking order, still goes left to right.
        tk.llamar({"raise", f.controles[i].ruta()});
    }
}

}  // namespace

void fila_fluida(const tk::Widget& contenedor, std::vector<tk::Widget> controles, int separacion,
                 int separacion_lineas) {
    auto fila = std::make_shared<Fila>(Fila{.contenedor = contenedor,
                                            .controles = std::move(controles),
                                            .separacion = separacion,
                                            .separacion_lineas = separacion_lineas});
    colocar(*fila, 0);
    contenedor.bind("<Configure>", [fila](const tk::Evento& e) { colocar(*fila, e.ancho); });
}

}  // namespace app
