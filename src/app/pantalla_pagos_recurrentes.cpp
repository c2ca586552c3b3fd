/*
 * Builds a screen from one shared object: a form that schedules a payment or income, and below it
 * a list with the monthly estimate, the count of due payments and a card for each one. The form
 * and the card buttons call into logica with the account id taken when the screen is built, and
 * after a successful change refrescar_pagos() reads the payments again and redraws the list. The
 * object keeps only that id and its widgets, so there is no copy of the payments to keep in step.
 * The callbacks hold a shared_ptr to the object, which is what keeps it alive once
 * pagos_recurrentes() has returned.
 */
#include "app/pantalla_pagos_recurrentes.hpp"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ayudantes.hpp"
#include "app/estado.hpp"
#include "app/piezas_planes.hpp"
#include "app/shell.hpp"
#include "estilos/estilos.hpp"
#include "logica/carteras.hpp"
#include "logica/categorias.hpp"
#include "logica/fechas.hpp"
#include "logica/pagos_recurrentes.hpp"
#include "logica/reloj.hpp"

namespace app {
namespace {

using estilos::COLORES;
using tk::Obj;

constexpr int NAV_PAGOS = 7;

// How many times a month a payment of each frequency falls due, on average.
double factor_mensual(const std::string& frecuencia) {
    // Averages over a year of 52 weeks, so a weekly payment of 120 counts as 120 * 52 / 12 = 520 a
    // month, not 480.
    if (frecuencia == "semanal") {
        return 52.0 / 12.0;
    }
    // One payment every fourteen days gives 26 a year: 300 counts as 300 * 26 / 12 = 650 a month.
    if (frecuencia == "quincenal") {
        return 26.0 / 12.0;
    }
    // Monthly payments land here, and so does any text not matched above; the strings must stay
    // equal to those offered by the form's frequency list.
    return 1.0;
}

// Changes the first byte only, on a copy of the text: "egreso" becomes "Egreso". The cast to
// unsigned char is needed because std::toupper has undefined behaviour for negative values, which
// a plain char may hold.
std::string con_mayuscula(std::string texto) {
    if (!texto.empty()) {
        texto[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(texto[0])));
    }
    return texto;
}

// Must be owned by a shared_ptr before construir() runs, since shared_from_this() throws
// std::bad_weak_ptr otherwise. A plain local object would not do.
class PagosRecurrentes : public std::enable_shared_from_this<PagosRecurrentes> {
  public:
    void construir();

  private:
    void refrescar_pagos();
    void dibujar_tarjeta(const logica::PagoRecurrente& pago, const std::string& hoy);
    void guardar_pago();
    void confirmar(const logica::PagoRecurrente& pago);
    void pausar(const logica::PagoRecurrente& pago);

    // Set once in construir() and used for every read and write of this object, so the screen
    // stays on the account it was opened for. It is 0 when no account is current.
    std::int64_t cuenta_ = 0;
    tk::Widget concepto_, monto_, tipo_, frecuencia_, fecha_;
    Eleccion categorias_, carteras_;
    tk::Widget lista_;
};

void PagosRecurrentes::construir() {
    cuenta_ = app().cuenta_id_actual.value_or(0);
    // Each callback below takes a copy of this pointer. Capturing a bare `this` would leave them
    // pointing at a destroyed object as soon as pagos_recurrentes() returns.
    auto yo = shared_from_this();
    const tk::Widget& frame = app().shell.frame;
    encabezado_seccion(
        frame, "Pagos recurrentes",
        "Programa pagos o ingresos. Solo se agregan al historial cuando confirmas que ocurrieron.");

    TarjetaInterior form = crear_tarjeta(frame, 18, 16);
    form.card.pack({"-fill", "x"});
    const std::string fondo = estilos::fondo(form.interior);
    estilos::crear_label(form.interior, "Nuevo pago o ingreso programado", {.tipo = "seccion"})
        .pack({"-anchor", "w", "-pady", Obj::lista({0, 12})});

    // The concept is packed last, so that it is the field that narrows in a narrow window; the
    // others are packed from the right to keep their order on screen.
    tk::Widget fila1 = tk::crear(form.interior, "frame", {"-bg", fondo});
    fila1.pack({"-fill", "x"});
    // These words are data as well as labels: guardar_pago() passes the chosen one on unchanged,
    // and refrescar_pagos() and dibujar_tarjeta() compare the stored type with "egreso". Rewording
    // them here alone would break the estimate and the colours.
    tipo_ = crear_lista_fija(fila1, {"egreso", "ingreso"}, 12, "egreso");
    tipo_.pack({"-side", "right", "-anchor", "s"});
    estilos::CampoFormulario monto = estilos::crear_campo_formulario(fila1, "Monto", 14);
    monto.contenedor.pack({"-side", "right", "-anchor", "s", "-padx", 12});
    estilos::CampoFormulario concepto =
        estilos::crear_campo_formulario(fila1, "Concepto (por ejemplo: renta)", 24);
    concepto.contenedor.pack({"-side", "left", "-fill", "x", "-expand", 1});
    concepto_ = concepto.entry;
    monto_ = monto.entry;

    // The category list gives up what the row lacks in a narrow window; the date keeps its label
    // whole.
    tk::Widget fila2 = tk::crear(form.interior, "frame", {"-bg", fondo});
    fila2.pack({"-fill", "x", "-pady", Obj::lista({10, 0})});
    // Only column 1 has a weight, so grid gives it the spare width and takes any shortfall from
    // it, while the other columns keep the width they ask for.
    fila2.tk().llamar({"grid", "columnconfigure", fila2.ruta(), 1, "-weight", 1});
    estilos::crear_label(fila2, "Categoría", {.tipo = "etiqueta", .fg = COLORES.texto_secundario})
        .grid({"-row", 0, "-column", 0, "-sticky", "sw", "-pady", Obj::lista({0, 8})});
    categorias_ = Eleccion(fila2, 25);
    std::vector<std::string> textos;
    std::vector<std::int64_t> ids;
    for (const logica::Categoria& c : logica::leer_categorias(cuenta_)) {
        // The id in the text keeps two categories of the same name apart. Both vectors are filled
        // in step, so that position i of each describes the same category.
        textos.push_back(c.nombre + " · #" + std::to_string(c.id));
        ids.push_back(c.id);
    }
    categorias_.opciones(textos, ids);
    categorias_.lista().grid({"-row", 0, "-column", 1, "-sticky", "sew", "-padx", 8});
    frecuencia_ = crear_lista_fija(fila2, {"semanal", "quincenal", "mensual"}, 14, "mensual");
    frecuencia_.grid({"-row", 0, "-column", 2, "-sticky", "sw", "-padx", Obj::lista({4, 12})});
    estilos::CampoFormulario fecha =
        estilos::crear_campo_formulario(fila2, "Proximo vencimiento (AAAA-MM-DD)", 25);
    fecha.contenedor.grid({"-row", 0, "-column", 3, "-sticky", "sew"});
    fecha_ = fecha.entry;
    // Starting from today also shows the expected format. A payment saved with this date counts as
    // due at once, because the due test includes today.
    poner_texto(fecha_, logica::texto_fecha(logica::reloj::hoy()));

    carteras_ = Eleccion(form.interior, 32);
    // The two vectors are reused for the wallets; without clearing them the categories would be
    // offered here too, with their ids taken for wallet ids.
    textos.clear();
    ids.clear();
    for (const logica::CarteraConSaldo& c : logica::leer_carteras(cuenta_)) {
        textos.push_back(c.nombre + " · " + _dinero(c.saldo));
        ids.push_back(c.id);
    }
    carteras_.opciones(textos, ids);
    // front() on an empty vector is undefined, hence the test. With wallets present the first one
    // is preselected, while the category is left for the user to choose.
    if (!ids.empty()) {
        carteras_.elegir(ids.front());
    }
    carteras_.lista().pack({"-anchor", "w", "-pady", Obj::lista({10, 0})});

    estilos::crear_boton(form.interior, "Programar",
                         {.comando = [yo] { yo->guardar_pago(); }, .ancho = 15})
        .pack({"-anchor", "w", "-pady", Obj::lista({12, 0})});
    intro_ejecuta({concepto_, monto_, fecha_}, [yo] { yo->guardar_pago(); });

    // Has to exist before refrescar_pagos(), which fills it. Keeping the list in a frame of its
    // own lets a redraw leave the form and what is typed in it alone.
    lista_ = tk::crear(frame, "frame", {"-bg", estilos::fondo(frame)});
    lista_.pack({"-fill", "x", "-pady", Obj::lista({16, 0})});
    refrescar_pagos();
}

// Empties the frame but keeps the frame itself, then draws the summary and the cards from a fresh
// read. The totals need a first pass over the payments because they are shown above the cards.
void PagosRecurrentes::refrescar_pagos() {
    for (const tk::Widget& hijo : lista_.hijos()) {
        hijo.destruir();
    }
    std::vector<logica::PagoRecurrente> pagos = logica::leer_pagos_recurrentes(cuenta_);
    // Dates are compared as text, which follows the calendar only because AAAA-MM-DD has a fixed
    // width and puts the year first: "2025-09-30" sorts before "2025-10-01". Taking the day once
    // makes the count and the cards agree, even around midnight.
    const std::string hoy = logica::texto_fecha(logica::reloj::hoy());
    double fijos = 0;
    int pendientes = 0;
    for (const logica::PagoRecurrente& p : pagos) {
        // Incomes are left out of the estimate. A weekly expense of 120 and a monthly one of 500
        // give 520 + 500 = 1020, whatever income is scheduled.
        if (p.tipo == "egreso") {
            fijos += p.cantidad * factor_mensual(p.frecuencia);
        }
        // Incomes count here as well as expenses, and a payment due today is already pending.
        if (p.siguiente_fecha <= hoy) {
            ++pendientes;
        }
    }
    estilos::crear_label(lista_, "Gastos fijos estimados: " + _dinero(fijos) + " al mes",
                         {.tipo = "seccion", .fg = COLORES.acento})
        .pack({"-anchor", "w"});
    if (pendientes > 0) {
        estilos::crear_label(
            lista_, "Tienes " + std::to_string(pendientes) + " pago(s) pendiente(s) de confirmar.",
            {.tipo = "cuerpo_bold", .fg = COLORES.advertencia})
            .pack({"-anchor", "w", "-pady", Obj::lista({4, 0})});
    }
    if (pagos.empty()) {
        estilos::crear_label(lista_, "Aun no tienes pagos recurrentes programados.",
                             {.fg = COLORES.texto_secundario})
            .pack({"-anchor", "w", "-pady", Obj::lista({8, 0})});
        return;
    }
    for (const logica::PagoRecurrente& p : pagos) {
        dibujar_tarjeta(p, hoy);
    }
}

void PagosRecurrentes::dibujar_tarjeta(const logica::PagoRecurrente& pago, const std::string& hoy) {
    auto yo = shared_from_this();
    bool egreso = pago.tipo == "egreso";
    // Due and overdue differ by one day: a payment dated today gets the primary button but still
    // reads "Vence", and only from the next day does it read "Vencido".
    bool vence = pago.siguiente_fecha <= hoy;
    bool vencido = pago.siguiente_fecha < hoy;

    TarjetaInterior t = crear_tarjeta(lista_, 14, 12);
    t.card.pack({"-fill", "x", "-pady", Obj::lista({9, 0})});
    // The callbacks capture `pago` by value: the reference points into the local vector of
    // refrescar_pagos(), which is gone by the time a button is pressed. The buttons are packed
    // before the text so that they keep their width and the text takes the rest.
    estilos::crear_boton(
        t.interior, "Dejar de repetir",
        {.comando = [yo, pago] { yo->pausar(pago); }, .tipo = "fantasma", .ancho = 16, .pady = 5})
        .pack({"-side", "right"});
    // Drawn for payments that are not due yet too, only in the quieter style; the date does not
    // disable it.
    estilos::crear_boton(t.interior, egreso ? "Registrar como pagado" : "Registrar ingreso",
                         {.comando = [yo, pago] { yo->confirmar(pago); },
                          .tipo = vence ? "primario" : "secundario",
                          .ancho = 20,
                          .pady = 5})
        .pack({"-side", "right", "-padx", Obj::lista({0, 6})});

    tk::Widget textos = tk::crear(t.interior, "frame", {"-bg", estilos::fondo(t.interior)});
    textos.pack({"-side", "left", "-fill", "x", "-expand", 1});
    tk::Widget titulo = estilos::crear_label(textos, pago.nombre + " · " + _dinero(pago.cantidad),
                                             {.tipo = "cuerpo_bold",
                                              .fg = egreso ? COLORES.peligro : COLORES.exito,
                                              .extra = {"-anchor", "w", "-justify", "left"}});
    titulo.pack({"-anchor", "w", "-fill", "x"});
    tk::Widget detalle = estilos::crear_label(
        textos,
        con_mayuscula(pago.tipo) + " · " + pago.categoria + " · " + pago.frecuencia + " · " +
            pago.cartera.value_or("Sin cartera") + " · " + (vencido ? "Vencido" : "Vence") + ": " +
            pago.siguiente_fecha,
        {.tipo = "pequeno",
         .fg = COLORES.texto_secundario,
         .extra = {"-anchor", "w", "-justify", "left"}});
    detalle.pack({"-anchor", "w", "-fill", "x", "-pady", Obj::lista({3, 0})});
    // Beside the buttons the lines may not fit: they wrap to the room they get, so that a long
    // name or a large amount never loses its ends.
    estilos::ajustar_al_ancho(titulo);
    estilos::ajustar_al_ancho(detalle);
}

void PagosRecurrentes::guardar_pago() {
    std::optional<std::int64_t> categoria = categorias_.elegido();
    std::string monto_texto = texto_entrada(monto_);
    // When this returns true the method stops without a dialog of its own, so the general message
    // below is not shown for those amounts.
    if (_avisar_monto_fuera_de_regla(monto_texto)) {
        return;
    }
    std::optional<double> monto = _monto_ingresado(monto_texto);
    std::string concepto = recortar(texto_entrada(concepto_));
    std::string fecha = recortar(texto_entrada(fecha_));
    std::optional<std::int64_t> cartera = carteras_.elegido();
    // The dereferences of `categoria` and `monto` in the call below rely on this test. The date is
    // not checked here; a refusal by crear_pago_recurrente() is reported separately.
    if (concepto.empty() || !monto || !categoria || !cartera) {
        dialogos().error("Datos inválidos",
                         "Indica concepto, monto mayor que cero y una categoria.");
        return;
    }
    if (!logica::crear_pago_recurrente(cuenta_, *categoria, concepto, *monto,
                                       tipo_.llamar({"get"}).texto(),
                                       frecuencia_.llamar({"get"}).texto(), fecha, cartera)) {
        dialogos().error("Datos inválidos",
                         "No se pudo crear el pago. Revisa el vencimiento AAAA-MM-DD.");
        return;
    }
    // Reached only after a successful save, so a rejected form keeps what was typed. Type,
    // category, frequency, date and wallet stay as they were, ready for a similar entry.
    poner_texto(concepto_, "");
    poner_texto(monto_, "");
    refrescar_pagos();
}

void PagosRecurrentes::confirmar(const logica::PagoRecurrente& pago) {
    if (!dialogos().si_no("Confirmar movimiento", "Registrar '" + pago.nombre + "' por " +
                                                      _dinero(pago.cantidad) +
                                                      " como un movimiento real?")) {
        return;
    }
    // Only the id is passed on: the name and amount in the question come from the copy made when
    // the card was drawn.
    if (!logica::confirmar_pago_recurrente(cuenta_, pago.id)) {
        dialogos().error("No se pudo confirmar",
                         "El pago ya no esta pendiente o hubo un error al guardarlo.");
        return;
    }
    // Registering a movement is the one action here that also refreshes the top bar; scheduling or
    // stopping a payment redraws the list alone. The redraw comes last because it destroys the
    // card whose button is running this method.
    refrescar_topbar();
    refrescar_pagos();
}

// Asks first and changes nothing on a "no". After a failure the card stays in place, as the list
// is redrawn only on success.
void PagosRecurrentes::pausar(const logica::PagoRecurrente& pago) {
    if (!dialogos().si_no("Dejar de repetir", "Dejar de programar '" + pago.nombre +
                                                  "'? Los movimientos existentes se conservan.")) {
        return;
    }
    if (!logica::pausar_pago_recurrente(cuenta_, pago.id)) {
        dialogos().error("Error", "No se pudo desactivar la recurrencia.");
        return;
    }
    refrescar_pagos();
}

}  // namespace

// The frame is cleared first because construir() packs into that same shared frame. The pointer
// made here is a temporary; the copies held by the callbacks take over from it.
void pagos_recurrentes() {
    limpiar_frame();
    resaltar_nav(NAV_PAGOS);
    std::make_shared<PagosRecurrentes>()->construir();
}

}  // namespace app
