/*
 * Wraps Tk widgets into the small form pieces that several screens share. Eleccion keeps a list of
 * row ids beside the combobox's options and translates between the two by position, while the
 * remaining functions keep no state and work directly on the widgets they are given.
 */
#include "app/piezas_planes.hpp"

#include "estilos/estilos.hpp"

namespace app {

TarjetaInterior crear_tarjeta(const tk::Widget& parent, int padx, int pady) {
    tk::Widget card = estilos::crear_card(parent);
    tk::Widget interior = tk::crear(card, "frame", {"-bg", estilos::fondo(card)});
    interior.pack({"-fill", "both", "-expand", 1, "-padx", padx, "-pady", pady});
    return {card, interior};
}

namespace {

tk::Widget crear_lista(const tk::Widget& parent, int ancho) {
    return tk::crear(parent, "ttk::combobox",
                     {"-state", "readonly", "-width", ancho, "-font", estilos::fuente("cuerpo")});
}

// One list element per text, so that a text with blanks stays a single option.
tk::Obj lista_textos(const std::vector<std::string>& textos) {
    return tk::Obj::lista(std::vector<tk::Obj>(textos.begin(), textos.end()));
}

}  // namespace

Eleccion::Eleccion(const tk::Widget& parent, int ancho) : lista_(crear_lista(parent, ancho)) {}

// ids[i] is the row behind textos[i]: both vectors need the same order and length.
void Eleccion::opciones(const std::vector<std::string>& textos,
                        const std::vector<std::int64_t>& ids) {
    ids_ = ids;
    lista_.configurar({"-values", lista_textos(textos)});
}

// With ids {7, 9}, position 1 gives 9; a text that is no option gives position -1 and so no value.
std::optional<std::int64_t> Eleccion::elegido() const {
    // The combobox remembers the position chosen from its list while the shown text is still
    // that option's, and otherwise looks the text up among the options.
    long long indice = std::stoll(lista_.llamar({"current"}).texto());
    if (indice < 0 || static_cast<std::size_t>(indice) >= ids_.size()) {
        return std::nullopt;
    }
    return ids_[static_cast<std::size_t>(indice)];
}

// Selects by position, not by text: if rows 7 and 9 both read "Casa", asking for 9 sets position 1
// and elegido returns 9.
bool Eleccion::elegir(std::int64_t id) const {
    for (std::size_t i = 0; i < ids_.size(); ++i) {
        if (ids_[i] == id) {
            lista_.llamar({"current", static_cast<std::int64_t>(i)});
            return true;
        }
    }
    return false;
}

void Eleccion::mostrar(const std::string& texto) const {
    lista_.llamar({"set", texto});
}

std::string Eleccion::texto() const {
    return lista_.llamar({"get"}).texto();
}

tk::Widget crear_lista_fija(const tk::Widget& parent, const std::vector<std::string>& textos,
                            int ancho, const std::string& inicial) {
    tk::Widget lista = crear_lista(parent, ancho);
    lista.configurar({"-values", lista_textos(textos)});
    lista.llamar({"set", inicial});
    return lista;
}

// Relies on the label being the container's first child; the container must not be empty.
int ancho_etiqueta(const estilos::CampoFormulario& campo) {
    return campo.contenedor.hijos().front().winfo("reqwidth");
}

int ancho_minimo_lista(const tk::Widget& lista, const std::string& texto) {
    // A themed list asks for its width in "0"s of its font, plus its arrow and padding.
    tk::Interprete& tk = lista.tk();
    tk::Obj fuente(lista.cget("-font"));
    auto medir = [&](const std::string& t) {
        return std::stoi(tk.llamar({"font", "measure", fuente, t}).texto());
    };
    // For a list 200 pixels wide, set to 20 characters of 8 pixels, 200 - 160 = 40 go to arrow and
    // padding; a text of 90 pixels then needs 130.
    int resto = lista.winfo("reqwidth") - std::stoi(lista.cget("-width")) * medir("0");
    return medir(texto) + resto;
}

// The keypad's Enter is a separate key to Tk, hence two bindings. Each holds its own copy of
// `accion`.
void intro_ejecuta(const std::vector<tk::Widget>& campos, const std::function<void()>& accion) {
    for (const tk::Widget& campo : campos) {
        campo.bind("<Return>", [accion](const tk::Evento&) { accion(); });
        campo.bind("<KP_Enter>", [accion](const tk::Evento&) { accion(); });
    }
}

std::string texto_entrada(const tk::Widget& entrada) {
    return entrada.llamar({"get"}).texto();
}

void poner_texto(const tk::Widget& entrada, const std::string& texto) {
    // Without this the new text would land in front of the old one.
    entrada.llamar({"delete", 0, "end"});
    entrada.llamar({"insert", 0, texto});
}

}  // namespace app
