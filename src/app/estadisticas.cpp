/*
 * Builds the statistics screen as a notebook of four tabs and draws the charts and the ranking in
 * them. The daily chart is drawn at once; the other three wait in a shared `PestanasPorLlenar`,
 * which the tab-change callback asks to fill the chosen page. Totals by category are read once per
 * visit and reused by the pie and the ranking. The public drawing functions can also be called on
 * their own, in which case they read the rows themselves.
 */
#include "app/estadisticas.hpp"

#include <memory>
#include <optional>
#include <string>

#include "app/ayudantes.hpp"
#include "app/estado.hpp"
#include "app/graficas_finanzas.hpp"
#include "app/panel_inicio.hpp"
#include "app/shell.hpp"
#include "app/tabla.hpp"
#include "estilos/estilos.hpp"
#include "logica/estadisticas.hpp"

namespace app {
namespace {

using estilos::COLORES;
using tk::Obj;

constexpr int NAV_ESTADISTICAS = 4;
constexpr std::size_t CATEGORIAS_RANKING = 5;
// ttk finds the layout of a custom style by what follows the dot, so the name must end in
// `TNotebook`. Adding ".Tab" to it names the style of the tabs.
constexpr const char* ESTILO_PESTANAS = "Graficas.TNotebook";

// Dark tabs: the light ones of the clam theme would stand out against the cards.
void estilo_pestanas(tk::Interprete& tk) {
    tk::Estilo estilo(tk);
    estilo.configurar(ESTILO_PESTANAS,
                      {"-background", COLORES.bg_card, "-bordercolor", COLORES.borde, "-lightcolor",
                       COLORES.bg_card, "-darkcolor", COLORES.bg_card});
    std::string pestana = std::string(ESTILO_PESTANAS) + ".Tab";
    estilo.configurar(pestana,
                      {"-background", COLORES.bg_card_alt, "-foreground", COLORES.texto_secundario,
                       "-bordercolor", COLORES.borde, "-lightcolor", COLORES.bg_card_alt, "-font",
                       estilos::fuente("cuerpo"), "-padding", Obj::lista({14, 6})});
    // Each list pairs a state with a value, and the first state that matches wins. "selected"
    // comes before "active" so that the open tab keeps its colour under the pointer.
    estilo.mapear(pestana, {"-background",
                            Obj::lista({"selected", COLORES.acento_suave, "active", COLORES.borde}),
                            "-foreground", Obj::lista({"selected", COLORES.texto_primario}),
                            "-lightcolor", Obj::lista({"selected", COLORES.acento_suave})});
}

std::vector<logica::TotalCategoria> gastos_por_categoria() {
    if (!app().cuenta_id_actual) {
        return {};
    }
    return logica::obtener_gastos_por_categoria(*app().cuenta_id_actual);
}

// The statistics tabs not yet shown, each filled when it is first chosen. The pie and the
// ranking show the same totals: read once, by whichever comes first.
struct PestanasPorLlenar {
    tk::Widget por_categoria, por_mes, ranking;
    std::optional<std::vector<logica::TotalCategoria>> categorias;

    // A tab's handle is let go once the tab is filled, so that none is filled twice.
    void llenar(const std::string& elegida) {
        // Validity is tested first in each branch, so an emptied handle is not asked for its path.
        // A tab already filled, or the daily one, matches no branch and nothing is drawn.
        if (por_categoria.valido() && elegida == por_categoria.ruta()) {
            mostrar_gastos_por_categoria(_crear_canvas_grafica(por_categoria),
                                         totales_categorias());
            por_categoria = {};
        } else if (por_mes.valido() && elegida == por_mes.ruta()) {
            mostrar_totales_por_mes(_crear_canvas_grafica(por_mes));
            por_mes = {};
        } else if (ranking.valido() && elegida == ranking.ruta()) {
            mostrar_ranking_categorias(ranking, totales_categorias());
            ranking = {};
        }
    }
    // The optional tells "not read yet" from "read, with no rows", so an account without expenses
    // is not queried a second time. The reference points into this struct and is good only while
    // it lives.
    const std::vector<logica::TotalCategoria>& totales_categorias() {
        if (!categorias) {
            categorias = gastos_por_categoria();
        }
        return *categorias;
    }
};

}  // namespace

// Without an open account the rows stay empty and the chart is drawn from them all the same. The
// figure has to be filled before `dibujar` puts it on screen.
void mostrar_grafica(const CanvasGrafica& grafica) {
    std::vector<logica::TotalDia> dias;
    if (app().cuenta_id_actual) {
        dias = logica::obtener_movimientos_por_fecha(*app().cuenta_id_actual);
    }
    grafica_por_dia(*grafica.figura, dias);
    grafica.dibujar();
}

void mostrar_gastos_por_categoria(const CanvasGrafica& grafica) {
    mostrar_gastos_por_categoria(grafica, gastos_por_categoria());
}

void mostrar_gastos_por_categoria(const CanvasGrafica& grafica,
                                  const std::vector<logica::TotalCategoria>& filas) {
    grafica_gastos_por_categoria(*grafica.figura, filas);
    grafica.dibujar();
}

void mostrar_ranking_categorias(const tk::Widget& parent) {
    mostrar_ranking_categorias(parent, gastos_por_categoria());
}

void mostrar_ranking_categorias(const tk::Widget& parent,
                                const std::vector<logica::TotalCategoria>& filas) {
    TablaAjustada t = crear_tabla_ajustada(
        parent,
        {{"categoria", "Categoría", 260, true, "w"}, {"total", "Gasto acumulado", 160, false, "e"}},
        6);
    t.contenedor.pack({"-fill", "x", "-padx", 24, "-pady", 24});
    // Takes the rows in the order they come, without sorting: of eight the first five are shown,
    // of three all three. The ranking is only right if the rows arrive with the largest total
    // first.
    for (std::size_t i = 0; i < filas.size() && i < CATEGORIAS_RANKING; ++i) {
        agregar_fila(t.tabla, {filas[i].categoria, _dinero(filas[i].total)});
    }
}

void estadisticas() {
    limpiar_frame();
    resaltar_nav(NAV_ESTADISTICAS);
    tk::Widget frame = app().shell.frame;
    if (!frame.valido()) {
        return;
    }
    encabezado_seccion(frame, "Estadísticas", "Evolución de tus movimientos a lo largo del tiempo");
    tk::Widget card = estilos::crear_card(frame);
    card.pack({"-fill", "both", "-expand", 1});
    estilo_pestanas(frame.tk());
    tk::Widget pestanas = tk::crear(card, "ttk::notebook", {"-style", ESTILO_PESTANAS});
    pestanas.pack({"-fill", "both", "-expand", 1, "-padx", 10, "-pady", 10});
    // The page must be a child of the notebook, which then takes it by its path. Tabs appear in
    // the order of these calls.
    auto pestana = [&](const char* titulo) {
        tk::Widget f = tk::crear(pestanas, "frame", {"-bg", COLORES.bg_card});
        pestanas.llamar({"add", f.ruta(), "-text", titulo});
        return f;
    };
    tk::Widget por_dia = pestana("Por dia");
    // Braces evaluate their items from left to right, so the tabs are created in this order, which
    // must also match the struct's first three members. `categorias` starts empty, meaning nothing
    // has been read.
    auto resto = std::make_shared<PestanasPorLlenar>(
        PestanasPorLlenar{pestana("Por categoría"), pestana("Por mes"), pestana("Ranking")});
    pestanas.llamar({"select", por_dia.ruta()});
    mostrar_grafica(_crear_canvas_grafica(por_dia));
    // The other tabs read and draw the first time they are chosen: the screen opens at the cost
    // of the chart in view.
    pestanas.bind("<<NotebookTabChanged>>", [pestanas, resto](const tk::Evento&) {
        // `select` without a tab returns the path of the current page, the same text that `ruta()`
        // gives for its frame.
        resto->llenar(pestanas.llamar({"select"}).texto());
    });
}

}  // namespace app
