#include "app/panel_inicio.hpp"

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
constexpr std::size_t ALERTAS_EN_BANNER = 3;
// The projection waits for this day of the month, when a week of spending is known.
constexpr unsigned DIA_PROYECCION = 7;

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
    std::optional<double> tasa_ahorro() const {
        if (mes.ingresos > 0.0) {
            return balance() / mes.ingresos * 100.0;
        }
        return std::nullopt;
    }
};

struct Alerta {
    std::string categoria;
    double porcentaje;
};

std::vector<Alerta> alertas_presupuesto(std::int64_t cuenta, const std::string& mes) {
    std::vector<Alerta> alertas;
    for (const logica::Presupuesto& p : logica::leer_presupuestos(cuenta, mes)) {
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

void tarjeta(const tk::Widget& row, int columna, const char* titulo, double valor,
             const char* color, const std::string& contexto) {
    tk::Widget card = estilos::crear_card(row, 184, 112);
    card.grid({"-row", 0, "-column", columna, "-sticky", "ew", "-padx",
               Obj::lista({columna == 0 ? 0 : 5, columna == 3 ? 0 : 5})});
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
    tk::Widget linea_contexto = linea(contexto, "pequeno", COLORES.texto_secundario, 4, 0);
    // The cards share the row's width: the title and the context line wrap inside it, and a figure
    // too long for the large font (millions at the narrowest window) takes the smaller bold one.
    card.bind("<Configure>", [card, cifra, linea_titulo, linea_contexto](const tk::Evento& e) {
        int sitio = std::max(1, e.ancho - 2 * MARGEN_TARJETA);
        linea_titulo.configurar({"-wraplength", sitio});
        linea_contexto.configurar({"-wraplength", sitio});
        Obj grande = estilos::fuente("subtitulo");
        int ancho =
            std::stoi(card.tk().llamar({"font", "measure", grande, cifra.cget("-text")}).texto());
        cifra.configurar({"-font", ancho <= sitio ? grande : estilos::fuente("cuerpo_bold")});
    });
}

void tarjetas(const tk::Widget& frame, const Figuras& f) {
    tk::Widget row = fila(frame);
    for (int c = 0; c < 4; ++c) {
        row.tk().llamar(
            {"grid", "columnconfigure", row.ruta(), c, "-weight", 1, "-uniform", "tarjetas"});
    }
    tarjeta(row, 0, "INGRESOS", f.mes.ingresos, COLORES.exito,
            _variacion_texto(f.mes.ingresos, f.anterior.ingresos));
    tarjeta(row, 1, "GASTOS", f.mes.egresos, COLORES.peligro,
            _variacion_texto(f.mes.egresos, f.anterior.egresos));
    tarjeta(row, 2, "BALANCE DEL MES", f.balance(),
            f.balance() >= 0.0 ? COLORES.exito : COLORES.peligro,
            _variacion_texto(f.balance(), f.balance_anterior()));
    tarjeta(row, 3, "DISPONIBLE HOY", f.disponible, COLORES.texto_primario, "Saldo acumulado");
}

std::string texto_proyeccion(std::chrono::year_month_day mes, double egresos) {
    std::chrono::year_month_day hoy = logica::reloj::hoy();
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
    return "Gasto proyectado al cierre: " + _dinero(egresos / dia * dias_mes);
}

void ritmo(const tk::Widget& frame, const Figuras& f) {
    tk::Widget row = fila(frame);
    std::optional<double> tasa = f.tasa_ahorro();
    std::string texto = tasa ? "Tasa de ahorro: " + con_formato("%.1f", *tasa) + "%"
                             : "Tasa de ahorro: sin ingresos este mes";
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
    tabla.configurar({"-height", 5});
}

// A table of headings only, with columns (id, heading, width, anchor).
struct Columna {
    const char* id;
    const char* encabezado;
    int ancho;
    const char* ancla;
};

tk::Widget tabla_simple(const tk::Widget& parent, std::initializer_list<Columna> columnas,
                        int filas) {
    std::vector<Obj> ids;
    for (const Columna& c : columnas) {
        ids.emplace_back(c.id);
    }
    tk::Widget tabla = tk::crear(parent, "ttk::treeview",
                                 {"-columns", Obj::lista(ids), "-show", "headings", "-height",
                                  filas, "-selectmode", "browse"});
    for (const Columna& c : columnas) {
        tabla.llamar({"heading", c.id, "-text", c.encabezado, "-anchor", c.ancla});
        tabla.llamar({"column", c.id, "-width", c.ancho, "-anchor", c.ancla});
    }
    return tabla;
}

}  // namespace

std::string _variacion_texto(double actual, double anterior) {
    if (anterior == 0.0) {
        return actual == 0.0 ? "Sin cambios vs. mes anterior" : "Nuevo vs. mes anterior";
    }
    double cambio = (actual - anterior) / std::abs(anterior) * 100.0;
    return con_formato("%+.1f", cambio) + "% vs. mes anterior";
}

void mostrar_totales_por_mes(const CanvasGrafica& grafica) {
    std::vector<logica::TotalesMes> totales;
    if (app().cuenta_id_actual) {
        totales = logica::obtener_totales_por_mes(*app().cuenta_id_actual);
    }
    grafica_totales_por_mes(*grafica.figura, totales, app().mes_vista);
    grafica.dibujar();
}

void mostrar_gastos_mes(const tk::Widget& parent, std::chrono::year_month_day mes) {
    std::string clave = _mes_iso(mes);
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

    estilos::crear_label(lista, "Categorías · total " + _dinero(total), {.tipo = "seccion"})
        .pack({"-anchor", "w", "-pady", Obj::lista({0, 8})});
    tk::Widget categorias = tabla_simple(lista,
                                         {{"categoria", "Categoría", 150, "w"},
                                          {"total", "Gasto", 100, "e"},
                                          {"porcentaje", "%", 55, "e"}},
                                         7);
    categorias.pack({"-fill", "x"});
    for (std::size_t i = 0; i < filas->size(); ++i) {
        const logica::TotalCategoriaId& f = (*filas)[i];
        double parte = total > 0.0 ? f.total / total * 100.0 : 0.0;
        categorias.llamar(
            {"insert", "", "end", "-id", static_cast<int>(i), "-values",
             Obj::lista({f.categoria, _dinero(f.total), con_formato("%.1f", parte) + "%"})});
    }

    estilos::crear_label(lista, "Movimientos de la categoria seleccionada",
                         {.tipo = "etiqueta", .fg = COLORES.texto_secundario})
        .pack({"-anchor", "w", "-pady", Obj::lista({12, 4})});
    tk::Widget detalle = tabla_simple(lista,
                                      {{"fecha", "Fecha", 85, "w"},
                                       {"concepto", "Concepto", 150, "w"},
                                       {"gasto", "Gasto", 100, "e"}},
                                      5);
    detalle.pack({"-fill", "both", "-expand", 1});

    auto cargar_detalle = [categorias, detalle, filas, clave] {
        std::vector<Obj> seleccion = categorias.llamar({"selection"}).elementos();
        if (seleccion.empty() || !app().cuenta_id_actual) {
            return;
        }
        std::size_t i = std::stoul(seleccion.front().texto());
        if (i >= filas->size()) {
            return;
        }
        detalle.llamar({"delete", detalle.llamar({"children", ""})});
        for (const logica::MovimientoCorto& m : logica::obtener_movimientos_categoria_mes(
                 *app().cuenta_id_actual, (*filas)[i].categoria_id, clave)) {
            detalle.llamar({"insert", "", "end", "-values",
                            Obj::lista({m.fecha.substr(0, 10), m.nombre, _dinero(m.cantidad)})});
        }
    };
    categorias.bind("<<TreeviewSelect>>",
                    [cargar_detalle](const tk::Evento&) { cargar_detalle(); });
}

void panel_inicio() {
    limpiar_frame();
    resaltar_nav(0);
    tk::Widget frame = app().shell.frame;
    if (!frame.valido() || !app().cuenta_id_actual) {
        return;
    }
    std::int64_t cuenta = *app().cuenta_id_actual;
    encabezado_seccion(frame, "Resumen del mes",
                       "Ingresos, gastos y saldo disponible para tomar mejores decisiones.");
    _selector_mes(frame, panel_inicio);

    std::chrono::year_month_day mes = app().mes_vista;
    Figuras f;
    f.mes = logica::obtener_resumen_mes(cuenta, _mes_iso(mes));
    f.anterior = logica::obtener_resumen_mes(cuenta, _mes_iso(_desplazar_mes(mes, -1)));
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

    banner(frame, alertas_presupuesto(cuenta, _mes_iso(mes)));
    recientes(frame, cuenta);
}

}  // namespace app
