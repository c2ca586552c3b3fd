#include <cmath>
#include <cstdlib>
#include <memory>

#include "conexion/configuracion.hpp"
#include "plataforma/archivos.hpp"
#include "tk/dialogos.hpp"
#include "tk/widget.hpp"

namespace tk {
namespace {

Obj tipos_tk(const std::vector<TipoArchivo>& tipos) {
    std::vector<Obj> lista;
    for (const TipoArchivo& t : tipos) {
        std::vector<Obj> patrones(t.patrones.begin(), t.patrones.end());
        lista.push_back(Obj::lista({t.descripcion, Obj::lista(patrones)}));
    }
    return Obj::lista(lista);
}

std::optional<std::filesystem::path> ruta_elegida(const Obj& respuesta) {
    std::string texto = respuesta.texto();
    if (texto.empty()) {
        return std::nullopt;
    }
    return plataforma::ruta_utf8(texto);
}

// Tk's boxes ask for the focus with a plain `focus`, which a window manager (or none) may not
// honour for a window that has just appeared: the keys then went to the main window, so that a
// box took no typing and Escape did nothing until clicked. Once `ventana` shows and has named
// the widget it means to focus, that widget takes the keyboard by force. A file dialog built for
// the first time shows before it names its field: forced then, the keyboard stayed on the
// dialog's own window, which takes Escape but no typing. Gives up after about ten seconds (a
// loaded machine may take that long to show it), forcing whatever the box has by then.
void foco_al_mostrarse(Interprete& tk, const std::string& ventana, int intentos = 1000) {
    tk.despues(10, [&tk, ventana, intentos] {
        if (tk.llamar({"winfo", "exists", ventana}).texto() == "1" &&
            tk.llamar({"winfo", "viewable", ventana}).texto() == "1") {
            std::string foco = tk.llamar({"focus", "-lastfor", ventana}).texto();
            if (foco != ventana || intentos == 0) {
                tk.llamar({"focus", "-force", foco});
                return;
            }
        }
        if (intentos > 0) {
            foco_al_mostrarse(tk, ventana, intentos - 1);
        }
    });
}

// Where Tk builds its message box and its file dialogs over the main window.
constexpr const char* CAJA_TK = ".__tk__messagebox";
constexpr const char* DIALOGO_ARCHIVO_TK = ".__tk_filedialog";

}  // namespace

std::optional<double> leer_numero(const std::string& texto, bool entero) {
    if (entero) {
        auto n = conexion::leer_entero(texto);
        return n ? std::optional<double>(static_cast<double>(*n)) : std::nullopt;
    }
    const char* inicio = texto.c_str();
    char* fin = nullptr;
    double valor = std::strtod(inicio, &fin);
    if (fin == inicio) {
        return std::nullopt;
    }
    while (*fin == ' ' || *fin == '\t') {
        ++fin;
    }
    if (*fin != '\0' || !std::isfinite(valor)) {
        return std::nullopt;
    }
    return valor;
}

std::string DialogosTk::caja(const std::string& icono, const std::string& tipo,
                             const std::string& titulo, const std::string& texto) {
    foco_al_mostrarse(tk_, CAJA_TK);
    return tk_
        .llamar({"tk_messageBox", "-parent", ".", "-icon", icono, "-type", tipo, "-title", titulo,
                 "-message", texto})
        .texto();
}

DialogosTk::DialogosTk(Interprete& tk) : tk_(tk) {
    tk_.llamar({"::msgcat::mclocale", "es"});
}

void DialogosTk::info(const std::string& titulo, const std::string& texto) {
    caja("info", "ok", titulo, texto);
}

void DialogosTk::advertencia(const std::string& titulo, const std::string& texto) {
    caja("warning", "ok", titulo, texto);
}

void DialogosTk::error(const std::string& titulo, const std::string& texto) {
    caja("error", "ok", titulo, texto);
}

bool DialogosTk::si_no(const std::string& titulo, const std::string& texto) {
    return caja("question", "yesno", titulo, texto) == "yes";
}

std::optional<std::string> DialogosTk::pedir_texto(const std::string& titulo,
                                                   const std::string& texto,
                                                   const std::string& inicial) {
    Widget raiz_ = raiz(tk_);
    Widget ventana = crear(raiz_, "toplevel", {"-padx", 16, "-pady", 14});
    tk_.llamar({"wm", "title", ventana.ruta(), titulo});
    tk_.llamar({"wm", "transient", ventana.ruta(), "."});
    tk_.llamar({"wm", "resizable", ventana.ruta(), 0, 0});
    crear(ventana, "ttk::label", {"-text", texto, "-justify", "left"})
        .pack({"-anchor", "w", "-pady", Obj::lista({0, 8})});
    Widget entrada = crear(ventana, "ttk::entry", {"-width", 36});
    entrada.llamar({"insert", 0, inicial});
    entrada.pack({"-fill", "x"});
    Widget botones = crear(ventana, "ttk::frame");
    botones.pack({"-anchor", "e", "-pady", Obj::lista({12, 0})});

    // Shared with the callbacks, which may outlive this frame only as long as the window does.
    auto estado = std::make_shared<std::optional<std::string>>();
    auto terminado = std::make_shared<bool>(false);
    auto aceptar = [estado, terminado, entrada] {
        *estado = entrada.llamar({"get"}).texto();
        *terminado = true;
    };
    auto cancelar = [terminado] { *terminado = true; };
    crear(botones, "ttk::button", {"-text", "Aceptar", "-command", ventana.comando(aceptar)})
        .pack({"-side", "left", "-padx", 4});
    crear(botones, "ttk::button", {"-text", "Cancelar", "-command", ventana.comando(cancelar)})
        .pack({"-side", "left"});
    ventana.bind("<Return>", [aceptar](const Evento&) { aceptar(); });
    ventana.bind("<Escape>", [cancelar](const Evento&) { cancelar(); });
    tk_.llamar({"wm", "protocol", ventana.ruta(), "WM_DELETE_WINDOW", ventana.comando(cancelar)});

    tk_.llamar({"focus", entrada.ruta()});
    foco_al_mostrarse(tk_, ventana.ruta());
    try {
        tk_.llamar({"grab", "set", ventana.ruta()});
    } catch (const Error&) {
        // Not yet viewable: the dialog is still modal in practice (transient, focused).
    }
    while (!*terminado && ventana.existe()) {
        tk_.un_evento(true);
    }
    if (ventana.existe()) {
        ventana.destruir();
    }
    return *estado;
}

std::optional<double> DialogosTk::pedir_numero(const std::string& titulo, const std::string& texto,
                                               bool entero) {
    std::string inicial;
    while (auto escrito = pedir_texto(titulo, texto, inicial)) {
        if (auto numero = leer_numero(*escrito, entero)) {
            return numero;
        }
        error("Valor no valido",
              entero ? "Escribe un numero entero." : "Escribe un numero, por ejemplo 12.5.");
        inicial = *escrito;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> DialogosTk::abrir_archivo(
    const std::string& titulo, const std::vector<TipoArchivo>& tipos) {
    foco_al_mostrarse(tk_, DIALOGO_ARCHIVO_TK);
    return ruta_elegida(tk_.llamar(
        {"tk_getOpenFile", "-parent", ".", "-title", titulo, "-filetypes", tipos_tk(tipos)}));
}

std::vector<std::filesystem::path> DialogosTk::abrir_archivos(
    const std::string& titulo, const std::vector<TipoArchivo>& tipos) {
    // The answer is a Tcl list of paths (empty when cancelled): a path with blanks is one element.
    std::vector<std::filesystem::path> rutas;
    foco_al_mostrarse(tk_, DIALOGO_ARCHIVO_TK);
    for (const Obj& ruta : tk_.llamar({"tk_getOpenFile", "-parent", ".", "-title", titulo,
                                       "-filetypes", tipos_tk(tipos), "-multiple", 1})
                               .elementos()) {
        rutas.push_back(plataforma::ruta_utf8(ruta.texto()));
    }
    return rutas;
}

std::optional<std::filesystem::path> DialogosTk::guardar_archivo(
    const std::string& titulo, const std::vector<TipoArchivo>& tipos, const std::string& extension,
    const std::string& nombre_inicial) {
    foco_al_mostrarse(tk_, DIALOGO_ARCHIVO_TK);
    return ruta_elegida(tk_.llamar({"tk_getSaveFile", "-parent", ".", "-title", titulo,
                                    "-filetypes", tipos_tk(tipos), "-defaultextension", extension,
                                    "-initialfile", nombre_inicial}));
}

}  // namespace tk
