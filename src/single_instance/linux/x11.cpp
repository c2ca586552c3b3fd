/*
 * Reads window properties through Xlib and hands them back as C++ values that own their data. The
 * typed readers share one raw read, which checks the property's type, and each then checks the
 * item width before interpreting the bytes. The error handler is swapped for as long as an
 * IgnorarErroresX lives, so a window that vanishes midway becomes a failed read instead of ending
 * the process.
 */
#include "single_instance/linux/x11.hpp"

#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>

namespace single_instance::x11 {

namespace {

int no_hacer_nada(Display*, XErrorEvent*) {
    return 0;
}

// Longest property read, in 32-bit units: titles and window lists are far shorter.
constexpr long LARGO_MAXIMO = 1 << 20;

struct Leida {
    Atom tipo = None;
    int formato = 0;
    unsigned long cantidad = 0;
    MemoriaX<unsigned char> datos;
};

std::optional<Leida> leer(Display* pantalla, Window ventana, Atom propiedad, Atom tipo) {
    Leida leida;
    unsigned long sobrante = 0;
    unsigned char* datos = nullptr;
    const int estado =
        XGetWindowProperty(pantalla, ventana, propiedad, 0, LARGO_MAXIMO, False, tipo, &leida.tipo,
                           &leida.formato, &leida.cantidad, &sobrante, &datos);
    // Takes ownership before the checks, so the early return frees the buffer too.
    leida.datos.reset(datos);
    // Success alone is not enough: Xlib also reports it for a missing property, with type None,
    // and for one of another type, with the real type and no items.
    if (estado != Success || leida.tipo == None ||
        (tipo != AnyPropertyType && leida.tipo != tipo)) {
        return std::nullopt;
    }
    return leida;
}

}  // namespace

Pantalla abrir_pantalla() {
    const char* nombre = std::getenv("DISPLAY");
    if (nombre == nullptr || *nombre == '\0') {
        return nullptr;
    }
    return Pantalla(XOpenDisplay(nombre));
}

// The handler is shared by the whole process, so nested objects must end in reverse order for the
// right one to come back.
IgnorarErroresX::IgnorarErroresX() : anterior_(XSetErrorHandler(no_hacer_nada)) {}
IgnorarErroresX::~IgnorarErroresX() {
    XSetErrorHandler(anterior_);
}

std::optional<std::vector<unsigned long>> leer_numeros(Display* pantalla, Window ventana,
                                                       Atom propiedad, Atom tipo) {
    auto leida = leer(pantalla, ventana, propiedad, tipo);
    if (!leida || leida->formato != 32) {
        return std::nullopt;
    }
    // Format 32 comes as an array of C longs, whatever their size.
    const auto* numeros = reinterpret_cast<const unsigned long*>(leida->datos.get());
    return std::vector<unsigned long>(numeros, numeros + leida->cantidad);
}

std::optional<std::string> leer_bytes(Display* pantalla, Window ventana, Atom propiedad,
                                      Atom tipo) {
    auto leida = leer(pantalla, ventana, propiedad, tipo);
    if (!leida || leida->formato != 8) {
        return std::nullopt;
    }
    // In format 8 `cantidad` counts bytes. Passing the length keeps embedded zeros, such as the
    // one between the two strings of WM_CLASS.
    return std::string(reinterpret_cast<const char*>(leida->datos.get()), leida->cantidad);
}

std::string leer_wm_name(Display* pantalla, Window ventana) {
    XTextProperty texto{};
    if (XGetWMName(pantalla, ventana, &texto) == 0) {
        return {};
    }
    const MemoriaX<unsigned char> valor(texto.value);
    char** lista = nullptr;
    int cuantas = 0;
    // Only negative results are errors; a positive one counts characters that could not be
    // converted, and the list is still usable.
    if (Xutf8TextPropertyToTextList(pantalla, &texto, &lista, &cuantas) < Success ||
        lista == nullptr) {
        return {};
    }
    const std::unique_ptr<char*, decltype(&XFreeStringList)> dueno(lista, XFreeStringList);
    return cuantas > 0 ? std::string(lista[0]) : std::string();
}

}  // namespace single_instance::x11
