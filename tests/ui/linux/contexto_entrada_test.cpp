// The X input method's contexts: what composes an accent typed with a dead key. The windows that
// turn keys into text keep theirs; the others, even those that hold the keyboard, get none.
#include "estilos/estilos.hpp"
#include "ui/interfaz.hpp"

// Xlib and Tk's own window record last: their macros clash with names in the headers above.
#include <tk.h>
#include <tkInt.h>

namespace prueba {
namespace {

using app::app;

TkWindow* ventana(const tk::Widget& w) {
    Tcl_Interp* interp = w.tk().crudo();
    return reinterpret_cast<TkWindow*>(
        Tk_NameToWindow(interp, w.ruta().c_str(), Tk_MainWindow(interp)));
}

TEST_F(Interfaz, SoloLasVentanasQueEscribenTextoTienenContextoDeEntrada) {
    tk::Widget marco = tk::crear(app().root, "frame", {});
    marco.place({"-x", 0, "-y", 0});
    tk::Widget etiqueta = estilos::crear_label(marco, "Concepto");
    tk::Widget entrada = estilos::crear_entry(marco, 10);
    tk::Widget boton = estilos::crear_boton(marco, "Guardar");
    tk::Widget enlace = estilos::crear_enlace(marco, "Ver más", [] {});
    tk::Widget lista = tk::crear(marco, "ttk::combobox", {"-state", "readonly"});
    for (const tk::Widget& w : {etiqueta, entrada, boton, enlace, lista}) {
        w.pack({"-anchor", "w"});
    }
    procesar();
    if (ventana(entrada)->dispPtr->inputMethod == nullptr) {
        GTEST_SKIP() << "la pantalla no tiene metodo de entrada";
    }
    EXPECT_NE(ventana(entrada)->inputContext, nullptr);
    EXPECT_NE(ventana(lista)->inputContext, nullptr);
    // Buttons and keyboard links hold the keyboard but write nothing.
    EXPECT_EQ(ventana(boton)->inputContext, nullptr);
    EXPECT_EQ(ventana(enlace)->inputContext, nullptr);
    EXPECT_EQ(ventana(etiqueta)->inputContext, nullptr);
    EXPECT_EQ(ventana(marco)->inputContext, nullptr);
}

}  // namespace
}  // namespace prueba
