// The history with its paging and search, the deletion screen and the two editing screens.
#include "app/historial.hpp"

#include "app/editar.hpp"
#include "app/estado.hpp"
#include "app/pantallas.hpp"
#include "estilos/estilos.hpp"
#include "logica/carteras.hpp"
#include "logica/cuentas.hpp"
#include "logica/movimientos.hpp"
#include "ui/libro.hpp"

namespace prueba {
namespace {

using app::app;
using tk::DialogoMostrado;

// Fixture shared by the history and deletion tests, and the base of the editing fixture below.
// Screens are driven through their own buttons and fields, while expected results are read from
// the table, the scripted dialogs or straight from the database, so each test checks both what is
// shown and what is stored.
class Historial : public Libro {
  protected:
    // Invokes the sidebar button's own command, so a screen opens by the same route as a click.
    // Pending events are then processed, because callers read the new widgets at once. An index
    // past the end throws from at().
    void abrir_nav(int indice) {
        app().shell.NAV_BUTTONS.at(indice).llamar({"invoke"});
        procesar();
    }
    // Searched again on each call, so a test that opens another screen does not keep using the
    // path of an earlier table.
    tk::Widget tabla() { return primero("Treeview"); }
    std::size_t filas() { return tabla().llamar({"children", ""}).elementos().size(); }
    bool hay_boton(const std::string& t) { return buscar_texto(contenido(), t, "Button").valido(); }
    // Adds an expense through the logic layer and returns its id. An account of 0 stands for the
    // fixture's own. The id is read as the highest in the table, which is the new row as long as
    // ids grow and the insert expected just above succeeded.
    std::int64_t gasto(const std::string& nombre, double cantidad, const std::string& comentario,
                       std::int64_t cuenta = 0) {
        EXPECT_TRUE(
            logica::egreso1(cantidad, cuenta ? cuenta : cuenta_, nombre, comentario, std::nullopt));
        return contar("SELECT MAX(id) FROM movimientos");
    }
    // The active section is recognised only by its background colour, so this depends on the
    // sidebar painting its current button with acento_suave.
    bool resaltada(int indice) {
        return app().shell.NAV_BUTTONS.at(indice).cget("-bg") == estilos::COLORES.acento_suave;
    }
};

TEST_F(Historial, PaginasDe200HastaAgotarlas) {
    // 450 rows make two full pages and a short one: 200, then 400, then 450 on screen. The names
    // run from "mov 0" to "mov 449", so the first and last cells show that the order holds across
    // pages and that no end of the list is lost.
    insertar_movimientos(cuenta_, 450);
    abrir_nav(3);
    EXPECT_TRUE(resaltada(3));
    EXPECT_EQ(filas(), 200u);
    EXPECT_EQ(columna(tabla(), "nombre").front(), "mov 449");  // newest first
    pulsar_en("Cargar más movimientos");
    EXPECT_EQ(filas(), 400u);
    pulsar_en("Cargar más movimientos");
    EXPECT_EQ(filas(), 450u);
    EXPECT_FALSE(hay_boton("Cargar más movimientos"));
    EXPECT_EQ(columna(tabla(), "nombre").back(), "mov 0");
}

TEST_F(Historial, BuscarFiltraYVaciarLaBusquedaVuelveATodo) {
    insertar_movimientos(cuenta_, 250);
    // Three rows that match in different ways: by name in lower case, by comment in upper case,
    // and by name with a capital. One search for "luz" must find them all, whatever the case and
    // in either field.
    gasto("Recibo de luz", 1, "enero");
    gasto("Agua", 2, "con LUZ");
    gasto("Luz", 3, "marzo");
    abrir_nav(3);
    // The spaces around the word have to be trimmed: none of the three rows holds "luz" with a
    // space on both sides.
    escribir(entrada("Buscar movimiento"), " luz ");
    pulsar_en("Buscar");
    EXPECT_EQ(columna(tabla(), "nombre"),
              (std::vector<std::string>{"Luz", "Agua", "Recibo de luz"}));
    EXPECT_FALSE(hay_boton("Cargar más movimientos"));

    // A percent sign matches everything; a quote is only a character.
    escribir(entrada("Buscar movimiento"), "%");
    pulsar_en("Buscar");
    // There are 253 movements and all match, so the search result is paged like the full list: 200
    // rows and the button for more.
    EXPECT_EQ(filas(), 200u);
    EXPECT_TRUE(hay_boton("Cargar más movimientos"));
    escribir(entrada("Buscar movimiento"), "o'luz");
    pulsar_en("Buscar");
    EXPECT_EQ(filas(), 0u);

    escribir(entrada("Buscar movimiento"), "");
    pulsar_en("Buscar");
    EXPECT_EQ(filas(), 200u);
    // "Luz" was inserted last, so it heads the list again once the filter is gone. The empty
    // dialog record then shows that none of the searches, the one with the quote included, ended
    // in a message.
    EXPECT_EQ(columna(tabla(), "nombre").front(), "Luz");
    EXPECT_TRUE(dialogos_->mostrados.empty());
}

TEST_F(Historial, TextosHostilesSeMuestranTalCual) {
    for (const std::string& t : TEXTOS_HOSTILES) {
        gasto(t, 1, t);
    }
    abrir_nav(3);
    // The table lists the newest first, so the texts are expected in the reverse of the order they
    // were inserted. Comparing whole columns works only while the list fits in one page of 200.
    std::vector<std::string> esperados(TEXTOS_HOSTILES.rbegin(), TEXTOS_HOSTILES.rend());
    EXPECT_EQ(columna(tabla(), "nombre"), esperados);
    EXPECT_EQ(columna(tabla(), "comentario"), esperados);
}

TEST_F(Historial, EliminarPideConfirmacionYRechazaIdsAjenosOInexistentes) {
    std::int64_t otra = nueva_cuenta("otra");
    std::int64_t ajeno = gasto("ajeno", 5, "x", otra);
    std::int64_t borrado = gasto("borrado", 5, "x");
    // This id did exist and belonged to the account, so it tests a deleted row, which is a
    // different case from another account's row. An ASSERT is used because the later counts depend
    // on the row being gone.
    ASSERT_TRUE(logica::eliminar(borrado, cuenta_));
    std::int64_t id = gasto("luz", 100, "x");

    pulsar("Eliminar registro");  // the sidebar's button
    EXPECT_TRUE(resaltada(3));
    // The same field is kept for the whole test: neither a refusal nor a deletion rebuilds the
    // screen, and its content is read again at the end.
    tk::Widget campo = entrada("Id del registro a eliminar");
    EXPECT_EQ(enfocado(), campo.ruta());
    const std::string entero = "La cantidad debe ser un numero entero.";
    const std::string positiva = "La cantidad debe ser positiva.";
    const std::string fallo = "No se pudo eliminar el registro.";
    struct Caso {
        std::string id;
        DialogoMostrado dialogo;
    };
    // The first four ids are refused by their text alone: not an integer, or an integer below 1.
    // The last two are well formed and fail only because the account has no such movement.
    const std::vector<Caso> casos = {
        {"", {"error", "Cantidad invalida", entero}},
        {"abc", {"error", "Cantidad invalida", entero}},
        {"0", {"error", "Cantidad invalida", positiva}},
        {"-4", {"error", "Cantidad invalida", positiva}},
        {std::to_string(ajeno), {"error", "Error", fallo}},
        {std::to_string(borrado), {"error", "Error", fallo}},
    };
    for (const Caso& c : casos) {
        // Cleared for each case so that comparing the whole record proves exactly one dialog
        // appeared. For the foreign and the deleted id this also means the error comes without a
        // yes/no question first.
        dialogos_->mostrados.clear();
        escribir(campo, c.id);
        pulsar_en("Eliminar registro");
        EXPECT_EQ(dialogos_->mostrados, std::vector<DialogoMostrado>{c.dialogo}) << c.id;
    }
    // The two rows left are the other account's "ajeno" and this account's "luz"; "borrado" went
    // before the screen was opened.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM movimientos"), 2);

    // Answering no keeps it.
    escribir(campo, " " + std::to_string(id) + " ");
    dialogos_->mostrados.clear();
    // The answer must be queued before the button is pressed, since the question is asked while
    // the press is being handled.
    dialogos_->respuestas_si_no = {false};
    pulsar_en("Eliminar registro");
    ASSERT_EQ(dialogos_->mostrados.size(), 1u);
    EXPECT_EQ(dialogos_->ultimo().clase, "si_no");
    EXPECT_EQ(contar("SELECT COUNT(*) FROM movimientos WHERE id = %s", {id}), 1);

    // The id is not typed again: after a "no" the field still holds it, so the second press acts
    // on the same movement.
    dialogos_->respuestas_si_no = {true};
    pulsar_en("Eliminar registro");
    EXPECT_EQ(contar("SELECT COUNT(*) FROM movimientos WHERE id = %s", {id}), 0);
    EXPECT_TRUE(muestra("Registro eliminado correctamente"));
    EXPECT_EQ(campo.llamar({"get"}).texto(), "");
    // The expense of 100 was the account's only remaining movement, so the balance in the top bar
    // returns to zero, which also shows that the bar is refreshed after a deletion.
    EXPECT_EQ(texto(app().shell.label_saldo_topbar), "Saldo actual:  $0.00");
    // The table on screen is not reloaded.
    EXPECT_EQ(columna(tabla(), "id").front(), std::to_string(id));
}

TEST_F(Historial, MenuEditarLlevaALasDosPantallas) {
    // Entry 10 opens a menu of two choices. Both screens keep that entry highlighted, and "Atras"
    // leads back to the menu, from where the second one is reached.
    abrir_nav(10);
    pulsar_en("Editar cuenta");
    EXPECT_TRUE(resaltada(10));
    EXPECT_TRUE(muestra("Actualiza tus datos personales"));
    pulsar_en("Atras");
    pulsar_en("Editar movimientos");
    EXPECT_TRUE(resaltada(10));
    EXPECT_TRUE(muestra("Busca un movimiento por id y modificalo"));
}

TEST_F(Historial, EditarCuentaCambiaNombreYContrasenaPeroNoLaEdad) {
    // The screen is given no age, so a known value is stored first; reading 41 again after the
    // save proves that the update leaves that column alone.
    ejecutar("UPDATE cuenta SET edad = 41 WHERE id = %s", {cuenta_});
    std::string hash =
        consultar_uno("SELECT contrasena FROM cuenta WHERE id = %s", {cuenta_}).texto();
    app::ventanaEditarCuenta();
    procesar();
    tk::Widget nombre = entrada("Nombre");
    tk::Widget clave = entrada("Contrasena");
    EXPECT_EQ(nombre.llamar({"get"}).texto(), "ana");
    // The name comes filled in but the password starts blank and masked, so nothing of the stored
    // one reaches the screen.
    EXPECT_EQ(clave.llamar({"get"}).texto(), "");
    EXPECT_EQ(clave.cget("-show"), "*");
    EXPECT_EQ(enfocado(), nombre.ruta());

    escribir(nombre, "Ana María");
    // Five characters are refused and six accepted, so the minimum of 6 is inclusive. After the
    // refusal only the password is typed again, because the form keeps the new name.
    escribir(clave, "12345");
    pulsar_en("Guardar cambios");
    EXPECT_EQ(dialogos_->ultimo(),
              (DialogoMostrado{"error", "Contrasena invalida",
                               "La contrasena debe tener al menos 6 caracteres."}));
    escribir(clave, "123456");
    pulsar_en("Guardar cambios");
    EXPECT_TRUE(muestra("Cambios realizados exitosamente"));
    EXPECT_EQ(texto(app().shell.label_usuario_topbar), "Hola, Ana María");
    EXPECT_EQ(consultar_uno("SELECT edad FROM cuenta WHERE id = %s", {cuenta_}).entero(), 41);
    EXPECT_NE(consultar_uno("SELECT contrasena FROM cuenta WHERE id = %s", {cuenta_}).texto(),
              hash);
}

// Starts each test on the screen for editing movements. It opens before the test adds its rows, so
// a test that checks the table has to open the screen again after inserting.
class EditarMov : public Historial {
  protected:
    void SetUp() override {
        Historial::SetUp();
        app::ventanaEditarMovimientos();
        procesar();
    }
    // Works for good and bad ids alike: the outcome is left to the caller, who reads the notice
    // line or the fields.
    void cargar(const std::string& id) {
        escribir(entrada("Id del movimiento"), id);
        pulsar_en("Cargar");
    }
    std::string valor(const std::string& etiqueta) {
        return entrada(etiqueta).llamar({"get"}).texto();
    }
};

TEST_F(EditarMov, CargaSinDecimalesYGuardaSinReescribirLaCantidad) {
    std::int64_t id = gasto("Luz", 120, "enero");
    // Opened a second time because SetUp built the table before this movement existed.
    app::ventanaEditarMovimientos();
    procesar();
    EXPECT_EQ(enfocado(), entrada("Id del movimiento").ruta());
    EXPECT_EQ(columna(tabla(), "id"), std::vector<std::string>{std::to_string(id)});
    cargar(" " + std::to_string(id) + " ");
    EXPECT_TRUE(muestra("Movimiento cargado"));
    EXPECT_EQ(valor("Nombre"), "Luz");
    EXPECT_EQ(valor("Comentario"), "enero");
    // A whole amount is shown as "120", without ".00", and it must survive being saved from that
    // text as 120.0.
    EXPECT_EQ(valor("Cantidad"), "120");
    EXPECT_EQ(valor("Tipo (ingreso/egreso)"), "egreso");

    // No category is chosen for the user.
    pulsar_en("Guardar cambios");
    EXPECT_EQ(dialogos_->ultimo(),
              (DialogoMostrado{"error", "Categoria invalida", "Selecciona una categoria."}));
    // Row 5 of the list is expected to be "Servicios", which the stored category confirms below.
    // Changing the order of the default categories would break this line.
    elegir_fila(primero("Listbox"), 5);
    // The type is trimmed and its case ignored before it is checked, so this is stored as
    // "ingreso".
    escribir(entrada("Tipo (ingreso/egreso)"), " INGRESO ");
    pulsar_en("Guardar cambios");
    EXPECT_TRUE(muestra("Cambios realizados exitosamente"));
    auto m = logica::leer_un_movimiento(id, cuenta_).at(0);
    EXPECT_EQ(m.tipo, "ingreso");
    EXPECT_EQ(m.cantidad, 120.0);
    EXPECT_EQ(m.categoria_id, categoria(cuenta_, "Servicios"));
    // The movement changes from an expense to an income of the same 120, so it now adds to the
    // balance instead of reducing it.
    EXPECT_EQ(texto(app().shell.label_saldo_topbar), "Saldo actual:  $120.00");
}

TEST_F(EditarMov, UnMovimientoConCentavosSeGuardaSinTocarSuCantidad) {
    std::int64_t id = gasto("Cafe", 12.5, "importado");
    app::ventanaEditarMovimientos();
    procesar();
    cargar(std::to_string(id));
    EXPECT_EQ(valor("Cantidad"), "12.5");
    escribir(entrada("Nombre"), "Cafe de la tarde");
    // Loading leaves the category unselected, so one has to be picked or the save would stop
    // there.
    elegir_fila(primero("Listbox"), 0);
    pulsar_en("Guardar cambios");
    EXPECT_TRUE(muestra("Cambios realizados exitosamente")) << dialogos_->ultimo().texto;
    EXPECT_EQ(logica::leer_un_movimiento(id, cuenta_).at(0).cantidad, 12.5);
    // A decimal comma is accepted as well as a point: "13,75" is stored as 13.75. The id and the
    // category are still in the form from the first save.
    escribir(entrada("Cantidad"), "13,75");
    pulsar_en("Guardar cambios");
    EXPECT_EQ(logica::leer_un_movimiento(id, cuenta_).at(0).cantidad, 13.75);
}

TEST_F(EditarMov, CargaFallidaUsaLaLineaDeAviso) {
    std::int64_t ajeno = gasto("ajeno", 5, "x", nueva_cuenta("otra"));
    // "-3" is a valid integer, so it gets as far as the lookup and is simply not found, whereas
    // "1.5" already fails as a number. Another account's movement gives the same notice as one
    // that does not exist.
    for (const auto& [id, aviso] : std::vector<std::pair<std::string, std::string>>{
             {"", "El id debe ser un numero valido"},
             {"dos", "El id debe ser un numero valido"},
             {"1.5", "El id debe ser un numero valido"},
             {std::to_string(ajeno), "No se encontro ese movimiento"},
             {"-3", "No se encontro ese movimiento"}}) {
        cargar(id);
        EXPECT_TRUE(muestra(aviso)) << id;
    }
    EXPECT_TRUE(dialogos_->mostrados.empty());
}

TEST_F(EditarMov, RechazosEnSuOrden) {
    std::int64_t id = gasto("Luz", 7, "c");
    std::int64_t ajeno = gasto("ajeno", 5, "x", nueva_cuenta("otra"));
    const std::string entero = "La cantidad debe ser un numero entero.";
    const std::string positiva = "La cantidad debe ser positiva.";
    struct Caso {
        std::string nombre, comentario, cantidad, tipo, id;
        bool categoria;
        DialogoMostrado dialogo;
    };
    std::string propio = std::to_string(id);
    // Each case corrects what the previous ones were refused for and leaves later fields wrong, so
    // the dialog shows which check runs first. The order is name, comment, type, id, category,
    // amount, and last the update itself. A bad id uses the same "Cantidad invalida" title as a
    // bad amount, so the id cases keep the amount at "x" and have no category.
    const std::vector<Caso> casos = {
        {"",
         "",
         "x",
         "x",
         "x",
         false,
         {"error", "Dato inválido", "El nombre no puede estar vacío."}},
        {"n",
         " ",
         "x",
         "x",
         "x",
         false,
         {"error", "Dato inválido", "El comentario no puede estar vacío."}},
        {"n",
         "c",
         "x",
         "transferencia",
         "x",
         false,
         {"error", "Tipo invalido", "El tipo debe ser 'ingreso' o 'egreso'."}},
        {"n", "c", "x", "egreso", "", false, {"error", "Cantidad invalida", entero}},
        {"n", "c", "x", "egreso", "0", false, {"error", "Cantidad invalida", positiva}},
        {"n",
         "c",
         "x",
         "egreso",
         propio,
         false,
         {"error", "Categoria invalida", "Selecciona una categoria."}},
        {"n", "c", "siete", "egreso", propio, true, {"error", "Cantidad invalida", entero}},
        {"n",
         "c",
         "7.555",
         "egreso",
         propio,
         true,
         {"error", "Cantidad invalida", "La cantidad admite como máximo dos decimales."}},
        {"n", "c", "-7", "egreso", propio, true, {"error", "Cantidad invalida", positiva}},
        {"n",
         "c",
         "7",
         "egreso",
         std::to_string(ajeno),
         true,
         {"error", "Error", "No se pudo actualizar el movimiento."}},
    };
    for (const Caso& c : casos) {
        dialogos_->mostrados.clear();
        // The id is typed without pressing "Cargar": saving takes it from the field, so a movement
        // never loaded can still be the target.
        escribir(entrada("Id del movimiento"), c.id);
        escribir(entrada("Nombre"), c.nombre);
        escribir(entrada("Comentario"), c.comentario);
        escribir(entrada("Cantidad"), c.cantidad);
        escribir(entrada("Tipo (ingreso/egreso)"), c.tipo);
        // The list keeps its selection between cases, so it is cleared to make a case without a
        // category really have none.
        primero("Listbox").llamar({"selection", "clear", 0, "end"});
        if (c.categoria) {
            elegir_fila(primero("Listbox"), 0);
        }
        pulsar_en("Guardar cambios");
        EXPECT_EQ(dialogos_->mostrados, std::vector<DialogoMostrado>{c.dialogo})
            << c.nombre << "|" << c.tipo << "|" << c.id << "|" << c.cantidad;
    }
    EXPECT_EQ(logica::leer_un_movimiento(id, cuenta_).at(0).nombre, "Luz");
    // Counts over all accounts, so it also covers the last case, where every field was valid and
    // only the owner was wrong.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM movimientos WHERE nombre = 'n'"), 0);
}

TEST_F(EditarMov, UnaTransferenciaSoloSeGuardaComoIngresoOEgreso) {
    std::int64_t banco = *logica::crear_cartera(cuenta_, "Banco", "banco");
    ASSERT_TRUE(logica::ingreso1(500, "sueldo", "", std::nullopt, cuenta_));
    std::int64_t id =
        *logica::transferir_entre_carteras(cuenta_, cartera_principal(cuenta_), banco, 200.0, "");
    cargar(std::to_string(id));
    EXPECT_EQ(valor("Tipo (ingreso/egreso)"), "transferencia");
    EXPECT_EQ(valor("Cantidad"), "200");
    // The transfer was made with an empty comment, and the comment is checked before the type.
    // Without this text the save would stop too early to test the type.
    escribir(entrada("Comentario"), "mover");
    elegir_fila(primero("Listbox"), 2);
    pulsar_en("Guardar cambios");
    EXPECT_EQ(dialogos_->ultimo().titulo, "Tipo invalido");
    EXPECT_EQ(logica::leer_un_movimiento(id, cuenta_).at(0).tipo, "transferencia");

    escribir(entrada("Tipo (ingreso/egreso)"), "egreso");
    pulsar_en("Guardar cambios");
    EXPECT_TRUE(muestra("Cambios realizados exitosamente"));
    EXPECT_EQ(logica::leer_un_movimiento(id, cuenta_).at(0).tipo, "egreso");
    // The income of 500 less the 200 now counted as an expense leaves 300.
    EXPECT_EQ(texto(app().shell.label_saldo_topbar), "Saldo actual:  $300.00");
}

}  // namespace
}  // namespace prueba
