#pragma once
// Helpers every screen shares: validators that show their own error boxes, the money text in
// the configured currency, the month in view and its selector, the wallet selector, the thin
// progress bar and the movement table with its paging button.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/formatos.hpp"
#include "logica/movimientos.hpp"
#include "tk/recursos.hpp"
#include "tk/widget.hpp"

namespace app {

// True when `valor` holds more than blanks; otherwise "Dato inválido" and false.
bool _texto_obligatorio(const std::string& valor, const std::string& etiqueta);
// The whole number above 0 that `valor` holds; otherwise its error box and no value. For ids.
std::optional<long long> _cantidad_positiva(const std::string& valor);
// Money typed in a form, read by the shared rule (logica::leer_monto_escrito): the amount, or
// the error box "Cantidad invalida" with the reason and no value. A text that is no amount
// keeps the entry screens' long-standing message about whole numbers.
std::optional<double> _monto_positivo(const std::string& valor);
// For forms with a message of their own for a missing or non-positive amount: when `valor`
// has more than two decimals or passes the ceiling, shows why in "Cantidad invalida" and
// answers true; otherwise answers false and shows nothing.
bool _avisar_monto_fuera_de_regla(const std::string& valor);
// True for at least 6 characters that fit in 72 bytes; otherwise "Contrasena invalida" and
// false.
bool _contrasena_valida(const std::string& contrasena);

// The signed-in account's balance, expense and income totals; zeros when the query fails.
logica::Saldo _saldo_seguro();
// Money text with the configured currency symbol.
std::string _dinero(double cantidad);

// "Cuenta o cartera" and a read-only selector of the account's active wallets, placed in
// `parent`. `carteras` is refilled with option text -> wallet id.
tk::Widget _agregar_selector_cartera(const tk::Widget& parent, const tk::Variable& variable,
                                     std::map<std::string, std::int64_t>& carteras);

// A track 9 pixels high whose fill shows `porcentaje` (0 to 100); not placed.
tk::Widget _crear_barra_progreso(const tk::Widget& parent, double porcentaje);

// The row "‹  Marzo 2025  ›  Este mes", placed in `parent`; `comando` redraws the screen.
void _selector_mes(const tk::Widget& parent, std::function<void()> comando);
void _cambiar_mes(long long cantidad, const std::function<void()>& comando);
void _ir_a_mes_actual(const std::function<void()>& comando);

// One movement as the table shows it: the seven cells and the colour tag.
struct FilaMovimiento {
    std::vector<std::string> celdas;
    std::string etiqueta;
};
FilaMovimiento fila_movimiento(const logica::Movimiento& m,
                               const std::map<std::int64_t, std::string>& carteras);

// The movement table placed in `parent`, holding `datos`, or without them the first page of the
// signed-in account's movements, `filas` rows high (0: Tk's own ten). Amounts, kinds and dates
// show whole; names, wallets and comments are cut with "…" when the table is narrow (see
// tabla.hpp).
tk::Widget _crear_tabla(const tk::Widget& parent,
                        const std::optional<std::vector<logica::Movimiento>>& datos = std::nullopt,
                        int filas = 0);
void _insertar_filas_tabla(const tk::Widget& tabla, const std::vector<logica::Movimiento>& datos);
// The table with a "Cargar más movimientos" button while more pages may follow.
void cargar_tabla_en(const tk::Widget& parent, int filas = 0);
// Rows of the table that a screen shows above its form: few enough that, at the window's
// smallest size, the form's first field shows under the screen's heading.
inline constexpr int FILAS_TABLA_SOBRE_FORMULARIO = 7;

}  // namespace app
