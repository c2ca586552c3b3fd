/*
 * Drives the import screen: files become one list of proposed movements, which is compared with
 * the ledger, adjusted by the user and written to it. importar_extracto() builds the widgets
 * around one Pantalla, kept alive by the commands that share it. elegir_archivos() fills the
 * proposals, rehacer_vista() derives the preview from them, the pintar functions draw it, and
 * importar() hands over the ticked rows and empties the screen. Three kinds of index meet here:
 * positions in `propuestas`, in `vista.filas` (also the table's row ids) and in `extractos`.
 * `marcadas` and `categorias` run parallel to `vista.filas`, so whatever replaces the preview must
 * rebuild them too.
 */
#include "app/importar_extracto.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/ayudantes.hpp"
#include "app/estado.hpp"
#include "app/historial.hpp"
#include "app/importar_extracto_archivos.hpp"
#include "app/pantallas.hpp"
#include "app/piezas_planes.hpp"
#include "app/shell.hpp"
#include "app/tabla.hpp"
#include "estilos/estilos.hpp"
#include "logica/carteras.hpp"
#include "logica/categorias.hpp"
#include "logica/importacion_registro.hpp"
#include "tk/recursos.hpp"

namespace app {
namespace {

using estilos::COLORES;
using tk::Obj;

constexpr const char* kTitulo = "Importar extracto";
constexpr std::int64_t kNinguna = -1;     // the "no column" / "no category" option
// Has the same value as kNinguna, which is harmless because no selector offers both options.
constexpr std::int64_t kNoImportar = -1;  // a statement's "no wallet": left out
constexpr const char* kEstiloProgreso = "Importacion.Horizontal.TProgressbar";

// Names (the description, the category, the movement a row may repeat) are cut with "…" when
// the table is narrow; the other columns show whole, and the table scrolls sideways past them.
const std::array<ColumnaTabla, 8> kColumnas = {{
    {"marca", "✓", 26},
    {"extracto", "Extracto", 84},  // shown when a file holds several statements
    {"fecha", "Fecha", 104},
    {"descripcion", "Descripción", 136, true},
    {"cantidad", "Cantidad", 96, false, "e"},
    {"tipo", "Tipo", 72},
    {"categoria", "Categoría", 106, true},
    {"duplicado", "Duplicado", 100, true},
}};

// The CSV roles the user maps to columns, where the column step shows them: the one signed
// amount beside its sign option, debit and credit columns together.
struct Rol {
    const char* etiqueta;
    // A pointer to member, so that loops over the roles can read and write the matching field of a
    // MapeoCsv without naming it.
    std::optional<std::size_t> logica::MapeoCsv::*campo;
    int fila;
    // The label sits in this grid column and its selector in the next one, so roles sharing a row
    // are two columns apart. Row 0 belongs to the panel's title.
    int columna;
};
// The order matters only in that `columnas_csv` follows it: selector r belongs to role r.
constexpr std::array<Rol, 5> kRoles = {{
    {"Fecha", &logica::MapeoCsv::fecha, 1, 0},
    {"Descripción", &logica::MapeoCsv::descripcion, 1, 2},
    {"Cantidad", &logica::MapeoCsv::cantidad, 2, 0},
    {"Cargo (egresos)", &logica::MapeoCsv::cargo, 3, 0},
    {"Abono (ingresos)", &logica::MapeoCsv::abono, 3, 2},
}};

// The account types of OFX statements: their Spanish name, and the kinds of wallet that
// such an account usually is, most likely first.
struct TipoCuenta {
    std::string_view ofx;
    const char* nombre;
    // An empty string pads the list when there is only one kind; cartera_probable() skips it.
    std::array<std::string_view, 2> carteras;
};
constexpr std::array<TipoCuenta, 6> kTiposCuenta = {{
    {"CHECKING", "cheques", {"banco", "debito"}},
    {"SAVINGS", "ahorro", {"ahorro", "banco"}},
    {"MONEYMRKT", "mercado de dinero", {"ahorro", "banco"}},
    {"CD", "depósito a plazo", {"ahorro", "banco"}},
    {"CREDITLINE", "línea de crédito", {"credito", ""}},
    {"CREDITCARD", "tarjeta de crédito", {"credito", ""}},
}};

// Matches the code exactly, capitals included, and gives null for an unknown or empty one. The
// pointer leads into the constant table, so it stays valid for the whole run.
const TipoCuenta* tipo_cuenta(const std::string& ofx) {
    auto it = std::find_if(kTiposCuenta.begin(), kTiposCuenta.end(),
                           [&](const TipoCuenta& t) { return t.ofx == ofx; });
    return it == kTiposCuenta.end() ? nullptr : &*it;
}

// One statement of a file that holds several; its rows go into the wallet chosen beside it.
struct ExtractoEnPantalla {
    // The reader counts its range within one file; elegir_archivos() shifts it to positions in
    // `propuestas`.
    logica::ExtractoOfx extracto;  // its rows: propuestas[desde, hasta) of the screen
    Eleccion cartera;              // a wallet, or kNoImportar
    tk::Widget estado;             // what the preview found in it
};

// The screen on view. Lives as long as its widgets, through the commands that hold it.
struct Pantalla {
    std::vector<logica::MovimientoPropuesto> propuestas;  // every row read, file order
    std::vector<ExtractoEnPantalla> extractos;            // empty unless a file holds several
    // After rehacer_vista(), the `indice` of a row is its position in `propuestas`, which differs
    // from its position here once duplicates or whole statements are left out.
    logica::VistaPrevia vista;
    std::vector<bool> marcadas;                           // per row of the preview
    std::vector<std::optional<std::int64_t>> categorias;  // per row of the preview

    // Set only while the file on view is a CSV; `mapeo` has a meaning only then.
    std::optional<logica::TablaCsv> csv;
    logica::MapeoCsv mapeo;
    // Rebuilt by mostrar_columnas(); aplicar_columnas() indexes it by role and so needs it filled
    // first.
    std::vector<Eleccion> columnas_csv;  // one per role
    // Created with the screen, as it needs the interpreter, and kept while the checkbox tied to it
    // is destroyed and made again.
    std::unique_ptr<tk::Variable> invertido;

    tk::Widget archivos, fila_archivos, panel_cartera, panel_extractos, panel_csv, resumen, tabla,
        detalle, progreso, alerta, boton_importar;
    Eleccion cartera, categoria;
};
using Estado = std::shared_ptr<Pantalla>;

// The table id of preview row `i`: row 12 is "f12". filas_elegidas() turns it back into the
// number, so both must change together.
std::string fila_id(std::size_t i) {
    return "f" + std::to_string(i);
}

// The statement that proposal `i` belongs to, as an index into `extractos`.
std::optional<std::size_t> extracto_de(const Pantalla& p, std::size_t i) {
    // The ranges are half open: with statements [0,3) and [3,5), proposal 3 belongs to the second.
    // Rows from a file with a single statement lie in no range and give nullopt.
    for (std::size_t x = 0; x < p.extractos.size(); ++x) {
        if (i >= p.extractos[x].extracto.desde && i < p.extractos[x].extracto.hasta) {
            return x;
        }
    }
    return std::nullopt;
}

// Whether some row goes into the wallet chosen above the statements: every row when the files
// hold no more than one statement each, else those outside every statement.
bool usa_cartera_general(const Pantalla& p) {
    // With no statements the answer is yes even before any file is read, which keeps the general
    // wallet selector on view. Otherwise the loop stops at the first row that lies outside them.
    bool usa = p.extractos.empty();
    for (std::size_t i = 0; i < p.propuestas.size() && !usa; ++i) {
        usa = !extracto_de(p, i);
    }
    return usa;
}

bool se_omite(const ExtractoEnPantalla& x) {
    // A selector with no choice gives an empty optional, which is not equal to kNoImportar, so
    // such a statement still counts as included.
    return x.cartera.elegido() == kNoImportar;
}

// "Cuenta 0001234 · cheques"
std::string titulo_extracto(const logica::ExtractoOfx& x) {
    std::string titulo = x.cuenta.empty() ? "Cuenta sin número" : "Cuenta " + x.cuenta;
    if (const TipoCuenta* tipo = tipo_cuenta(x.tipo)) {
        titulo += std::string(" · ") + tipo->nombre;
    } else if (!x.tipo.empty()) {
        // An account type missing from the table is shown with the file's own code.
        titulo += " · " + x.tipo;
    }
    return titulo;
}

// Gives positions in `vista.filas`, not in `propuestas`; callers that need the proposal go through
// `indice`.
std::vector<std::size_t> filas_elegidas(const Pantalla& p) {
    std::vector<std::size_t> filas;
    for (const Obj& item : p.tabla.llamar({"selection"}).elementos()) {
        // Drops the leading "f" that fila_id() puts there: "f12" gives 12.
        filas.push_back(std::stoul(item.texto().substr(1)));
    }
    return filas;
}

std::string texto_duplicado(const logica::FilaVistaPrevia& fila) {
    if (!fila.posible_duplicado) {
        return "";
    }
    const auto& m = *fila.posible_duplicado;
    // Ten characters hold a date such as 2024-05-03. The column is narrow, so the rest of the
    // field is left to mostrar_detalle(), which shows it whole.
    return "Posible: " + m.fecha.substr(0, 10) + " " + m.nombre;
}

// Serves both to fill an emptied table and to redraw one row in place, with the same id each time.
// The caller passes the category names so that one reading of them serves a whole batch of rows.
void pintar_fila(Pantalla& p, std::size_t i, const std::map<std::int64_t, std::string>& nombres) {
    const auto& fila = p.vista.filas[i];
    const auto& m = fila.propuesta;
    auto categoria = p.categorias[i];
    // A category id that is not among the names leaves the cell blank; at() alone would throw.
    std::string nombre_categoria =
        categoria && nombres.contains(*categoria) ? nombres.at(*categoria) : "";
    // Takes the proposal's position, since `i` counts preview rows and the statement ranges do
    // not. The cell then shows the statement counted from 1, the same number its title carries in
    // the statements panel.
    auto extracto = extracto_de(p, fila.indice);
    std::vector<std::string> celdas = {p.marcadas[i] ? "☑" : "☐",
                                       extracto ? std::to_string(*extracto + 1) : "",
                                       m.fecha,
                                       m.descripcion,
                                       _dinero(m.cantidad),
                                       m.tipo,
                                       nombre_categoria,
                                       texto_duplicado(fila)};
    // The type doubles as the row's tag, and crear_tabla_vista() gives the tags "ingreso" and
    // "egreso" their colours.
    agregar_fila(p.tabla, celdas, {m.tipo}, fila_id(i));
}

// Needs a current account, since the id is dereferenced unchecked; importar_extracto() builds no
// widgets without one. Being a map, the result lists the categories by ascending id.
std::map<std::int64_t, std::string> nombres_categorias() {
    std::map<std::int64_t, std::string> nombres;
    for (const auto& c : logica::leer_categorias(*app().cuenta_id_actual)) {
        nombres[c.id] = c.nombre;
    }
    return nombres;
}

// The row chosen in the table told whole, with the movement it may repeat.
void mostrar_detalle(Pantalla& p) {
    auto filas = filas_elegidas(p);
    std::string texto;
    // When several rows are selected only the first is told, and with none selected the label is
    // emptied.
    if (!filas.empty()) {
        const auto& fila = p.vista.filas[filas.front()];
        const auto& m = fila.propuesta;
        texto = m.fecha + " · " + m.descripcion + " · " + _dinero(m.cantidad);
        if (m.referencia) {
            texto += " · referencia " + *m.referencia;
        }
        if (fila.posible_duplicado) {
            const auto& d = *fila.posible_duplicado;
            texto += "\nPosible duplicado de: " + d.fecha + " · " + d.nombre + " · " +
                     _dinero(d.cantidad) + " (id " + std::to_string(d.id) + ")";
        }
    }
    p.detalle.configurar({"-text", texto});
}

// Counts everything afresh from the preview and the ticks, so it must run after any change to
// either.
void pintar_resumen(Pantalla& p) {
    std::size_t posibles = 0;
    for (const auto& fila : p.vista.filas) {
        posibles += fila.posible_duplicado ? 1 : 0;
    }
    std::size_t marcadas =
        static_cast<std::size_t>(std::count(p.marcadas.begin(), p.marcadas.end(), true));
    std::string texto =
        std::to_string(p.vista.filas.size()) + " filas, " + std::to_string(marcadas) +
        " marcadas para importar · " + std::to_string(posibles) + " posibles duplicados · " +
        std::to_string(p.vista.duplicados_seguros) + " ya importados o repetidos (se omitirán)";
    // The invitation to choose files appears only when nothing was read and nothing was dropped.
    // If ten rows were read and all were known already, `propuestas` still holds them and the
    // counts are shown instead.
    p.resumen.configurar({"-text", p.propuestas.empty() && p.vista.duplicados_seguros == 0
                                       ? "Elige uno o varios archivos para ver sus movimientos."
                                       : texto});
    // Each statement: its rows in the preview, those ticked, and those known already.
    std::vector<std::size_t> filas(p.extractos.size()), marcadas_en(p.extractos.size());
    for (std::size_t i = 0; i < p.vista.filas.size(); ++i) {
        if (auto x = extracto_de(p, p.vista.filas[i].indice)) {
            ++filas[*x];
            marcadas_en[*x] += p.marcadas[i] ? 1 : 0;
        }
    }
    for (std::size_t x = 0; x < p.extractos.size(); ++x) {
        const auto& e = p.extractos[x];
        std::size_t n = e.extracto.hasta - e.extracto.desde;
        std::string linea = std::to_string(n) + (n == 1 ? " movimiento · " : " movimientos · ");
        // A statement left out has no rows in the preview, so the subtraction below would report
        // all of them as imported already; it gets its own text.
        if (se_omite(e)) {
            linea += "no se importará";
        } else {
            // What the statement holds minus what reached the preview is what the comparison
            // dropped: 10 movements with 7 rows in the preview read as 3 already imported.
            linea += std::to_string(marcadas_en[x]) + " marcados · " +
                     std::to_string(n - filas[x]) + " ya importados";
        }
        e.estado.configurar({"-text", linea});
    }
}

void pintar_tabla(Pantalla& p) {
    // The children of the empty item are the table's top-level rows, here all of them. Deleting
    // them also drops the selection, so the detail line is cleared with it.
    p.tabla.llamar({"delete", p.tabla.llamar({"children", ""})});
    p.detalle.configurar({"-text", ""});
    auto nombres = nombres_categorias();
    for (std::size_t i = 0; i < p.vista.filas.size(); ++i) {
        pintar_fila(p, i, nombres);
    }
    pintar_resumen(p);
}

// Compares the proposals with the ledger again. Rows in `cambiadas` (indexes into
// `propuestas`) and rows not seen before take the preview's defaults; the others keep the
// user's tick and category.
void rehacer_vista(Pantalla& p, const std::set<std::size_t>& cambiadas) {
    // Keyed by position in `propuestas`, the one index that survives a new comparison; a row's
    // place in the preview can move when others enter or leave it. Only rows now in the preview
    // are remembered, so those of a statement that was left out and is taken in again start from
    // the defaults.
    std::map<std::size_t, std::pair<bool, std::optional<std::int64_t>>> anteriores;
    for (std::size_t i = 0; i < p.vista.filas.size(); ++i) {
        anteriores[p.vista.filas[i].indice] = {p.marcadas[i], p.categorias[i]};
    }
    // The rows of statements left out take no part.
    std::vector<std::size_t> incluidas;
    std::vector<logica::MovimientoPropuesto> comparadas;
    for (std::size_t i = 0; i < p.propuestas.size(); ++i) {
        auto x = extracto_de(p, i);
        if (!x || !se_omite(p.extractos[*x])) {
            incluidas.push_back(i);
            comparadas.push_back(p.propuestas[i]);
        }
    }
    // The wallet chosen for a statement is not part of what is compared; only leaving the
    // statement out changes the input.
    auto vista = logica::previsualizar_importacion(*app().cuenta_id_actual, comparadas);
    if (!vista) {
        dialogos().error(kTitulo, "No se pudieron comparar los movimientos con los registrados.");
        // Goes on with an empty preview, so the ticks, the categories and the table still end up
        // matching it.
        vista.emplace();
    }
    for (auto& fila : vista->filas) {
        // Turns positions in the compared list back into positions in `propuestas`. With five
        // proposals and statement [0,2) left out, the list holds proposals 2, 3 and 4, so an
        // `indice` of 0 becomes 2.
        fila.indice = incluidas[fila.indice];
    }
    p.vista = std::move(*vista);
    // Both vectors are refilled in the order of the new rows, one entry per row, which is what
    // keeps them parallel to the preview.
    p.marcadas.clear();
    p.categorias.clear();
    for (const auto& fila : p.vista.filas) {
        auto antes = anteriores.find(fila.indice);
        if (antes != anteriores.end() && !cambiadas.contains(fila.indice)) {
            p.marcadas.push_back(antes->second.first);
            p.categorias.push_back(antes->second.second);
        } else {
            p.marcadas.push_back(fila.marcada);
            p.categorias.push_back(fila.categoria_id);
        }
    }
    pintar_tabla(p);
}

// The options of a wallet selector: each wallet with its balance.
void opciones_carteras(const std::vector<logica::CarteraConSaldo>& carteras,
                       std::vector<std::string>& textos, std::vector<std::int64_t>& ids) {
    // Appends to both lists in step and clears neither, so a caller can add an option of its own,
    // as mostrar_extractos() does with "No importar".
    for (const auto& c : carteras) {
        textos.push_back(c.nombre + " · " + _dinero(c.saldo));
        ids.push_back(c.id);
    }
}

// The account's wallets with their balances; the one chosen stays chosen, else the first.
void llenar_carteras(Pantalla& p) {
    // Read before the options are replaced, so that the choice can be looked up again among the
    // new ones.
    auto elegida = p.cartera.elegido();
    std::vector<std::string> textos;
    std::vector<std::int64_t> ids;
    opciones_carteras(logica::leer_carteras(*app().cuenta_id_actual), textos, ids);
    p.cartera.opciones(textos, ids);
    // Falls back to the first wallet when nothing was chosen or the chosen one is gone. With no
    // wallets nothing is selected, and importar() asks for one if some row needs it.
    if (!(elegida && p.cartera.elegir(*elegida)) && !ids.empty()) {
        p.cartera.elegir(ids.front());
    }
}

// ---- the statements of a file that holds several ----

// The wallet a statement most likely goes into: the first of a kind its account type names,
// else the account's first wallet.
std::optional<std::int64_t> cartera_probable(const logica::ExtractoOfx& x,
                                             const std::vector<logica::CarteraConSaldo>& carteras) {
    if (const TipoCuenta* tipo = tipo_cuenta(x.tipo)) {
        // The kinds are the outer loop, so their order outweighs the order of the wallets: for
        // SAVINGS, an "ahorro" wallet listed last still beats a "banco" wallet listed first.
        for (std::string_view clase : tipo->carteras) {
            for (const auto& c : carteras) {
                // Without the check for empty, the padding in the table would match a wallet whose
                // kind is empty.
                if (!clase.empty() && c.tipo == clase) {
                    return c.id;
                }
            }
        }
    }
    return carteras.empty() ? std::nullopt : std::optional(carteras.front().id);
}

// Shows or hides the table's statement column.
void mostrar_columna_extracto(const tk::Widget& tabla, bool mostrar) {
    std::vector<std::string> columnas;
    for (const ColumnaTabla& c : kColumnas) {
        if (mostrar || std::string_view(c.id) != "extracto") {
            columnas.emplace_back(c.id);
        }
    }
    mostrar_columnas(tabla, columnas);
}

// Builds the statements panel anew and decides which wallet selectors are on view. It reads
// `propuestas` and `extractos`, so both must be filled before; and it must run before
// rehacer_vista(), which asks each statement's selector whether it is left out.
void mostrar_extractos(const Estado& e) {
    Pantalla& p = *e;
    for (const tk::Widget& hijo : p.panel_extractos.hijos()) {
        hijo.destruir();
    }
    mostrar_columna_extracto(p.tabla, !p.extractos.empty());
    const bool sueltas = usa_cartera_general(p);
    if (sueltas) {
        // Placed by name after the files row, because packing it again without a position would
        // put it at the end of the card.
        p.panel_cartera.pack({"-fill", "x", "-after", p.fila_archivos.ruta()});
    } else {
        p.panel_cartera.pack_forget();
    }
    if (p.extractos.empty()) {
        p.panel_extractos.pack_forget();
        return;
    }
    // Tk refuses to pack a widget after one that is not packed itself, so the anchor is the
    // general wallet panel only when that was packed just above.
    p.panel_extractos.pack({"-fill", "x", "-pady", Obj::lista({4, 0}), "-after",
                            sueltas ? p.panel_cartera.ruta() : p.fila_archivos.ruta()});
    estilos::crear_label(p.panel_extractos, "Extractos del archivo", {.tipo = "seccion"})
        .grid({"-row", 0, "-column", 0, "-columnspan", 3, "-sticky", "w", "-pady",
               Obj::lista({0, 6})});
    auto carteras = logica::leer_carteras(*app().cuenta_id_actual);
    std::vector<std::string> textos;
    std::vector<std::int64_t> ids;
    opciones_carteras(carteras, textos, ids);
    textos.push_back("No importar");
    ids.push_back(kNoImportar);
    // Each statement on two lines, its wallet beside them at the right.
    p.panel_extractos.tk().llamar(
        {"grid", "columnconfigure", p.panel_extractos.ruta(), 0, "-weight", 1});
    for (std::size_t x = 0; x < p.extractos.size(); ++x) {
        ExtractoEnPantalla& ex = p.extractos[x];
        // Row 0 holds the title, so statement 0 takes rows 1 and 2, statement 1 takes rows 3 and
        // 4, and so on.
        int fila = 2 * static_cast<int>(x) + 1;
        estilos::crear_label(
            p.panel_extractos, std::to_string(x + 1) + ". " + titulo_extracto(ex.extracto),
            {.tipo = "etiqueta", .extra = {"-wraplength", 400, "-justify", "left"}})
            .grid({"-row", fila, "-column", 0, "-sticky", "sw", "-pady", Obj::lista({4, 0})});
        ex.estado = estilos::crear_label(p.panel_extractos, "",
                                         {.tipo = "etiqueta",
                                          .fg = COLORES.texto_secundario,
                                          .extra = {"-wraplength", 380, "-justify", "left"}});
        ex.estado.grid({"-row", fila + 1, "-column", 0, "-sticky", "nw", "-padx",
                        Obj::lista({16, 0}), "-pady", Obj::lista({0, 4})});
        ex.cartera = Eleccion(p.panel_extractos, 20);
        ex.cartera.opciones(textos, ids);
        // An account with no wallets has nothing to suggest, and the statement starts as left out.
        ex.cartera.elegir(cartera_probable(ex.extracto, carteras).value_or(kNoImportar));
        ex.cartera.lista().grid({"-row", fila, "-column", 1, "-rowspan", 2, "-sticky", "e", "-padx",
                                 Obj::lista({12, 0})});
        // Tk sends this event for a choice made by the user, not for the one set above, so
        // building the panel starts no comparison. The empty set means that no row changed, and
        // the user's ticks stay.
        ex.cartera.lista().bind("<<ComboboxSelected>>",
                                [e](const tk::Evento&) { rehacer_vista(*e, {}); });
    }
}

// ---- the column step of a CSV file ----

void aplicar_columnas(Pantalla& p) {
    // Copies the selectors into the mapping; "(ninguna)" becomes an empty optional, which tells it
    // apart from column 0.
    for (std::size_t r = 0; r < kRoles.size(); ++r) {
        auto elegido = p.columnas_csv[r].elegido();
        p.mapeo.*kRoles[r].campo = elegido && *elegido != kNinguna
                                       ? std::optional(static_cast<std::size_t>(*elegido))
                                       : std::nullopt;
    }
    p.mapeo.signo_invertido = p.invertido->get() == "1";
    // Unqualified, and found in logica through the types of its arguments.
    auto lectura = movimientos_csv(*p.csv, p.mapeo);
    // When the reading fails the list is emptied, so rows read with an earlier mapping do not stay
    // behind.
    p.propuestas = lectura.leida() ? std::move(lectura.movimientos)
                                   : std::vector<logica::MovimientoPropuesto>{};
    if (lectura.leida()) {
        estilos::set_alerta(p.alerta, logica::aviso_lineas_omitidas(lectura), "info");
    } else {
        estilos::set_alerta(p.alerta, lectura.error);
    }
    // A new mapping can put a different movement at the same position. Emptying the preview first
    // leaves rehacer_vista() nothing to carry over, and all rows take the defaults.
    p.vista = {};
    rehacer_vista(p, {});
}

// Builds the panel that maps CSV columns to roles, or hides it when there is no CSV. It shares its
// name with the function that mostrar_columna_extracto() calls on the table, but takes the
// screen's state.
void mostrar_columnas(const Estado& e) {
    Pantalla& p = *e;
    for (const tk::Widget& hijo : p.panel_csv.hijos()) {
        hijo.destruir();
    }
    p.columnas_csv.clear();
    if (!p.csv) {
        p.panel_csv.pack_forget();
        return;
    }
    p.panel_csv.pack({"-fill", "x", "-pady", Obj::lista({4, 0})});
    estilos::crear_label(p.panel_csv, "Columnas del archivo CSV", {.tipo = "seccion"})
        .grid({"-row", 0, "-column", 0, "-columnspan", 6, "-sticky", "w", "-pady",
               Obj::lista({0, 6})});
    std::vector<std::string> textos = {"(ninguna)"};
    std::vector<std::int64_t> ids = {kNinguna};
    for (std::size_t c = 0; c < p.csv->encabezado.size(); ++c) {
        // The text counts columns from 1 and the id from 0: a third column "Monto" shows as "3.
        // Monto" with id 2. The number also tells apart columns with equal or empty headings.
        textos.push_back(std::to_string(c + 1) + ". " + p.csv->encabezado[c]);
        ids.push_back(static_cast<std::int64_t>(c));
    }
    for (std::size_t r = 0; r < kRoles.size(); ++r) {
        int fila = kRoles[r].fila;
        int col = kRoles[r].columna;
        estilos::crear_label(p.panel_csv, kRoles[r].etiqueta,
                             {.tipo = "etiqueta", .fg = COLORES.texto_secundario})
            .grid({"-row", fila, "-column", col, "-sticky", "w", "-padx", Obj::lista({0, 6})});
        // The reference holds only until the next emplace_back, which may move the vector's
        // elements; it is not kept past this turn of the loop.
        Eleccion& eleccion = p.columnas_csv.emplace_back(p.panel_csv, 15);
        eleccion.opciones(textos, ids);
        auto actual = p.mapeo.*kRoles[r].campo;
        eleccion.elegir(actual ? static_cast<std::int64_t>(*actual) : kNinguna);
        eleccion.lista().grid({"-row", fila, "-column", col + 1, "-sticky", "w", "-padx",
                               Obj::lista({0, 14}), "-pady", 3});
    }
    // Shows the sign option of the mapping just proposed or remembered; the checkbox created next
    // follows the variable.
    p.invertido->set(p.mapeo.signo_invertido ? "1" : "0");
    std::string fondo = estilos::fondo(p.panel_csv);
    tk::Widget signo = tk::crear(p.panel_csv, "checkbutton",
                                 {"-text",
                                  "Los egresos vienen en positivo",
                                  "-variable",
                                  p.invertido->nombre(),
                                  "-onvalue",
                                  "1",
                                  "-offvalue",
                                  "0",
                                  "-bg",
                                  fondo,
                                  "-activebackground",
                                  fondo,
                                  "-fg",
                                  COLORES.texto_primario,
                                  "-activeforeground",
                                  COLORES.texto_primario,
                                  "-selectcolor",
                                  COLORES.bg_input,
                                  "-font",
                                  estilos::fuente("etiqueta"),
                                  "-bd",
                                  0});
    estilos::anillo_foco(signo);
    // The free cells beside the single amount, whose label and selector take columns 0 and 1 of
    // this row.
    signo.grid({"-row", 2, "-column", 2, "-columnspan", 2, "-sticky", "w"});
    // The selectors and the checkbox have no effect of their own: the mapping, the proposals and
    // the preview change only when this button runs aplicar_columnas().
    estilos::crear_boton(p.panel_csv, "Aplicar columnas",
                         {.comando = [e] { aplicar_columnas(*e); }, .tipo = "secundario"})
        .grid({"-row", 4, "-column", 0, "-columnspan", 2, "-sticky", "w", "-pady",
               Obj::lista({6, 0})});
}

// ---- the actions ----

void elegir_archivos(const Estado& e) {
    Pantalla& p = *e;
    auto rutas = dialogos().abrir_archivos(
        kTitulo, {{"Extractos y facturas", {"*.ofx", "*.qfx", "*.qif", "*.csv", "*.txt", "*.xml"}},
                  {"Todos los archivos", {"*"}}});
    // Cancelling the dialog leaves the current preview and its edits as they were.
    if (rutas.empty()) {
        return;
    }
    // A new choice replaces the earlier files instead of adding to them. The preview must be
    // emptied too, or rehacer_vista() would carry old ticks over to new rows that happen to have
    // the same position.
    p.propuestas.clear();
    p.extractos.clear();
    p.csv.reset();
    p.vista = {};
    std::string nombres, errores;
    for (const auto& ruta : rutas) {
        ArchivoLeido leido = leer_archivo_importacion(ruta);
        // The screen has one CSV table and one mapping. The CSV is turned away with an error while
        // the other files of the same choice are still read.
        if (leido.csv && rutas.size() > 1) {
            leido.error = "Un archivo CSV se importa solo: elígelo sin otros archivos.";
        }
        // A file that fails adds nothing to the proposals; its error is kept for the single dialog
        // at the end.
        if (!leido.error.empty()) {
            errores += "\n" + leido.nombre + ": " + leido.error;
            continue;
        }
        nombres += (nombres.empty() ? "" : ", ") + leido.nombre;
        if (leido.csv) {
            p.csv = std::move(leido.csv);
        }
        // A file of several statements shows each, with the wallet it goes into.
        if (leido.extractos.size() > 1) {
            for (logica::ExtractoOfx x : leido.extractos) {
                // Must happen before this file's rows are appended below, while the size still
                // equals the number of rows before it. With 4 rows already read, statement [0,3)
                // becomes [4,7).
                x.desde += p.propuestas.size();
                x.hasta += p.propuestas.size();
                // The selector and the label are empty until mostrar_extractos() creates them.
                p.extractos.push_back({std::move(x), {}, {}});
            }
        }
        p.propuestas.insert(p.propuestas.end(), leido.movimientos.begin(), leido.movimientos.end());
    }
    p.archivos.configurar({"-text", nombres.empty() ? "Ningún archivo leído" : nombres});
    // Cleared before the CSV is applied, since aplicar_columnas() may put its own notice there.
    estilos::set_alerta(p.alerta, "");
    if (p.csv) {
        std::string clave = logica::clave_encabezado_csv(*p.csv);
        // A mapping is remembered per account and heading, so files with the same columns open
        // ready to import. If there is none, or its text cannot be turned back into a mapping, one
        // is proposed from the table itself.
        auto recordado = logica::mapeo_csv_recordado(*app().cuenta_id_actual, clave);
        auto mapeo = recordado ? logica::mapeo_csv_de_texto(*recordado) : std::nullopt;
        p.mapeo = mapeo ? *mapeo : logica::proponer_mapeo_csv(*p.csv);
    }
    // Both panels come before the comparison: aplicar_columnas() reads the column selectors and
    // rehacer_vista() the wallets of the statements.
    mostrar_extractos(e);
    mostrar_columnas(e);
    if (p.csv) {
        // Turns the CSV into proposals and ends in rehacer_vista() itself, so the preview is built
        // once on either path.
        aplicar_columnas(p);
    } else {
        rehacer_vista(p, {});
    }
    if (!errores.empty()) {
        dialogos().error(kTitulo, "No se pudieron leer estos archivos:" + errores);
    }
}

// Flips each selected row by itself: one ticked and one unticked row swap states. Ticks play no
// part in the comparison, so redrawing these rows and the counts is enough.
void alternar_marca(Pantalla& p) {
    auto nombres = nombres_categorias();
    for (std::size_t i : filas_elegidas(p)) {
        p.marcadas[i] = !p.marcadas[i];
        pintar_fila(p, i, nombres);
    }
    pintar_resumen(p);
}

void cambiar_tipo(Pantalla& p) {
    std::set<std::size_t> cambiadas;
    for (std::size_t i : filas_elegidas(p)) {
        // Changes the proposal and not the preview's row, because the next comparison reads
        // `propuestas` and would discard a change made in the preview.
        auto& propuesta = p.propuestas[p.vista.filas[i].indice];
        propuesta.tipo = propuesta.tipo == "egreso" ? "ingreso" : "egreso";
        cambiadas.insert(p.vista.filas[i].indice);
    }
    if (!cambiadas.empty()) {
        // Runs once, after the loop, because it replaces the preview and the table that the loop's
        // indexes refer to. The changed rows return to the default tick and category, as they are
        // compared as different movements now.
        rehacer_vista(p, cambiadas);
    }
}

void poner_categoria(Pantalla& p) {
    auto elegida = p.categoria.elegido();
    // No valid choice is an error, whereas "Sin categoria" is a choice, with the id kNinguna, that
    // clears the category below.
    if (!elegida) {
        dialogos().error(kTitulo, "Elige una categoría de la lista.");
        return;
    }
    auto nombres = nombres_categorias();
    for (std::size_t i : filas_elegidas(p)) {
        p.categorias[i] = *elegida == kNinguna ? std::nullopt : std::optional(*elegida);
        // The counts do not depend on categories, so only the row is drawn again.
        pintar_fila(p, i, nombres);
    }
}

void importar(const Estado& e) {
    Pantalla& p = *e;
    auto cartera = p.cartera.elegido();
    // The general wallet is required only if some row would use it; when all rows belong to
    // statements it may be empty.
    if (!cartera && usa_cartera_general(p)) {
        dialogos().error(kTitulo, "Elige la cuenta o cartera donde importar.");
        return;
    }
    std::vector<logica::MovimientoAImportar> filas;
    // Counts the rows known already plus the possible duplicates left unticked; other unticked
    // rows are not counted. With 3 known, 2 unticked possible duplicates and 1 plain unticked row,
    // the total is 5.
    std::size_t omitidos = p.vista.duplicados_seguros;
    for (std::size_t i = 0; i < p.vista.filas.size(); ++i) {
        if (p.marcadas[i]) {
            // A statement's rows go into its own wallet, the others into the one above.
            auto x = extracto_de(p, p.vista.filas[i].indice);
            // An empty wallet here marks a row for the general one, which is passed apart.
            filas.push_back({p.vista.filas[i].propuesta, p.categorias[i],
                             x ? p.extractos[*x].cartera.elegido() : std::nullopt});
        } else if (p.vista.filas[i].posible_duplicado) {
            ++omitidos;
        }
    }
    // With nothing ticked but some duplicates skipped the import still goes on, so the user gets a
    // summary instead of an error.
    if (filas.empty() && omitidos == 0) {
        dialogos().error(kTitulo, "No hay movimientos marcados para importar.");
        return;
    }
    p.boton_importar.configurar({"-state", "disabled"});
    // The maximum is kept at 1 or more, as there may be no rows to write at this point.
    p.progreso.configurar({"-maximum",
                           static_cast<std::int64_t>(std::max<std::size_t>(filas.size(), 1)),
                           "-value", 0});
    // Only redraws while the rows go in: no click may reach the screen half-way.
    auto progreso = [&p](std::size_t hechos, std::size_t) {
        p.progreso.configurar({"-value", static_cast<std::int64_t>(hechos)});
        p.progreso.tk().llamar({"update", "idletasks"});
    };
    auto r =
        logica::importar_movimientos(*app().cuenta_id_actual, cartera, filas, omitidos, progreso);
    p.boton_importar.configurar({"-state", "normal"});
    // Returns before anything is cleared, so the preview, ticks and wallets are still there for
    // another try.
    if (!r.exito) {
        p.progreso.configurar({"-value", 0});
        dialogos().error(kTitulo, r.mensaje);
        return;
    }
    // Only a mapping that led to a successful import is remembered, and it is the one last
    // applied. It has to be saved before the CSV is dropped, because the key comes from its
    // heading.
    if (p.csv) {
        logica::recordar_mapeo_csv(*app().cuenta_id_actual, logica::clave_encabezado_csv(*p.csv),
                                   logica::mapeo_csv_a_texto(p.mapeo));
    }
    // Everything derived from the files goes together; the redraws below then find empty lists,
    // hide both panels and bring the general wallet back.
    p.propuestas.clear();
    p.extractos.clear();
    p.csv.reset();
    p.vista = {};
    p.marcadas.clear();
    p.categorias.clear();
    mostrar_extractos(e);
    mostrar_columnas(e);
    pintar_tabla(p);
    p.archivos.configurar({"-text", "Ningún archivo elegido"});
    estilos::set_alerta(p.alerta, logica::resumen_importacion(r), "exito");
    // The options show balances, which the import may have changed; the chosen wallet stays
    // chosen.
    llenar_carteras(p);
    refrescar_topbar();
}

// ---- building ----

void crear_tabla_vista(const tk::Widget& parent, Pantalla& p) {
    TablaAjustada t = crear_tabla_ajustada(
        parent, std::vector<ColumnaTabla>(kColumnas.begin(), kColumnas.end()), 8);
    t.contenedor.pack({"-fill", "both", "-expand", 1, "-pady", Obj::lista({8, 8})});
    p.tabla = t.tabla;
    // The tag names must equal the values of `tipo`, since pintar_fila() tags each row with its
    // type.
    p.tabla.llamar({"tag", "configure", "ingreso", "-foreground", COLORES.exito});
    p.tabla.llamar({"tag", "configure", "egreso", "-foreground", COLORES.peligro});
    p.detalle = estilos::crear_label(parent, "",
                                     {.tipo = "etiqueta",
                                      .fg = COLORES.texto_secundario,
                                      .extra = {"-wraplength", 640, "-justify", "left"}});
    p.detalle.pack({"-anchor", "w", "-pady", Obj::lista({0, 8})});
}

// Adds the controls that act on the selected rows. It binds events on the table, so
// crear_tabla_vista() must have run before.
void crear_acciones_filas(const tk::Widget& parent, const Estado& e) {
    Pantalla& p = *e;
    auto fila_nueva = [&parent] {
        tk::Widget fila = tk::crear(parent, "frame", {"-bg", estilos::fondo(parent)});
        fila.pack({"-fill", "x", "-pady", Obj::lista({0, 8})});
        return fila;
    };
    tk::Widget filas = fila_nueva();
    estilos::crear_boton(
        filas, "Marcar / desmarcar",
        {.comando = [e] { alternar_marca(*e); }, .tipo = "secundario", .ancho = 17})
        .pack({"-side", "left", "-padx", Obj::lista({0, 8})});
    estilos::crear_boton(filas, "Cambiar tipo",
                         {.comando = [e] { cambiar_tipo(*e); }, .tipo = "secundario", .ancho = 12})
        .pack({"-side", "left"});

    tk::Widget categoria = fila_nueva();
    estilos::crear_label(categoria, "Categoría",
                         {.tipo = "etiqueta", .fg = COLORES.texto_secundario})
        .pack({"-side", "left", "-padx", Obj::lista({0, 8})});
    p.categoria = Eleccion(categoria, 18);
    std::vector<std::string> textos = {"Sin categoria"};
    std::vector<std::int64_t> ids = {kNinguna};
    // Read once, when the screen is built; the table's names, by contrast, are read again at each
    // redraw.
    for (const auto& [id, nombre] : nombres_categorias()) {
        textos.push_back(nombre);
        ids.push_back(id);
    }
    p.categoria.opciones(textos, ids);
    p.categoria.elegir(kNinguna);
    p.categoria.lista().pack({"-side", "left", "-padx", Obj::lista({0, 8})});
    estilos::crear_boton(
        categoria, "Poner categoría",
        {.comando = [e] { poner_categoria(*e); }, .tipo = "secundario", .ancho = 15})
        .pack({"-side", "left"});
    p.tabla.bind("<<TreeviewSelect>>", [e](const tk::Evento&) { mostrar_detalle(*e); });
    // Tab stops on the table; arriving there chooses its first row, so Space works at once.
    p.tabla.configurar({"-takefocus", 1});
    p.tabla.bind("<FocusIn>", [e](const tk::Evento&) {
        const tk::Widget& t = e->tabla;
        auto items = t.llamar({"children", ""}).elementos();
        // A selection already made is kept, so coming back to the table does not lose it.
        if (!items.empty() && t.llamar({"selection"}).elementos().empty()) {
            t.llamar({"selection", "set", items.front()});
            // The keyboard focus inside the table is separate from the selection; setting it makes
            // the arrow keys start from this row.
            t.llamar({"focus", items.front()});
        }
    });
    // Space and a double click tick or untick the rows chosen in the table.
    p.tabla.bind("<space>", [e](const tk::Evento&) { alternar_marca(*e); });
    p.tabla.bind("<Double-Button-1>", [e](const tk::Evento&) { alternar_marca(*e); });
}

}  // namespace

void importar_extracto() {
    limpiar_frame();
    resaltar_nav(NAV_HISTORIAL);
    const tk::Widget& frame = app().shell.frame;
    encabezado_seccion(frame, kTitulo, "Movimientos de tu banco o de tus facturas electronicas");
    // Without an account only the heading is shown. The rest of the screen dereferences the
    // account id and counts on this exit.
    if (!app().cuenta_id_actual) {
        return;
    }
    // Shared with the commands and bindings below, which use it long after this function has
    // returned.
    auto e = std::make_shared<Pantalla>();
    Pantalla& p = *e;
    p.invertido = std::make_unique<tk::Variable>(frame.tk(), "0");

    TarjetaInterior origen = crear_tarjeta(frame, 18, 14);
    origen.card.pack({"-fill", "x", "-pady", Obj::lista({0, 12})});
    const std::string fondo = estilos::fondo(origen.interior);
    tk::Widget fila = tk::crear(origen.interior, "frame", {"-bg", fondo});
    fila.pack({"-fill", "x", "-pady", Obj::lista({0, 10})});
    // Kept because mostrar_extractos() packs the wallet and statement panels right after this row.
    p.fila_archivos = fila;
    estilos::crear_boton(fila, "Elegir archivos",
                         {.comando = [e] { elegir_archivos(e); }, .ancho = 15})
        .pack({"-side", "left"});
    estilos::crear_boton(fila, "Volver al historial",
                         {.comando = [] { historial(); }, .tipo = "secundario", .ancho = 18})
        .pack({"-side", "right"});
    p.archivos = estilos::crear_label(fila, "Ningún archivo elegido",
                                      {.tipo = "etiqueta",
                                       .fg = COLORES.texto_secundario,
                                       .extra = {"-wraplength", 330, "-justify", "left"}});
    p.archivos.pack({"-side", "left", "-padx", Obj::lista({12, 0}), "-fill", "x"});

    // Created but not packed here, like the two panels below: mostrar_extractos() and
    // mostrar_columnas() decide when each is on view.
    p.panel_cartera = tk::crear(origen.interior, "frame", {"-bg", fondo});
    estilos::crear_label(p.panel_cartera, "Cuenta o cartera",
                         {.tipo = "etiqueta", .fg = COLORES.texto_secundario})
        .pack({"-anchor", "w", "-pady", Obj::lista({0, 4})});
    p.cartera = Eleccion(p.panel_cartera, 32);
    llenar_carteras(p);
    p.cartera.lista().pack({"-anchor", "w"});
    p.panel_extractos = tk::crear(origen.interior, "frame", {"-bg", fondo});
    p.panel_csv = tk::crear(origen.interior, "frame", {"-bg", fondo});

    TarjetaInterior vista = crear_tarjeta(frame, 18, 14);
    vista.card.pack({"-fill", "both", "-expand", 1});
    p.resumen = estilos::crear_label(vista.interior, "",
                                     {.tipo = "etiqueta",
                                      .fg = COLORES.texto_secundario,
                                      .extra = {"-wraplength", 640, "-justify", "left"}});
    p.resumen.pack({"-anchor", "w"});
    crear_tabla_vista(vista.interior, p);
    crear_acciones_filas(vista.interior, e);

    // There may be no style object, and then the bar's colours are left alone.
    if (app().style) {
        // clam bevels the bar with light and dark edges: both take the bar's colour.
        app().style->configurar(
            kEstiloProgreso,
            {"-troughcolor", COLORES.bg_card_alt, "-background", COLORES.acento, "-bordercolor",
             COLORES.bg_card_alt, "-lightcolor", COLORES.acento, "-darkcolor", COLORES.acento});
    }
    tk::Widget pie = tk::crear(vista.interior, "frame", {"-bg", estilos::fondo(vista.interior)});
    pie.pack({"-fill", "x", "-pady", Obj::lista({12, 0})});
    p.boton_importar =
        estilos::crear_boton(pie, "Importar", {.comando = [e] { importar(e); }, .ancho = 14});
    p.boton_importar.pack({"-side", "left"});
    p.progreso = tk::crear(pie, "ttk::progressbar",
                           {"-orient", "horizontal", "-mode", "determinate", "-maximum", 1,
                            "-value", 0, "-style", kEstiloProgreso});
    p.progreso.pack({"-side", "left", "-fill", "x", "-expand", 1, "-padx", Obj::lista({12, 0})});
    p.alerta = estilos::crear_alerta(vista.interior);
    p.alerta.pack({"-anchor", "w", "-fill", "x", "-pady", Obj::lista({10, 0})});
    // With no files read yet, this puts the general wallet on view and hides the table's statement
    // column, and the summary shows the invitation to choose files.
    mostrar_extractos(e);
    pintar_resumen(p);
}

}  // namespace app
