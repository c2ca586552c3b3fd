/*
 * Builds the savings goals screen: a form that creates or edits a goal, another that records
 * deposits and withdrawals, and a card per goal with its progress. metas_ahorro clears the frame
 * and starts a MetasAhorro. A successful save or delete goes through logica and then
 * refrescar_metas, which reads the goals again and rebuilds the list and the cards. A card can
 * open a HistorialMeta window, which corrects or deletes movements and refreshes the screen behind
 * it. Both objects live in shared pointers held by their widgets' callbacks, so they must be
 * created with make_shared before being built.
 */
#include "app/pantalla_metas_ahorro.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ayudantes.hpp"
#include "app/estado.hpp"
#include "app/piezas_planes.hpp"
#include "app/shell.hpp"
#include "app/tabla.hpp"
#include "estilos/estilos.hpp"
#include "logica/fechas.hpp"
#include "tk/dialogos.hpp"

namespace app {
namespace {

using estilos::COLORES;
using tk::Obj;

constexpr int NAV_METAS = 8;
// Limits the rows read for a card; the card's button shows the full count, which is read
// separately.
constexpr int MOVIMIENTOS_EN_TARJETA = 3;
// Shown in the goal list when no goal is selected; it is not one of the list's options.
constexpr const char* SIN_META = "Selecciona una meta";
// A card picks its symbol with the goal id modulo 5, so a goal keeps the same one after every
// reordering. The length here and that 5 must change together.
constexpr std::array<const char*, 5> ICONOS = {"✧", "◉", "◆", "★", "●"};

// Writes fixed notation with a decimal point whatever the locale: 25000 with 2 decimals gives
// "25000.00". A number too long for the 64 characters makes to_chars report an error, and the
// result is then an empty string.
std::string con_decimales(double valor, int decimales) {
    char buffer[64];
    auto [fin, error] =
        std::to_chars(buffer, buffer + sizeof buffer, valor, std::chars_format::fixed, decimales);
    return error == std::errc{} ? std::string(buffer, fin) : std::string();
}

// Keeps the first ten characters, so a text with a time after the date, such as "2025-03-09
// 14:20:00", is read as its date. A shorter or empty text passes through whole and leer_fecha
// decides whether it is a date.
std::optional<std::chrono::year_month_day> fecha_inicial(const std::string& texto) {
    return logica::leer_fecha(std::string_view(texto).substr(0, 10));
}

// Not limited to 100: 1200 saved of 1000 gives 120, and callers clamp it where they need to. A
// goal of zero gives 0 instead of a division by zero.
double porcentaje_de(const logica::MetaAhorro& meta) {
    return meta.objetivo != 0 ? meta.ahorrado / meta.objetivo * 100 : 0;
}

// The id tells apart two goals with the same name in the list, as in "Viaje · #7".
std::string texto_meta(const logica::MetaAhorro& meta) {
    return meta.nombre + " · #" + std::to_string(meta.id);
}

// Any kind other than "retiro" reads as a deposit.
std::string texto_tipo(const std::string& tipo) {
    return tipo == "retiro" ? "Retiro" : "Aporte";
}

// A single click on any of `widgets` runs `accion`.
void clic(const std::vector<tk::Widget>& widgets, const std::function<void()>& accion) {
    for (const tk::Widget& w : widgets) {
        w.bind("<Button-1>", [accion](const tk::Evento&) { accion(); });
    }
}

class MetasAhorro;

// The history window of one goal: every movement, a page at a time, to correct or delete.
class HistorialMeta : public std::enable_shared_from_this<HistorialMeta> {
  public:
    HistorialMeta(std::shared_ptr<MetasAhorro> pantalla, std::int64_t meta_id, std::string nombre)
        : pantalla_(std::move(pantalla)), meta_id_(meta_id), nombre_(std::move(nombre)) {}
    // Separate from the constructor because it calls shared_from_this, which needs a shared_ptr to
    // own the object already.
    void abrir();

  private:
    // With `mas` false the list starts again from the first page; with true the next page is added
    // below the rows already shown.
    void cargar_historial(bool mas);
    std::optional<std::int64_t> seleccionado() const;
    // The selected line's movement, or a warning that one must be chosen "para" the action.
    std::optional<std::int64_t> seleccionado_o_aviso(const std::string& para) const;
    void editar_seleccionado();
    void eliminar_seleccionado();
    void editar_aporte(std::int64_t aporte_id);
    void borrar_aporte(std::int64_t aporte_id);
    // A dialog of our own takes the grab and drops it when it closes: take it back.
    void volver_modal() const;

    // Keeps the screen object alive while this window is open, even if its widgets are gone. The
    // account id and the refresh after a change come from it.
    std::shared_ptr<MetasAhorro> pantalla_;
    std::int64_t meta_id_;
    std::string nombre_;
    tk::Widget ventana_;
    tk::Widget tabla_;
    tk::Widget fila_mas_;
    // Number of movements read so far, which is also where the next page starts.
    std::int64_t desplazamiento_ = 0;
    // Serves both as the starting amount of a correction and as the test that a selected line
    // belongs to a loaded movement.
    std::map<std::int64_t, double> montos_;  // movement id -> amount, of the lines shown
};

// State of the goals screen. Two goal ids are kept apart: editando_ is the one loaded in the upper
// form, seleccionada_ the one that will receive the next movement.
class MetasAhorro : public std::enable_shared_from_this<MetasAhorro> {
  public:
    void construir();
    void refrescar_metas();

  private:
    void construir_formulario_meta(const tk::Widget& frame);
    void construir_formulario_aporte(const tk::Widget& frame);
    void dibujar_tarjeta(const logica::MetaAhorro& meta);
    void guardar_meta();
    void cancelar_edicion();
    void iniciar_edicion_meta(const logica::MetaAhorro& meta);
    void guardar_aporte();
    void elegir_meta();
    void seleccionar_meta_actual(std::int64_t meta_id);
    void borrar_meta(const logica::MetaAhorro& meta);
    void abrir_historial_meta(std::int64_t meta_id, const std::string& nombre);
    void salir_de_edicion();

    // Taken once when the screen is built, so later reads and writes of this screen and its
    // history windows use the same account.
    std::int64_t cuenta_ = 0;
    tk::Widget nombre_, objetivo_, fecha_;
    tk::Widget boton_guardar_, boton_cancelar_;
    Eleccion metas_;
    tk::Widget monto_, tipo_;
    tk::Widget tarjetas_;
    // Empty while the form creates a goal; holding an id makes guardar_meta update that goal
    // instead.
    std::optional<std::int64_t> editando_;
    // Remembers the choice across refreshes, because refrescar_metas replaces the options of the
    // list.
    std::optional<std::int64_t> seleccionada_;

    friend class HistorialMeta;
};

// The refresh comes last because it fills the goal list made by the second form and the card
// container made just before it.
void MetasAhorro::construir() {
    cuenta_ = app().cuenta_id_actual.value_or(0);
    const tk::Widget& frame = app().shell.frame;
    encabezado_seccion(frame, "Metas de ahorro",
                       "Define objetivos y registra aportes para ver tu progreso.");
    construir_formulario_meta(frame);
    construir_formulario_aporte(frame);
    tarjetas_ = tk::crear(frame, "frame", {"-bg", estilos::fondo(frame)});
    tarjetas_.pack({"-fill", "x", "-pady", Obj::lista({6, 0})});
    refrescar_metas();
}

void MetasAhorro::construir_formulario_meta(const tk::Widget& frame) {
    auto yo = shared_from_this();
    TarjetaInterior form = crear_tarjeta(frame, 18, 16);
    form.card.pack({"-fill", "x", "-pady", Obj::lista({0, 14})});
    estilos::crear_label(form.interior, "Crear una meta", {.tipo = "seccion"})
        .pack({"-anchor", "w", "-pady", Obj::lista({0, 12})});
    tk::Widget fila = tk::crear(form.interior, "frame", {"-bg", estilos::fondo(form.interior)});
    fila.pack({"-fill", "x"});
    // The three fields share the spare width, and narrow in a narrow window, never below their
    // labels' widths.
    estilos::CampoFormulario nombre =
        estilos::crear_campo_formulario(fila, "Nombre (ej. Viaje)", 24);
    nombre.contenedor.grid({"-row", 0, "-column", 0, "-sticky", "ew"});
    estilos::CampoFormulario objetivo =
        estilos::crear_campo_formulario(fila, "Monto objetivo (ej. 25000.00)", 20);
    objetivo.contenedor.grid({"-row", 0, "-column", 1, "-sticky", "ew", "-padx", 12});
    estilos::CampoFormulario fecha =
        estilos::crear_campo_formulario(fila, "Fecha futura (AAAA-MM-DD, opcional)", 28);
    fecha.contenedor.grid({"-row", 0, "-column", 2, "-sticky", "ew"});
    const std::array<const estilos::CampoFormulario*, 3> campos = {&nombre, &objetivo, &fecha};
    for (int columna = 0; columna < 3; ++columna) {
        // Grid counts a cell's padding inside the column's minimum size, so a label 180 pixels
        // wide needs 204 in the middle column.
        int margen = columna == 1 ? 2 * 12 : 0;  // the amount's padding on both sides
        fila.tk().llamar({"grid", "columnconfigure", fila.ruta(), columna, "-weight", 1, "-minsize",
                          ancho_etiqueta(*campos[columna]) + margen});
    }
    nombre_ = nombre.entry;
    objetivo_ = objetivo.entry;
    fecha_ = fecha.entry;

    tk::Widget botones = tk::crear(form.interior, "frame", {"-bg", estilos::fondo(form.interior)});
    botones.pack({"-fill", "x", "-pady", Obj::lista({12, 0})});
    boton_guardar_ = estilos::crear_boton(botones, "Crear meta",
                                          {.comando = [yo] { yo->guardar_meta(); }, .ancho = 14});
    boton_guardar_.pack({"-side", "left"});
    // Created but not packed, so it stays out of sight until iniciar_edicion_meta packs it.
    boton_cancelar_ = estilos::crear_boton(
        botones, "Cancelar edición",
        {.comando = [yo] { yo->cancelar_edicion(); }, .tipo = "secundario", .ancho = 17});
    intro_ejecuta({nombre_, objetivo_, fecha_}, [yo] { yo->guardar_meta(); });
}

// Lays the fields on two grid rows, labels above and controls below, in four columns: goal,
// amount, kind and button.
void MetasAhorro::construir_formulario_aporte(const tk::Widget& frame) {
    auto yo = shared_from_this();
    TarjetaInterior form = crear_tarjeta(frame, 18, 14);
    form.card.pack({"-fill", "x"});
    estilos::crear_label(form.interior, "Registrar aporte a una meta", {.tipo = "seccion"})
        .pack({"-anchor", "w"});
    estilos::crear_label(form.interior,
                         "Los movimientos de esta meta son un registro de ahorro: no descuentan ni "
                         "aumentan el saldo de tus cuentas o carteras.",
                         {.tipo = "pequeno",
                          .fg = COLORES.texto_secundario,
                          .extra = {"-justify", "left", "-wraplength", 640}})
        .pack({"-anchor", "w", "-pady", Obj::lista({2, 12})});
    tk::Widget fila = tk::crear(form.interior, "frame", {"-bg", estilos::fondo(form.interior)});
    fila.pack({"-fill", "x"});
    // The goal list, the amount and the kind share the width 2 : 1 : 1 and give it up in that
    // measure when the window is narrow; the button keeps its own width so that it is never cut.
    for (int columna = 0; columna < 4; ++columna) {
        fila.tk().llamar({"grid", "columnconfigure", fila.ruta(), columna, "-weight",
                          columna == 0   ? 2
                          : columna == 3 ? 0
                                         : 1});
    }
    auto etiqueta = [&fila](const char* texto, int columna) {
        estilos::crear_label(fila, texto, {.tipo = "etiqueta", .fg = COLORES.texto_secundario})
            .grid({"-row", 0, "-column", columna, "-sticky", "w", "-pady", Obj::lista({0, 4})});
    };

    etiqueta("Meta", 0);
    metas_ = Eleccion(fila, 28);
    metas_.lista().grid({"-row", 1, "-column", 0, "-sticky", "ew", "-padx", Obj::lista({0, 12})});
    metas_.mostrar(SIN_META);
    metas_.lista().bind("<<ComboboxSelected>>", [yo](const tk::Evento&) { yo->elegir_meta(); });

    estilos::CampoFormulario monto =
        estilos::crear_campo_formulario(fila, "Monto (ej. 500.00)", 18);
    // Sets the minimum size and leaves the weight given in the loop above, since columnconfigure
    // changes just the options it receives. The 12 is the padding on the right of the field.
    fila.tk().llamar(
        {"grid", "columnconfigure", fila.ruta(), 1, "-minsize", ancho_etiqueta(monto) + 12});
    // This field brings its own label, so it spans both rows and sticks to the bottom to line up
    // with the controls beside it.
    monto.contenedor.grid(
        {"-row", 0, "-column", 1, "-rowspan", 2, "-sticky", "sew", "-padx", Obj::lista({0, 12})});
    monto_ = monto.entry;

    etiqueta("Tipo", 2);
    tipo_ = crear_lista_fija(fila, {"Aportar", "Retirar"}, 12, "Aportar");
    // The kind never narrows past its longer option.
    fila.tk().llamar({"grid", "columnconfigure", fila.ruta(), 2, "-minsize",
                      ancho_minimo_lista(tipo_, "Aportar") + 12});
    tipo_.grid({"-row", 1, "-column", 2, "-sticky", "ew", "-padx", Obj::lista({0, 12})});

    etiqueta(" ", 3);
    estilos::crear_boton(fila, "Guardar movimiento",
                         {.comando = [yo] { yo->guardar_aporte(); }, .tipo = "exito", .ancho = 19})
        .grid({"-row", 1, "-column", 3, "-sticky", "se"});
    intro_ejecuta({monto_}, [yo] { yo->guardar_aporte(); });
}

// Reads everything again and rebuilds both the list and the cards, so callers need not work out
// what changed. Order matters at the start: the selection is restored after the new options are in
// place.
void MetasAhorro::refrescar_metas() {
    if (!tarjetas_.existe()) {
        return;  // the screen was left while a history window of it stayed open
    }
    std::vector<logica::MetaAhorro> metas = logica::leer_metas_ahorro(cuenta_);
    // Puts the goals nearest completion first, and the higher id first on a tie: goals at 80%, 25%
    // and 25% with ids 3, 5 and 9 come out as 3, 9, 5. The list and the cards share this order.
    std::stable_sort(metas.begin(), metas.end(),
                     [](const logica::MetaAhorro& a, const logica::MetaAhorro& b) {
                         double pa = porcentaje_de(a);
                         double pb = porcentaje_de(b);
                         return pa != pb ? pa > pb : a.id > b.id;
                     });

    std::vector<std::string> textos;
    std::vector<std::int64_t> ids;
    for (const logica::MetaAhorro& meta : metas) {
        textos.push_back(texto_meta(meta));
        ids.push_back(meta.id);
    }
    // The two vectors run in parallel: the id at each position belongs to the text at the same
    // position.
    metas_.opciones(textos, ids);
    // When the remembered goal is no longer among the options, for example after its deletion, the
    // selection is dropped so that no later movement is aimed at it.
    if (!seleccionada_ || !metas_.elegir(*seleccionada_)) {
        seleccionada_.reset();
        metas_.mostrar(SIN_META);
    }

    // The old cards must go before the new ones are packed, or both sets would show. This also
    // removes the message for an empty list.
    for (const tk::Widget& hijo : tarjetas_.hijos()) {
        hijo.destruir();
    }
    if (metas.empty()) {
        estilos::crear_label(tarjetas_, "Todavia no tienes metas. Crea una arriba para comenzar.",
                             {.fg = COLORES.texto_secundario})
            .pack({"-anchor", "w", "-pady", Obj::lista({10, 0})});
        return;
    }
    for (const logica::MetaAhorro& meta : metas) {
        dibujar_tarjeta(meta);
    }
}

// Draws one card from the goal's totals and its latest movements. The callbacks copy the goal or
// its id and name, because `meta` refers to an element of a vector that ends with refrescar_metas.
void MetasAhorro::dibujar_tarjeta(const logica::MetaAhorro& meta) {
    auto yo = shared_from_this();
    std::vector<logica::AporteMeta> recientes =
        logica::leer_aportes_meta(cuenta_, meta.id, MOVIMIENTOS_EN_TARJETA);
    // Counted apart from `recientes`, which holds at most three rows and cannot give the full
    // number.
    std::int64_t total = logica::contar_aportes_meta(cuenta_, meta.id);
    double porcentaje = porcentaje_de(meta);
    // Compares the amounts rather than the rounded percentage: 9996 of 10000 is 99.96%, which
    // prints as "100.0%" although 4 are still to be saved.
    bool completada = meta.ahorrado >= meta.objetivo;

    TarjetaInterior t = crear_tarjeta(tarjetas_, 16, 14);
    t.card.pack({"-fill", "x", "-pady", Obj::lista({10, 0})});
    tk::Widget cabecera = tk::crear(t.interior, "frame", {"-bg", estilos::fondo(t.interior)});
    cabecera.pack({"-fill", "x"});
    estilos::crear_label(cabecera, ICONOS[static_cast<std::size_t>(meta.id % 5)],
                         {.tipo = "subtitulo", .fg = COLORES.acento})
        .pack({"-side", "left", "-padx", Obj::lista({0, 8})});
    estilos::crear_label(cabecera, completada ? "COMPLETADA" : con_decimales(porcentaje, 1) + "%",
                         {.tipo = "cuerpo_bold", .fg = completada ? COLORES.exito : COLORES.acento})
        .pack({"-side", "right"});
    // Packed after the icon and the percentage so that a long name takes the width they leave and
    // does not push them out.
    estilos::crear_label(cabecera, meta.nombre, {.tipo = "cuerpo_bold", .extra = {"-anchor", "w"}})
        .pack({"-side", "left", "-fill", "x", "-expand", 1});

    // Savings above the goal would overrun the bar, so 120% is drawn as 100.
    _crear_barra_progreso(t.interior, std::clamp(porcentaje, 0.0, 100.0))
        .pack({"-fill", "x", "-pady", Obj::lista({9, 7})});
    // The remainder stops at zero: with 1200 saved of 1000 the card shows nothing left to save,
    // not -200.
    estilos::crear_label(t.interior,
                         _dinero(meta.ahorrado) + " de " + _dinero(meta.objetivo) + " · Faltan " +
                             _dinero(std::max(0.0, meta.objetivo - meta.ahorrado)),
                         {.tipo = "etiqueta"})
        .pack({"-anchor", "w"});
    estilos::crear_label(t.interior, texto_estimacion(meta, logica::reloj::hoy()),
                         {.tipo = "pequeno", .fg = COLORES.texto_secundario})
        .pack({"-anchor", "w", "-pady", Obj::lista({2, 0})});

    if (total > 0) {
        estilos::crear_label(t.interior, "Historial de movimientos",
                             {.tipo = "etiqueta", .fg = COLORES.texto_secundario})
            .pack({"-anchor", "w", "-pady", Obj::lista({12, 2})});
        for (const logica::AporteMeta& a : recientes) {
            estilos::crear_label(
                t.interior,
                _fecha_legible(a.fecha, true) + " · " + texto_tipo(a.tipo) + ": " +
                    _dinero(a.cantidad),
                {.tipo = "pequeno", .fg = a.tipo == "retiro" ? COLORES.peligro : COLORES.exito})
                .pack({"-anchor", "w"});
        }
        // Offered as soon as there is one movement, even when the card already lists them all,
        // because corrections and deletions are made in the history window.
        estilos::crear_boton(
            t.interior, "Ver historial completo (" + std::to_string(total) + ")",
            {.comando = [yo, id = meta.id,
                         nombre = meta.nombre] { yo->abrir_historial_meta(id, nombre); },
             .tipo = "fantasma",
             .ancho = 30,
             .pady = 4})
            .pack({"-anchor", "w", "-pady", Obj::lista({6, 0})});
    }

    tk::Widget acciones = tk::crear(t.interior, "frame", {"-bg", estilos::fondo(t.interior)});
    acciones.pack({"-fill", "x", "-pady", Obj::lista({12, 0})});
    estilos::crear_boton(acciones, "Editar meta",
                         {.comando = [yo, meta] { yo->iniciar_edicion_meta(meta); },
                          .tipo = "secundario",
                          .ancho = 13,
                          .pady = 5})
        .pack({"-side", "left"});
    estilos::crear_boton(acciones, "Eliminar meta",
                         {.comando = [yo, meta] { yo->borrar_meta(meta); },
                          .tipo = "peligro",
                          .ancho = 13,
                          .pady = 5})
        .pack({"-side", "right"});

    // Tk delivers a click to the widget under the pointer and not to its parent frame, so pressing
    // a button on the card does not run this selection.
    clic({t.card, t.interior, cabecera}, [yo, id = meta.id] { yo->seleccionar_meta_actual(id); });
}

// Goes from card to list: it updates the remembered id and the visible choice together.
void MetasAhorro::seleccionar_meta_actual(std::int64_t meta_id) {
    seleccionada_ = meta_id;
    metas_.elegir(meta_id);
}

// Goes the other way, from list to remembered id, so that the next refresh restores what the user
// picked.
void MetasAhorro::elegir_meta() {
    seleccionada_ = metas_.elegido();
}

// Returns the form to creating goals. The cancel button is hidden, not destroyed, so that the next
// edit can pack it again.
void MetasAhorro::salir_de_edicion() {
    editando_.reset();
    for (const tk::Widget& entrada : {nombre_, objetivo_, fecha_}) {
        poner_texto(entrada, "");
    }
    boton_guardar_.configurar({"-text", "Crear meta"});
    boton_cancelar_.pack_forget();
}

// Loads the goal into the same form used for creation. Starting on another goal during an edit
// replaces the id and all three texts.
void MetasAhorro::iniciar_edicion_meta(const logica::MetaAhorro& meta) {
    editando_ = meta.id;
    poner_texto(nombre_, meta.nombre);
    // Written as plain digits with two decimals, like the example in the field's label, and not
    // with _dinero, which is used for display.
    poner_texto(objetivo_, con_decimales(meta.objetivo, 2));
    poner_texto(fecha_, meta.fecha_objetivo.value_or(""));
    boton_guardar_.configurar({"-text", "Guardar cambios"});
    boton_cancelar_.pack({"-side", "left", "-padx", Obj::lista({8, 0})});
    nombre_.tk().llamar({"focus", nombre_.ruta()});
}

void MetasAhorro::cancelar_edicion() {
    salir_de_edicion();
}

// Checks the amount rule first, then the name and amount, and leaves the date to logica. Each
// failure returns before the form is cleared, so the user keeps the typed text and the edit in
// progress.
void MetasAhorro::guardar_meta() {
    std::string nombre = recortar(texto_entrada(nombre_));
    std::string objetivo_texto = texto_entrada(objetivo_);
    if (_avisar_monto_fuera_de_regla(objetivo_texto)) {
        return;
    }
    std::optional<double> objetivo = _monto_ingresado(objetivo_texto);
    std::string fecha_texto = recortar(texto_entrada(fecha_));
    // An empty field means a goal with no date, passed on as an empty optional and not as an empty
    // string.
    std::optional<std::string> fecha;
    if (!fecha_texto.empty()) {
        fecha = fecha_texto;
    }
    if (nombre.empty() || !objetivo) {
        dialogos().error("Datos inválidos",
                         "Escribe un nombre y un monto objetivo mayor que cero.");
        return;
    }
    // Editing reports success as a bool and creation as an optional, so the second is reduced to
    // whether it holds a value.
    bool guardada = editando_
                        ? logica::editar_meta_ahorro(cuenta_, *editando_, nombre, *objetivo, fecha)
                        : logica::crear_meta_ahorro(cuenta_, nombre, *objetivo, fecha).has_value();
    if (!guardada) {
        dialogos().error("Datos inválidos",
                         "No se pudo guardar. Revisa el monto y usa una fecha de hoy o futura en "
                         "formato AAAA-MM-DD.");
        return;
    }
    salir_de_edicion();
    refrescar_metas();
}

// Records a deposit or a withdrawal for the goal chosen in the list. The amount is entered as
// positive in both cases; the kind passed to logica carries the direction.
void MetasAhorro::guardar_aporte() {
    std::optional<std::int64_t> meta = metas_.elegido();
    std::string monto_texto = texto_entrada(monto_);
    if (_avisar_monto_fuera_de_regla(monto_texto)) {
        return;
    }
    std::optional<double> monto = _monto_ingresado(monto_texto);
    if (!meta || !monto) {
        dialogos().error("Datos inválidos",
                         "Selecciona una meta y escribe un monto mayor que cero.");
        return;
    }
    bool retiro = tipo_.llamar({"get"}).texto() != "Aportar";
    if (!logica::agregar_aporte_meta(cuenta_, *meta, *monto, retiro ? "retiro" : "aporte")) {
        dialogos().error("Movimiento invalido",
                         retiro ? "El retiro no puede superar el ahorro acumulado de esta meta."
                                : "No se pudo guardar el aporte.");
        return;
    }
    poner_texto(monto_, "");
    // Set before the refresh, which uses it to select the same goal again, so several movements
    // can be entered in a row.
    seleccionada_ = meta;
    refrescar_metas();
}

void MetasAhorro::borrar_meta(const logica::MetaAhorro& meta) {
    if (!dialogos().si_no("Eliminar meta",
                          "Eliminar la meta '" + meta.nombre + "' y su historial de aportes?")) {
        return;
    }
    if (!logica::eliminar_meta_ahorro(cuenta_, meta.id)) {
        dialogos().error("Error", "No se pudo eliminar la meta.");
        return;
    }
    // The form must not go on editing a goal that no longer exists.
    if (editando_ == meta.id) {
        salir_de_edicion();
    }
    // Kept last: `meta` can be the copy held by the card's own button, and the refresh destroys
    // that card, so it must not be read afterwards.
    refrescar_metas();
}

void MetasAhorro::abrir_historial_meta(std::int64_t meta_id, const std::string& nombre) {
    // The temporary pointer ends with this statement; the callbacks bound in abrir are what keep
    // the window's object alive afterwards.
    std::make_shared<HistorialMeta>(shared_from_this(), meta_id, nombre)->abrir();
}

void HistorialMeta::abrir() {
    auto yo = shared_from_this();
    tk::Interprete& tk = app().root.tk();
    // A child of the root and not of the screen's frame, so clearing that frame to change screen
    // does not close it.
    ventana_ = tk::crear(app().root, "toplevel", {"-bg", COLORES.bg_main});
    tk.llamar({"wm", "title", ventana_.ruta(), "Historial · " + nombre_});
    tk.llamar({"wm", "geometry", ventana_.ruta(), "680x460"});
    tk.llamar({"wm", "minsize", ventana_.ruta(), 520, 320});
    tk.llamar({"wm", "transient", ventana_.ruta(), "."});
    // Modal: it takes every input once it is on screen, until it is closed.
    ventana_.bind("<Map>", [yo](const tk::Evento& e) {
        // Tk also sends a toplevel's bindings the events of the widgets inside it. Without this
        // test each child that appears would set the grab again.
        if (e.widget == yo->ventana_.ruta()) {
            yo->volver_modal();
        }
    });

    tk::Widget cuerpo = tk::crear(ventana_, "frame", {"-bg", COLORES.bg_main});
    cuerpo.pack({"-fill", "both", "-expand", 1, "-padx", 18, "-pady", 16});
    estilos::crear_label(cuerpo, "Movimientos de ahorro · " + nombre_, {.tipo = "subtitulo"})
        .pack({"-anchor", "w", "-pady", Obj::lista({0, 12})});

    // Packed from the bottom first, so that the table gives up height before the buttons do.
    tk::Widget acciones = tk::crear(cuerpo, "frame", {"-bg", COLORES.bg_main});
    acciones.pack({"-side", "bottom", "-fill", "x", "-pady", Obj::lista({12, 0})});
    estilos::crear_boton(acciones, "Corregir",
                         {.comando = [yo] { yo->editar_seleccionado(); },
                          .tipo = "secundario",
                          .ancho = 13,
                          .pady = 5})
        .pack({"-side", "left"});
    estilos::crear_boton(acciones, "Eliminar movimiento",
                         {.comando = [yo] { yo->eliminar_seleccionado(); },
                          .tipo = "peligro",
                          .ancho = 19,
                          .pady = 5})
        .pack({"-side", "left", "-padx", Obj::lista({8, 0})});
    estilos::crear_boton(
        acciones, "Cerrar",
        {.comando = [yo] { yo->ventana_.destruir(); }, .tipo = "fantasma", .ancho = 11, .pady = 5})
        .pack({"-side", "right"});
    fila_mas_ = tk::crear(cuerpo, "frame", {"-bg", COLORES.bg_main});
    fila_mas_.pack({"-side", "bottom", "-fill", "x", "-pady", Obj::lista({6, 0})});

    tk::Widget contenedor = tk::crear(cuerpo, "frame", {"-bg", COLORES.bg_main});
    contenedor.pack({"-fill", "both", "-expand", 1});
    TablaAjustada t = crear_tabla_ajustada(contenedor, {{"fecha", "Fecha", 190, false, "w"},
                                                        {"tipo", "Tipo", 130, false, "w"},
                                                        {"monto", "Monto", 150, false, "e"}});
    t.contenedor.pack({"-fill", "both", "-expand", 1});
    tabla_ = t.tabla;
    // Allows one selected line at a time, which is why seleccionado reads just the first element.
    tabla_.configurar({"-selectmode", "browse"});
    tk.llamar({"wm", "protocol", ventana_.ruta(), "WM_DELETE_WINDOW",
               ventana_.comando([yo] { yo->ventana_.destruir(); })});
    ventana_.bind("<Escape>", [yo](const tk::Evento&) { yo->ventana_.destruir(); });
    // Needs both tabla_ and fila_mas_ to exist, so it follows the whole layout.
    cargar_historial(false);
    tk.llamar({"focus", tabla_.ruta()});
}

// Called after the dialogs opened from this window. It does nothing if the window has been closed
// meanwhile.
void HistorialMeta::volver_modal() const {
    if (!ventana_.existe()) {
        return;
    }
    try {
        ventana_.tk().llamar({"grab", "set", ventana_.ruta()});
    } catch (const tk::Error&) {
        // Not on screen yet: its <Map> takes the grab.
    }
}

// Loads one page of movements and decides whether to offer another. After a correction or deletion
// the callers restart from the first page, because the rows and their offsets may have moved.
void HistorialMeta::cargar_historial(bool mas) {
    if (!ventana_.existe()) {
        return;
    }
    if (!mas) {
        desplazamiento_ = 0;
        // The treeview's delete takes a list of items as one argument, so the result of children
        // is passed as it is.
        tabla_.llamar({"delete", tabla_.llamar({"children", ""})});
        montos_.clear();
    }
    // Removes the previous button first; it is created again below if this page comes back full.
    for (const tk::Widget& hijo : fila_mas_.hijos()) {
        hijo.destruir();
    }
    std::vector<logica::AporteMeta> pagina =
        logica::leer_aportes_meta(pantalla_->cuenta_, meta_id_, LIMITE_TABLA, desplazamiento_);
    for (const logica::AporteMeta& a : pagina) {
        // The movement's id becomes the row's identifier in the table, and seleccionado turns it
        // back into a number.
        agregar_fila(tabla_,
                     {_fecha_legible(a.fecha, true), texto_tipo(a.tipo), _dinero(a.cantidad)}, {},
                     std::to_string(a.id));
        montos_[a.id] = a.cantidad;
    }
    desplazamiento_ += static_cast<std::int64_t>(pagina.size());
    // A full page means there may be more. If the movements end exactly at a page boundary, the
    // button appears once more, loads nothing and then disappears.
    if (pagina.size() == static_cast<std::size_t>(LIMITE_TABLA)) {
        auto yo = shared_from_this();
        estilos::crear_boton(
            fila_mas_, "Cargar más movimientos",
            {.comando = [yo] { yo->cargar_historial(true); }, .tipo = "secundario", .ancho = 24})
            .pack({"-anchor", "w"});
    }
}

// Gives the id of the selected row, or nothing when no row is selected or its id is not among the
// loaded amounts.
std::optional<std::int64_t> HistorialMeta::seleccionado() const {
    std::vector<Obj> elegidos = tabla_.llamar({"selection"}).elementos();
    if (elegidos.empty()) {
        return std::nullopt;
    }
    std::int64_t id = std::stoll(elegidos.front().texto());
    return montos_.count(id) ? std::optional(id) : std::nullopt;
}

std::optional<std::int64_t> HistorialMeta::seleccionado_o_aviso(const std::string& para) const {
    std::optional<std::int64_t> id = seleccionado();
    if (!id) {
        dialogos().advertencia("Selecciona un movimiento",
                               "Elige un movimiento para " + para + ".");
        volver_modal();
    }
    return id;
}

void HistorialMeta::editar_seleccionado() {
    if (auto id = seleccionado_o_aviso("corregirlo")) {
        editar_aporte(*id);
    }
}

void HistorialMeta::eliminar_seleccionado() {
    if (auto id = seleccionado_o_aviso("eliminarlo")) {
        borrar_aporte(*id);
    }
}

// Asks for an amount of at least 0.01, starting from `inicial`, until one is typed or the
// dialog is cancelled.
std::optional<double> pedir_monto_corregido(double inicial) {
    std::string escrito = con_decimales(inicial, 2);
    // The loop ends when the dialog returns no text, which is a cancellation. An unusable answer
    // becomes the starting text of the next prompt, so the user corrects it instead of typing it
    // again.
    while (auto respuesta = dialogos().pedir_texto("Corregir movimiento de ahorro",
                                                   "Escribe el monto correcto:", escrito)) {
        if (std::optional<double> numero = _monto_ingresado(*respuesta)) {
            return numero;
        }
        // True means that the amount broke the rule and a warning was already given; the general
        // message is kept for the other invalid texts.
        if (!_avisar_monto_fuera_de_regla(*respuesta)) {
            dialogos().error("Valor no valido", "Escribe un monto de al menos 0.01.");
        }
        escrito = *respuesta;
    }
    return std::nullopt;
}

// The id must come from seleccionado, which checks that montos_ has it; indexing the map with
// another id would insert an amount of 0.
void HistorialMeta::editar_aporte(std::int64_t aporte_id) {
    std::optional<double> monto = pedir_monto_corregido(montos_[aporte_id]);
    volver_modal();
    if (!monto) {
        return;
    }
    // Logica can refuse the new amount: with 500 deposited and 300 withdrawn, raising the
    // withdrawal to 600 would leave the goal at -100.
    if (!logica::editar_aporte_meta(pantalla_->cuenta_, aporte_id, *monto)) {
        dialogos().error("Monto invalido",
                         "No se pudo corregir el registro. Un retiro no puede dejar la meta con "
                         "saldo negativo.");
        volver_modal();
    } else {
        pantalla_->refrescar_metas();
    }
    // Runs after a refusal too, so the table shows what is stored in either case.
    cargar_historial(false);
}

// Follows the same order as editar_aporte: recover the grab after each dialog, refresh the cards
// only on success, and reload the list at the end.
void HistorialMeta::borrar_aporte(std::int64_t aporte_id) {
    bool si = dialogos().si_no("Eliminar movimiento",
                               "Eliminar este aporte o retiro del historial de la meta?");
    volver_modal();
    if (!si) {
        return;
    }
    if (!logica::eliminar_aporte_meta(pantalla_->cuenta_, aporte_id)) {
        dialogos().error("No se puede eliminar",
                         "Quitar este aporte dejaría en negativo la meta porque tiene retiros "
                         "posteriores. Corrige o elimina primero esos retiros.");
        volver_modal();
    } else {
        pantalla_->refrescar_metas();
    }
    cargar_historial(false);
}

}  // namespace

// Picks the first text that applies: goal completed, target date, pace of saving, or an invitation
// to record deposits. A target date that cannot be read is passed over and the pace is used.
std::string texto_estimacion(const logica::MetaAhorro& meta, std::chrono::year_month_day hoy) {
    using namespace std::chrono;
    if (meta.ahorrado >= meta.objetivo) {
        return "Meta completada";
    }
    if (meta.fecha_objetivo) {
        if (auto fecha = fecha_inicial(*meta.fecha_objetivo)) {
            std::string legible = _fecha_legible(logica::texto_fecha(*fecha));
            // Compared as day counts; a target date equal to today is still current, not overdue.
            return sys_days(*fecha) >= sys_days(hoy) ? "Fecha objetivo: " + legible
                                                     : "Fecha objetivo vencida: " + legible;
        }
    }
    std::optional<year_month_day> primero;
    if (meta.primer_aporte) {
        primero = fecha_inicial(*meta.primer_aporte);
    }
    // Requiring savings above zero keeps the average positive, so the division by it below is
    // valid.
    if (meta.ahorrado > 0 && primero) {
        // Counts calendar months with both ends included: from January to March of one year is 3 -
        // 1 + 1 = 3. The 12LL makes the sum signed, so a later first month gives a negative number
        // and not a huge unsigned one.
        long long meses =
            (static_cast<int>(hoy.year()) - static_cast<int>(primero->year())) * 12LL +
            static_cast<unsigned>(hoy.month()) - static_cast<unsigned>(primero->month()) + 1;
        // A first deposit dated after the current month would give zero or less, so at least one
        // month is counted.
        meses = std::max(1LL, meses);
        double promedio = meta.ahorrado / static_cast<double>(meses);
        // Rounds up to whole months. With 300 saved over 3 months the average is 100, and a goal
        // of 1000 needs 700 / 100 = 7 more.
        double faltan = std::ceil((meta.objetivo - meta.ahorrado) / promedio);
        // From ten years on the text gives a duration instead of a month: 126 months read as 10.5
        // years. It also keeps the conversion to long long below within a small range.
        if (faltan >= 120) {
            return "A este ritmo de " + _dinero(promedio) + " al mes, tardarías aproximadamente " +
                   con_decimales(faltan / 12, 1) + " años.";
        }
        // Counts from day 1, which exists in every month, so the result does not depend on today's
        // day. In March, 7 months more gives October.
        year_month_day estimada =
            _desplazar_mes(hoy.year() / hoy.month() / day{1}, static_cast<long long>(faltan));
        return "Promedio desde tu primer aporte: " + _dinero(promedio) +
               " al mes · estimada: " + _texto_mes(estimada);
    }
    return "Registra aportes para calcular una fecha estimada.";
}

// Clears the previous screen before building this one. No pointer is kept here: the object lives
// on through the callbacks of the widgets that construir creates.
void metas_ahorro() {
    limpiar_frame();
    resaltar_nav(NAV_METAS);
    std::make_shared<MetasAhorro>()->construir();
}

}  // namespace app
