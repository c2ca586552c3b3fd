#include "app/canvas_grafica.hpp"

#include <tk.h>

#include <bit>
#include <cstdint>

#include "estilos/estilos.hpp"
#include "graficas/dibujo.hpp"

namespace app {

// Resizes of one burst (a window edge being dragged) come closer together than this; the chart
// is drawn again once they stop.
constexpr int PAUSA_REDIMENSION_MS = 60;

struct CanvasGrafica::Estado {
    std::shared_ptr<graficas::Figura> figura;
    tk::Widget canvas;
    std::string foto;
    bool pedido = false;       // the figure holds a chart to show
    bool en_espera = false;    // pixels are due at the next idle moment
    std::uint64_t pausa = 0;   // the timer of a resize burst, 0 when none
    bool en_pantalla = false;  // drawn at least once at the canvas's real size
    int ancho = 0;
    int alto = 0;
    int veces = 0;

    // Makes the pixels at the canvas's size and hands them to the photo image.
    void pintar() {
        en_espera = false;
        pausa = 0;
        if (!canvas.existe() || !canvas.winfo("ismapped")) {
            return;  // drawn when it shows
        }
        int w = canvas.winfo("width");
        int h = canvas.winfo("height");
        if (w <= 1 || h <= 1) {
            return;
        }
        figura->fijar_tamano_px(w, h);
        graficas::Imagen imagen = graficas::renderizar(*figura);
        Tcl_Interp* interp = canvas.tk().crudo();
        Tk_PhotoHandle foto_tk = Tk_FindPhoto(interp, foto.c_str());
        if (!foto_tk) {
            return;
        }
        Tk_PhotoImageBlock bloque{};
        bloque.pixelPtr = const_cast<unsigned char*>(imagen.datos());
        bloque.width = imagen.ancho();
        bloque.height = imagen.alto();
        bloque.pitch = imagen.paso();
        bloque.pixelSize = 4;
        // cairo's pixels are 32-bit words A R G B: in memory B G R A on little-endian machines.
        // The figure's face is opaque, so premultiplied and straight colours agree.
        if constexpr (std::endian::native == std::endian::little) {
            bloque.offset[0] = 2;
            bloque.offset[1] = 1;
            bloque.offset[2] = 0;
            bloque.offset[3] = 3;
        } else {
            bloque.offset[0] = 1;
            bloque.offset[1] = 2;
            bloque.offset[2] = 3;
            bloque.offset[3] = 0;
        }
        // Size and pixels change within this one call, so Tk never shows a blank image between.
        if (Tk_PhotoSetSize(interp, foto_tk, w, h) != TCL_OK ||
            Tk_PhotoPutBlock(interp, foto_tk, &bloque, 0, 0, w, h, TK_PHOTO_COMPOSITE_SET) !=
                TCL_OK) {
            throw tk::Error("No se pudo mostrar la grafica", Tcl_GetStringResult(interp));
        }
        ancho = w;
        alto = h;
        en_pantalla = true;
        ++veces;
    }

    void pintar_al_quedar_libre(const std::shared_ptr<Estado>& yo) {
        if (en_espera) {
            return;
        }
        en_espera = true;
        canvas.al_quedar_libre([yo] { yo->pintar(); });
    }

    void redimensionado(const std::shared_ptr<Estado>& yo, int w, int h) {
        if (!pedido || (en_pantalla && w == ancho && h == alto)) {
            return;
        }
        if (!en_pantalla) {
            pintar_al_quedar_libre(yo);
            return;
        }
        if (pausa) {
            canvas.tk().cancelar(pausa);
        }
        pausa = canvas.despues(PAUSA_REDIMENSION_MS, [yo] { yo->pintar(); });
    }
};

void CanvasGrafica::dibujar() const {
    estado->pedido = true;
    estado->pintar_al_quedar_libre(estado);
}

int CanvasGrafica::veces_dibujada() const {
    return estado->veces;
}

namespace {

// Tk's photo images share one table of colours per colormap, made with a round trip to the X
// server for each colour and dropped once no image of the colormap is shown. A rebuilt screen
// drops its charts' images before it makes new ones, so one image that never goes, in a label
// that is never placed, keeps the table for every chart.
void conservar_tabla_de_colores(tk::Interprete& tk) {
    constexpr const char* kEtiqueta = ".tabla_de_colores";
    if (tk.llamar({"winfo", "exists", kEtiqueta}).texto() == "1") {
        return;
    }
    tk::Obj imagen = tk.llamar({"image", "create", "photo", "-width", 1, "-height", 1});
    tk.llamar({"label", kEtiqueta, "-image", imagen});
}

}  // namespace

CanvasGrafica _crear_canvas_grafica(const tk::Widget& parent) {
    using estilos::COLORES;
    conservar_tabla_de_colores(parent.tk());
    auto figura =
        std::make_shared<graficas::Figura>(7.0, 4.2, 100.0, graficas::color(COLORES.bg_card));
    tk::Widget canvas = tk::crear(parent, "canvas",
                                  {"-bg", COLORES.bg_card, "-highlightthickness", 0, "-bd", 0,
                                   "-width", figura->ancho_px(), "-height", figura->alto_px()});
    canvas.pack({"-fill", "both", "-expand", 1, "-padx", 16, "-pady", 16});

    auto estado = std::make_shared<CanvasGrafica::Estado>();
    estado->figura = figura;
    estado->canvas = canvas;
    estado->foto = canvas.tk().llamar({"image", "create", "photo"}).texto();
    canvas.llamar({"create", "image", 0, 0, "-anchor", "nw", "-image", estado->foto});
    canvas.bind("<Configure>",
                [estado](const tk::Evento& e) { estado->redimensionado(estado, e.ancho, e.alto); });
    // A canvas in a tab not yet shown is mapped, at whatever size it already has, only when
    // its tab is chosen.
    canvas.bind("<Map>", [estado](const tk::Evento&) {
        if (estado->pedido && !estado->en_pantalla) {
            estado->pintar_al_quedar_libre(estado);
        }
    });
    // The image goes with the canvas. A plain Tcl binding, since the program's own commands of
    // a widget are gone by the time its <Destroy> bindings run; the name is ours, never text
    // from outside.
    canvas.tk().llamar({"bind", canvas.ruta(), "<Destroy>",
                        tk::Obj::lista({"image", "delete", estado->foto}).texto()});
    return {figura, canvas, estado};
}

}  // namespace app
