/*
 * Turns typed text and stored account data into checked values and ready-made Tk widgets. The
 * input checks open their own error dialog, so a caller only has to stop when one refuses. The
 * builders take the account, the currency symbol and the month in view from the shared state
 * behind app(), and without an account they show zeros or no entries. For the table, each movement
 * becomes a row of texts and a colour tag, and later pages are appended to the same widget.
 */
#include "app/ayudantes.hpp"

#include <algorithm>
#include <memory>

#include "app/estado.hpp"
#include "app/tabla.hpp"
#include "conexion/configuracion.hpp"
#include "estilos/estilos.hpp"
#include "logica/carteras.hpp"
#include "logica/contrasenas.hpp"
#include "logica/monto_escrito.hpp"

namespace app {
namespace {

using estilos::COLORES;

// Names, wallets and comments may be cut short with "…"; the others show whole.
constexpr std::array<ColumnaTabla, 7> COLUMNAS = {{
    {"nombre", "Nombre", 130, true},
    {"cantidad", "Cantidad", 90, false},
    {"tipo", "Tipo", 80, false},
    {"cartera", "Cuenta", 110, true},
    {"comentario", "Comentario", 160, true},
    {"fecha", "Fecha", 175, false},
    {"id", "Id", 60, false},
}};

// Falls back to `si_falta` both when the movement has no wallet id and when the id is missing from
// the map, so the cell never depends on the lookup succeeding.
std::string nombre_cartera(const std::map<std::int64_t, std::string>& carteras,
                           const std::optional<std::int64_t>& id, const char* si_falta) {
    if (id) {
        auto it = carteras.find(*id);
        if (it != carteras.end()) {
            return it->second;
        }
    }
    return si_falta;
}

std::string capitalizar(const std::string& texto) {
    std::string r = texto;
    for (std::size_t i = 0; i < r.size(); ++i) {
        // std::toupper and std::tolower require a value that fits unsigned char; passing a
        // negative char, as bytes above 127 can be, is undefined behaviour.
        unsigned char c = static_cast<unsigned char>(r[i]);
        r[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
    }
    return r;
}

tk::Widget boton_mes(const tk::Widget& fila, const char* texto, const char* tipo, int ancho,
                     std::function<void()> accion) {
    return estilos::crear_boton(
        fila, texto, {.comando = std::move(accion), .tipo = tipo, .ancho = ancho, .pady = 4});
}

}  // namespace

// The trimmed copy is used for the test only. A caller that wants the trimmed text has to trim it
// itself, as fin_registro does before calling.
bool _texto_obligatorio(const std::string& valor, const std::string& etiqueta) {
    if (!recortar(valor).empty()) {
        return true;
    }
    dialogos().error("Dato inválido", etiqueta + " no puede estar vacío.");
    return false;
}

std::optional<long long> _cantidad_positiva(const std::string& valor) {
    auto numero = conexion::leer_entero(valor);
    if (!numero) {
        dialogos().error("Cantidad invalida", "La cantidad debe ser un numero entero.");
        return std::nullopt;
    }
    // Text that is no whole number has already been refused, so "0" and "-3" arrive here and get
    // the message about the sign.
    if (*numero <= 0) {
        dialogos().error("Cantidad invalida", "La cantidad debe ser positiva.");
        return std::nullopt;
    }
    return numero;
}

namespace {

// The two refusals that every money field words alike; no value for the others.
std::optional<std::string> razon_fuera_de_regla(logica::FalloMonto fallo) {
    switch (fallo) {
        case logica::FalloMonto::demasiados_decimales:
            return "La cantidad admite como máximo dos decimales.";
        case logica::FalloMonto::demasiado_grande:
            return "La cantidad no puede ser mayor que " + std::string(logica::TEXTO_MONTO_MAXIMO) +
                   ".";
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<double> _monto_positivo(const std::string& valor) {
    logica::MontoEscrito monto = logica::leer_monto_escrito(valor);
    if (!monto.fallo) {
        return monto.valor;
    }
    std::optional<std::string> razon = razon_fuera_de_regla(*monto.fallo);
    // No wording from the shared rule means that the failure is neither about decimals nor about
    // the ceiling; what remains is split into not positive and not readable as an amount.
    if (!razon) {
        razon = *monto.fallo == logica::FalloMonto::no_es_positivo
                    ? "La cantidad debe ser positiva."
                    : "La cantidad debe ser un numero entero.";
    }
    dialogos().error("Cantidad invalida", *razon);
    return std::nullopt;
}

// True means refused and already reported, the reverse of _contrasena_valida. False is not
// approval: text that is unreadable or not positive also gives false, and the form must still deal
// with it.
bool _avisar_monto_fuera_de_regla(const std::string& valor) {
    logica::MontoEscrito monto = logica::leer_monto_escrito(valor);
    std::optional<std::string> razon =
        monto.fallo ? razon_fuera_de_regla(*monto.fallo) : std::nullopt;
    if (razon) {
        dialogos().error("Cantidad invalida", *razon);
    }
    return razon.has_value();
}

bool _contrasena_valida(const std::string& contrasena) {
    // The minimum counts characters while the limit below counts bytes. In UTF-8, 40 letters "é"
    // pass the minimum easily but take 80 bytes, so they are refused as too long.
    if (contar_caracteres(contrasena) < 6) {
        dialogos().error("Contrasena invalida", "La contrasena debe tener al menos 6 caracteres.");
        return false;
    }
    if (!logica::contrasena_cabe(contrasena)) {
        dialogos().error("Contrasena invalida", logica::TEXTO_CONTRASENA_LARGA);
        return false;
    }
    return true;
}

logica::Saldo _saldo_seguro() {
    // With nobody signed in the answer is zeros too, so a screen can draw its totals without
    // checking first.
    if (!app().cuenta_id_actual) {
        return {};
    }
    return logica::obtener_saldo(*app().cuenta_id_actual).value_or(logica::Saldo{});
}

std::string _dinero(double cantidad) {
    return formato_dinero(cantidad, app().configuracion_negocio.simbolo);
}

tk::Widget _agregar_selector_cartera(const tk::Widget& parent, const tk::Variable& variable,
                                     std::map<std::string, std::int64_t>& carteras) {
    estilos::crear_label(parent, "Cuenta o cartera",
                         {.tipo = "etiqueta", .fg = COLORES.texto_secundario})
        .pack({"-anchor", "w", "-pady", tk::Obj::lista({0, 4})});
    carteras.clear();
    std::vector<tk::Obj> opciones;
    if (app().cuenta_id_actual) {
        for (const logica::CarteraConSaldo& c : logica::leer_carteras(*app().cuenta_id_actual)) {
            // The same text is what the user sees, what `variable` receives and the key to the
            // wallet id. The option and the map entry must therefore come from one string, or the
            // caller's lookup of the chosen text would find nothing.
            std::string texto = c.nombre + " · " + _dinero(c.saldo);
            opciones.emplace_back(texto);
            carteras[texto] = c.id;
        }
    }
    tk::Widget selector =
        tk::crear(parent, "ttk::combobox",
                  {"-textvariable", variable.nombre(), "-state", "readonly", "-width", 32,
                   "-values", tk::Obj::lista(opciones), "-font", estilos::fuente("cuerpo")});
    selector.pack({"-fill", "x", "-anchor", "w", "-pady", tk::Obj::lista({0, 14})});
    // The first wallet starts out selected. The variable is also set when there are no options, so
    // it does not keep a text from an earlier list whose entry has left the map.
    variable.set(opciones.empty() ? "" : opciones.front().texto());
    return selector;
}

tk::Widget _crear_barra_progreso(const tk::Widget& parent, double porcentaje) {
    tk::Widget pista = tk::crear(parent, "frame", {"-bg", COLORES.bg_card_alt, "-height", 9});
    pista.fijar_tamano();
    // Clamping makes the exact comparison sound: 130 becomes exactly 100.0 and takes the completed
    // colour, while 99.9 is unchanged and keeps the accent colour.
    const char* color =
        std::clamp(porcentaje, 0.0, 100.0) == 100.0 ? COLORES.exito : COLORES.acento;
    tk::Widget relleno = tk::crear(pista, "frame", {"-bg", color, "-bd", 0});
    // The fill is measured in pixels of the track's real width, which is known only after layout,
    // so this runs again whenever the track is resized. It captures by copy because the callbacks
    // run after the function has returned.
    auto ajustar = [pista, relleno, porcentaje] {
        int w = pista.winfo("width");
        // Tk reports a width of 1 for a window that has not been laid out yet. The <Configure>
        // that follows the layout brings the real width.
        if (w <= 1) {
            return;
        }
        int ancho = ancho_relleno(w, porcentaje);
        if (ancho > 0) {
            relleno.place({"-x", 0, "-y", 0, "-relheight", 1, "-width", ancho});
        } else {
            // X has no empty windows: Tk would still paint one pixel.
            relleno.tk().llamar({"place", "forget", relleno.ruta()});
        }
    };
    pista.bind("<Configure>", [ajustar](const tk::Evento&) { ajustar(); });
    pista.al_quedar_libre(ajustar);
    return pista;
}

void _cambiar_mes(long long cantidad, const std::function<void()>& comando) {
    // The month changes before `comando` runs, because the redraw reads `mes_vista`, for instance
    // for the caption in _selector_mes.
    app().mes_vista = _desplazar_mes(app().mes_vista, cantidad);
    comando();
}

void _ir_a_mes_actual(const std::function<void()>& comando) {
    app().mes_vista = primer_dia_mes_actual();
    comando();
}

// Each button keeps its own copy of `comando`, since it is pressed long after this function
// returns. The caption is plain text fixed when the row is built, so `comando` has to build the
// row again for the new month to show.
void _selector_mes(const tk::Widget& parent, std::function<void()> comando) {
    tk::Widget fila = tk::crear(parent, "frame", {"-bg", estilos::fondo(parent)});
    fila.pack({"-fill", "x", "-pady", tk::Obj::lista({0, 14})});
    boton_mes(fila, "‹", "secundario", 4, [comando] {
        _cambiar_mes(-1, comando);
    }).pack({"-side", "left"});
    estilos::crear_label(fila, _texto_mes(app().mes_vista), {.tipo = "subtitulo"})
        .pack({"-side", "left", "-padx", 12});
    boton_mes(fila, "›", "secundario", 4, [comando] {
        _cambiar_mes(1, comando);
    }).pack({"-side", "left"});
    boton_mes(fila, "Este mes", "fantasma", 10, [comando] {
        _ir_a_mes_actual(comando);
    }).pack({"-side", "left", "-padx", tk::Obj::lista({10, 0})});
}

FilaMovimiento fila_movimiento(const logica::Movimiento& m,
                               const std::map<std::int64_t, std::string>& carteras) {
    bool transferencia = m.tipo == "transferencia";
    // A transfer names both ends, as in "Banco → Ahorro", and an end that cannot be found reads
    // "Cuenta". Other kinds have one wallet, and without a name for it they read "Efectivo".
    std::string cartera = transferencia
                              ? nombre_cartera(carteras, m.cartera_id, "Cuenta") + " → " +
                                    nombre_cartera(carteras, m.cartera_destino_id, "Cuenta")
                              : nombre_cartera(carteras, m.cartera_id, "Efectivo");
    // The tag is limited to the three that _crear_tabla colours. An unknown kind takes the
    // "egreso" colour, while its cell still shows the kind's own text.
    std::string etiqueta =
        (m.tipo == "ingreso" || m.tipo == "egreso" || transferencia) ? m.tipo : "egreso";
    // The cells follow the order of COLUMNAS; moving a column there needs the same move here, or
    // values would appear under the wrong heading.
    return {{m.nombre, _dinero(m.cantidad), transferencia ? "Transferencia" : capitalizar(m.tipo),
             cartera, m.comentario, _fecha_legible(m.fecha, true), std::to_string(m.id)},
            etiqueta};
}

tk::Widget _crear_tabla(const tk::Widget& parent,
                        const std::optional<std::vector<logica::Movimiento>>& datos, int filas) {
    std::vector<ColumnaTabla> columnas(COLUMNAS.begin(), COLUMNAS.end());
    TablaAjustada t = crear_tabla_ajustada(parent, columnas, filas);
    t.contenedor.pack({"-fill", "both", "-expand", 1});
    const tk::Widget& tabla = t.tabla;
    tabla.llamar({"tag", "configure", "ingreso", "-foreground", COLORES.exito});
    tabla.llamar({"tag", "configure", "egreso", "-foreground", COLORES.peligro});
    tabla.llamar({"tag", "configure", "transferencia", "-foreground", COLORES.acento});
    // Missing and empty differ: an empty vector gives an empty table, as for a search without
    // results, while no value at all loads the account's first page.
    if (datos) {
        _insertar_filas_tabla(tabla, *datos);
    } else if (app().cuenta_id_actual) {
        _insertar_filas_tabla(tabla,
                              logica::leer_movimientos(*app().cuenta_id_actual, LIMITE_TABLA));
    }
    return tabla;
}

// Appends after the rows already present and clears nothing, which is what lets the paging button
// reuse it. The wallet names are read once per batch, not once per row.
void _insertar_filas_tabla(const tk::Widget& tabla, const std::vector<logica::Movimiento>& datos) {
    std::map<std::int64_t, std::string> carteras;
    if (app().cuenta_id_actual) {
        carteras = logica::leer_nombres_carteras(*app().cuenta_id_actual);
    }
    for (const logica::Movimiento& m : datos) {
        FilaMovimiento fila = fila_movimiento(m, carteras);
        agregar_fila(tabla, fila.celdas, {fila.etiqueta});
    }
}

void cargar_tabla_en(const tk::Widget& parent, int filas) {
    tk::Widget tabla = _crear_tabla(parent, std::nullopt, filas);
    // A full first page is the only sign that more may follow. If the account has exactly
    // LIMITE_TABLA movements the button still appears, and its first press finds an empty page and
    // removes it.
    if (tabla.llamar({"children", ""}).elementos().size() != LIMITE_TABLA) {
        return;
    }
    // Shared so that the count of rows already loaded survives from one press to the next; the
    // command holds a copy of the pointer, not of the number.
    auto desplazamiento = std::make_shared<long long>(LIMITE_TABLA);
    // The handle exists before the button because the command captures it and needs it to destroy
    // the button. It is filled by the assignment below, before any press can happen.
    auto boton = std::make_shared<tk::Widget>();
    *boton =
        estilos::crear_boton(parent, "Cargar más movimientos",
                             {.comando =
                                  [tabla, desplazamiento, boton] {
                                      if (!app().cuenta_id_actual) {
                                          return;
                                      }
                                      auto pagina = logica::leer_movimientos(
                                          *app().cuenta_id_actual, LIMITE_TABLA, *desplazamiento);
                                      _insertar_filas_tabla(tabla, pagina);
                                      *desplazamiento += static_cast<long long>(pagina.size());
                                      // A short page is the last one. With a limit of 100 and 240
                                      // movements, the first press loads 100 from offset 100, the
                                      // second loads 40 from offset 200, and the button goes away.
                                      if (pagina.size() < static_cast<std::size_t>(LIMITE_TABLA)) {
                                          boton->destruir();
                                      }
                                  },
                              .tipo = "secundario",
                              .ancho = 24});
    boton->pack({"-anchor", "w", "-pady", tk::Obj::lista({8, 0})});
}

}  // namespace app
