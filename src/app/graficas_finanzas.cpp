/*
 * Fills a figure with bars, a pie or a line from rows that have already been queried. Each chart
 * gets cleared, styled axes from ejes_estilizados, then either sets its series and titles on them
 * or replaces the chart with a message when there is nothing to draw. The two expense charts
 * reduce their different row types to Porcion and share pastel, which sorts and groups the slices;
 * AspectoPastel carries what differs between them. The monthly bars match rows to months through
 * the text key of _mes_iso.
 */
#include "app/graficas_finanzas.hpp"

#include <algorithm>
#include <map>
#include <string>

#include "app/formatos.hpp"
#include "estilos/estilos.hpp"

namespace app {
namespace {

using estilos::COLORES;
using graficas::color;

// Clearing first lets a screen redraw the same figure without piling new axes on the old ones.
graficas::Ejes& ejes_estilizados(graficas::Figura& figura) {
    figura.limpiar();
    graficas::Ejes& ax = figura.agregar_ejes();
    estilos::estilizar_grafica(figura, ax);
    figura.ajuste_compacto = true;
    return ax;
}

void mensaje_vacio(graficas::Figura& figura, const char* texto) {
    figura.mostrar_mensaje(texto, {12, false, color(COLORES.texto_secundario)});
}

struct Porcion {
    // Points into the caller's rows instead of copying the name, so those rows must stay alive
    // until pastel has copied the labels. Loops that fill it must take each row by reference,
    // since the address of a loop copy would dangle.
    const std::string* nombre;
    double total;
};

struct AspectoPastel {
    // Both callers give seven colours, enough for the six named slices and "Otros".
    std::vector<graficas::Color> colores;
    int decimales;
    double tamano_texto;
    double tamano_titulo;
    double separacion_titulo;
};

// The largest six by name, then "Otros" with the sum of the rest.
void pastel(graficas::Ejes& ax, std::vector<Porcion> porciones, const AspectoPastel& aspecto) {
    // A stable sort keeps categories with equal totals in the order of the rows, so the choice of
    // the six named slices does not vary between redraws of the same data.
    std::stable_sort(porciones.begin(), porciones.end(),
                     [](const Porcion& a, const Porcion& b) { return a.total > b.total; });
    graficas::Pastel p;
    double otros = 0.0;
    for (std::size_t i = 0; i < porciones.size(); ++i) {
        if (i < PORCIONES_CON_NOMBRE) {
            p.valores.push_back(porciones[i].total);
            p.etiquetas.push_back(*porciones[i].nombre);
        } else {
            otros += porciones[i].total;
        }
    }
    // With eight categories the seventh and eighth are added together into one slice. With exactly
    // seven, the smallest is still labelled "Otros", although it stands alone.
    if (porciones.size() > PORCIONES_CON_NOMBRE) {
        p.valores.push_back(otros);
        p.etiquetas.emplace_back("Otros");
    }
    p.colores = aspecto.colores;
    p.decimales = aspecto.decimales;
    p.texto = {aspecto.tamano_texto, false, color(COLORES.texto_primario)};
    ax.pastel = std::move(p);
    ax.titulo = graficas::Titulo{"Gastos por categoría", aspecto.tamano_titulo, true,
                                 aspecto.separacion_titulo};
}

std::string rotulo_mes(std::chrono::year_month_day mes) {
    // Month and two-digit year, so March 2025 reads "03/25": five characters and the terminator
    // fit in the buffer.
    char texto[8];
    std::snprintf(texto, sizeof texto, "%02u/%02d", static_cast<unsigned>(mes.month()),
                  static_cast<int>(mes.year()) % 100);
    return texto;
}

}  // namespace

void grafica_totales_por_mes(graficas::Figura& figura,
                             const std::vector<logica::TotalesMes>& totales,
                             std::chrono::year_month_day ultimo) {
    std::map<std::string, std::pair<double, double>> por_mes;
    for (const logica::TotalesMes& t : totales) {
        // Rows without a month have no place on the axis and are left out. If a month came twice,
        // the later row would replace the earlier one.
        if (t.mes) {
            por_mes[*t.mes] = {t.ingresos, t.egresos};
        }
    }
    graficas::Ejes& ax = ejes_estilizados(figura);
    graficas::Barras ingresos{{}, {}, 0.38, color(COLORES.exito), "Ingresos"};
    graficas::Barras egresos{{}, {}, 0.38, color(COLORES.peligro), "Egresos"};
    bool hay_datos = false;
    for (int i = 0; i < MESES_GRAFICA; ++i) {
        // Runs from oldest to newest: with six months, i = 0 is five months before ultimo and i =
        // 5 is ultimo itself. Going through the calendar rather than the rows gives a month
        // without movements its place on the axis, with zeros.
        std::chrono::year_month_day mes = _desplazar_mes(ultimo, i - (MESES_GRAFICA - 1));
        auto it = por_mes.find(_mes_iso(mes));
        auto [ingreso, egreso] = it == por_mes.end() ? std::pair{0.0, 0.0} : it->second;
        hay_datos = hay_datos || ingreso != 0.0 || egreso != 0.0;
        // Side by side when the month has both; a lone bar stands centred.
        double desplazamiento = ingreso != 0.0 && egreso != 0.0 ? 0.19 : 0.0;
        // The shift of 0.19 is half the 0.38 given to both series. In the month at index 2, with
        // income and expense both present, the positions are 1.81 and 2.19; with one of them
        // alone, both stay at 2. Zero heights are stored too, so that positions, heights and
        // categories keep the same length.
        ingresos.posiciones.push_back(i - desplazamiento);
        ingresos.alturas.push_back(ingreso);
        egresos.posiciones.push_back(i + desplazamiento);
        egresos.alturas.push_back(egreso);
        ax.categorias.push_back(rotulo_mes(mes));
    }
    // Judged on the six months shown, so an account whose movements are all older gets the message
    // too.
    if (!hay_datos) {
        mensaje_vacio(figura, "No hay movimientos registrados");
        return;
    }
    ax.barras = {std::move(ingresos), std::move(egresos)};
    ax.titulo = graficas::Titulo{"Ingresos y gastos · últimos 6 meses", 13, true, 12};
    ax.etiqueta_y = "Cantidad $";
    ax.leyenda = graficas::Leyenda{color(COLORES.bg_card), color(COLORES.texto_primario)};
}

void grafica_gastos_mes(graficas::Figura& figura,
                        const std::vector<logica::TotalCategoriaId>& filas) {
    graficas::Ejes& ax = ejes_estilizados(figura);
    std::vector<Porcion> porciones;
    double total = 0.0;
    for (const logica::TotalCategoriaId& f : filas) {
        porciones.push_back({&f.categoria, f.total});
        total += f.total;
    }
    // Rows that add up to zero are treated like no rows, since a pie cannot be divided into shares
    // of nothing. Written as a negation, the test also catches a total that is not a number.
    if (porciones.empty() || !(total > 0.0)) {
        mensaje_vacio(figura, "Sin gastos registrados este mes");
        return;
    }
    pastel(ax, std::move(porciones),
           {{color(COLORES.acento), color(COLORES.exito), color(COLORES.advertencia),
             color(COLORES.peligro), color("#9B7EDE"), color("#44B8C4"),
             color(COLORES.texto_secundario)},
            0,
            8,
            12,
            10});
}

void grafica_gastos_por_categoria(graficas::Figura& figura,
                                  const std::vector<logica::TotalCategoria>& filas) {
    graficas::Ejes& ax = ejes_estilizados(figura);
    if (filas.empty()) {
        mensaje_vacio(figura, "No hay gastos registrados");
        return;
    }
    std::vector<Porcion> porciones;
    for (const logica::TotalCategoria& f : filas) {
        porciones.push_back({&f.categoria, f.total});
    }
    pastel(ax, std::move(porciones),
           {{color(COLORES.peligro), color(COLORES.advertencia), color(COLORES.acento),
             color(COLORES.exito), color(COLORES.texto_secundario), color("#9B7EDE"),
             color("#44B8C4")},
            1,
            9,
            13,
            12});
}

void grafica_por_dia(graficas::Figura& figura, const std::vector<logica::TotalDia>& dias) {
    // Returns before any axes are added, which is what leaves the surface blank instead of showing
    // an empty frame.
    if (dias.empty()) {
        figura.limpiar();
        return;
    }
    graficas::Ejes& ax = ejes_estilizados(figura);
    graficas::Linea linea;
    linea.valores.reserve(dias.size());
    ax.categorias.reserve(dias.size());
    for (const logica::TotalDia& d : dias) {
        // A row without a date gets an empty label rather than being skipped, which keeps labels
        // and values paired by index.
        ax.categorias.push_back(d.dia.value_or(""));
        linea.valores.push_back(d.total);
    }
    linea.color = color(COLORES.acento);
    linea.grosor = 2;
    linea.marcador = 5;
    linea.relleno_alfa = 0.08;
    ax.lineas.push_back(std::move(linea));
    ax.titulo = graficas::Titulo{"Movimientos por dia", 13, true, 12};
    ax.etiqueta_x = "Fecha";
    ax.etiqueta_y = "Cantidad $";
    figura.fechas_automaticas();
}

}  // namespace app
