// The wallets screen: its cards, adding a wallet and transfers between two.
#include "app/cuentas_carteras.hpp"

#include "app/estado.hpp"
#include "app/shell.hpp"
#include "logica/carteras.hpp"
#include "logica/movimientos.hpp"
#include "ui/libro.hpp"

namespace prueba {
namespace {

using app::app;
using tk::DialogoMostrado;

// Exercises the wallets screen through its cards, its form for a new wallet and its transfer form,
// and checks the outcome in the database and in the top bar. The screen is not opened in set-up,
// because the tests first prepare wallets and balances that it reads on opening. The comboboxes
// are found by position: the kind of a new wallet, then the source and the destination of a
// transfer. The expected refusals are kept as members so that several tests can compare whole
// dialogs.
class Carteras : public Libro {
  protected:
    void abrir() {
        app().shell.NAV_BUTTONS.at(6).llamar({"invoke"});
        procesar();
    }
    std::vector<tk::Widget> selectores() { return de_clase("TCombobox"); }
    std::string valor(const tk::Widget& combo) { return combo.llamar({"get"}).texto(); }
    // Sets the text directly, as ttk allows: it need not be among the listed values, and no
    // selection event is sent.
    void elegir(const tk::Widget& combo, const std::string& texto) { combo.llamar({"set", texto}); }
    // The right-hand text of the card of the wallet `nombre`, "" when there is no such card.
    std::string tarjeta(const std::string& nombre) {
        tk::Widget label = buscar_texto(contenido(), nombre, "Label");
        if (!label.valido()) {
            return "";
        }
        // A card's name and its kind with balance are two labels under one parent, so the second
        // child is the text wanted. Any other number of children gives "", which makes the
        // comparison fail instead of reading past the end.
        std::vector<tk::Widget> hermanos = label.padre().hijos();
        return hermanos.size() == 2 ? texto(hermanos[1]) : "";
    }
    const DialogoMostrado invalida{
        "error", "Transferencia invalida",
        "Elige dos carteras distintas y escribe un monto mayor que cero."};
    // The shared money rule's own refusals.
    const DialogoMostrado decimales{"error", "Cantidad invalida",
                                    "La cantidad admite como máximo dos decimales."};
    const DialogoMostrado grande{"error", "Cantidad invalida",
                                 "La cantidad no puede ser mayor que 999,999,999,999.99."};
};

TEST_F(Carteras, UnaSolaCarteraDejaLasListasVaciasYNoTransfiere) {
    abrir();
    EXPECT_EQ(enfocado(), entrada("Nombre (por ejemplo: Banco)").ruta());
    EXPECT_EQ(tarjeta("Efectivo"), "Efectivo · $0.00");
    std::vector<tk::Widget> s = selectores();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(valor(s[0]), "efectivo");
    EXPECT_EQ(valor(s[1]), "");
    EXPECT_EQ(valor(s[2]), "");
    escribir(entrada("Monto"), "10");
    pulsar_en("Transferir");
    // With a single wallet the lists offer nothing, so its text is forced into both. The first
    // press fails for lack of a choice and this one because source and destination are the same;
    // both give one message.
    elegir(s[1], "Efectivo · $0.00");
    elegir(s[2], "Efectivo · $0.00");
    pulsar_en("Transferir");
    EXPECT_EQ(dialogos_->mostrados, (std::vector<DialogoMostrado>{invalida, invalida}));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM movimientos"), 0);
}

TEST_F(Carteras, AgregarCartera) {
    // Switching off the wallets before opening brings up the empty-screen message. They are
    // switched on again with the screen still open, so the duplicate check further down has an
    // active "Efectivo" to collide with.
    ejecutar("UPDATE carteras SET activa = 0");
    abrir();
    EXPECT_TRUE(muestra("No hay cuentas o carteras activas."));
    ejecutar("UPDATE carteras SET activa = 1");
    pulsar_en("Agregar");
    EXPECT_EQ(dialogos_->ultimo(),
              (DialogoMostrado{"error", "Nombre invalido", "Escribe un nombre para la cuenta."}));
    // The blanks around the name do not make it a different one.
    escribir(entrada("Nombre (por ejemplo: Banco)"), " Efectivo ");
    pulsar_en("Agregar");
    EXPECT_EQ(dialogos_->ultimo(),
              (DialogoMostrado{"error", "No se pudo crear",
                               "Revisa el tipo de cuenta y que el nombre no este repetido."}));
    escribir(entrada("Nombre (por ejemplo: Banco)"), "Tarjeta");
    elegir(selectores()[0], "debito");
    // Success shows no dialog, so the record is emptied first and must still be empty after the
    // press.
    dialogos_->mostrados.clear();
    pulsar_en("Agregar");
    EXPECT_TRUE(dialogos_->mostrados.empty());
    EXPECT_EQ(tarjeta("Tarjeta"), "Debito · $0.00");
    // This card was absent when the screen opened; its presence shows that adding a wallet redraws
    // the cards from the database.
    EXPECT_EQ(tarjeta("Efectivo"), "Efectivo · $0.00");
    EXPECT_FALSE(muestra("No hay cuentas o carteras activas."));
    EXPECT_EQ(entrada("Nombre (por ejemplo: Banco)").llamar({"get"}).texto(), "");
    // The kind stays chosen; the transfer lists wait for the next visit.
    EXPECT_EQ(valor(selectores()[0]), "debito");
    EXPECT_TRUE(selectores()[1].llamar({"cget", "-values"}).elementos().empty());
}

TEST_F(Carteras, TransferenciaMueveElSaldoSinCambiarElTotal) {
    ASSERT_TRUE(logica::crear_cartera(cuenta_, "Banco", "banco"));
    ASSERT_TRUE(logica::ingreso1(500, "sueldo", "", std::nullopt, cuenta_));
    // The income went in through the logic layer, past the screens, so the top bar is refreshed by
    // hand.
    app::refrescar_topbar();
    abrir();
    std::vector<tk::Widget> s = selectores();
    EXPECT_EQ(valor(s[1]), "Efectivo · $500.00");
    // Opening the screen preselects two different wallets, the first as source and the second as
    // destination, so the amounts below are the only thing that can be refused.
    EXPECT_EQ(valor(s[2]), "Banco · $0.00");
    // "1,250.00" is refused because it mixes a comma with a point, while a lone decimal comma, as
    // in "12,5" below, is accepted.
    for (const char* monto : {"0", "-5", "abc", "", "1,250.00"}) {
        dialogos_->mostrados.clear();
        escribir(entrada("Monto"), monto);
        pulsar_en("Transferir");
        EXPECT_EQ(dialogos_->mostrados, std::vector<DialogoMostrado>{invalida}) << monto;
    }
    // These are numbers, but they break the money rule: 12.505 has three decimals and the other
    // exceeds the maximum. Each brings its own message instead of the general one.
    for (const auto& [monto, dialogo] :
         {std::pair{"12.505", decimales}, std::pair{"99999999999999999999999", grande}}) {
        dialogos_->mostrados.clear();
        escribir(entrada("Monto"), monto);
        pulsar_en("Transferir");
        EXPECT_EQ(dialogos_->mostrados, std::vector<DialogoMostrado>{dialogo}) << monto;
    }
    escribir(entrada("Monto"), "100.00");
    dialogos_->mostrados.clear();
    pulsar_en("Transferir");
    EXPECT_TRUE(dialogos_->mostrados.empty());
    // 500 - 100 leaves 400 here and 0 + 100 gives 100 in the other card, so the total in the top
    // bar stays at 500. The move is stored as a single row.
    EXPECT_EQ(tarjeta("Efectivo"), "Efectivo · $400.00");
    EXPECT_EQ(tarjeta("Banco"), "Banco · $100.00");
    EXPECT_EQ(texto(app().shell.label_saldo_topbar), "Saldo actual:  $500.00");
    EXPECT_EQ(entrada("Monto").llamar({"get"}).texto(), "");
    EXPECT_EQ(contar("SELECT COUNT(*) FROM movimientos WHERE tipo = 'transferencia'"), 1);

    // A decimal comma, and the choices that stayed.
    escribir(entrada("Monto"), "12,5");
    pulsar_en("Transferir");
    // 100.00 + 12.50, with the same source and destination as before.
    EXPECT_EQ(tarjeta("Banco"), "Banco · $112.50");
}

TEST_F(Carteras, CarteraDadaDeBajaTrasAbrirNoRecibe) {
    std::int64_t banco = *logica::crear_cartera(cuenta_, "Banco", "banco");
    abrir();
    // The open screen still offers the wallet as destination, so the refusal has to come from the
    // check made at transfer time. The typed amount is kept.
    ejecutar("UPDATE carteras SET activa = 0 WHERE id = %s", {banco});
    escribir(entrada("Monto"), "5");
    pulsar_en("Transferir");
    EXPECT_EQ(dialogos_->ultimo(),
              (DialogoMostrado{"error", "No se pudo transferir",
                               "Verifica que las dos carteras pertenezcan a tu cuenta."}));
    EXPECT_EQ(entrada("Monto").llamar({"get"}).texto(), "5");
}

TEST_F(Carteras, TextosHostilesEnLasTarjetas) {
    for (const std::string& t : TEXTOS_HOSTILES) {
        ASSERT_TRUE(logica::crear_cartera(cuenta_, t, "otra")) << t;
    }
    abrir();
    for (const std::string& t : TEXTOS_HOSTILES) {
        // The name must come back unchanged as a label's text, which is how tarjeta finds the
        // card.
        EXPECT_EQ(tarjeta(t), "Otra · $0.00") << t;
    }
}

// Underscores turn into blanks and only the first letter is a capital, whatever the case of the
// input: "CREDITO" gives "Credito". An empty kind stays empty.
TEST(TipoCartera, ComoLoMuestraSuTarjeta) {
    EXPECT_EQ(app::texto_tipo_cartera("debito"), "Debito");
    EXPECT_EQ(app::texto_tipo_cartera("CREDITO"), "Credito");
    EXPECT_EQ(app::texto_tipo_cartera("cuenta_de_ahorro"), "Cuenta de ahorro");
    EXPECT_EQ(app::texto_tipo_cartera(""), "");
}

}  // namespace
}  // namespace prueba
