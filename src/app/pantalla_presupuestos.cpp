/*
 * Builds a screen for the monthly spending limits of one account and one month, both fixed when
 * the object is created. A form at the top saves or deletes a limit, and each budget below it is a
 * clickable row with a bar coloured by the share spent. Clicking a row loads it into the form and
 * records its category as the selection, which saving, deleting and the coloured ring of the cards
 * all share. Changes go through logica, and on success actualizar_filas() reads the budgets again
 * and rebuilds the rows. As the callbacks hold a shared_ptr to the object, it outlives the call to
 * presupuestos().
 */
#include "app/pantalla_presupuestos.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "app/ayudantes.hpp"
#include "app/estado.hpp"
#include "app/piezas_planes.hpp"
#include "app/shell.hpp"
#include "estilos/estilos.hpp"
#include "logica/categorias.hpp"
#include "logica/monto_escrito.hpp"
#include "logica/presupuestos.hpp"

namespace app {
namespace {

using estilos::COLORES;
using tk::Obj;

constexpr int NAV_PRESUPUESTOS = 5;

struct EstadoFila {
    double desde;  // percentage from which a row takes this state
    const char* color;
    const char* estilo;
};

// Must run from the highest threshold to the lowest, because estado_de() takes the first one
// reached. With 0 in front, every row would be green.
constexpr std::array<EstadoFila, 3> ESTADOS = {{
    {100, COLORES.peligro, "PresupuestoRojo.Horizontal.TProgressbar"},
    {80, COLORES.advertencia, "PresupuestoAmarillo.Horizontal.TProgressbar"},
    {0, COLORES.exito, "PresupuestoVerde.Horizontal.TProgressbar"},
}};

// At 85 the test against 100 fails and the one against 80 passes, so the row takes the warning
// state; exactly 100 is already red. The reference returned points into the constant table and
// stays valid.
const EstadoFila& estado_de(double porcentaje) {
    for (const EstadoFila& estado : ESTADOS) {
        if (porcentaje >= estado.desde) {
            return estado;
        }
    }
    // Reached by a negative percentage, which passes none of the thresholds; it is treated like 0.
    return ESTADOS.back();
}

void configurar_estilos_barra() {
    // Without a style object the bars are still created with these style names. ttk falls back to
    // the part of a name after its first dot, so they then look like the standard horizontal bar.
    if (!app().style) {
        return;
    }
    for (const EstadoFila& estado : ESTADOS) {
        // clam bevels the bar with light and dark edges: both take the bar's colour.
        app().style->configurar(
            estado.estilo,
            {"-troughcolor", COLORES.bg_card_alt, "-background", estado.color, "-bordercolor",
             COLORES.bg_card_alt, "-lightcolor", estado.color, "-darkcolor", estado.color});
    }
}

// Rounds to a whole number without regard to the locale: 79.6 gives "80". A value with too many
// digits for the buffer makes to_chars report an error, and the result is then an empty string.
std::string sin_decimales(double valor) {
    char buffer[64];
    auto [fin, error] =
        std::to_chars(buffer, buffer + sizeof buffer, valor, std::chars_format::fixed, 0);
    return error == std::errc{} ? std::string(buffer, fin) : std::string();
}

// Shared by the list and by seleccionar_presupuesto(), so that a category reads the same whichever
// of them puts it in the field.
std::string texto_categoria(const std::string& nombre, std::int64_t id) {
    return nombre + "  ·  #" + std::to_string(id);
}

class Presupuestos : public std::enable_shared_from_this<Presupuestos> {
  public:
    void construir();

  private:
    void actualizar_filas();
    void dibujar_fila(const logica::Presupuesto& p);
    void seleccionar_presupuesto(const logica::Presupuesto& p);
    void guardar_desde_formulario();
    void eliminar_seleccionado();
    void copiar_mes_anterior();
    void marcar_seleccion();

    std::int64_t cuenta_ = 0;
    // Kept as a date beside its text form `mes_` because copiar_mes_anterior() has to step back a
    // month from it. Both are set together in construir() and do not change afterwards.
    std::chrono::year_month_day mes_vista_{};
    std::string mes_;
    Eleccion categorias_;
    tk::Widget limite_;
    tk::Widget filas_;
    // Category id of the selected row, empty when there is none. It outlives a redraw of the rows,
    // which is how the ring returns to the same category.
    std::optional<std::int64_t> seleccionado_;
    // Holds cards of the current drawing only; it is emptied whenever the rows are destroyed, so
    // that marcar_seleccion() does not configure widgets that are gone.
    std::map<std::int64_t, tk::Widget> tarjetas_;  // category id -> its row's card
};

void Presupuestos::construir() {
    cuenta_ = app().cuenta_id_actual.value_or(0);
    mes_vista_ = app().mes_vista;
    mes_ = _mes_iso(mes_vista_);
    const tk::Widget& frame = app().shell.frame;
    auto yo = shared_from_this();

    encabezado_seccion(frame, "Presupuestos",
                       "Define un limite mensual por categoria y revisa tu avance.");
    // The selector is given the screen's own entry function. Running it builds a new object that
    // reads app().mes_vista again, so no existing object has to switch month.
    _selector_mes(frame, presupuestos);

    tk::Widget acciones = tk::crear(frame, "frame", {"-bg", estilos::fondo(frame)});
    acciones.pack({"-fill", "x", "-pady", Obj::lista({0, 14})});
    estilos::crear_boton(
        acciones, "Copiar presupuestos del mes anterior",
        {.comando = [yo] { yo->copiar_mes_anterior(); }, .tipo = "secundario", .ancho = 34})
        .pack({"-side", "left"});

    TarjetaInterior form = crear_tarjeta(frame, 18, 16);
    form.card.pack({"-fill", "x"});
    estilos::crear_label(form.interior, "Crear o actualizar limite mensual", {.tipo = "seccion"})
        .pack({"-anchor", "w", "-pady", Obj::lista({0, 12})});
    tk::Widget fila = tk::crear(form.interior, "frame", {"-bg", estilos::fondo(form.interior)});
    fila.pack({"-fill", "x"});
    // Left to right: label, list, limit, button. The list is packed last and takes what width
    // is left, so that a narrow window shrinks it rather than clipping the button.
    estilos::crear_label(fila, "Categoría", {.tipo = "etiqueta", .fg = COLORES.texto_secundario})
        .pack({"-side", "left", "-anchor", "s", "-pady", Obj::lista({0, 8})});
    estilos::crear_boton(fila, "Guardar presupuesto",
                         {.comando = [yo] { yo->guardar_desde_formulario(); }, .ancho = 19})
        .pack({"-side", "right", "-anchor", "s", "-padx", Obj::lista({12, 0})});
    estilos::CampoFormulario campo = estilos::crear_campo_formulario(fila, "Limite mensual", 16);
    campo.contenedor.pack({"-side", "right", "-anchor", "s"});
    limite_ = campo.entry;
    categorias_ = Eleccion(fila, 28);
    std::vector<std::string> textos;
    std::vector<std::int64_t> ids;
    for (const logica::Categoria& c : logica::leer_categorias(cuenta_)) {
        textos.push_back(texto_categoria(c.nombre, c.id));
        ids.push_back(c.id);
    }
    categorias_.opciones(textos, ids);
    categorias_.lista().pack({"-side", "left", "-anchor", "s", "-fill", "x", "-expand", 1, "-padx",
                              Obj::lista({8, 12})});
    estilos::crear_boton(
        form.interior, "Eliminar presupuesto seleccionado",
        {.comando = [yo] { yo->eliminar_seleccionado(); }, .tipo = "peligro", .ancho = 28})
        .pack({"-anchor", "w", "-pady", Obj::lista({12, 0})});
    // Enter in the limit field takes the same path as the save button, with the same checks.
    intro_ejecuta({limite_}, [yo] { yo->guardar_desde_formulario(); });

    filas_ = tk::crear(frame, "frame", {"-bg", estilos::fondo(frame)});
    filas_.pack({"-fill", "x", "-pady", Obj::lista({6, 0})});
    actualizar_filas();
}

void Presupuestos::actualizar_filas() {
    for (const tk::Widget& hijo : filas_.hijos()) {
        hijo.destruir();
    }
    // Cleared before the early return below, so that a month without budgets leaves no stale cards
    // in the map.
    tarjetas_.clear();
    std::vector<logica::Presupuesto> lista = logica::leer_presupuestos(cuenta_, mes_);
    if (lista.empty()) {
        estilos::crear_label(filas_, "Aun no hay presupuestos para este mes.",
                             {.fg = COLORES.texto_secundario})
            .pack({"-anchor", "w", "-pady", Obj::lista({10, 0})});
        return;
    }
    // Comes before the rows because their bars refer to these styles by name.
    configurar_estilos_barra();
    for (const logica::Presupuesto& p : lista) {
        dibujar_fila(p);
    }
    // The new cards know nothing of the selection, so the ring is painted again once all of them
    // are in the map.
    marcar_seleccion();
}

void Presupuestos::dibujar_fila(const logica::Presupuesto& p) {
    // A limit of 0 would divide by zero, so it counts as 0 %. Otherwise 510 spent of 600 gives 510
    // / 600 * 100 = 85, the warning state.
    double porcentaje = p.monto != 0 ? p.gastado / p.monto * 100 : 0;
    const EstadoFila& estado = estado_de(porcentaje);

    TarjetaInterior fila = crear_tarjeta(filas_, 16, 12);
    fila.card.pack({"-fill", "x", "-pady", Obj::lista({10, 0})});
    tk::Widget cabecera = tk::crear(fila.interior, "frame", {"-bg", estilos::fondo(fila.interior)});
    cabecera.pack({"-fill", "x"});
    tk::Widget nombre = estilos::crear_label(cabecera, p.categoria, {.tipo = "cuerpo_bold"});
    nombre.pack({"-side", "left"});
    // Shows the rounded percentage, while the colour comes from the exact one: at 79.6 the text
    // says 80% and the row is still green.
    tk::Widget avance = estilos::crear_label(
        cabecera,
        _dinero(p.gastado) + " de " + _dinero(p.monto) + "  ·  " + sin_decimales(porcentaje) + "%",
        {.tipo = "etiqueta", .fg = estado.color});
    avance.pack({"-side", "right"});
    // The bar stops at its maximum but the label does not: 750 spent of 600 fills the bar at 100
    // and reads 125%.
    tk::Widget barra = tk::crear(fila.interior, "ttk::progressbar",
                                 {"-orient", "horizontal", "-mode", "determinate", "-maximum", 100,
                                  "-value", std::min(porcentaje, 100.0), "-style", estado.estilo});
    barra.pack({"-fill", "x", "-pady", Obj::lista({8, 0})});

    auto yo = shared_from_this();
    // Copies `p`, since the vector it belongs to is local to actualizar_filas() and is destroyed
    // long before a click arrives.
    auto seleccionar = [yo, p](const tk::Evento&) { yo->seleccionar_presupuesto(p); };
    // Tk does not pass a click on a widget up to the frame around it, so each part of the row
    // needs its own binding for the whole card to respond.
    for (const tk::Widget& w : {fila.card, fila.interior, cabecera, nombre, avance, barra}) {
        w.bind("<Button-1>", seleccionar);
        w.configurar({"-cursor", "hand2"});
    }
    fila.card.bind("<Double-Button-1>", seleccionar);
    tarjetas_[p.categoria_id] = fila.card;
}

void Presupuestos::marcar_seleccion() {
    for (const auto& [id, card] : tarjetas_) {
        // An empty optional equals no id, so without a selection all the cards get the plain
        // border. Tk draws the ring with one option when the widget has focus and with the other
        // when it has not, hence both are set.
        const char* anillo = seleccionado_ == id ? COLORES.acento : COLORES.borde;
        card.configurar({"-highlightbackground", anillo, "-highlightcolor", anillo});
    }
}

void Presupuestos::seleccionar_presupuesto(const logica::Presupuesto& p) {
    seleccionado_ = p.categoria_id;
    // If the list does not offer the budget's category, its text is shown in the field anyway, so
    // that the form still names the row that was clicked.
    if (!categorias_.elegir(p.categoria_id)) {
        categorias_.mostrar(texto_categoria(p.categoria, p.categoria_id));
    }
    poner_texto(limite_, texto_cantidad(p.monto));
    marcar_seleccion();
}

void Presupuestos::guardar_desde_formulario() {
    std::optional<std::int64_t> categoria = categorias_.elegido();
    logica::MontoEscrito limite = logica::leer_monto_escrito(texto_entrada(limite_));
    // Runs before the other tests and ends the method without a further dialog. The order of the
    // three tests decides which message the user gets, and only one is shown.
    if (_avisar_monto_fuera_de_regla(texto_entrada(limite_))) {
        return;
    }
    if (limite.fallo == logica::FalloMonto::no_es_numero) {
        dialogos().error("Limite invalido", "Escribe un monto numerico mayor que cero.");
        return;
    }
    // By now text that is not a number has been dealt with, so any other failure of the amount
    // shares this message with a missing category. Past this point `*categoria` and `limite.valor`
    // can be used.
    if (!categoria || limite.fallo) {
        dialogos().error("Datos inválidos",
                         "Selecciona una categoría e indica un límite mayor que cero.");
        return;
    }
    if (!logica::guardar_presupuesto(cuenta_, *categoria, mes_, limite.valor)) {
        dialogos().error("Error", "No se pudo guardar el presupuesto.");
        return;
    }
    // Set before the redraw so that the saved budget comes back with the ring, whether it was new
    // or updated.
    seleccionado_ = categoria;
    actualizar_filas();
}

void Presupuestos::eliminar_seleccionado() {
    // A selected row takes precedence; the category in the list is used only when no row is
    // selected.
    std::optional<std::int64_t> categoria = seleccionado_ ? seleccionado_ : categorias_.elegido();
    if (!categoria) {
        dialogos().error("Seleccion invalida", "Selecciona un presupuesto de la lista.");
        return;
    }
    if (!dialogos().si_no("Eliminar presupuesto",
                          "Eliminar el limite mensual de esta categoria?")) {
        return;
    }
    if (!logica::eliminar_presupuesto(cuenta_, *categoria, mes_)) {
        dialogos().error("Error", "No se pudo eliminar el presupuesto.");
        return;
    }
    // The deleted category must not remain selected, or the next press of the button would aim at
    // it again instead of using the list.
    seleccionado_.reset();
    poner_texto(limite_, "");
    actualizar_filas();
}

void Presupuestos::copiar_mes_anterior() {
    std::string origen = _mes_iso(_desplazar_mes(mes_vista_, -1));
    std::optional<std::int64_t> copiados = logica::copiar_presupuestos_mes(cuenta_, origen, mes_);
    // An empty result means the copy failed, while 0 means that there was nothing to copy. Neither
    // leads to a redraw.
    if (!copiados) {
        dialogos().error("Error", "No se pudieron copiar los presupuestos.");
        return;
    }
    if (*copiados == 0) {
        dialogos().info("Sin presupuestos", "El mes anterior no tiene presupuestos para copiar.");
        return;
    }
    // The total includes budgets that already existed in this month and were updated, so it can
    // exceed the number of new rows.
    dialogos().info("Presupuestos copiados", "Se copiaron o actualizaron " +
                                                 std::to_string(*copiados) +
                                                 " presupuestos desde " + origen + ".");
    actualizar_filas();
}

}  // namespace

// Also serves as the callback of the month selector, so it has to work when the screen is already
// showing: it clears the old widgets before a new object packs its own.
void presupuestos() {
    limpiar_frame();
    resaltar_nav(NAV_PRESUPUESTOS);
    std::make_shared<Presupuestos>()->construir();
}

}  // namespace app
