// The savings goals screen on real widgets: goals created and edited, contributions and
// withdrawals, the order and content of the cards, the estimate on fixed days, and the paged
// history window with its corrections.
#include "app/pantalla_metas_ahorro.hpp"
#include "app/ayudantes.hpp"
#include "app/estado.hpp"
#include "app/shell.hpp"
#include "logica/metas_ahorro.hpp"
#include "logica/movimientos.hpp"
#include "ui/planes.hpp"

namespace prueba {
namespace {

using app::app;
using tk::DialogoMostrado;

// Answers a blank name, or a target that is empty, not a number, not finite, zero or negative.
const DialogoMostrado META_INVALIDA{"error", "Datos inválidos",
                                    "Escribe un nombre y un monto objetivo mayor que cero."};
// Answers a date that is malformed, impossible or already past, with a valid name and target.
const DialogoMostrado META_NO_GUARDADA{
    "error", "Datos inválidos",
    "No se pudo guardar. Revisa el monto y usa una fecha de hoy o futura en formato AAAA-MM-DD."};
const DialogoMostrado DECIMALES{"error", "Cantidad invalida",
                                "La cantidad admite como máximo dos decimales."};
const DialogoMostrado GRANDE{"error", "Cantidad invalida",
                             "La cantidad no puede ser mayor que 999,999,999,999.99."};

// Drives the savings goals screen as a user would. The helpers look their widgets up again on each
// call instead of keeping them, so they still work after an action has redrawn the screen.
class PantallaMetas : public Planes {
  protected:
    void SetUp() override {
        Planes::SetUp();  // the clock stands on 2024-03-15
        // 8 is this screen's position in NAV_BUTTONS; the first test checks that this button is
        // the highlighted one.
        abrir_entrada(8);
    }
    tk::Widget nombre() { return entrada("Nombre (ej. Viaje)"); }
    tk::Widget objetivo() { return entrada("Monto objetivo (ej. 25000.00)"); }
    tk::Widget fecha() { return entrada("Fecha futura (AAAA-MM-DD, opcional)"); }
    tk::Widget monto() { return entrada("Monto (ej. 500.00)"); }
    // The two drop-downs are told apart only by position: the goal comes first, the kind of
    // movement second.
    tk::Widget metas() const { return lista(0); }
    tk::Widget tipo() const { return lista(1); }
    // Writes all three fields, even with empty text, so nothing left by an earlier refused attempt
    // leaks into the next one.
    void crear(const std::string& n, const std::string& o, const std::string& f = "") {
        escribir(nombre(), n);
        escribir(objetivo(), o);
        escribir(fecha(), f);
        pulsar("Crear meta");
    }
    // Creates the goal through the logic layer, without touching the screen; the tests then call
    // app::metas_ahorro() and procesar() to see it. If creation fails, the test is marked as
    // failed and 0 comes back.
    std::int64_t meta(const std::string& n, double o) {
        auto id = logica::crear_meta_ahorro(cuenta_, n, o);
        EXPECT_TRUE(id);
        return id.value_or(0);
    }
    // Records a movement through the contribution form for the goal at position `i`.
    void mover(std::size_t i, const std::string& cantidad, const std::string& clase = "Aportar") {
        // `i` counts in the drop-down's own order, which need not be the order of creation.
        elegir(metas(), i);
        escribir(monto(), cantidad);
        tipo().llamar({"set", clase});
        pulsar("Guardar movimiento");
    }
    // Goal movements straight into the table, on the dates given.
    void insertar_aportes(std::int64_t meta_id, int n, const std::string& fecha = "2024-03-01") {
        // Writing to the table directly lets a test choose past dates and add many rows at once.
        // Each row is a contribution of 10 at 10:00, and one commit covers them all. The screen
        // has to be redrawn afterwards to show them.
        auto con = abrir();
        auto cur = con->cursor();
        for (int i = 0; i < n; ++i) {
            cur.execute(
                "INSERT INTO aportes_meta (meta_id, cuenta_id, cantidad, tipo, fecha) "
                "VALUES (%s, %s, 10, 'aporte', %s)",
                {meta_id, cuenta_, fecha + " 10:00:00"});
        }
        con->commit();
    }
    // The goal names on the cards, top to bottom.
    std::vector<std::string> orden_tarjetas() {
        // Uses the "Editar meta" button as the anchor of each card and climbs from it to the
        // header, whose third child is the name label. A change in the card's nesting or in the
        // header's order breaks this walk.
        std::vector<std::string> nombres;
        for (const tk::Widget& b : de_clase(frame(), "Button")) {
            if (texto(b) == "Editar meta") {
                // actions row, inner frame: the header is the inner frame's first child
                tk::Widget cabecera = b.padre().padre().hijos().front();
                nombres.push_back(texto(cabecera.hijos().at(2)));
            }
        }
        return nombres;
    }
    // The history window on show, and its table.
    tk::Widget historial() const {
        // The history is a Toplevel directly under the root. With none open, an invalid widget
        // comes back, which the tests use to check that the window has closed.
        for (const tk::Widget& w : app().root.hijos()) {
            if (tk().llamar({"winfo", "class", w.ruta()}).texto() == "Toplevel") {
                return w;
            }
        }
        return {};
    }
    tk::Widget tabla() const { return de_clase(historial(), "Treeview").at(0); }
    std::size_t lineas() const { return tabla().llamar({"children", ""}).elementos().size(); }
    // The table's row identifiers are the contributions' database ids, so a row can be selected by
    // id without knowing its position.
    void elegir_linea(std::int64_t aporte_id) { tabla().llamar({"selection", "set", aporte_id}); }
};

TEST_F(PantallaMetas, CrearAportarYRetirarSinTocarElSaldo) {
    EXPECT_EQ(app().shell.NAV_BUTTONS[8].cget("-bg"), estilos::COLORES.acento_suave);
    EXPECT_TRUE(muestra(frame(), "Todavia no tienes metas. Crea una arriba para comenzar."));
    EXPECT_EQ(mostrado(metas()), "Selecciona una meta");
    EXPECT_EQ(mostrado(tipo()), "Aportar");
    // Passes both when the button does not exist yet and when it exists but is not mapped.
    EXPECT_FALSE(buscar_texto(frame(), "Cancelar edición", "Button").valido() &&
                 buscar_texto(frame(), "Cancelar edición", "Button").winfo("ismapped"));

    // The surrounding spaces are there to be trimmed: the goal is stored as "Viaje".
    crear(" Viaje ", "1000");
    EXPECT_TRUE(dialogos_->mostrados.empty());
    auto guardadas = logica::leer_metas_ahorro(cuenta_);
    ASSERT_EQ(guardadas.size(), 1u);
    EXPECT_EQ(guardadas[0].nombre, "Viaje");
    EXPECT_EQ(texto_entrada(nombre()), "");
    // The id in each option keeps goals with equal names apart.
    EXPECT_EQ(opciones(metas()),
              std::vector<std::string>{"Viaje · #" + std::to_string(guardadas[0].id)});
    EXPECT_TRUE(muestra(frame(), "Registra aportes para calcular una fecha estimada."));
    EXPECT_FALSE(muestra(frame(), "Historial de movimientos"));

    // A comma is accepted as the decimal separator: "375,5" is recorded as 375.50.
    mover(0, "375,5");
    EXPECT_TRUE(dialogos_->mostrados.empty());
    EXPECT_EQ(texto_entrada(monto()), "");
    EXPECT_EQ(mostrado(metas()), opciones(metas())[0]);  // the goal stays chosen
    // 375.50 of 1,000 is 37.55%, which the card shows with one decimal as 37.5%.
    EXPECT_TRUE(muestra(frame(), "37.5%"));
    EXPECT_TRUE(muestra(frame(), "$375.50 de $1,000.00 · Faltan $624.50"));
    EXPECT_TRUE(muestra(frame(), "Historial de movimientos"));
    EXPECT_TRUE(muestra(frame(), "15 mar 2024 10:30 · Aporte: $375.50"));
    EXPECT_TRUE(buscar_texto(frame(), "Ver historial completo (1)", "Button").valido());

    // One cent more than the 375.50 saved is refused, and the amount stays in the field to be
    // corrected.
    mover(0, "375.51", "Retirar");
    EXPECT_EQ(tomar_dialogos(),
              (std::vector<DialogoMostrado>{
                  {"error", "Movimiento invalido",
                   "El retiro no puede superar el ahorro acumulado de esta meta."}}));
    EXPECT_EQ(texto_entrada(monto()), "375.51");
    // Withdrawing exactly what was saved is allowed and leaves the goal at zero.
    mover(0, "375.5", "Retirar");
    EXPECT_TRUE(dialogos_->mostrados.empty());
    EXPECT_EQ(logica::leer_metas_ahorro(cuenta_)[0].ahorrado, 0);
    EXPECT_TRUE(muestra(frame(), "15 mar 2024 10:30 · Retiro: $375.50"));
    // Contributions and withdrawals are kept apart from the account's money, so the balance has
    // not moved.
    EXPECT_EQ(texto(app().shell.label_saldo_topbar), "Saldo actual:  $0.00");
    EXPECT_EQ(logica::obtener_saldo(cuenta_)->saldo, 0);
}

TEST_F(PantallaMetas, RechazosDeLosFormularios) {
    struct Caso {
        const char* nombre;
        const char* objetivo;
        const char* fecha;
        DialogoMostrado dialogo;
    };
    // The cases isolate one bad field each. "1e400" overflows a double, "1,250.00" shows that
    // thousands separators are refused, and "12.505" has one decimal too many. The last four have
    // a valid name and target, so only the date can fail; 2024-03-14 is the day before the fixed
    // clock, and "[exit 1]" would be a command if Tcl evaluated it.
    for (const Caso& c : std::initializer_list<Caso>{
             {"", "100", "", META_INVALIDA},
             {"   ", "100", "", META_INVALIDA},
             {"Viaje", "", "", META_INVALIDA},
             {"Viaje", "cien", "", META_INVALIDA},
             {"Viaje", "0", "", META_INVALIDA},
             {"Viaje", "-5", "", META_INVALIDA},
             {"Viaje", "1e400", "", META_INVALIDA},
             {"Viaje", "nan", "", META_INVALIDA},
             {"Viaje", "1,250.00", "", META_INVALIDA},
             {"Viaje", "12.505", "", DECIMALES},
             {"Viaje", "99999999999999999999999", "", GRANDE},
             {"Viaje", "100", "2025-02-30", META_NO_GUARDADA},
             {"Viaje", "100", "2025-2-5", META_NO_GUARDADA},
             {"Viaje", "100", "2024-03-14", META_NO_GUARDADA},
             {"Viaje", "100", "[exit 1]", META_NO_GUARDADA},
         }) {
        crear(c.nombre, c.objetivo, c.fecha);
        // Taking the boxes also empties the list, so each case is compared with its own single
        // box.
        EXPECT_EQ(tomar_dialogos(), std::vector<DialogoMostrado>{c.dialogo}) << c.objetivo;
        // A refused form keeps what was typed, spaces included.
        EXPECT_EQ(texto_entrada(nombre()), c.nombre);
        EXPECT_EQ(texto_entrada(objetivo()), c.objetivo);
        EXPECT_EQ(texto_entrada(fecha()), c.fecha);
    }
    EXPECT_TRUE(logica::leer_metas_ahorro(cuenta_).empty());

    // The contribution form: no goal, or no valid amount.
    meta("Casa", 100);
    app::metas_ahorro();
    procesar();
    const DialogoMostrado aporte_invalido{"error", "Datos inválidos",
                                          "Selecciona una meta y escribe un monto mayor que cero."};
    // The first attempt has a valid amount but no goal chosen; the six in the loop have a goal but
    // a bad amount. Together they give the seven equal boxes expected below.
    escribir(monto(), "10");
    pulsar("Guardar movimiento");
    for (const char* cantidad : {"", "0", "-3", "diez", "inf", "1e400"}) {
        mover(0, cantidad);
    }
    EXPECT_EQ(tomar_dialogos(), std::vector<DialogoMostrado>(7, aporte_invalido));
    // Too many decimals and too large an amount have their own messages, separate from the general
    // one.
    mover(0, "12.505");
    mover(0, "99999999999999999999999");
    EXPECT_EQ(tomar_dialogos(), (std::vector<DialogoMostrado>{DECIMALES, GRANDE}));
    EXPECT_EQ(logica::contar_aportes_meta(cuenta_, logica::leer_metas_ahorro(cuenta_)[0].id), 0);
}

TEST_F(PantallaMetas, EditarYCancelar) {
    std::int64_t id = meta("Auto", 25000);
    app::metas_ahorro();
    procesar();
    pulsar("Editar meta");
    EXPECT_EQ(texto_entrada(nombre()), "Auto");
    // The target is loaded without a thousands separator, because the form itself would refuse
    // "25,000.00" on saving.
    EXPECT_EQ(texto_entrada(objetivo()), "25000.00");
    EXPECT_EQ(texto_entrada(fecha()), "");
    tk::Widget cancelar = buscar_texto(frame(), "Cancelar edición", "Button");
    ASSERT_TRUE(cancelar.valido());
    // Tk names the geometry manager of a placed widget and gives an empty string for one that is
    // not placed. The same widget is asked again after cancelling, which shows that the button is
    // unpacked rather than destroyed.
    EXPECT_EQ(tk().llamar({"winfo", "manager", cancelar.ruta()}).texto(), "pack");
    // -lastfor tells which widget holds the focus within the window even if the window itself is
    // not active on the display.
    EXPECT_EQ(tk().llamar({"focus", "-lastfor", "."}).texto(), nombre().ruta());

    pulsar("Cancelar edición");
    EXPECT_EQ(texto_entrada(nombre()), "");
    EXPECT_TRUE(buscar_texto(frame(), "Crear meta", "Button").valido());
    EXPECT_EQ(tk().llamar({"winfo", "manager", cancelar.ruta()}).texto(), "");

    pulsar("Editar meta");
    escribir(nombre(), "Auto nuevo");
    escribir(objetivo(), "30000");
    escribir(fecha(), "2024-12-31");
    pulsar("Guardar cambios");
    auto m = logica::leer_metas_ahorro(cuenta_).at(0);
    // The id is unchanged: saving updated the existing goal instead of creating another.
    EXPECT_EQ(m.id, id);
    EXPECT_EQ(m.nombre, "Auto nuevo");
    EXPECT_EQ(m.objetivo, 30000);
    EXPECT_EQ(m.fecha_objetivo, "2024-12-31");
    EXPECT_TRUE(buscar_texto(frame(), "Crear meta", "Button").valido());
    EXPECT_TRUE(muestra(frame(), "Fecha objetivo: 31 dic 2024"));

    // Once its date has passed the goal saves only with a new date or none.
    fijar_hora(2025, 1, 10);
    app::metas_ahorro();
    procesar();
    EXPECT_TRUE(muestra(frame(), "Fecha objetivo vencida: 31 dic 2024"));
    pulsar("Editar meta");
    // Even an untouched date is checked again on saving, so the old one is refused and stays in
    // its field.
    pulsar("Guardar cambios");
    EXPECT_EQ(tomar_dialogos(), std::vector<DialogoMostrado>{META_NO_GUARDADA});
    EXPECT_EQ(texto_entrada(fecha()), "2024-12-31");
    escribir(fecha(), "");
    // Enter in the date field submits the form just as the button does.
    intro_en(fecha());
    EXPECT_TRUE(dialogos_->mostrados.empty());
    EXPECT_FALSE(logica::leer_metas_ahorro(cuenta_).at(0).fecha_objetivo);
}

TEST_F(PantallaMetas, OrdenDeTarjetasYSeleccion) {
    std::int64_t a = meta("A", 100);  // 90%
    std::int64_t b = meta("B", 100);  // 50%
    std::int64_t c = meta("C", 100);  // 50%, newer than B
    std::int64_t d = meta("D", 100);  // nothing saved
    ASSERT_TRUE(logica::agregar_aporte_meta(cuenta_, a, 90.0));
    ASSERT_TRUE(logica::agregar_aporte_meta(cuenta_, b, 50.0));
    ASSERT_TRUE(logica::agregar_aporte_meta(cuenta_, c, 50.0));
    app::metas_ahorro();
    procesar();
    // The highest percentage goes first, and a tie puts the newer goal ahead: A has 90%, C and B
    // have 50% each, and D has nothing.
    EXPECT_EQ(orden_tarjetas(), (std::vector<std::string>{"A", "C", "B", "D"}));
    EXPECT_EQ(opciones(metas())[1], "C · #" + std::to_string(c));

    // A click on a card chooses its goal; deleting that goal forgets it.
    tk::Widget tarjeta_d = buscar_texto(frame(), "D", "Label").padre().padre().padre();
    // The click is sent to the card's frame itself, not to a button or label inside it.
    tk().llamar({"event", "generate", tarjeta_d.ruta(), "<Button-1>"});
    procesar();
    EXPECT_EQ(mostrado(metas()), "D · #" + std::to_string(d));
    std::vector<tk::Widget> eliminar;
    // The search stays inside D's card because the other cards have a button with the same text.
    for (const tk::Widget& w : de_clase(tarjeta_d, "Button")) {
        if (texto(w) == "Eliminar meta") {
            eliminar.push_back(w);
        }
    }
    ASSERT_EQ(eliminar.size(), 1u);
    eliminar[0].llamar({"invoke"});  // answered "no"
    EXPECT_EQ(logica::leer_metas_ahorro(cuenta_).size(), 4u);
    // A queued answer is used for the next question; with none queued the question is answered
    // "no", as happened above.
    dialogos_->respuestas_si_no = {true};
    eliminar[0].llamar({"invoke"});
    procesar();
    // Both attempts asked first, so the refused one left its question here too.
    EXPECT_EQ(tomar_dialogos(),
              (std::vector<DialogoMostrado>{
                  {"si_no", "Eliminar meta", "Eliminar la meta 'D' y su historial de aportes?"},
                  {"si_no", "Eliminar meta", "Eliminar la meta 'D' y su historial de aportes?"}}));
    EXPECT_EQ(orden_tarjetas(), (std::vector<std::string>{"A", "C", "B"}));
    // The choice falls back to the placeholder instead of moving on to another goal.
    EXPECT_EQ(mostrado(metas()), "Selecciona una meta");
}

TEST_F(PantallaMetas, EstimacionEnDiasFijos) {
    using namespace std::chrono;
    // The estimate takes today's date as an argument, so these cases do not depend on the clock.
    const year_month_day marzo = 2024y / March / 15d;
    struct Caso {
        double objetivo;
        double ahorrado;
        std::optional<std::string> fecha;
        // When the goal got its first contribution, with or without a time; absent if it never had
        // one.
        std::optional<std::string> primero;
        std::string texto;
    };
    // The average counts calendar months from the first contribution to today, both included.
    // 3,000 since January is three months at 1,000, and the 7,000 left take seven more: October.
    // 500 since February is 250 a month, and 49,500 left take 198 months, or 16.5 years. Being
    // complete wins over a past target date, a target date replaces the average, and a date equal
    // to today is not overdue.
    for (const Caso& c : std::vector<Caso>{
             {1000, 1000, "2024-01-01", "2024-01-05 10:00:00", "Meta completada"},
             {1000, 1200, std::nullopt, "2024-01-05 10:00:00", "Meta completada"},
             {1000, 10, "2024-03-15", "2024-01-05 10:00:00", "Fecha objetivo: 15 mar 2024"},
             {1000, 10, "2024-03-14", "2024-01-05 10:00:00", "Fecha objetivo vencida: 14 mar 2024"},
             {10000, 3000, std::nullopt, "2024-01-20 10:00:00",
              "Promedio desde tu primer aporte: $1,000.00 al mes · estimada: Octubre 2024"},
             {50000, 500, std::nullopt, "2024-02-01 10:00:00",
              "A este ritmo de $250.00 al mes, tardarías aproximadamente 16.5 años."},
             // First contribution this month: one active month.
             {1000, 100, std::nullopt, "2024-03-01",
              "Promedio desde tu primer aporte: $100.00 al mes · estimada: Diciembre 2024"},
             {1000, 0, std::nullopt, "2024-01-05 10:00:00",
              "Registra aportes para calcular una fecha estimada."},
             {1000, 50, std::nullopt, std::nullopt,
              "Registra aportes para calcular una fecha estimada."},
         }) {
        logica::MetaAhorro m{1, "m", c.objetivo, c.fecha, "2024-01-01", c.ahorrado, c.primero};
        EXPECT_EQ(app::texto_estimacion(m, marzo), c.texto) << c.texto;
    }

    // The card reads the program's clock.
    std::int64_t id = meta("Moto", 10000);
    // Inserted directly because the first contribution has to be dated in January, before the
    // fixed clock.
    ejecutar(
        "INSERT INTO aportes_meta (meta_id, cuenta_id, cantidad, tipo, fecha) "
        "VALUES (%s, %s, 3000, 'aporte', '2024-01-20 10:00:00')",
        {id, cuenta_});
    app::metas_ahorro();
    procesar();
    EXPECT_TRUE(muestra(
        frame(), "Promedio desde tu primer aporte: $1,000.00 al mes · estimada: Octubre 2024"));
    // In April the same 3,000 spread over four months, 750 each. The 7,000 left need 9.33 months,
    // rounded up to ten: February 2025.
    fijar_hora(2024, 4, 2);
    app::metas_ahorro();
    procesar();
    EXPECT_TRUE(muestra(
        frame(), "Promedio desde tu primer aporte: $750.00 al mes · estimada: Febrero 2025"));
}

TEST_F(PantallaMetas, HistorialPaginadoConCorreccionYBorrado) {
    std::int64_t id = meta("Casa", 100000);
    insertar_aportes(id, 200, "2024-03-02");
    insertar_aportes(id, 1, "2024-01-01");  // the oldest, on the second page
    app::metas_ahorro();
    procesar();
    pulsar("Ver historial completo (201)");
    ASSERT_TRUE(historial().valido());
    EXPECT_EQ(historial().llamar({"cget", "-bg"}).texto(), estilos::COLORES.bg_main);
    EXPECT_EQ(tk().llamar({"wm", "title", historial().ruta()}).texto(), "Historial · Casa");
    // A page holds 200 rows, so one of the 201 is left for the second page.
    EXPECT_EQ(lineas(), 200u);
    pulsar("Cargar más movimientos");
    EXPECT_EQ(lineas(), 201u);
    // Once the last row is loaded the button is gone.
    EXPECT_FALSE(buscar_texto(historial(), "Cargar más movimientos", "Button").valido());

    // Correcting: nothing selected, then a cancelled dialog, then a bad text and a good one.
    pulsar("Corregir");
    EXPECT_EQ(tomar_dialogos(),
              (std::vector<DialogoMostrado>{{"advertencia", "Selecciona un movimiento",
                                             "Elige un movimiento para corregirlo."}}));
    auto recientes = logica::leer_aportes_meta(cuenta_, id, 1);
    elegir_linea(recientes[0].id);
    pulsar("Corregir");
    EXPECT_EQ(lineas(), 201u);  // cancelled: nothing reloads
    // With no text queued, the dialog counts as cancelled: it asked once and no error followed.
    EXPECT_EQ(tomar_dialogos().size(), 1u);
    // The answers are used in order: the first is not a number, the second has too many decimals
    // and the third is valid.
    dialogos_->respuestas_texto = {"diez", "0.001", "25.5"};
    elegir_linea(recientes[0].id);
    pulsar("Corregir");
    auto vistos = tomar_dialogos();
    ASSERT_EQ(vistos.size(), 5u);  // asked, refused twice, asked again until it reads
    EXPECT_EQ(vistos[0], (DialogoMostrado{"texto", "Corregir movimiento de ahorro",
                                          "Escribe el monto correcto:"}));
    // Prompts and errors alternate, so the errors sit at positions 1 and 3 and the prompts at 0, 2
    // and 4.
    EXPECT_EQ(vistos[1].clase, "error");
    EXPECT_EQ(vistos[3].clase, "error");
    EXPECT_EQ(vistos[4].clase, "texto");
    // The corrected row is still the first one read, so the correction did not change its place in
    // the history.
    EXPECT_EQ(logica::leer_aportes_meta(cuenta_, id, 1)[0].cantidad, 25.5);
    EXPECT_EQ(lineas(), 200u);  // back to the first page
    EXPECT_TRUE(buscar_texto(historial(), "Cargar más movimientos", "Button").valido());
    EXPECT_TRUE(buscar_texto(frame(), "Ver historial completo (201)", "Button").valido());
    // 201 contributions of 10 make 2,010; turning one of them into 25.50 adds 15.50, giving
    // 2,025.50.
    EXPECT_TRUE(muestra(frame(), "$2,025.50 de $100,000.00 · Faltan $97,974.50"));
}

// The goal holds 100 + 50 - 120 = 30. Raising the withdrawal to 160 would leave -10, and removing
// the contribution of 100 would leave -70, so both are refused. Removing the withdrawal only
// raises the total and goes through.
TEST_F(PantallaMetas, CorreccionesQueDejarianLaMetaEnNegativo) {
    std::int64_t id = meta("Fondo", 1000);
    auto cien = logica::agregar_aporte_meta(cuenta_, id, 100.0);
    ASSERT_TRUE(logica::agregar_aporte_meta(cuenta_, id, 50.0));
    // The withdrawal is dated a day later, so it clearly follows both contributions in the
    // history.
    fijar_hora(2024, 3, 16);
    auto retiro = logica::agregar_aporte_meta(cuenta_, id, 120.0, "retiro");
    ASSERT_TRUE(cien && retiro);
    app::metas_ahorro();
    procesar();
    pulsar("Ver historial completo (3)");
    EXPECT_TRUE(muestra(historial(), "Movimientos de ahorro · Fondo"));

    dialogos_->respuestas_texto = {"160"};
    elegir_linea(*retiro);
    pulsar("Corregir");
    // Only the last box matters here; the question for the new amount came before it.
    EXPECT_EQ(tomar_dialogos().back(),
              (DialogoMostrado{"error", "Monto invalido",
                               "No se pudo corregir el registro. Un retiro no puede dejar la meta "
                               "con saldo negativo."}));
    // The warning shows that the selection does not survive the refused correction, so a row has
    // to be chosen again before each further action.
    pulsar("Eliminar movimiento");
    EXPECT_EQ(tomar_dialogos(),
              (std::vector<DialogoMostrado>{{"advertencia", "Selecciona un movimiento",
                                             "Elige un movimiento para eliminarlo."}}));
    dialogos_->respuestas_si_no = {true};
    elegir_linea(*cien);
    pulsar("Eliminar movimiento");
    EXPECT_EQ(tomar_dialogos(),
              (std::vector<DialogoMostrado>{
                  {"si_no", "Eliminar movimiento",
                   "Eliminar este aporte o retiro del historial de la meta?"},
                  {"error", "No se puede eliminar",
                   "Quitar este aporte dejaría en negativo la meta porque tiene retiros "
                   "posteriores. Corrige o elimina primero esos retiros."}}));
    // The refusal comes after the user has said yes, and still leaves the three movements in the
    // table and in the window.
    EXPECT_EQ(logica::contar_aportes_meta(cuenta_, id), 3);
    EXPECT_EQ(lineas(), 3u);

    dialogos_->respuestas_si_no = {true};
    elegir_linea(*retiro);
    pulsar("Eliminar movimiento");
    EXPECT_EQ(logica::contar_aportes_meta(cuenta_, id), 2);
    EXPECT_EQ(lineas(), 2u);
    // The card behind the window is refreshed as well, not just the table inside it.
    EXPECT_TRUE(buscar_texto(frame(), "Ver historial completo (2)", "Button").valido());
    pulsar("Cerrar");
    EXPECT_FALSE(historial().valido());
}

// These names hold characters with a meaning in Tcl: a bracketed command, an unbalanced brace, a
// variable, quotes with a backslash, and an emoji outside the basic plane. They must be shown and
// stored as plain text.
TEST_F(PantallaMetas, NombresHostiles) {
    for (const char* n : {"[exit 1]", "{", "$env(HOME)", "\"x\" \\", "🎯 Viaje"}) {
        crear(n, "10");
    }
    EXPECT_TRUE(dialogos_->mostrados.empty());
    auto guardadas = logica::leer_metas_ahorro(cuenta_);
    ASSERT_EQ(guardadas.size(), 5u);
    for (std::size_t i = 0; i < guardadas.size(); ++i) {
        EXPECT_TRUE(muestra(frame(), guardadas[i].nombre)) << guardadas[i].nombre;
        // Each position reaches a different goal although the list is sorted again after each
        // movement. The goals start level, newest first; the one raised to 10% joins those already
        // at 10%, still newest first, so it keeps its position. The check that each goal holds
        // exactly 1 depends on this.
        mover(i, "1");
    }
    EXPECT_TRUE(dialogos_->mostrados.empty());
    for (const auto& m : logica::leer_metas_ahorro(cuenta_)) {
        EXPECT_EQ(m.ahorrado, 1) << m.nombre;
    }
    // Each card now has a button with this same text, so it does not matter which one is pressed:
    // any of the names must be able to open its window.
    pulsar("Ver historial completo (1)");
    EXPECT_TRUE(historial().valido());
    pulsar("Cerrar");
}

}  // namespace
}  // namespace prueba
