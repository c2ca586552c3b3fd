#pragma once
// Tables that never cut a figure without a sign. A column of figures (amounts, dates, kinds,
// ids) widens until every value and its heading show whole; names and comments share the spare
// width and, when it runs short, show a cut value ending in "…", whole in a tooltip under the
// pointer. When the columns need more than the table's width, a horizontal scrollbar appears.

#include <optional>
#include <string>
#include <vector>

#include "tk/obj.hpp"
#include "tk/widget.hpp"

namespace app {

struct ColumnaTabla {
    const char* id;
    const char* encabezado;
    int ancho;              // the width asked for, in pixels
    bool flexible = false;  // a name or comment: may be cut short with "…"
    const char* ancla = "w";
};

// Below this, a flexible column stops giving width up and the table scrolls sideways.
inline constexpr int MINIMO_COLUMNA_FLEXIBLE = 60;

// Widths for columns that need `anchos` pixels (a figure column what shows its values whole, a
// flexible one what it asks) in a table `disponible` wide. Spare width goes to the flexible
// columns in their measure; a narrow table takes width from them alone, down to
// MINIMO_COLUMNA_FLEXIBLE a column on average, and past that the columns are wider than the
// table, which then scrolls sideways. `minimos`, when given, are the flexible columns' own
// least widths (their headings whole) in place of that average. No layout yet (0): the widths
// asked.
std::vector<int> repartir_anchos(const std::vector<int>& anchos, const std::vector<bool>& flexibles,
                                 int disponible, const std::vector<int>& minimos = {});

struct TablaAjustada {
    tk::Widget contenedor;  // not placed: holds the table and its scrollbars
    tk::Widget tabla;
};

// A table in `parent` showing headings only, `filas` rows high (0: Tk's own default), with a
// vertical scrollbar and the horizontal one that shows only when needed.
TablaAjustada crear_tabla_ajustada(const tk::Widget& parent,
                                   const std::vector<ColumnaTabla>& columnas, int filas = 0);

// Appends a row of `celdas`, one for each column given at creation (shown or not), with the
// colour tags `etiquetas`; `id` names the item when given, and a row of that id already there
// takes the new values in its place. Answers the item's id.
std::string agregar_fila(const tk::Widget& tabla, const std::vector<std::string>& celdas,
                         const std::vector<std::string>& etiquetas = {},
                         const std::optional<std::string>& id = std::nullopt);

// Shows the columns `ids`, in that order, and lays them out again: the others keep their
// values, hidden.
void mostrar_columnas(const tk::Widget& tabla, const std::vector<std::string>& ids);

// The whole value of a cell, as given to agregar_fila.
std::string valor_completo(const tk::Widget& tabla, const std::string& item,
                           const std::string& columna);

// The longest start of `texto` that, followed by "…", fits in `ancho` pixels of `fuente`, whole
// characters only; `texto` itself when it fits.
std::string recortar_a(tk::Interprete& tk, const tk::Obj& fuente, const std::string& texto,
                       int ancho);

}  // namespace app
