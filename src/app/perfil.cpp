/*
 * Builds the profile screen and runs the actions behind its buttons. The three exports differ only
 * in texts, file type and writer, so each fills an Accion and hands it to exportar_con_dialogo;
 * restoring a backup and changing the settings have dialog sequences of their own. Exports and
 * restore read the signed-in account from the shared state when pressed. After a restore or a
 * settings change, entrarPerfil builds the screen anew, so that its figures are read again.
 */
#include "app/perfil.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/ayudantes.hpp"
#include "app/estado.hpp"
#include "app/fila_fluida.hpp"
#include "app/piezas_planes.hpp"
#include "app/shell.hpp"
#include "estilos/estilos.hpp"
#include "logica/configuracion.hpp"
#include "logica/cuentas.hpp"
#include "logica/reporte_excel.hpp"
#include "logica/reporte_pdf.hpp"
#include "logica/respaldo.hpp"
#include "plataforma/archivos.hpp"

namespace app {
namespace {

using estilos::COLORES;
using tk::Obj;

// Position of the "Perfil" entry in NAVEGACION, counted from 0: the last of the twelve.
constexpr int NAV_PERFIL = 11;
// Includes the side margins: the spacer row inside the card takes 420 - 2 * 22 = 376. That 22 has
// to stay equal to the padx given to crear_tarjeta.
constexpr int ANCHO_TARJETA = 420;

using Exportacion =
    std::function<std::optional<std::string>(std::int64_t, const std::filesystem::path&)>;

// What one export needs. The callers fill it by position, and the three closing texts share a
// type, so swapping two of them would still compile and show the wrong message.
struct Accion {
    const char* titulo_dialogo;
    tk::TipoArchivo tipo;
    const char* extension;
    // An empty optional means that the export failed; the text inside a filled one is not used
    // here.
    Exportacion exportar;
    const char* titulo_exito;
    const char* texto_exito;
    const char* texto_error;
};

// Save dialog, then the export. The user hears of the outcome either way: a failed export
// that showed nothing would pass for a file written.
void exportar_con_dialogo(const Accion& accion) {
    // Without an account there is nothing to export, so no dialog opens.
    if (!app().cuenta_id_actual) {
        return;
    }
    auto ruta = dialogos().guardar_archivo(accion.titulo_dialogo, {accion.tipo}, accion.extension);
    if (!ruta) {
        return;
    }
    // Tests whether the optional holds a value, not its text: an empty string would still count as
    // success.
    if (accion.exportar(*app().cuenta_id_actual, *ruta)) {
        dialogos().info(accion.titulo_exito, accion.texto_exito);
    } else {
        dialogos().error("Error", accion.texto_error);
    }
}

// Empty when the account has no row; with several rows the last one's name stays.
std::string nombre_cuenta(std::int64_t cuenta_id) {
    std::string nombre;
    for (const auto& fila : logica::obtenerDatos(cuenta_id)) {
        nombre = fila.nombre;
    }
    return nombre;
}

// Each pair gets a row of its own across the full width, so the labels line up on the left and the
// values on the right.
void linea_dato(const tk::Widget& parent, const std::string& etiqueta, const std::string& valor) {
    tk::Widget fila = tk::crear(parent, "frame", {"-bg", estilos::fondo(parent)});
    fila.pack({"-fill", "x", "-pady", 6});
    estilos::crear_label(fila, etiqueta, {.tipo = "etiqueta", .fg = COLORES.texto_secundario})
        .pack({"-side", "left"});
    estilos::crear_label(fila, valor, {.tipo = "cuerpo_bold"}).pack({"-side", "right"});
}

}  // namespace

// Clearing comes first: it destroys the old screen's widgets and queues enfocar_pantalla for when
// this one is built. As no field may be there to take the focus, that function can fall back on
// the highlighted entry, which is why resaltar_nav belongs to the sequence. Without an account the
// name is looked up under id 0.
void entrarPerfil() {
    limpiar_frame();
    resaltar_nav(NAV_PERFIL);
    const tk::Widget& frame = app().shell.frame;
    std::int64_t cuenta = app().cuenta_id_actual.value_or(0);
    encabezado_seccion(frame, "Perfil", "Tus datos y tu resumen financiero");

    TarjetaInterior datos = crear_tarjeta(frame, 22, 18);
    datos.card.pack({"-anchor", "w", "-pady", Obj::lista({0, 20})});
    // Keeps the card 420 wide, whatever the length of the texts inside.
    tk::crear(
        datos.interior, "frame",
        {"-bg", estilos::fondo(datos.interior), "-width", ANCHO_TARJETA - 2 * 22, "-height", 1})
        .pack({"-fill", "x"});
    // Read once, so that the three amounts below come from the same reading.
    logica::Saldo saldo = _saldo_seguro();
    linea_dato(datos.interior, "Nombre", nombre_cuenta(cuenta));
    linea_dato(datos.interior, "Saldo actual", _dinero(saldo.saldo));
    linea_dato(datos.interior, "Total de ingresos", _dinero(saldo.ingresos));
    linea_dato(datos.interior, "Total de egresos", _dinero(saldo.egresos));

    tk::Widget botones = tk::crear(frame, "frame", {"-bg", estilos::fondo(frame)});
    botones.pack({"-fill", "x", "-pady", Obj::lista({0, 20})});
    struct Boton {
        const char* texto;
        void (*accion)();
        const char* tipo;
        int ancho;
    };
    const Boton lista[] = {
        {"Exportar PDF", exportar_pdf_desde_perfil, "primario", 16},
        {"Exportar respaldo", exportar_backup_desde_perfil, "secundario", 18},
        {"Importar respaldo", importar_backup_desde_perfil, "secundario", 18},
        {"Exportar Excel", exportar_excel_desde_perfil, "secundario", 16},
        {"Configurar perfil", configurar_perfil, "secundario", 19},
    };
    // Created without being packed here, because fila_fluida places the buttons as a group.
    std::vector<tk::Widget> creados;
    for (const Boton& b : lista) {
        creados.push_back(estilos::crear_boton(
            botones, b.texto, {.comando = b.accion, .tipo = b.tipo, .ancho = b.ancho}));
    }
    // Five buttons are wider than the content area at the window's own sizes: the row breaks.
    fila_fluida(botones, std::move(creados), 10, 10);

    estilos::crear_label(frame, "Movimientos", {.tipo = "seccion"})
        .pack({"-anchor", "w", "-pady", Obj::lista({0, 10})});
    TarjetaInterior tabla = crear_tarjeta(frame, 14, 14);
    tabla.card.pack({"-fill", "both", "-expand", 1});
    cargar_tabla_en(tabla.interior);
}

void exportar_pdf_desde_perfil() {
    exportar_con_dialogo({"Guardar reporte PDF",
                          {"Documento PDF", {"*.pdf"}},
                          ".pdf",
                          [](std::int64_t c, const std::filesystem::path& r) {
                              return logica::exportar_reporte_pdf(c, r);
                          },
                          "Reporte exportado",
                          "El reporte PDF se guardo correctamente.",
                          "No se pudo guardar el reporte PDF."});
}

void exportar_backup_desde_perfil() {
    exportar_con_dialogo({"Guardar respaldo",
                          {"Respaldo JSON", {"*.json"}},
                          ".json",
                          [](std::int64_t c, const std::filesystem::path& r) {
                              return logica::exportar_backup(c, r);
                          },
                          "Respaldo exportado",
                          "El respaldo se guardo correctamente.",
                          "No se pudo guardar el respaldo."});
}

void exportar_excel_desde_perfil() {
    exportar_con_dialogo({"Guardar reporte Excel",
                          {"Libro Excel", {"*.xlsx"}},
                          ".xlsx",
                          [](std::int64_t c, const std::filesystem::path& r) {
                              return logica::exportar_reporte_excel(c, r);
                          },
                          "Excel exportado",
                          "El reporte Excel se guardo correctamente.",
                          "No se pudo guardar el reporte Excel."});
}

// The file is chosen before the question, so cancelling either dialog leaves the data as it was.
// The question must stay ahead of importar_backup, which replaces what the account holds.
void importar_backup_desde_perfil() {
    if (!app().cuenta_id_actual) {
        return;
    }
    auto ruta = dialogos().abrir_archivo("Seleccionar respaldo", {{"Respaldo JSON", {"*.json"}}});
    if (!ruta) {
        return;
    }
    if (!dialogos().si_no("Restaurar respaldo",
                          "Esto reemplazara tus categorias, movimientos, presupuestos, metas, "
                          "pagos recurrentes y carteras. Continuar?")) {
        return;
    }
    if (!logica::importar_backup(*app().cuenta_id_actual, *ruta)) {
        dialogos().error("Error", "El respaldo no es valido o no pudo restaurarse.");
        return;
    }
    dialogos().info("Respaldo restaurado", "La informacion se restauro correctamente.");
    // The totals and movements on screen predate the restore, so the screen is built again. The
    // top bar lies outside the content area that limpiar_frame clears and needs its own refresh.
    entrarPerfil();
    refrescar_topbar();
}

// Asks for name, currency code, symbol and logo in turn, offering the stored values as defaults
// for the first three. Cancelling the name ends it at once.
void configurar_perfil() {
    auto actual = logica::obtener_configuracion();
    auto nombre =
        dialogos().pedir_texto("Perfil", "Nombre de tu espacio financiero:", actual.nombre);
    if (!nombre) {
        return;
    }
    auto moneda = dialogos().pedir_texto("Moneda", "Codigo de moneda:", actual.moneda);
    auto simbolo = dialogos().pedir_texto("Moneda", "Simbolo:", actual.simbolo);
    // Cancelling the logo dialog clears the logo.
    auto logo = dialogos().abrir_archivo(
        "Seleccionar logo (opcional)",
        {{"Imagen", {"*.png", "*.jpg", "*.jpeg"}}, {"Todos los archivos", {"*.*"}}});
    // Nothing has been stored up to here, so a missing currency code or symbol leaves the whole
    // configuration unchanged, the name included.
    if (!moneda || !simbolo) {
        return;
    }
    if (!logica::guardar_configuracion(*nombre, *moneda, *simbolo, logo ? plataforma::texto_ruta(*logo) : "")) {
        dialogos().error("Error", "No se pudo guardar la configuracion.");
        return;
    }
    // Read back from storage instead of copied from the answers, so that the shared state holds
    // what was saved. The window title below takes its text from it, so this has to come first.
    app().configuracion_negocio = logica::obtener_configuracion();
    app().tk->llamar({"wm", "title", ".", app().configuracion_negocio.nombre});
    dialogos().info("Configuracion guardada", "La personalizacion se guardo correctamente.");
    entrarPerfil();
}

}  // namespace app
