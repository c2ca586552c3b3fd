// The profile and data screen: its figures, the exports and the import through the file
// dialogs, the business settings, and the automatic backup at sign-out.
#include "app/perfil.hpp"

#include <fstream>

#include "app/arranque.hpp"
#include "app/estado.hpp"
#include "app/pantallas.hpp"
#include "logica/configuracion.hpp"
#include "logica/movimientos.hpp"
#include "logica/respaldo.hpp"
#include "plataforma/archivos.hpp"
#include "ui/interfaz.hpp"

namespace prueba {
namespace {

using app::app;
using tk::DialogoMostrado;

// Signs in as an account with one income and one expense and opens the profile page, so every test
// starts from a balance of 1249.50. Buttons are pressed by caption, and the dialogs they open take
// their answers from queues in dialogos_: files, yes or no, and texts. An empty queue acts as a
// cancelled dialog, which the tests use on purpose, so answers have to be queued before the press.
class Perfil : public Interfaz {
  protected:
    void SetUp() override {
        Interfaz::SetUp();
        cuenta_ = nueva_cuenta("ana");
        // Recorded before signing in, so the figures are there when the page is first drawn.
        // Neither movement has a category.
        ASSERT_TRUE(logica::ingreso1(1500, "Sueldo", "", std::nullopt, cuenta_));
        ASSERT_TRUE(logica::egreso1(250.5, cuenta_, "Luz", "", std::nullopt));
        entrar("ana");
        app().shell.NAV_BUTTONS[11].llamar({"invoke"});
        procesar();
        // Drops whatever was shown up to here, because some tests compare the complete list of
        // dialogs.
        dialogos_->mostrados.clear();
    }
    // Searches the page only; the balance in the top bar is checked separately.
    bool muestra(const std::string& t) { return buscar_texto(app().shell.frame, t).valido(); }
    std::int64_t cuenta_ = 0;
};

TEST_F(Perfil, MuestraNombreYTotales) {
    // Ties the number 11 used throughout this fixture to the function that opens the profile.
    EXPECT_EQ(app::NAVEGACION[11].abrir, &app::entrarPerfil);
    for (const char* t :
         {"Perfil", "Tus datos y tu resumen financiero", "Nombre", "ana", "Saldo actual",
          "$1,249.50", "Total de ingresos", "$1,500.00", "Total de egresos", "$250.50",
          "Movimientos", "Exportar PDF", "Exportar respaldo", "Importar respaldo", "Exportar Excel",
          "Configurar perfil"}) {
        EXPECT_TRUE(muestra(t)) << t;
    }
    EXPECT_EQ(app().shell.NAV_BUTTONS[11].cget("-bg"), estilos::COLORES.acento_suave);
}

TEST_F(Perfil, ExportacionesCanceladasBienYMal) {
    struct Caso {
        const char* boton;
        const char* dialogo;
        const char* archivo;
        DialogoMostrado exito;
    };
    const Caso casos[] = {
        {"Exportar PDF",
         "Guardar reporte PDF",
         // Characters that quoting gets wrong, in a name every system allows.
         "reporte ñ [1] $a 'b'.pdf",
         {"info", "Reporte exportado", "El reporte PDF se guardo correctamente."}},
        {"Exportar respaldo",
         "Guardar respaldo",
         "respaldo ñ [1] $a 'b'.json",
         {"info", "Respaldo exportado", "El respaldo se guardo correctamente."}},
        {"Exportar Excel",
         "Guardar reporte Excel",
         "libro ñ [1] $a 'b'.xlsx",
         {"info", "Excel exportado", "El reporte Excel se guardo correctamente."}},
    };
    for (const Caso& caso : casos) {
        // Each button is checked against the complete list of dialogs, so those of the previous
        // one must go.
        dialogos_->mostrados.clear();
        pulsar(caso.boton);  // cancelled: nothing written, nothing said
        EXPECT_EQ(dialogos_->mostrados,
                  (std::vector<DialogoMostrado>{{"guardar", caso.dialogo, ""}}));

        // The names are UTF-8, while a path built from a plain char string uses the native
        // encoding, which on Windows may be another one.
        auto ruta = base_ / plataforma::ruta_utf8(caso.archivo);
        dialogos_->respuestas_archivo.push_back(ruta);
        pulsar(caso.boton);
        EXPECT_EQ(dialogos_->ultimo(), caso.exito);
        // file_size throws when the file does not exist, so this covers a missing file as well as
        // an empty one.
        EXPECT_GT(std::filesystem::file_size(ruta), 0u) << caso.archivo;

        // The folder "falta" is never created, so writing there has to fail and be reported.
        dialogos_->respuestas_archivo.push_back(base_ / "falta" /
                                                plataforma::ruta_utf8(caso.archivo));
        pulsar(caso.boton);
        EXPECT_EQ(dialogos_->ultimo().clase, "error");
        EXPECT_EQ(dialogos_->ultimo().titulo, "Error");
    }
}

TEST_F(Perfil, ImportarRespaldo) {
    auto respaldo = base_ / "mi respaldo.json";
    // The backup is taken with two movements. The third, added next, shows whether a restore
    // really replaced the data.
    ASSERT_TRUE(logica::exportar_backup(cuenta_, respaldo));
    ASSERT_TRUE(logica::egreso1(1000, cuenta_, "Renta", "", std::nullopt));

    pulsar("Importar respaldo");  // open dialog cancelled
    EXPECT_EQ(dialogos_->mostrados,
              (std::vector<DialogoMostrado>{{"abrir", "Seleccionar respaldo", ""}}));

    const DialogoMostrado pregunta{"si_no", "Restaurar respaldo",
                                   "Esto reemplazara tus categorias, movimientos, presupuestos, "
                                   "metas, pagos recurrentes y carteras. Continuar?"};
    dialogos_->respuestas_archivo.push_back(respaldo);
    // A file is chosen but the warning is refused: all three movements stay.
    dialogos_->respuestas_si_no.push_back(false);
    pulsar("Importar respaldo");
    EXPECT_EQ(dialogos_->ultimo(), pregunta);
    EXPECT_EQ(logica::leer_movimientos(cuenta_).size(), 3u);

    dialogos_->respuestas_archivo.push_back(respaldo);
    dialogos_->respuestas_si_no.push_back(true);
    pulsar("Importar respaldo");
    EXPECT_EQ(dialogos_->ultimo(), (DialogoMostrado{"info", "Respaldo restaurado",
                                                    "La informacion se restauro correctamente."}));
    // Back to two: the restore replaces the movements instead of merging them, and Renta is gone.
    EXPECT_EQ(logica::leer_movimientos(cuenta_).size(), 2u);
    EXPECT_EQ(texto(app().shell.label_saldo_topbar), "Saldo actual:  $1,249.50");
    EXPECT_TRUE(muestra("$1,249.50"));

    auto malo = base_ / "malo.json";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the import reads it. Its content is valid JSON but not a backup.
    std::ofstream(malo) << "[]";
    dialogos_->respuestas_archivo.push_back(malo);
    dialogos_->respuestas_si_no.push_back(true);
    pulsar("Importar respaldo");
    EXPECT_EQ(
        dialogos_->ultimo(),
        (DialogoMostrado{"error", "Error", "El respaldo no es valido o no pudo restaurarse."}));
    // A failed import leaves the existing movements in place.
    EXPECT_EQ(logica::leer_movimientos(cuenta_).size(), 2u);
}

TEST_F(Perfil, ConfigurarNegocio) {
    ASSERT_TRUE(logica::guardar_configuracion("Casa", "MXN", "$", "/tmp/logo.png"));

    // A blank symbol is refused and nothing changes, the logo included.
    dialogos_->respuestas_texto = {"Mi casa", "eur", "  "};
    // An empty answer stands for a cancelled logo dialog. On its own that would clear the logo, so
    // the check below shows that the refused save changed nothing.
    dialogos_->respuestas_archivo.push_back(std::nullopt);
    pulsar("Configurar perfil");
    EXPECT_EQ(dialogos_->ultimo(),
              (DialogoMostrado{"error", "Error", "No se pudo guardar la configuracion."}));
    EXPECT_EQ(logica::obtener_configuracion().logo, "/tmp/logo.png");
    EXPECT_EQ(logica::obtener_configuracion().nombre, "Casa");

    // The first question cancelled: nothing else is asked.
    dialogos_->mostrados.clear();
    pulsar("Configurar perfil");
    // All texts queued earlier have been used up, so the first question is cancelled.
    EXPECT_EQ(dialogos_->mostrados.size(), 1u);

    // A cancelled logo dialog clears the logo; the title and the money texts follow.
    dialogos_->respuestas_texto = {"Mi casa", "eur", "€"};
    // No file is queued, so the logo dialog counts as cancelled.
    pulsar("Configurar perfil");
    EXPECT_EQ(dialogos_->ultimo(),
              (DialogoMostrado{"info", "Configuracion guardada",
                               "La personalizacion se guardo correctamente."}));
    auto guardada = logica::obtener_configuracion();
    EXPECT_EQ(guardada.nombre, "Mi casa");
    // The currency code is stored in capitals, whatever was typed.
    EXPECT_EQ(guardada.moneda, "EUR");
    EXPECT_EQ(guardada.logo, "");
    // The settings held in memory have to change too; the amounts on the page are drawn again with
    // the new symbol.
    EXPECT_EQ(app().configuracion_negocio.simbolo, "€");
    EXPECT_EQ(tk().llamar({"wm", "title", "."}).texto(), "Mi casa");
    EXPECT_TRUE(muestra("€1,249.50"));

    // The currency cancelled: the logo is still asked for, and nothing is saved.
    dialogos_->respuestas_texto = {"Otra", std::nullopt, "$"};
    pulsar("Configurar perfil");
    // The last dialog is the one for the logo, so no message of success or error follows.
    EXPECT_EQ(dialogos_->ultimo().clase, "abrir");
    EXPECT_EQ(logica::obtener_configuracion().nombre, "Mi casa");
}

TEST_F(Perfil, CerrarSesionEscribeElRespaldoAutomatico) {
    pulsar("Cerrar sesión");
    auto carpeta = base_ / "backups_automaticos";
    // Fatal, because iterating over a missing folder would throw.
    ASSERT_TRUE(std::filesystem::exists(carpeta));
    // A default-constructed iterator marks the end, so the distance is the number of entries in
    // the folder.
    auto archivos = std::distance(std::filesystem::directory_iterator(carpeta),
                                  std::filesystem::directory_iterator());
    EXPECT_EQ(archivos, 1);
}

}  // namespace
}  // namespace prueba
