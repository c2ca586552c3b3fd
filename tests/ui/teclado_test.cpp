// The keyboard alone: where the focus goes, what Tab visits, and how a focused control shows
// and is pressed.
#include "app/auth.hpp"
#include "app/categorias.hpp"
#include "app/cuentas_carteras.hpp"
#include "app/editar.hpp"
#include "app/estado.hpp"
#include "app/foco.hpp"
#include "app/historial.hpp"
#include "app/pantallas.hpp"
#include "app/shell.hpp"
#include "estilos/estilos.hpp"
#include "logica/movimientos.hpp"
#include "ui/interfaz.hpp"
#include "ui/libro.hpp"

namespace prueba {
namespace {

using app::app;
using estilos::COLORES;

class Teclado : public Interfaz {
  protected:
    // The widget that has the focus, or will have it when the window is active.
    std::string foco() { return tk().llamar({"focus", "-lastfor", "."}).texto(); }
    // What Tab visits from `desde` until it comes back, described by text or by field index.
    std::vector<std::string> recorrido_tab(const std::string& desde) {
        std::vector<std::string> visitados;
        std::string actual = desde;
        do {
            visitados.push_back(describir(actual));
            actual = tk().llamar({"tk_focusNext", actual}).texto();
        } while (actual != desde && visitados.size() < 60);
        return visitados;
    }
    std::string describir(const std::string& ruta) {
        const auto& campos = app().auth.campos;
        for (std::size_t i = 0; i < campos.size(); ++i) {
            if (campos[i].ruta() == ruta) {
                return "campo " + std::to_string(i);
            }
        }
        try {
            return tk().llamar({ruta, "cget", "-text"}).texto();
        } catch (const tk::Error&) {
            return tk().llamar({"winfo", "class", ruta}).texto();
        }
    }
    tk::Widget boton(const std::string& texto_boton) {
        return buscar_texto(app().root, texto_boton, "Button");
    }
};

TEST_F(Teclado, CadaFormularioDaElFocoASuPrimerCampo) {
    EXPECT_EQ(foco(), campo(0).ruta()) << "al arrancar";
    struct Paso {
        const char* pulsar;
        bool enlace;
        std::size_t campos;
    };
    for (const Paso& p : std::initializer_list<Paso>{{" Registrate", true, 3},
                                                     {" Inicia sesion", true, 2},
                                                     {"Modo administrador", false, 3},
                                                     {"Volver al login", false, 2}}) {
        p.enlace ? pulsar_enlace(p.pulsar) : pulsar(p.pulsar);
        ASSERT_EQ(app().auth.campos.size(), p.campos) << p.pulsar;
        EXPECT_EQ(foco(), campo(0).ruta()) << p.pulsar;
    }
}

TEST_F(Teclado, TabRecorreCadaFormularioSinPararEnLoQueNoSeUsa) {
    EXPECT_EQ(recorrido_tab(campo(0).ruta()),
              (std::vector<std::string>{"campo 0", "campo 1", "Iniciar sesion", " Registrate",
                                        "Modo administrador"}));
    pulsar_enlace(" Registrate");
    EXPECT_EQ(recorrido_tab(campo(0).ruta()),
              (std::vector<std::string>{"campo 0", "campo 1", "campo 2", "Registrarse",
                                        " Inicia sesion"}));
    pulsar_enlace(" Inicia sesion");
    pulsar("Modo administrador");
    EXPECT_EQ(recorrido_tab(campo(0).ruta()),
              (std::vector<std::string>{"campo 0", "campo 1", "campo 2", "Restablecer contrasena",
                                        "Volver al login", "Info"}));
}

TEST_F(Teclado, IntroEnUnBotonOEnlaceEnfocadoLoPulsaYNoEnviaElFormulario) {
    nueva_cuenta("ana");
    // Return on the link leads to registration; the sign-in form is not submitted.
    despachar(buscar_texto(app().root, " Registrate", "Label"), "<Key-Return>");
    ASSERT_EQ(app().auth.campos.size(), 3u);
    EXPECT_TRUE(dialogos_->mostrados.empty());
    // Space on the link back, then Return on "Modo administrador".
    despachar(buscar_texto(app().root, " Inicia sesion", "Label"), "<Key-space>");
    ASSERT_EQ(app().auth.campos.size(), 2u);
    EXPECT_EQ(texto(app().auth.alerta), "");
    despachar(boton("Modo administrador"), "<Key-Return>");
    EXPECT_TRUE(boton("Volver al login").valido());
    EXPECT_TRUE(dialogos_->mostrados.empty());
    // Return in a field still submits the form on screen.
    despachar(boton("Volver al login"), "<Key-Return>");
    intro_en(campo(0));
    EXPECT_EQ(texto(app().auth.alerta), "Cuenta no existente o credenciales incorrectas");
}

TEST_F(Teclado, ElFocoSeVeConUnAnilloDeAcento) {
    tk::Widget card = estilos::crear_card(app().root);
    for (const char* tipo : {"primario", "fantasma"}) {
        tk::Widget b = estilos::crear_boton(card, "x", {.tipo = tipo});
        EXPECT_EQ(b.cget("-highlightthickness"), "2");
        EXPECT_EQ(b.cget("-highlightcolor"), COLORES.acento);
        // Without the focus the ring is the colour of what the button sits on.
        EXPECT_EQ(b.cget("-highlightbackground"), COLORES.bg_card);
        std::string normal = b.cget("-bg");
        std::string hover = b.cget("-activebackground");
        despachar(b, "<FocusIn>");
        EXPECT_EQ(b.cget("-bg"), hover) << tipo;
        despachar(b, "<Enter>");
        despachar(b, "<Leave>");
        EXPECT_EQ(b.cget("-bg"), hover) << "still focused: " << tipo;
        despachar(b, "<FocusOut>");
        EXPECT_EQ(b.cget("-bg"), normal) << tipo;
    }
    tk::Widget enlace = buscar_texto(app().root, " Registrate", "Label");
    EXPECT_EQ(enlace.cget("-highlightcolor"), COLORES.acento);
    EXPECT_EQ(enlace.cget("-highlightbackground"), COLORES.bg_card);

    nueva_cuenta("ana");
    entrar("ana");
    for (const tk::Widget& entrada : app().shell.NAV_BUTTONS) {
        EXPECT_EQ(entrada.cget("-highlightthickness"), "2");
        EXPECT_EQ(entrada.cget("-highlightcolor"), COLORES.acento);
        EXPECT_EQ(entrada.cget("-highlightbackground"), COLORES.bg_sidebar);
    }
}

TEST_F(Teclado, TabRecorreLaBarraLateralSusDosBotonesYLuegoLaPantalla) {
    nueva_cuenta("ana");
    entrar("ana");
    app::limpiar_frame();
    tk::Widget campo_pantalla = tk::crear(app().shell.frame, "entry");
    campo_pantalla.pack();
    tk::crear(app().shell.frame, "button", {"-text", "Guardar"}).pack();
    procesar();
    std::vector<std::string> esperado;
    for (const tk::Widget& entrada : app().shell.NAV_BUTTONS) {
        esperado.push_back(entrada.cget("-text"));
    }
    // The screen's field reads as its empty text variable.
    esperado.insert(esperado.end(), {"Eliminar registro", "Cerrar sesión", "", "Guardar"});
    EXPECT_EQ(recorrido_tab(app().shell.NAV_BUTTONS[0].ruta()), esperado);
}

TEST_F(Teclado, UnaPantallaNuevaDaElFocoASuPrimerCampo) {
    nueva_cuenta("ana");
    entrar("ana");
    tk::Widget frame = app().shell.frame;
    // The dashboard has no field: the highlighted entry keeps the keyboard.
    EXPECT_EQ(foco(), app().shell.NAV_BUTTONS[0].ruta());

    // A screen whose first usable field comes after a disabled entry and a read-only one.
    app::limpiar_frame();
    tk::Widget fila = tk::crear(frame, "frame");
    fila.pack();
    tk::crear(fila, "entry", {"-state", "disabled"}).pack();
    tk::crear(fila, "entry", {"-state", "readonly"}).pack();
    tk::crear(frame, "button", {"-text", "Guardar"}).pack();
    tk::Widget selector = tk::crear(frame, "ttk::combobox", {"-state", "readonly"});
    selector.pack();
    tk::crear(frame, "entry").pack();
    procesar();
    EXPECT_EQ(foco(), selector.ruta());

    EXPECT_TRUE(app::foco_dentro_de(frame));
    EXPECT_FALSE(app::enfocar_primer_campo(app().shell.sidebar));
}

// The ledger's forms with the keyboard alone: Return in a field does what the form's button does.
class IntroEnLosFormularios : public Libro {};

TEST_F(IntroEnLosFormularios, IntroEnUnCampoEnviaSuFormulario) {
    insertar_movimientos(cuenta_, 2);
    const std::string id_primero = std::to_string(contar("SELECT MIN(id) FROM movimientos"));
    const std::string id_segundo = std::to_string(contar("SELECT MAX(id) FROM movimientos"));

    // The history's search.
    app::historial();
    procesar();
    escribir(entrada("Buscar movimiento"), "mov 1");
    intro_en(entrada("Buscar movimiento"));
    procesar();
    EXPECT_EQ(columna(primero("Treeview"), "nombre"), std::vector<std::string>{"mov 1"});

    // Loading a movement, then saving it, from the fields of the editing screen.
    app::ventanaEditarMovimientos();
    procesar();
    escribir(entrada("Id del movimiento"), id_segundo);
    intro_en(entrada("Id del movimiento"));
    EXPECT_TRUE(muestra("Movimiento cargado"));
    elegir_fila(primero("Listbox"), 0);
    escribir(entrada("Cantidad"), "7,25");
    escribir(entrada("Comentario"), "tarde");
    intro_en(entrada("Comentario"));
    EXPECT_EQ(logica::leer_un_movimiento(std::stoll(id_segundo), cuenta_).at(0).cantidad, 7.25);

    // Forms whose answer shows in the database: the field where Return is pressed goes last.
    // The deletion asks first.
    dialogos_->respuestas_si_no = {true};
    struct Caso {
        void (*abrir)();
        std::vector<std::pair<std::string, std::string>> campos;
        std::string sql;
    };
    for (const Caso& c : std::initializer_list<Caso>{
             {app::eliminar_registro,
              {{"Id del registro a eliminar", id_primero}},
              "SELECT COUNT(*) = 0 FROM movimientos WHERE id = " + id_primero},
             {app::agregar_categoria,
              {{"Nombre de la categoría", "Mascotas"}},
              "SELECT COUNT(*) FROM categorias WHERE nombre = 'Mascotas'"},
             {app::cuentas_carteras,
              {{"Nombre (por ejemplo: Banco)", "Banco"}},
              "SELECT COUNT(*) FROM carteras WHERE nombre = 'Banco'"},
             {app::cuentas_carteras,
              {{"Monto", "25,50"}},
              "SELECT COUNT(*) FROM movimientos WHERE tipo = 'transferencia' AND cantidad = 25.5"},
             {app::ventanaEditarCuenta,
              {{"Nombre", "ana maria"}, {"Contrasena", "otra123"}},
              "SELECT COUNT(*) FROM cuenta WHERE nombre = 'ana maria'"},
         }) {
        c.abrir();
        procesar();
        for (const auto& [etiqueta, valor] : c.campos) {
            escribir(entrada(etiqueta), valor);
        }
        intro_en(entrada(c.campos.back().first));
        procesar();
        EXPECT_EQ(contar(c.sql), 1) << c.campos.back().first << ": " << dialogos_->ultimo().texto;
    }
}

}  // namespace
}  // namespace prueba
