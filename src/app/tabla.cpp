#include "app/tabla.hpp"

#include <tk.h>

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>

#include "estilos/estilos.hpp"

namespace app {
namespace {

using estilos::COLORES;
using tk::Obj;

// Room a cell or heading keeps around its text.
constexpr int MARGEN_CELDA = 14;
// What the table's frame takes of its width, at each side together.
constexpr int BORDE_TABLA = 4;
// Asks a table to lay its columns out again.
constexpr const char* EVENTO_ANCHOS = "<<AnchosTabla>>";
// The hidden column that keeps a flexible column's whole values.
const std::string PREFIJO_COMPLETO = "completo_";

int medir_en_tk(tk::Interprete& tk, const Obj& fuente, const std::string& texto) {
    return std::stoi(tk.llamar({"font", "measure", fuente, texto}).texto());
}

#if FONDARA_TK_X11
// Under X, Tk measures a text by adding the advance of each of its characters, and waits on a
// round trip to the X server for every measurement (it syncs to catch the font library's
// errors). A table measures each of its cells, and some again to cut them: here each character's
// advance in a font is asked of Tk once, and a text's width is their sum, as Tk adds them.
using Avances = std::unordered_map<std::string, std::unordered_map<std::string, int>>;

Avances& avances(tk::Interprete& tk) {
    constexpr const char* kClave = "fondara_avances";
    Tcl_Interp* interp = tk.crudo();
    auto* guardados = static_cast<Avances*>(Tcl_GetAssocData(interp, kClave, nullptr));
    if (guardados == nullptr) {
        guardados = new Avances;
        // Deleted with the interpreter, whose fonts they describe.
        Tcl_SetAssocData(
            interp, kClave,
            [](ClientData datos, Tcl_Interp*) { delete static_cast<Avances*>(datos); }, guardados);
    }
    return *guardados;
}

// Bytes of the character that starts at `i`: a whole UTF-8 sequence, or one byte where there is
// none (a byte Tcl takes on its own).
std::size_t largo_caracter(const std::string& texto, std::size_t i) {
    auto byte = static_cast<unsigned char>(texto[i]);
    std::size_t largo = byte < 0xC0 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : byte < 0xF8 ? 4 : 1;
    if (i + largo > texto.size()) {
        return 1;
    }
    for (std::size_t j = 1; j < largo; ++j) {
        if ((static_cast<unsigned char>(texto[i + j]) & 0xC0) != 0x80) {
            return 1;
        }
    }
    return largo;
}
#endif

int medir(tk::Interprete& tk, const Obj& fuente, const std::string& texto) {
#if FONDARA_TK_X11
    std::unordered_map<std::string, int>& de_fuente = avances(tk)[fuente.texto()];
    int total = 0;
    for (std::size_t i = 0; i < texto.size();) {
        std::size_t largo = largo_caracter(texto, i);
        std::string caracter = texto.substr(i, largo);
        auto avance = de_fuente.find(caracter);
        if (avance == de_fuente.end()) {
            avance = de_fuente.emplace(caracter, medir_en_tk(tk, fuente, caracter)).first;
        }
        total += avance->second;
        i += largo;
    }
    return total;
#else
    return medir_en_tk(tk, fuente, texto);
#endif
}

int ancho_columna(const tk::Widget& tabla, const std::string& columna) {
    return std::stoi(tabla.llamar({"column", columna, "-width"}).texto());
}

bool es_flexible(const tk::Widget& tabla, const std::string& columna) {
    for (const Obj& c : Obj(tabla.cget("-columns")).elementos()) {
        if (c.texto() == PREFIJO_COMPLETO + columna) {
            return true;
        }
    }
    return false;
}

// What a flexible column shows of `completo` at its present width.
std::string recorte(const tk::Widget& tabla, const std::string& columna,
                    const std::string& completo) {
    return recortar_a(tabla.tk(), estilos::fuente("cuerpo"), completo,
                      std::max(0, ancho_columna(tabla, columna) - MARGEN_CELDA));
}

void recortar_columna(const tk::Widget& tabla, const std::string& columna) {
    for (const Obj& item : tabla.llamar({"children", ""}).elementos()) {
        std::string completo = tabla.llamar({"set", item, PREFIJO_COMPLETO + columna}).texto();
        tabla.llamar({"set", item, columna, recorte(tabla, columna, completo)});
    }
}

// The columns that hold a row's cells, in order: all but the hidden whole values.
std::vector<Obj> columnas_de_celdas(const tk::Widget& tabla) {
    std::vector<Obj> columnas;
    for (const Obj& c : Obj(tabla.cget("-columns")).elementos()) {
        if (!c.texto().starts_with(PREFIJO_COMPLETO)) {
            columnas.push_back(c);
        }
    }
    return columnas;
}

// Gives each column on show its width for the table's present width, and cuts the flexible
// columns' values again where their width changed.
void ajustar(const tk::Widget& tabla, const std::vector<ColumnaTabla>& todas) {
    if (!tabla.existe()) {
        return;
    }
    std::vector<ColumnaTabla> columnas;
    for (const Obj& id : Obj(tabla.cget("-displaycolumns")).elementos()) {
        for (const ColumnaTabla& c : todas) {
            if (id.texto() == c.id) {
                columnas.push_back(c);
            }
        }
    }
    std::vector<int> necesarios;
    std::vector<int> minimos;
    std::vector<bool> flexibles;
    for (const ColumnaTabla& c : columnas) {
        int minimo = std::stoi(tabla.llamar({"column", c.id, "-minwidth"}).texto());
        necesarios.push_back(std::max(c.ancho, minimo));
        minimos.push_back(minimo);
        flexibles.push_back(c.flexible);
    }
    std::vector<int> anchos =
        repartir_anchos(necesarios, flexibles, tabla.winfo("width") - BORDE_TABLA, minimos);
    for (std::size_t i = 0; i < columnas.size(); ++i) {
        if (ancho_columna(tabla, columnas[i].id) == anchos[i]) {
            continue;
        }
        tabla.llamar({"column", columnas[i].id, "-width", anchos[i]});
        if (columnas[i].flexible) {
            recortar_columna(tabla, columnas[i].id);
        }
    }
}

// The whole value of the cell under the pointer, when the cell shows it cut.
std::optional<std::string> texto_oculto(const tk::Widget& tabla, int x, int y) {
    if (tabla.llamar({"identify", "region", x, y}).texto() != "cell") {
        return std::nullopt;
    }
    std::string item = tabla.llamar({"identify", "item", x, y}).texto();
    std::string columna =
        tabla.llamar({"column", tabla.llamar({"identify", "column", x, y}), "-id"}).texto();
    if (item.empty() || !es_flexible(tabla, columna)) {
        return std::nullopt;
    }
    std::string completo = valor_completo(tabla, item, columna);
    if (tabla.llamar({"set", item, columna}).texto() == completo) {
        return std::nullopt;
    }
    return completo;
}

// A small window under the pointer with the whole value of a cut cell.
void ligar_globo(const tk::Widget& tabla) {
    auto globo = std::make_shared<tk::Widget>();
    auto ocultar = [globo] {
        if (globo->valido() && globo->existe()) {
            globo->destruir();
        }
    };
    tabla.bind("<Leave>", [ocultar](const tk::Evento&) { ocultar(); });
    tabla.bind("<Motion>", [tabla, globo, ocultar](const tk::Evento& e) {
        std::optional<std::string> texto = texto_oculto(tabla, e.x, e.y);
        if (!texto) {
            ocultar();
            return;
        }
        tk::Interprete& tk = tabla.tk();
        if (!globo->valido() || !globo->existe()) {
            *globo = tk::crear(tabla, "toplevel", {"-bg", COLORES.borde, "-bd", 0});
            tk.llamar({"wm", "overrideredirect", globo->ruta(), 1});
            estilos::crear_label(
                *globo, "",
                {.bg = COLORES.bg_card_alt,
                 .extra = {"-padx", 8, "-pady", 4, "-wraplength", 480, "-justify", "left"}})
                .pack({"-padx", 1, "-pady", 1});
        }
        tk::Widget etiqueta = globo->hijos().front();
        if (etiqueta.cget("-text") != *texto) {
            etiqueta.configurar({"-text", *texto});
        }
        int x = tabla.winfo("rootx") + e.x + 12;
        int y = tabla.winfo("rooty") + e.y + 18;
        tk.llamar(
            {"wm", "geometry", globo->ruta(), "+" + std::to_string(x) + "+" + std::to_string(y)});
    });
}

// The horizontal scrollbar shows only while the columns are wider than the table.
void ligar_barra_horizontal(const tk::Widget& tabla, const tk::Widget& barra) {
    std::string comando = tabla.tk().registrar_comando(
        [tabla, barra](const tk::Argumentos& a) {
            if (a.size() < 2) {
                return;
            }
            barra.llamar({"set", a[0], a[1]});
            bool todo = std::stod(a[0].texto()) <= 0.0 && std::stod(a[1].texto()) >= 1.0;
            bool puesta = tabla.tk().llamar({"winfo", "manager", barra.ruta()}).texto() == "grid";
            if (todo && puesta) {
                tabla.tk().llamar({"grid", "remove", barra.ruta()});
            } else if (!todo && !puesta) {
                barra.grid({"-row", 1, "-column", 0, "-sticky", "ew"});
            }
        },
        tabla.ruta());
    tabla.configurar({"-xscrollcommand", comando});
}

}  // namespace

std::vector<int> repartir_anchos(const std::vector<int>& anchos, const std::vector<bool>& flexibles,
                                 int disponible, const std::vector<int>& minimos) {
    if (disponible <= 0 || anchos.empty()) {
        return anchos;
    }
    std::vector<int> r = anchos;
    int fijos = 0;
    int variables = 0;
    int suma_minimos = 0;
    std::vector<int> minimo(anchos.size(), 0);
    for (std::size_t i = 0; i < anchos.size(); ++i) {
        if (!flexibles[i]) {
            fijos += anchos[i];
            continue;
        }
        variables += anchos[i];
        minimo[i] = i < minimos.size() ? minimos[i] : 0;
        suma_minimos +=
            i < minimos.size() ? minimos[i] : std::min(anchos[i], MINIMO_COLUMNA_FLEXIBLE);
    }
    // The flexible columns share what the others leave, in their measure; one whose share
    // falls under its own least width keeps that, and the rest share what remains.
    int resto = std::max(disponible - fijos, suma_minimos);
    int medida = variables;
    std::vector<bool> en_su_minimo(anchos.size(), false);
    for (bool cambio = true; cambio;) {
        cambio = false;
        for (std::size_t i = 0; i < anchos.size(); ++i) {
            if (flexibles[i] && !en_su_minimo[i] && medida > 0 &&
                resto * anchos[i] / medida < minimo[i]) {
                en_su_minimo[i] = true;
                r[i] = minimo[i];
                resto -= minimo[i];
                medida -= anchos[i];
                cambio = true;
            }
        }
    }
    std::optional<std::size_t> ultimo;
    int usado = 0;
    for (std::size_t i = 0; i < anchos.size(); ++i) {
        if (flexibles[i] && !en_su_minimo[i]) {
            r[i] = medida > 0 ? std::max(0, resto) * anchos[i] / medida : 0;
            usado += r[i];
            ultimo = i;
        }
    }
    // Rounding leaves a few pixels: to the last column that shares.
    if (ultimo) {
        r[*ultimo] += std::max(0, resto) - usado;
    }
    return r;
}

TablaAjustada crear_tabla_ajustada(const tk::Widget& parent,
                                   const std::vector<ColumnaTabla>& columnas, int filas) {
    tk::Widget contenedor = tk::crear(parent, "frame", {"-bg", estilos::fondo(parent)});
    std::vector<Obj> todas;
    std::vector<Obj> visibles;
    for (const ColumnaTabla& c : columnas) {
        todas.emplace_back(c.id);
        visibles.emplace_back(c.id);
    }
    for (const ColumnaTabla& c : columnas) {
        if (c.flexible) {
            todas.emplace_back(PREFIJO_COMPLETO + c.id);
        }
    }
    tk::Argumentos opciones = {"-columns",           Obj::lista(todas), "-displaycolumns",
                               Obj::lista(visibles), "-show",           "headings"};
    if (filas > 0) {
        opciones.insert(opciones.end(), {"-height", filas});
    }
    tk::Widget tabla = tk::crear(contenedor, "ttk::treeview", opciones);
    tk::Widget vertical =
        tk::crear(contenedor, "ttk::scrollbar",
                  {"-orient", "vertical", "-command", Obj::lista({tabla.ruta(), "yview"}).texto()});
    tk::Widget horizontal = tk::crear(
        contenedor, "ttk::scrollbar",
        {"-orient", "horizontal", "-command", Obj::lista({tabla.ruta(), "xview"}).texto()});
    tabla.configurar({"-yscrollcommand", Obj::lista({vertical.ruta(), "set"}).texto()});
    ligar_barra_horizontal(tabla, horizontal);
    tabla.grid({"-row", 0, "-column", 0, "-sticky", "nsew"});
    vertical.grid({"-row", 0, "-column", 1, "-sticky", "ns"});
    contenedor.tk().llamar({"grid", "columnconfigure", contenedor.ruta(), 0, "-weight", 1});
    contenedor.tk().llamar({"grid", "rowconfigure", contenedor.ruta(), 0, "-weight", 1});

    tk::Interprete& tk = parent.tk();
    Obj negrita = estilos::fuente("cuerpo_bold");
    for (const ColumnaTabla& c : columnas) {
        tabla.llamar({"heading", c.id, "-text", c.encabezado, "-anchor", c.ancla});
        // A heading always shows whole.
        int encabezado =
            medir(tk, negrita, c.encabezado) + 2 * estilos::ESPACIO_ENCABEZADO + MARGEN_CELDA;
        tabla.llamar({"column", c.id, "-width", std::max(c.ancho, encabezado), "-minwidth",
                      c.flexible ? std::max(std::min(c.ancho, MINIMO_COLUMNA_FLEXIBLE), encabezado)
                                 : encabezado,
                      "-anchor", c.ancla, "-stretch", 0});
    }
    for (const char* evento : {"<Configure>", EVENTO_ANCHOS}) {
        tabla.bind(evento, [tabla, columnas](const tk::Evento&) { ajustar(tabla, columnas); });
    }
    ligar_globo(tabla);
    return {contenedor, tabla};
}

std::string agregar_fila(const tk::Widget& tabla, const std::vector<std::string>& celdas,
                         const std::vector<std::string>& etiquetas,
                         const std::optional<std::string>& id) {
    tk::Interprete& tk = tabla.tk();
    std::vector<Obj> columnas = columnas_de_celdas(tabla);
    std::vector<Obj> valores;
    std::vector<Obj> completos;
    bool crecio = false;
    Obj fuente = estilos::fuente("cuerpo");
    for (std::size_t i = 0; i < columnas.size() && i < celdas.size(); ++i) {
        const std::string columna = columnas[i].texto();
        if (es_flexible(tabla, columna)) {
            valores.emplace_back(recorte(tabla, columna, celdas[i]));
            completos.emplace_back(celdas[i]);
            continue;
        }
        valores.emplace_back(celdas[i]);
        int necesario = medir(tk, fuente, celdas[i]) + MARGEN_CELDA;
        if (necesario > std::stoi(tabla.llamar({"column", columna, "-minwidth"}).texto())) {
            tabla.llamar({"column", columna, "-minwidth", necesario});
            crecio = true;
        }
    }
    valores.insert(valores.end(), completos.begin(), completos.end());
    std::vector<Obj> etiquetas_tk(etiquetas.begin(), etiquetas.end());
    std::string item;
    if (id && tabla.llamar({"exists", *id}).texto() == "1") {
        tabla.llamar(
            {"item", *id, "-values", Obj::lista(valores), "-tags", Obj::lista(etiquetas_tk)});
        item = *id;
    } else {
        tk::Argumentos orden = {"insert", "", "end"};
        if (id) {
            orden.insert(orden.end(), {"-id", *id});
        }
        orden.insert(orden.end(),
                     {"-values", Obj::lista(valores), "-tags", Obj::lista(etiquetas_tk)});
        item = tabla.llamar(orden).texto();
    }
    if (crecio) {
        // A wider figure than any before: the columns are laid out again, once.
        tk.llamar({"event", "generate", tabla.ruta(), EVENTO_ANCHOS});
    }
    return item;
}

void mostrar_columnas(const tk::Widget& tabla, const std::vector<std::string>& ids) {
    tabla.configurar({"-displaycolumns", Obj::lista(std::vector<Obj>(ids.begin(), ids.end()))});
    tabla.tk().llamar({"event", "generate", tabla.ruta(), EVENTO_ANCHOS});
}

std::string valor_completo(const tk::Widget& tabla, const std::string& item,
                           const std::string& columna) {
    return tabla
        .llamar({"set", item, es_flexible(tabla, columna) ? PREFIJO_COMPLETO + columna : columna})
        .texto();
}

std::string recortar_a(tk::Interprete& tk, const Obj& fuente, const std::string& texto, int ancho) {
    if (medir(tk, fuente, texto) <= ancho) {
        return texto;
    }
    // Byte offsets where a UTF-8 character begins.
    std::vector<std::size_t> cortes;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if ((static_cast<unsigned char>(texto[i]) & 0xC0) != 0x80) {
            cortes.push_back(i);
        }
    }
    std::size_t bajo = 0;
    std::size_t alto = cortes.size();  // characters kept: the answer lies in [bajo, alto)
    while (alto - bajo > 1) {
        std::size_t medio = (bajo + alto) / 2;
        if (medir(tk, fuente, texto.substr(0, cortes[medio]) + "…") <= ancho) {
            bajo = medio;
        } else {
            alto = medio;
        }
    }
    return texto.substr(0, cortes.size() > bajo ? cortes[bajo] : 0) + "…";
}

}  // namespace app
