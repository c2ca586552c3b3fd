/*
 * Builds the wallets screen and carries out its two actions, adding a wallet and moving money
 * between two of them. `cuentas_carteras` gathers the widgets in one shared `PantallaCarteras`,
 * which the button and Enter callbacks hold, so both ways of confirming a form run the same
 * function on the same fields. An action checks its input, calls the logic layer, and after
 * success empties the field it used and redraws the cards from a new read. When a check or the
 * logic layer refuses, it ends there with the fields as typed.
 */
#include "app/cuentas_carteras.hpp"

#include <memory>
#include <vector>

#include "app/ayudantes.hpp"
#include "app/estado.hpp"
#include "app/fila_fluida.hpp"
#include "app/foco.hpp"
#include "app/libro_comun.hpp"
#include "app/shell.hpp"
#include "estilos/estilos.hpp"
#include "logica/carteras.hpp"

namespace app {
namespace {

using estilos::COLORES;
using tk::Obj;

constexpr int NAV_CUENTAS = 6;

// A card with its section title and the row of controls under it.
tk::Widget tarjeta_formulario(const tk::Widget& parent, const char* titulo) {
    TarjetaInterior t = crear_tarjeta(parent, 18, 14);
    t.card.pack({"-fill", "x", "-pady", Obj::lista({0, 16})});
    estilos::crear_label(t.interior, titulo, {.tipo = "seccion"})
        .pack({"-anchor", "w", "-pady", Obj::lista({0, 8})});
    return t.interior;
}

tk::Widget fila_de(const tk::Widget& parent) {
    tk::Widget fila = tk::crear(parent, "frame", {"-bg", estilos::fondo(parent)});
    fila.pack({"-fill", "x"});
    return fila;
}

// Empties the area before drawing, so the same call serves the first build and each refresh. Only
// the children go: the area frame itself stays packed, which keeps the cards above the two forms.
void dibujar_tarjetas(const tk::Widget& area, const std::vector<logica::CarteraConSaldo>& filas) {
    for (const tk::Widget& hijo : area.hijos()) {
        hijo.destruir();
    }
    if (filas.empty()) {
        estilos::crear_label(area, "No hay cuentas o carteras activas.",
                             {.fg = COLORES.texto_secundario})
            .pack({"-anchor", "w"});
        return;
    }
    bool primera = true;
    for (const logica::CarteraConSaldo& c : filas) {
        TarjetaInterior t = crear_tarjeta(area, 16, 12);
        // The gap goes above each card except the first, so three cards get 0, 8 and 8 and the
        // list starts flush with its area.
        t.card.pack({"-fill", "x", "-pady", Obj::lista({primera ? 0 : 8, 0})});
        primera = false;
        estilos::crear_label(t.interior, c.nombre, {.tipo = "cuerpo_bold"}).pack({"-side", "left"});
        estilos::crear_label(t.interior, texto_tipo_cartera(c.tipo) + " · " + _dinero(c.saldo),
                             {.fg = COLORES.acento})
            .pack({"-side", "right"});
    }
}

// With no account open nothing is read, and the empty list makes `dibujar_tarjetas` show its
// notice instead of cards.
std::vector<logica::CarteraConSaldo> leer_filas() {
    return app().cuenta_id_actual ? logica::leer_carteras(*app().cuenta_id_actual)
                                  : std::vector<logica::CarteraConSaldo>{};
}

}  // namespace

// Works on single bytes and changes only ASCII letters and underscores, so the bytes of an
// accented UTF-8 letter pass through whole. "TARJETA_credito" keeps its T, lowers the other
// capitals and turns the underscore into a blank: "Tarjeta credito". Empty text comes back empty.
std::string texto_tipo_cartera(const std::string& tipo) {
    std::string texto = tipo;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        char c = texto[i] == '_' ? ' ' : texto[i];
        if (i == 0 && c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (i > 0 && c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        texto[i] = c;
    }
    return texto;
}

void cuentas_carteras() {
    limpiar_frame();
    resaltar_nav(NAV_CUENTAS);
    const tk::Widget& frame = app().shell.frame;
    encabezado_seccion(frame, "Cuentas y carteras",
                       "Separa el dinero por efectivo, banco, débito, crédito o ahorro.");
    // The callbacks below copy this pointer, so the screen's data lives as long as they do, after
    // this function has returned.
    auto p = std::make_shared<PantallaCarteras>();
    // One read serves the cards and the transfer choices.
    std::vector<logica::CarteraConSaldo> filas = leer_filas();

    p->area_tarjetas = tk::crear(frame, "frame", {"-bg", estilos::fondo(frame)});
    p->area_tarjetas.pack({"-fill", "x", "-pady", Obj::lista({0, 16})});

    tk::Widget crear = tarjeta_formulario(frame, "Agregar cuenta o cartera");
    tk::Widget fila = fila_de(crear);
    estilos::CampoFormulario nombre =
        estilos::crear_campo_formulario(fila, "Nombre (por ejemplo: Banco)", 30);
    p->entry_nombre = nombre.entry;
    p->lista_tipo = crear_lista_fija(
        fila, std::vector<std::string>(logica::TIPOS_CARTERA.begin(), logica::TIPOS_CARTERA.end()),
        16, "efectivo");
    fila_fluida(fila,
                {nombre.contenedor, p->lista_tipo,
                 estilos::crear_boton(fila, "Agregar",
                                      {.comando = [p] { guardar_cartera(*p); }, .ancho = 12})},
                10, 10);

    tk::Widget mover = tarjeta_formulario(frame, "Transferir entre cuentas");
    estilos::crear_label(
        mover,
        "La transferencia cambia los saldos de las carteras, pero no cuenta como ingreso ni gasto.",
        {.tipo = "pequeno", .fg = COLORES.texto_secundario})
        .pack({"-anchor", "w", "-pady", Obj::lista({0, 10})});
    // Both vectors grow together: `textos[i]` is what the user sees for the wallet whose id is
    // `ids[i]`. Skipping an entry in one alone would make a choice stand for another wallet.
    std::vector<std::string> textos;
    std::vector<std::int64_t> ids;
    for (const logica::CarteraConSaldo& c : filas) {
        textos.push_back(c.nombre + " · " + _dinero(c.saldo));
        ids.push_back(c.id);
    }
    tk::Widget fila_mover = fila_de(mover);
    // Goes through pointers so that the assignment reaches the members of `p`, which `transferir`
    // reads later, and not copies of them.
    for (Eleccion* eleccion : {&p->origen, &p->destino}) {
        *eleccion = Eleccion(fila_mover, 24);
        eleccion->opciones(textos, ids);
    }
    estilos::CampoFormulario monto = estilos::crear_campo_formulario(fila_mover, "Monto", 14);
    p->entry_monto = monto.entry;
    fila_fluida(fila_mover,
                {p->origen.lista(), p->destino.lista(), monto.contenedor,
                 estilos::crear_boton(fila_mover, "Transferir",
                                      {.comando = [p] { transferir(*p); }, .ancho = 13})},
                10, 10);
    intro_en_formulario(fila, [p] { guardar_cartera(*p); });
    intro_en_formulario(fila_mover, [p] { transferir(*p); });
    // Starts with two different wallets, since `transferir` refuses equal ones. The size test also
    // keeps `ids[1]` within the vector when there are fewer than two.
    if (ids.size() >= 2) {
        p->origen.elegir(ids[0]);
        p->destino.elegir(ids[1]);
    }

    dibujar_tarjetas(p->area_tarjetas, filas);
}

void refrescar_carteras(const PantallaCarteras& p) {
    dibujar_tarjetas(p.area_tarjetas, leer_filas());
}

void guardar_cartera(const PantallaCarteras& p) {
    // Trimmed before the test, so a name made of blanks counts as empty.
    std::string nombre = recortar(p.entry_nombre.llamar({"get"}).texto());
    if (nombre.empty()) {
        dialogos().error("Nombre invalido", "Escribe un nombre para la cuenta.");
        return;
    }
    if (!logica::crear_cartera(app().cuenta_id_actual.value_or(0), nombre,
                               texto_entrada(p.lista_tipo))) {
        dialogos().error("No se pudo crear",
                         "Revisa el tipo de cuenta y que el nombre no este repetido.");
        return;
    }
    p.entry_nombre.llamar({"delete", 0, "end"});
    refrescar_carteras(p);
}

void transferir(const PantallaCarteras& p) {
    std::optional<std::int64_t> origen = p.origen.elegido();
    std::optional<std::int64_t> destino = p.destino.elegido();
    std::string monto_texto = texto_entrada(p.entry_monto);
    // A true result ends the transfer before the general check, so that check's dialog does not
    // follow for the same amount.
    if (_avisar_monto_fuera_de_regla(monto_texto)) {
        return;
    }
    std::optional<double> monto = _monto_ingresado(monto_texto);
    // The two choices are tested before they are dereferenced for the comparison; `||` stops at
    // the first failure. An amount that could not be read gives an empty optional and is refused
    // here too.
    if (!origen || !destino || *origen == *destino || !monto) {
        dialogos().error("Transferencia invalida",
                         "Elige dos carteras distintas y escribe un monto mayor que cero.");
        return;
    }
    if (!logica::transferir_entre_carteras(app().cuenta_id_actual.value_or(0), *origen, *destino,
                                           *monto)) {
        dialogos().error("No se pudo transferir",
                         "Verifica que las dos carteras pertenezcan a tu cuenta.");
        return;
    }
    // Only the amount is cleared; the two wallets stay chosen, ready for another transfer.
    p.entry_monto.llamar({"delete", 0, "end"});
    refrescar_topbar();
    refrescar_carteras(p);
}

}  // namespace app
