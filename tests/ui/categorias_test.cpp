// The categories screen: adding, renaming and deleting through its buttons.
#include "app/categorias.hpp"

#include "app/estado.hpp"
#include "logica/movimientos.hpp"
#include "ui/libro.hpp"

namespace prueba {
namespace {

using app::app;
using tk::DialogoMostrado;

// Drives the categories screen as a user would: it fills the name field, presses the buttons by
// their labels, then reads the list, the field and the recorded dialogs. Each test starts with the
// screen already open, because set-up opens it after the base has prepared its ledger. The widgets
// are looked up again on each call instead of being stored, so the helpers keep working after the
// screen is rebuilt. Dialogs are answered and recorded by dialogos_, which lets a test choose the
// reply to a question beforehand.
class Categorias : public Libro {
  protected:
    void SetUp() override {
        Libro::SetUp();
        abrir();
    }
    void abrir() {
        app().shell.NAV_BUTTONS.at(9).llamar({"invoke"});
        procesar();
    }
    tk::Widget lista() { return primero("Listbox"); }
    tk::Widget campo() { return entrada("Nombre de la categoría"); }
    std::vector<std::string> nombres() { return filas_lista(lista()); }
};

TEST_F(Categorias, AgregarRechazaVaciosYDuplicadosSinDistinguirMayusculas) {
    // A new ledger starts with 14 categories; the counts and row positions in the other tests rest
    // on this number and on the order of the list.
    EXPECT_EQ(nombres().size(), 14u);
    EXPECT_EQ(enfocado(), campo().ruta());
    const DialogoMostrado vacio{"error", "Dato inválido",
                                "El nombre de la categoría no puede estar vacío."};
    // Blanks alone count as empty, so both texts must give the same refusal.
    for (const char* texto : {"", "   "}) {
        escribir(campo(), texto);
        pulsar_en("Agregar categoría");
        EXPECT_EQ(dialogos_->ultimo(), vacio);
    }
    escribir(campo(), "sAlUd");
    pulsar_en("Agregar categoría");
    EXPECT_EQ(dialogos_->ultimo(), (DialogoMostrado{"error", "Categoria duplicada",
                                                    "Ya existe una categoria con ese nombre."}));
    // A refused name stays in the field for the user to correct; only a successful addition clears
    // it.
    EXPECT_EQ(campo().llamar({"get"}).texto(), "sAlUd");
    EXPECT_EQ(nombres().size(), 14u);

    // The surrounding blanks are trimmed before saving: "  Mascotas " is listed as "Mascotas",
    // after the existing rows.
    escribir(campo(), "  Mascotas ");
    pulsar_en("Agregar categoría");
    EXPECT_EQ(dialogos_->ultimo(), (DialogoMostrado{"info", "Categoria agregada",
                                                    "La categoria se agrego correctamente."}));
    EXPECT_EQ(nombres().back(), "Mascotas");
    EXPECT_EQ(campo().llamar({"get"}).texto(), "");
}

TEST_F(Categorias, RenombrarConservaElLugar) {
    elegir_fila(lista(), 6);
    EXPECT_EQ(campo().llamar({"get"}).texto(), "Salud");
    // "Vivienda" already belongs to another category, so the edit is refused and row 6 keeps its
    // old name.
    escribir(campo(), "Vivienda");
    pulsar_en("Editar seleccionada");
    EXPECT_EQ(dialogos_->ultimo(), (DialogoMostrado{"error", "Categoria duplicada",
                                                    "No se puede usar un nombre que ya existe."}));
    EXPECT_EQ(nombres().at(6), "Salud");
    EXPECT_EQ(campo().llamar({"get"}).texto(), "Vivienda");

    escribir(campo(), "Salud y farmacia");
    pulsar_en("Editar seleccionada");
    EXPECT_EQ(dialogos_->ultimo(), (DialogoMostrado{"info", "Categoria actualizada",
                                                    "La categoria se edito correctamente."}));
    EXPECT_EQ(nombres().at(6), "Salud y farmacia");
    EXPECT_EQ(nombres().size(), 14u);
    // Rebuilt: no selection and an empty field.
    EXPECT_TRUE(lista().llamar({"curselection"}).elementos().empty());
    EXPECT_EQ(campo().llamar({"get"}).texto(), "");
}

TEST_F(Categorias, SinFilaElegidaEditarYEliminarAvisan) {
    escribir(campo(), "Algo");
    pulsar_en("Editar seleccionada");
    pulsar_en("Eliminar seleccionada");
    EXPECT_EQ(dialogos_->mostrados,
              (std::vector<DialogoMostrado>{
                  {"error", "Categoria invalida", "Selecciona una categoria para editar."},
                  {"error", "Categoria invalida", "Selecciona una categoria para eliminar."}}));
}

TEST_F(Categorias, EliminarTrasConfirmarDejaLosMovimientosSinCategoria) {
    std::int64_t salud = categoria(cuenta_, "Salud");
    ASSERT_TRUE(logica::egreso1(30, cuenta_, "farmacia", "", salud));
    // The expense was added through the logic layer, not the screen, so the screen is opened again
    // before a row is chosen.
    abrir();
    elegir_fila(lista(), 6);
    // The reply is queued before the press, since the question is answered while the button's
    // command is still running.
    dialogos_->respuestas_si_no = {false};
    pulsar_en("Eliminar seleccionada");
    EXPECT_EQ(dialogos_->ultimo(),
              (DialogoMostrado{"si_no", "Eliminar categoría",
                               "Los movimientos quedarán sin categoría. ¿Continuar?"}));
    EXPECT_EQ(nombres().at(6), "Salud");

    dialogos_->respuestas_si_no = {true};
    // No row is chosen again: answering no must leave the selection in place for this second
    // press.
    pulsar_en("Eliminar seleccionada");
    EXPECT_EQ(dialogos_->ultimo(),
              (DialogoMostrado{
                  "info", "Categoria eliminada",
                  "La categoria se elimino. Sus movimientos se conservaron sin categoria."}));
    EXPECT_EQ(nombres().size(), 13u);
    // With row 6 gone, the next category moves up into its place, and 14 rows become 13.
    EXPECT_EQ(nombres().at(6), "Educacion");
    EXPECT_EQ(contar("SELECT COUNT(*) FROM movimientos WHERE nombre = 'farmacia' AND "
                     "categoria_id IS NULL"),
              1);
    // The movement must also still appear in its own table on another screen, not just in the
    // database.
    app().shell.NAV_BUTTONS.at(3).llamar({"invoke"});
    procesar();
    EXPECT_EQ(columna(primero("Treeview"), "nombre"), std::vector<std::string>{"farmacia"});
}

TEST_F(Categorias, TextosHostilesComoNombres) {
    for (const std::string& t : TEXTOS_HOSTILES) {
        escribir(campo(), t);
        pulsar_en("Agregar categoría");
    }
    std::vector<std::string> todas = nombres();
    ASSERT_EQ(todas.size(), 14 + TEXTOS_HOSTILES.size());
    // New names follow the 14 initial ones in the order they were added, so the tail of the list
    // must equal the input byte for byte.
    EXPECT_EQ(std::vector<std::string>(todas.begin() + 14, todas.end()), TEXTOS_HOSTILES);
}

}  // namespace
}  // namespace prueba
