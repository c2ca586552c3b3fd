/*
 * Signs in an account and then reads and drives the screens through the live widget tree. Searches
 * start at the content area, so the sidebar and the top bar never match. Lookups that return a
 * widget record a failure and give back an invalid handle when nothing is found, while the
 * yes-or-no lookup just answers false.
 */
#include "ui/libro.hpp"

#include <functional>

#include "app/tabla.hpp"

namespace prueba {

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be private to this source.
const std::vector<std::string> TEXTOS_HOSTILES = {
    "[exit 1]", "$env(HOME)",   "{ abre",
    "cierra }", "\"comillas\"", "barra \\",
    "a; exit",  "café ñandú 💸", std::string(300, 'x'),
};

void Libro::SetUp() {
    Interfaz::SetUp();
    cuenta_ = nueva_cuenta("ana");
    entrar("ana");
    // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
    // without a signed-in account.
    ASSERT_TRUE(app::app().cuenta_id_actual);
}

const tk::Widget& Libro::contenido() const {
    return app::app().shell.frame;
}

tk::Widget Libro::entrada(const std::string& etiqueta) {
    tk::Widget label = buscar_texto(contenido(), etiqueta, "Label");
    if (!label.valido()) {
        ADD_FAILURE() << "no hay campo \"" << etiqueta << "\"";
        return {};
    }
    // The field is found through its label's parent: the first Entry among the siblings is taken,
    // so a label and its entry must share a container that holds no earlier Entry.
    for (const tk::Widget& hermano : label.padre().hijos()) {
        if (tk().llamar({"winfo", "class", hermano.ruta()}).texto() == "Entry") {
            return hermano;
        }
    }
    ADD_FAILURE() << "el campo \"" << etiqueta << "\" no tiene entrada";
    return {};
}

std::vector<tk::Widget> Libro::de_clase(const std::string& clase) {
    std::vector<tk::Widget> encontrados;
    // A std::function, because the lambda has to call itself. Parents are visited before their
    // children, which gives primero its meaning of first in the tree.
    std::function<void(const tk::Widget&)> recorrer = [&](const tk::Widget& w) {
        if (tk().llamar({"winfo", "class", w.ruta()}).texto() == clase) {
            encontrados.push_back(w);
        }
        for (const tk::Widget& hijo : w.hijos()) {
            recorrer(hijo);
        }
    };
    recorrer(contenido());
    return encontrados;
}

tk::Widget Libro::primero(const std::string& clase) {
    std::vector<tk::Widget> todos = de_clase(clase);
    if (todos.empty()) {
        ADD_FAILURE() << "no hay " << clase;
        return {};
    }
    return todos.front();
}

void Libro::pulsar_en(const std::string& texto_boton) {
    // Unlike pulsar, this ignores buttons outside the content area that show the same text.
    tk::Widget boton = buscar_texto(contenido(), texto_boton, "Button");
    ASSERT_TRUE(boton.valido()) << "no hay boton \"" << texto_boton << "\"";
    boton.llamar({"invoke"});
    procesar();
}

bool Libro::muestra(const std::string& texto_buscado) {
    return buscar_texto(contenido(), texto_buscado, "Label").valido();
}

std::vector<std::string> Libro::columna(const tk::Widget& tabla, const std::string& col) {
    std::vector<std::string> valores;
    // The children of the empty item are the table's top-level rows, in display order; nested rows
    // are not visited.
    for (const tk::Obj& fila : tabla.llamar({"children", ""}).elementos()) {
        valores.push_back(app::valor_completo(tabla, fila.texto(), col));
    }
    return valores;
}

std::vector<std::string> Libro::filas_lista(const tk::Widget& lista) {
    std::vector<std::string> filas;
    for (const tk::Obj& fila : lista.llamar({"get", 0, "end"}).elementos()) {
        filas.push_back(fila.texto());
    }
    return filas;
}

void Libro::elegir_fila(const tk::Widget& lista, int fila) {
    // Clearing first leaves exactly one row selected, even in a list that allows several.
    lista.llamar({"selection", "clear", 0, "end"});
    lista.llamar({"selection", "set", fila});
    // What a click does after changing the selection.
    tk().llamar({"event", "generate", lista.ruta(), "<<ListboxSelect>>"});
    procesar();
}

std::string Libro::enfocado() {
    // The window's own focus: tests that run side by side share one display, and only one of
    // them holds its keyboard focus.
    return tk().llamar({"focus", "-lastfor", "."}).texto();
}

std::int64_t Libro::contar(const std::string& sql, const conexion::Parametros& p) {
    // The query must yield a single integer value, such as a COUNT(*).
    return consultar_uno(sql, p).entero();
}

}  // namespace prueba
