#pragma once
// The visual vocabulary of the interface: one dark palette, one font family in nine sizes, the
// widget factories and the themed-control styles. Screens name palette and font keys, never
// colour values or font descriptions. Factories create and style; they never place.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "graficas/figura.hpp"
#include "tk/recursos.hpp"
#include "tk/widget.hpp"

namespace estilos {

struct Paleta {
    const char* bg_main = "#0F1117";
    const char* bg_sidebar = "#141824";
    const char* bg_card = "#1B1F2B";
    const char* bg_card_alt = "#232838";
    const char* bg_input = "#242938";
    const char* borde = "#2B3145";
    const char* texto_primario = "#F2F4FA";
    const char* texto_secundario = "#8A93A8";
    const char* texto_terciario = "#5C6478";
    const char* acento = "#5B8CFF";
    const char* acento_hover = "#4874E0";
    const char* acento_suave = "#243156";
    const char* exito = "#33C481";
    const char* exito_hover = "#279A66";
    const char* exito_suave = "#173327";
    const char* peligro = "#F0555A";
    const char* peligro_hover = "#D6383E";
    const char* peligro_suave = "#3A2027";
    const char* advertencia = "#F5A623";
    const char* advertencia_suave = "#3A3020";
};
inline constexpr Paleta COLORES{};
// Text on coloured buttons and on selected rows and entries.
inline constexpr const char* BLANCO = "#FFFFFF";

inline constexpr const char* FAMILIA = "Segoe UI";
// The family the interface is drawn in: FAMILIA, unless start-up found the system without it
// and chose the one the program carries.
const std::string& familia();
void fijar_familia(std::string familia);

struct Fuente {
    std::string_view clave;
    int tamano;  // points
    bool negrita;
};
inline constexpr std::array<Fuente, 9> FUENTES = {{
    {"titulo", 22, true},
    {"subtitulo", 14, true},
    {"seccion", 12, true},
    {"cuerpo", 11, false},
    {"cuerpo_bold", 11, true},
    {"etiqueta", 10, false},
    {"boton", 10, true},
    {"pequeno", 9, false},
    {"numero", 26, true},
}};

// FUENTES[tipo]; any other key gives "cuerpo".
const Fuente& datos_fuente(std::string_view tipo);
// The Tk font description of datos_fuente(tipo).
tk::Obj fuente(std::string_view tipo);

// The widget's background colour; bg_card for themed controls, which have none.
std::string fondo(const tk::Widget& widget);

struct OpcionesLabel {
    std::string tipo = "cuerpo";
    std::string fg;                 // "" = texto_primario
    std::optional<std::string> bg;  // none = fondo(parent)
    tk::Argumentos extra;           // further label options, passed through
};
tk::Widget crear_label(const tk::Widget& parent, std::string_view texto,
                       const OpcionesLabel& opciones = {});

// A label placed to fill its row's width wraps its text at that width (less its own inner
// padding) from then on, so that a long text grows downwards instead of being cut at the
// window's narrower sizes.
void ajustar_al_ancho(const tk::Widget& label);

tk::Widget crear_entry(const tk::Widget& parent, int ancho = 28, std::string_view show = "");

// A flat, borderless, hand-pointer button: what every clickable text of the program shares.
// Give the widget made with it the focus ring as well (anillo_foco).
tk::Argumentos opciones_boton_plano();

// Keyboard focus. Tab stops on buttons, navigation entries and links as it does on fields, and
// the one that has the focus shows it with a ring of GROSOR_ANILLO_FOCO pixels in `acento`;
// without the focus the ring takes the colour of what the widget sits on, so it is not seen.
inline constexpr int GROSOR_ANILLO_FOCO = 2;
void anillo_foco(const tk::Widget& widget);

// A link: a label in `pequeno` and `acento` with the hand pointer that Tab stops on; a click,
// or Return or Space while it has the focus, runs `accion`. Not placed.
tk::Widget crear_enlace(const tk::Widget& parent, std::string_view texto,
                        std::function<void()> accion);

// The window-wide part of the keyboard, once per main window: Return presses the focused
// button as Space does (and goes no further, so a form's own Return does not run as well),
// and Tab never stops on the main window itself. aplicar_tema_ttk runs it.
void preparar_teclado(const tk::Widget& root);

struct OpcionesBoton {
    std::function<void()> comando;
    std::string tipo = "primario";
    int ancho = 18;               // characters
    int pady = 9;                 // pixels
    std::optional<tk::Obj> font;  // none = FUENTES "boton"
};
tk::Widget crear_boton(const tk::Widget& parent, std::string_view texto,
                       OpcionesBoton opciones = {});

// With `alto` the card keeps exactly its requested size; without it, it fits its content.
tk::Widget crear_card(const tk::Widget& parent, std::optional<int> ancho = std::nullopt,
                      std::optional<int> alto = std::nullopt,
                      std::optional<std::string> bg = std::nullopt);

struct StatCard {
    tk::Widget card;
    tk::Widget valor;  // the caller changes its text later
};
StatCard crear_stat_card(const tk::Widget& parent, std::string_view titulo, std::string_view valor,
                         std::string_view color_valor = "", int ancho = 200, int alto = 100);

tk::Widget crear_separador(const tk::Widget& parent, std::string_view bg = "");

struct CampoFormulario {
    tk::Widget contenedor;  // not placed; the entry's parent
    tk::Widget entry;
};
CampoFormulario crear_campo_formulario(const tk::Widget& parent, std::string_view etiqueta_texto,
                                       int ancho = 30, std::string_view show = "",
                                       std::optional<std::string> bg = std::nullopt);

tk::Widget crear_badge(const tk::Widget& parent, std::string_view texto,
                       std::string_view tipo = "exito");

tk::Widget crear_alerta(const tk::Widget& parent, std::optional<std::string> bg = std::nullopt);

// The alert wraps its text at 340 pixels, or at the width its container gives it when that is
// less, so that a long message grows the alert downwards and never widens its container.
// A non-empty text shows in a tinted box of its kind; an empty one leaves no visible room.
// The virtual event a non-empty alert sends to its label, so that a scrolling area can bring
// it into view.
// Side room of a table heading's text, at each end.
inline constexpr int ESPACIO_ENCABEZADO = 6;
inline constexpr const char* EVENTO_ALERTA = "<<AlertaMostrada>>";
void set_alerta(const tk::Widget& label, std::string_view texto, std::string_view tipo = "error");

// The slim scrollbar laid over a scrolling column: the thumb alone, without arrows.
inline constexpr const char* ESTILO_BARRA_DELGADA = "Delgada.Vertical.TScrollbar";

// Styles the themed controls (theme "clam"), prepares the keyboard (preparar_teclado) and
// answers the style database, to which screens add named styles of their own.
tk::Estilo aplicar_tema_ttk(const tk::Widget& root);

// The dark chart style, applied to every plot area right after it is made: faces, frame, ticks,
// texts and a faint dashed grid. Texts take the program's font family.
void estilizar_grafica(graficas::Figura& fig, graficas::Ejes& ax);

}  // namespace estilos
