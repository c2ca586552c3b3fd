#include "app/columna.hpp"

#include <algorithm>
#include <cmath>

#include "estilos/estilos.hpp"

namespace app {
namespace {

using tk::Obj;

// Room kept above and below a widget scrolled into view.
constexpr int MARGEN_VISIBLE = 24;
// Width of the slim scrollbar laid over a column.
constexpr int ANCHO_BARRA_SUPERPUESTA = 8;

double numero(const Obj& valor) {
    return std::stod(valor.texto());
}

// The overlaid bar shows only while part of the column is out of sight.
void ligar_barra_superpuesta(const tk::Widget& canvas, const tk::Widget& barra) {
    std::string comando = canvas.tk().registrar_comando(
        [barra](const tk::Argumentos& a) {
            if (a.size() < 2) {
                return;
            }
            barra.llamar({"set", a[0], a[1]});
            if (numero(a[0]) <= 0.0 && numero(a[1]) >= 1.0) {
                barra.tk().llamar({"place", "forget", barra.ruta()});
            } else {
                barra.place({"-relx", 1.0, "-x", -1, "-y", 0, "-anchor", "ne", "-relheight", 1.0,
                             "-width", ANCHO_BARRA_SUPERPUESTA});
            }
        },
        canvas.ruta());
    canvas.configurar({"-yscrollcommand", comando});
}

}  // namespace

ColumnaDesplazable crear_columna(const tk::Widget& marco, std::string_view bg,
                                 BarraColumna tipo_barra) {
    ColumnaDesplazable c;
    // A canvas asks for a size of its own; the column takes what its container gives it.
    c.canvas = tk::crear(marco, "canvas",
                         {"-bg", bg, "-bd", 0, "-highlightthickness", 0, "-width", 1, "-height", 1,
                          "-takefocus", 0});
    bool fija = tipo_barra == BarraColumna::fija;
    c.barra = tk::crear(marco, "ttk::scrollbar",
                        {"-orient", "vertical", "-takefocus", 0, "-style",
                         fija ? "Vertical.TScrollbar" : estilos::ESTILO_BARRA_DELGADA, "-command",
                         Obj::lista({c.canvas.ruta(), "yview"}).texto()});
    if (fija) {
        c.canvas.configurar({"-yscrollcommand", Obj::lista({c.barra.ruta(), "set"}).texto()});
        c.barra.pack({"-side", "right", "-fill", "y"});
    } else {
        ligar_barra_superpuesta(c.canvas, c.barra);
    }
    c.canvas.pack({"-side", "left", "-fill", "both", "-expand", 1});
    if (!fija) {
        c.barra.tk().llamar({"raise", c.barra.ruta(), c.canvas.ruta()});
    }

    c.interior = tk::crear(c.canvas, "frame", {"-bg", bg});
    std::string ventana =
        c.canvas.llamar({"create", "window", 0, 0, "-anchor", "nw", "-window", c.interior.ruta()})
            .texto();
    tk::Widget canvas = c.canvas;
    // The scroll region always covers exactly what the column holds now.
    c.interior.bind("<Configure>", [canvas](const tk::Evento& e) {
        canvas.configurar({"-scrollregion", Obj::lista({0, 0, e.ancho, e.alto})});
        confinar_vista(canvas);
    });
    c.canvas.bind("<Configure>", [canvas, ventana](const tk::Evento& e) {
        canvas.llamar({"itemconfigure", ventana, "-width", e.ancho});
        canvas.configurar({"-yscrollincrement", std::max(1, e.alto / 10)});
        confinar_vista(canvas);
    });
    return c;
}

void confinar_vista(const tk::Widget& canvas) {
    std::vector<Obj> region = Obj(canvas.cget("-scrollregion")).elementos();
    int visible = canvas.winfo("height");
    if (region.size() != 4 || visible <= 1) {
        return;
    }
    double alto = numero(region[3]) - numero(region[1]);
    double arriba = numero(canvas.llamar({"canvasy", 0})) - numero(region[1]);
    // Tk keeps a view inside a larger region by itself, but a region shorter than the view it
    // aligns by whichever edge is nearer, which left a blank band above the content.
    if (arriba < 0 || (alto <= visible && arriba != 0)) {
        canvas.llamar({"yview", "moveto", 0});
    } else if (alto > visible && arriba + visible > alto) {
        canvas.llamar({"yview", "moveto", 1});
    }
}

void ir_al_inicio(const tk::Widget& canvas) {
    if (canvas.valido() && canvas.existe()) {
        canvas.llamar({"yview", "moveto", 0});
    }
}

bool columna_desborda(const tk::Widget& canvas) {
    if (!canvas.valido() || !canvas.existe()) {
        return false;
    }
    std::vector<Obj> vista = canvas.llamar({"yview"}).elementos();
    return vista.size() == 2 && (numero(vista[0]) > 0.0 || numero(vista[1]) < 1.0);
}

void desplazar_columna(const tk::Widget& canvas, int unidades) {
    if (unidades == 0 || !canvas.valido() || !canvas.existe()) {
        return;
    }
    canvas.llamar({"yview", "scroll", unidades, "units"});
}

void mostrar_en_columna(const tk::Widget& canvas, const tk::Widget& w) {
    tk::Interprete& tk = canvas.tk();
    if (!canvas.existe() || !w.existe() || canvas.winfo("ismapped") == 0) {
        return;
    }
    std::vector<Obj> region = Obj(canvas.cget("-scrollregion")).elementos();
    int visible = canvas.winfo("height");
    if (region.size() != 4 || visible <= 1) {
        return;
    }
    double inicio = numero(region[1]);
    double total = numero(region[3]) - inicio;
    if (total <= visible) {
        return;
    }
    double arriba = numero(canvas.llamar({"canvasy", 0}));
    double y = w.winfo("rooty") - canvas.winfo("rooty") + arriba;
    double alto = w.winfo("height");
    double nuevo = arriba;
    if (alto + 2 * MARGEN_VISIBLE > visible) {
        // Taller than the view (a chart's tabs, a long table): once part of it shows, the user
        // is already working in it, and moving it under the pointer would make a click miss.
        if (y < arriba + visible && y + alto > arriba) {
            return;
        }
        nuevo = y - MARGEN_VISIBLE;
    } else if (y - MARGEN_VISIBLE < arriba) {
        nuevo = y - MARGEN_VISIBLE;
    } else if (y + alto + MARGEN_VISIBLE > arriba + visible) {
        nuevo = y + alto + MARGEN_VISIBLE - visible;
    } else {
        return;
    }
    // The canvas rounds its view to whole scroll units, and only then keeps it inside the
    // scroll region: round away from the widget so that it stays whole, and let the canvas
    // bring a view past the end back to the end.
    int unidad = std::stoi(canvas.cget("-yscrollincrement"));
    if (unidad > 0) {
        nuevo = nuevo < arriba ? std::floor(nuevo / unidad) * unidad
                               : std::ceil(nuevo / unidad) * unidad;
    }
    nuevo = std::max(nuevo, inicio);
    tk.llamar({canvas.ruta(), "yview", "moveto", (nuevo - inicio) / total});
}

}  // namespace app
