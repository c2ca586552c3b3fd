/*
 * Builds the home screen for the account and the month in view: figure cards, savings rate and
 * projection, entry buttons, two charts with their lists, budget warnings and the latest
 * movements. panel_inicio clears the frame, reads the figures and calls one helper per band; pack
 * stacks the bands in the order of those calls. The layout that depends on width is settled later,
 * in <Configure> handlers, which keep what they need in copies and shared pointers because they
 * outlive the function that bound them. mostrar_totales_por_mes and mostrar_gastos_mes draw the
 * charts into whatever parent or canvas they are given.
 */
#include "app/panel_inicio.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "app/ayudantes.hpp"
#include "app/estado.hpp"
#include "app/graficas_finanzas.hpp"
#include "app/pantallas.hpp"
#include "app/shell.hpp"
#include "app/tabla.hpp"
#include "estilos/estilos.hpp"
#include "logica/estadisticas.hpp"
#include "logica/presupuestos.hpp"
#include "logica/reloj.hpp"

namespace app {
namespace {

using estilos::COLORES;
using tk::Obj;

// Budgets spent to this share of their limit or more are announced.
constexpr double UMBRAL_ALERTA = 0.8;
// Only this many alerts are named in the banner; the others still count for its colour.
constexpr std::size_t ALERTAS_EN_BANNER = 3;
// The projection waits for this day of the month, when a week of spending is known.
constexpr unsigned DIA_PROYECCION = 7;

// `formato` must take exactly one double. A result longer than 63 characters is cut, not overrun.
std::string con_formato(const char* formato, double valor) {
    char texto[64];
    std::snprintf(texto, sizeof texto, formato, valor);
    return texto;
}

struct Figuras {
    logica::Totales mes;
    logica::Totales anterior;
    double disponible = 0.0;
    double balance() const { return mes.ingresos - mes.egresos; }
    double balance_anterior() const { return anterior.ingresos - anterior.egresos; }
    // Share of the month's income left after spending, in percent: 2000 in and 1500 out gives 25,
    // 2500 out gives -25. Without income there is nothing to divide by, so there is no rate.
    std::optional<double> tasa_ahorro() const {
        if (mes.ingresos > 0.0) {
            return balance() / mes.ingresos * 100.0;
        }
        return std::nullopt;
    }
};

// `porcentaje` is already in percent, unlike UMBRAL_ALERTA, which is a share of 1.
struct Alerta {
    std::string categoria;
    double porcentaje;
};

std::vector<Alerta> alertas_presupuesto(std::int64_t cuenta, const std::string& mes) {
    std::vector<Alerta> alertas;
    for (const logica::Presupuesto& p : logica::leer_presupuestos(cuenta, mes)) {
        // A budget of zero is skipped before the division. With a limit of 200, spending 170 gives
        // 0.85 and is announced as 85, while 150 gives 0.75 and is left out.
        if (p.monto > 0.0 && p.gastado / p.monto >= UMBRAL_ALERTA) {
            alertas.push_back({p.categoria, p.gastado / p.monto * 100.0});
        }
    }
    return alertas;
}

tk::Widget fila(const tk::Widget& parent, int abajo = 14) {
    tk::Widget f = tk::crear(parent, "frame", {"-bg", estilos::fondo(parent)});
    f.pack({"-fill", "x", "-pady", Obj::lista({0, abajo})});
    return f;
}

// Side room inside a figure card.
constexpr int MARGEN_TARJETA = 14;
// Least height of a row of cards; the row grows when a card needs more.
constexpr int ALTO_TARJETA = 112;
constexpr int SEPARACION_TARJETAS = 10;
// Fonts a card's figure tries, largest first, until it shows whole.
constexpr std::array<const char*, 4> FUENTES_CIFRA = {"subtitulo", "seccion", "cuerpo_bold",
                                                      "boton"};

// Width in pixels of `texto` on one line in that style's font, as Tk itself measures it.
int medida(tk::Interprete& tk, const char* fuente, const std::string& texto) {
    return std::stoi(tk.llamar({"font", "measure", estilos::fuente(fuente), texto}).texto());
}

// The order in which the three lines are created matters: tarjetas finds the figure as the card's
// second child.
tk::Widget tarjeta(const tk::Widget& row, const char* titulo, double valor, const char* color,
                   const std::string& contexto) {
    // As tall as its lines need, at least ALTO_TARJETA: a title that wraps keeps the comparison
    // line inside the card.
    tk::Widget card = estilos::crear_card(row, 184);
    auto linea = [&](std::string_view texto, const char* tipo, const char* fg, int arriba,
                     int abajo) {
        tk::Widget l = estilos::crear_label(
            card, texto, {.tipo = tipo, .fg = fg, .extra = {"-anchor", "w", "-justify", "left"}});
        l.pack({"-anchor", "w", "-fill", "x", "-padx", MARGEN_TARJETA, "-pady",
                Obj::lista({arriba, abajo})});
        return l;
    };
    tk::Widget linea_titulo = linea(titulo, "etiqueta", COLORES.texto_secundario, 14, 2);
    tk::Widget cifra = linea(_dinero(valor), "subtitulo", color, 0, 0);
    tk::Widget linea_contexto = linea(contexto, "pequeno", COLORES.texto_secundario, 4, 14);
    // The title and the context line wrap inside the card; the figure never does, and takes the
    // largest font in which it shows whole. The room for text is the card's width less its
    // margins and the card's and the lines' own frames (Tk frames labels wider on Windows).
    const auto borde = [](const tk::Widget& w) {
        return std::stoi(w.cget("-bd")) + std::stoi(w.cget("-highlightthickness"));
    };
    // Everything beside the text, on both sides. If the card had a border of 1 and the label a
    // border of 1 and a padding of 1, this would be 2 * (14 + 1 + 1 + 1) = 34. It is measured on
    // the context line and used for all three.
    const int marcos = 2 * (MARGEN_TARJETA + borde(card) + borde(linea_contexto) +
                            std::stoi(linea_contexto.cget("-padx")));
    card.bind("<Configure>",
              [card, cifra, linea_titulo, linea_contexto, marcos](const tk::Evento& e) {
                  // Never below 1: Tk takes a wrap length of zero as "do not wrap", which would
                  // widen the labels while the card is still tiny.
                  int sitio = std::max(1, e.ancho - marcos);
                  linea_titulo.configurar({"-wraplength", sitio});
                  linea_contexto.configurar({"-wraplength", sitio});
                  // When no font fits, the smallest stays; tarjetas then gives the cards more
                  // width.
                  const char* elegida = FUENTES_CIFRA.back();
                  for (const char* f : FUENTES_CIFRA) {
                      if (medida(card.tk(), f, cifra.cget("-text")) <= sitio) {
                          elegida = f;
                          break;
                      }
                  }
                  Obj fuente = estilos::fuente(elegida);
                  // A new font changes the size the label asks for and can bring another
                  // <Configure>; setting it only when it differs lets that chain end.
                  if (cifra.cget("-font") != fuente.texto()) {
                      cifra.configurar({"-font", fuente});
                  }
              });
    return card;
}

// The four cards share one row; when a figure would not show whole even in the smallest font
// (hundreds of billions at the narrowest window), they stand two by two and each gets twice
// the width.
void colocar_tarjetas(const tk::Widget& row, const std::vector<tk::Widget>& cards, int columnas) {
    tk::Interprete& tk = row.tk();
    // All four columns are set each time, not just those in use: on going from four to two, the
    // last two must lose their weight and their uniform group or they would keep taking width.
    for (int c = 0; c < 4; ++c) {
        bool usada = c < columnas;
        tk.llamar({"grid", "columnconfigure", row.ruta(), c, "-weight", usada ? 1 : 0, "-uniform",
                   usada ? "tarjetas" : ""});
    }
    for (std::size_t i = 0; i < cards.size(); ++i) {
        // Cards fill row by row: with two columns, the card at index 3 goes to column 1 of row 1.
        int columna = static_cast<int>(i) % columnas;
        int fila = static_cast<int>(i) / columnas;
        // Neighbours give half the gap each, 5 + 5 = 10, and the outer edges get none, so the row
        // lines up with the bands above and below.
        cards[i].grid({"-row", fila, "-column", columna, "-sticky", "nsew", "-padx",
                       Obj::lista({columna == 0 ? 0 : SEPARACION_TARJETAS / 2,
                                   columna == columnas - 1 ? 0 : SEPARACION_TARJETAS / 2}),
                       "-pady", Obj::lista({fila == 0 ? 0 : SEPARACION_TARJETAS, 0})});
    }
    // Division rounded up: four cards make (4 + 1) / 2 = 2 rows in two columns and (4 + 3) / 4 = 1
    // row in four.
    int filas = (static_cast<int>(cards.size()) + columnas - 1) / columnas;
    // Both rows are set, so the second loses its minimum height when the cards return to a single
    // row.
    for (int fila = 0; fila < 2; ++fila) {
        tk.llamar({"grid", "rowconfigure", row.ruta(), fila, "-minsize",
                   fila < filas ? ALTO_TARJETA : 0});
    }
}

void tarjetas(const tk::Widget& frame, const Figuras& f) {
    tk::Widget row = fila(frame);
    std::vector<tk::Widget> cards = {
        tarjeta(row, "INGRESOS", f.mes.ingresos, COLORES.exito,
                _variacion_texto(f.mes.ingresos, f.anterior.ingresos)),
        tarjeta(row, "GASTOS", f.mes.egresos, COLORES.peligro,
                _variacion_texto(f.mes.egresos, f.anterior.egresos)),
        tarjeta(row, "BALANCE DEL MES", f.balance(),
                f.balance() >= 0.0 ? COLORES.exito : COLORES.peligro,
                _variacion_texto(f.balance(), f.balance_anterior())),
        tarjeta(row, "DISPONIBLE HOY", f.disponible, COLORES.texto_primario, "Saldo acumulado")};
    colocar_tarjetas(row, cards, 4);
    // The layout now in place. It is shared because the handler changes it and runs long after
    // this function has returned.
    auto columnas = std::make_shared<int>(4);
    row.bind("<Configure>", [row, cards, columnas](const tk::Evento& e) {
        // The room is worked out as if there were four columns, even while there are two. Judging
        // by the current width would find room in the wide cards, go back to four and flip again.
        // A row 1000 wide gives (1000 - 30) / 4 - 28 - 2 = 212.
        int sitio = (e.ancho - 3 * SEPARACION_TARJETAS) / 4 - 2 * MARGEN_TARJETA - 2;
        int querida = 4;
        for (const tk::Widget& card : cards) {
            std::string cifra = card.hijos().at(1).cget("-text");
            // Measured in the smallest font, since each card steps down to it before its figure is
            // cut. One figure that does not fit is enough to change all the cards.
            if (medida(row.tk(), FUENTES_CIFRA.back(), cifra) > sitio) {
                querida = 2;
            }
        }
        // Placing the cards again changes the row's height and brings another <Configure>; acting
        // only on a change keeps that from going round.
        if (querida != *columnas) {
            *columnas = querida;
            colocar_tarjetas(row, cards, querida);
        }
    });
}

std::string texto_proyeccion(std::chrono::year_month_day mes, double egresos) {
    std::chrono::year_month_day hoy = logica::reloj::hoy();
    // Only year and month are compared; the day in `mes` plays no part.
    if (hoy.year() != mes.year() || hoy.month() != mes.month()) {
        return "La proyección se muestra para el mes actual";
    }
    unsigned dia = static_cast<unsigned>(hoy.day());
    if (dia < DIA_PROYECCION) {
        return "Proyección de gastos disponible después de 7 días";
    }
    unsigned dias_mes = static_cast<unsigned>(
        std::chrono::year_month_day_last(hoy.year(), std::chrono::month_day_last(hoy.month()))
            .day());
    // The daily average so far, carried over the whole month: 700 spent by day 14 of a 30-day
    // month gives 700 / 14 * 30 = 1500. `dia` is at least DIA_PROYECCION here, so it is never
    // zero.
    return "Gasto proyectado al cierre: " + _dinero(egresos / dia * dias_mes);
}

void ritmo(const tk::Widget& frame, const Figuras& f) {
    tk::Widget row = fila(frame);
    std::optional<double> tasa = f.tasa_ahorro();
    std::string texto = tasa ? "Tasa de ahorro: " + con_formato("%.1f", *tasa) + "%"
                             : "Tasa de ahorro: sin ingresos este mes";
    // A month without income has no rate and takes the same colour as a negative one.
    estilos::crear_label(
        row, texto,
        {.tipo = "cuerpo_bold", .fg = tasa && *tasa >= 0.0 ? COLORES.exito : COLORES.peligro})
        .pack({"-side", "left"});
    estilos::crear_label(row, texto_proyeccion(app().mes_vista, f.mes.egresos),
                         {.fg = COLORES.texto_secundario})
        .pack({"-side", "right"});
}

// The entry screens, once they exist.
void abrir_entrada(std::size_t indice) {
    // An entry with no function leaves its button without effect. The indices 1 and 2 used by
    // acciones depend on the order of NAVEGACION.
    if (AbrirPantalla abrir = NAVEGACION[indice].abrir) {
        abrir();
    }
}

void acciones(const tk::Widget& frame) {
    tk::Widget row = fila(frame, 16);
    estilos::crear_boton(row, "+ Añadir ingreso",
                         {.comando = [] { abrir_entrada(1); }, .tipo = "exito", .ancho = 16})
        .pack({"-side", "left"});
    estilos::crear_boton(row, "- Añadir egreso",
                         {.comando = [] { abrir_entrada(2); }, .tipo = "peligro", .ancho = 16})
        .pack({"-side", "left", "-padx", Obj::lista({10, 0})});
}

void banner(const tk::Widget& frame, const std::vector<Alerta>& alertas) {
    if (alertas.empty()) {
        return;
    }
    std::string texto = "Atención: ";
    bool excedido = false;
    for (std::size_t i = 0; i < alertas.size(); ++i) {
        // Checked for every alert, before the limit on names: a fourth category at 120% turns the
        // banner to the danger colours though the text does not mention it.
        excedido = excedido || alertas[i].porcentaje >= 100.0;
        if (i < ALERTAS_EN_BANNER) {
            texto += (i ? " · " : "") + alertas[i].categoria + ": " +
                     con_formato("%.0f", alertas[i].porcentaje) + "% del límite";
        }
    }
    estilos::crear_label(frame, texto,
                         {.tipo = "etiqueta",
                          .fg = excedido ? COLORES.peligro : COLORES.advertencia,
                          .bg = excedido ? COLORES.peligro_suave : COLORES.advertencia_suave,
                          .extra = {"-padx", 10, "-pady", 7, "-wraplength", 760, "-justify", "left",
                                    "-anchor", "w"}})
        .pack({"-fill", "x", "-pady", Obj::lista({0, 16})});
}

void recientes(const tk::Widget& frame, std::int64_t cuenta) {
    estilos::crear_label(frame, "Movimientos recientes", {.tipo = "seccion"})
        .pack({"-anchor", "w", "-pady", Obj::lista({0, 8})});
    tk::Widget card = estilos::crear_card(frame);
    card.pack({"-fill", "x"});
    tk::Widget dentro = tk::crear(card, "frame", {"-bg", estilos::fondo(card)});
    dentro.pack({"-fill", "both", "-expand", 1, "-padx", 14, "-pady", 14});
    tk::Widget tabla = _crear_tabla(dentro, logica::leer_movimientos(cuenta, 5));
    // As many rows as movements were asked for; Tk keeps that height even when the account has
    // fewer.
    tabla.configurar({"-height", 5});
}

// A table of headings only, with columns (id, heading, width, anchor).
}  // namespace

// Change against the previous month. From zero no percentage can be given, so that case gets words
// instead.
std::string _variacion_texto(double actual, double anterior) {
    if (anterior == 0.0) {
        return actual == 0.0 ? "Sin cambios vs. mes anterior" : "Nuevo vs. mes anterior";
    }
    // Dividing by the absolute value keeps the sign right when the earlier balance was negative:
    // from -200 to -100 is 100 / 200, shown as +50.0%, an improvement.
    double cambio = (actual - anterior) / std::abs(anterior) * 100.0;
    return con_formato("%+.1f", cambio) + "% vs. mes anterior";
}

void mostrar_totales_por_mes(const CanvasGrafica& grafica) {
    std::vector<logica::TotalesMes> totales;
    std::chrono::year_month_day ultimo = app().mes_vista;
    // Without an account `totales` stays empty and the chart is still drawn.
    if (app().cuenta_id_actual) {
        // The chart shows the six months ending with the one in view: only those are read.
        std::chrono::year_month_day primero = _desplazar_mes(ultimo, 1 - MESES_GRAFICA);
        // Both end months belong to the range, hence the shift of 1 - MESES_GRAFICA: six months
        // ending in June start five earlier, in January.
        totales = logica::obtener_totales_por_mes(*app().cuenta_id_actual,
                                                  primero.year() / primero.month(),
                                                  ultimo.year() / ultimo.month());
    }
    grafica_totales_por_mes(*grafica.figura, totales, ultimo);
    grafica.dibujar();
}

// Chart on the left; on the right the list of categories and, below it, the movements of the
// selected one. All of them work on the same `filas`, read once, so the chart, the total and the
// percentages agree.
void mostrar_gastos_mes(const tk::Widget& parent, std::chrono::year_month_day mes) {
    std::string clave = _mes_iso(mes);
    // Shared with the selection handler, which needs the rows after this function has returned.
    auto filas = std::make_shared<std::vector<logica::TotalCategoriaId>>();
    if (app().cuenta_id_actual) {
        *filas = logica::obtener_gastos_categoria_mes(*app().cuenta_id_actual, clave);
    }
    double total = 0.0;
    for (const logica::TotalCategoriaId& f : *filas) {
        total += f.total;
    }

    std::string bg = estilos::fondo(parent);
    tk::Widget columnas = tk::crear(parent, "frame", {"-bg", bg});
    columnas.pack({"-fill", "both", "-expand", 1});
    tk::Interprete& tk = parent.tk();
    for (int c = 0; c < 2; ++c) {
        // The uniform group holds both halves to the same width, whatever their contents ask for.
        tk.llamar(
            {"grid", "columnconfigure", columnas.ruta(), c, "-weight", 1, "-uniform", "mitades"});
    }
    tk::Widget izquierda = tk::crear(columnas, "frame", {"-bg", bg});
    izquierda.grid({"-row", 0, "-column", 0, "-sticky", "nsew"});
    tk::Widget lista = tk::crear(columnas, "frame", {"-bg", bg});
    lista.grid(
        {"-row", 0, "-column", 1, "-sticky", "nsew", "-padx", Obj::lista({12, 16}), "-pady", 16});

    CanvasGrafica grafica = _crear_canvas_grafica(izquierda);
    grafica_gastos_mes(*grafica.figura, *filas);
    grafica.dibujar();

    // A total of many digits wraps under its words rather than run past the column.
    tk::Widget titulo_lista =
        estilos::crear_label(lista, "Categorías · total " + _dinero(total),
                             {.tipo = "seccion", .extra = {"-anchor", "w", "-justify", "left"}});
    titulo_lista.pack({"-anchor", "w", "-fill", "x", "-pady", Obj::lista({0, 8})});
    estilos::ajustar_al_ancho(titulo_lista);
    TablaAjustada tabla_categorias = crear_tabla_ajustada(lista,
                                                          {{"categoria", "Categoría", 150, true},
                                                           {"total", "Gasto", 100, false, "e"},
                                                           {"porcentaje", "%", 55, false, "e"}},
                                                          7);
    tabla_categorias.contenedor.pack({"-fill", "x"});
    tk::Widget categorias = tabla_categorias.tabla;
    categorias.configurar({"-selectmode", "browse"});
    for (std::size_t i = 0; i < filas->size(); ++i) {
        const logica::TotalCategoriaId& f = (*filas)[i];
        // A month with no spending would divide by zero. 50 out of a total of 200 gives 25.0.
        double parte = total > 0.0 ? f.total / total * 100.0 : 0.0;
        // The row's id is its index in `filas`; cargar_detalle turns it back into a number, so
        // `filas` must not be reordered or changed while the table lives.
        agregar_fila(categorias, {f.categoria, _dinero(f.total), con_formato("%.1f", parte) + "%"},
                     {}, std::to_string(i));
    }

    estilos::crear_label(lista, "Movimientos de la categoria seleccionada",
                         {.tipo = "etiqueta", .fg = COLORES.texto_secundario})
        .pack({"-anchor", "w", "-pady", Obj::lista({12, 4})});
    TablaAjustada tabla_detalle = crear_tabla_ajustada(lista,
                                                       {{"fecha", "Fecha", 85, false},
                                                        {"concepto", "Concepto", 150, true},
                                                        {"gasto", "Gasto", 100, false, "e"}},
                                                       5);
    tabla_detalle.contenedor.pack({"-fill", "both", "-expand", 1});
    tk::Widget detalle = tabla_detalle.tabla;
    // Browse mode allows one selected row at most. The list of categories has it too, which is why
    // cargar_detalle looks only at the first element of the selection.
    detalle.configurar({"-selectmode", "browse"});

    auto cargar_detalle = [categorias, detalle, filas, clave] {
        std::vector<Obj> seleccion = categorias.llamar({"selection"}).elementos();
        // The event also comes when the selection is emptied; the detail then keeps what it
        // showed. The account is looked up at that moment, so it is checked again.
        if (seleccion.empty() || !app().cuenta_id_actual) {
            return;
        }
        std::size_t i = std::stoul(seleccion.front().texto());
        if (i >= filas->size()) {
            return;
        }
        // Children of "" are the table's top-level rows, and delete takes them as a single list.
        // Without this, each selection would add its movements to the previous ones.
        detalle.llamar({"delete", detalle.llamar({"children", ""})});
        for (const logica::MovimientoCorto& m : logica::obtener_movimientos_categoria_mes(
                 *app().cuenta_id_actual, (*filas)[i].categoria_id, clave)) {
            // The first ten characters, the length of a YYYY-MM-DD date, drop any time after it; a
            // shorter text passes whole.
            agregar_fila(detalle, {m.fecha.substr(0, 10), m.nombre, _dinero(m.cantidad)});
        }
    };
    categorias.bind("<<TreeviewSelect>>",
                    [cargar_detalle](const tk::Evento&) { cargar_detalle(); });
}

// Rebuilds the whole screen from fresh data on each call, keeping nothing from the one before.
void panel_inicio() {
    limpiar_frame();
    resaltar_nav(0);
    tk::Widget frame = app().shell.frame;
    // The old contents are cleared and the navigation entry is marked before this check, so
    // without an account the screen is left empty but still marked as the current one.
    if (!frame.valido() || !app().cuenta_id_actual) {
        return;
    }
    std::int64_t cuenta = *app().cuenta_id_actual;
    encabezado_seccion(frame, "Resumen del mes",
                       "Ingresos, gastos y saldo disponible para tomar mejores decisiones.");
    // The selector receives this same function as its callback, so the screen can be built again
    // for another month.
    _selector_mes(frame, panel_inicio);

    std::chrono::year_month_day mes = app().mes_vista;
    Figuras f;
    f.mes = logica::obtener_resumen_mes(cuenta, _mes_iso(mes));
    // The previous month serves only for the comparison lines on the cards.
    f.anterior = logica::obtener_resumen_mes(cuenta, _mes_iso(_desplazar_mes(mes, -1)));
    // This balance takes no month: looking at an earlier one changes the other three cards but not
    // this.
    f.disponible = _saldo_seguro().saldo;
    tarjetas(frame, f);
    ritmo(frame, f);
    acciones(frame);

    tk::Widget card_barras = estilos::crear_card(frame);
    card_barras.pack({"-fill", "x", "-pady", Obj::lista({0, 16})});
    mostrar_totales_por_mes(_crear_canvas_grafica(card_barras));

    estilos::crear_label(frame, "Gastos por categoría · " + _texto_mes(mes), {.tipo = "seccion"})
        .pack({"-anchor", "w", "-pady", Obj::lista({0, 8})});
    tk::Widget card_gastos = estilos::crear_card(frame);
    card_gastos.pack({"-fill", "x", "-pady", Obj::lista({0, 16})});
    mostrar_gastos_mes(card_gastos, mes);

    // Placed after the charts because pack follows the order of the calls; with no alerts it adds
    // nothing and leaves no gap.
    banner(frame, alertas_presupuesto(cuenta, _mes_iso(mes)));
    recientes(frame, cuenta);
}

}  // namespace app
