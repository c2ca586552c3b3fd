// Sign-in, registration and the administrator reset, driven through the real forms.
#include <fstream>

#include "app/auth.hpp"
#include "app/estado.hpp"
#include "conexion/rutas.hpp"
#include "logica/contrasenas.hpp"
#include "logica/cuentas.hpp"
#include "logica/esquema.hpp"
#include "ui/interfaz.hpp"

namespace prueba {
namespace {

using app::app;

// Fills the forms by field position and presses buttons by their caption, then checks the outcome
// in the alert strip, in the dialogs recorded in dialogos_, and in the signed-in account or the
// cuenta rows. The same position means a different field on each form, so a test must bring up the
// right form with its link or button before it types. Recorded dialogs pile up during a test,
// which is why the list is cleared before a step whose boxes are counted.
class Auth : public Interfaz {
  protected:
    // Empty text means that no alert is showing; the registration cases rely on this to tell a
    // dialog from an alert.
    std::string alerta() const { return app().auth.alerta.cget("-text"); }
    bool dentro() const { return app().cuenta_id_actual.has_value(); }
    void pulsar_intro() { intro_en(campo(0)); }
    // Needs the registration form on screen: sign-in has only two fields, so campo(2) is
    // meaningful only after following the link to register.
    void registrar(const std::string& nombre, const std::string& clave,
                   const std::string& confirmacion) {
        escribir(campo(0), nombre);
        escribir(campo(1), clave);
        escribir(campo(2), confirmacion);
        pulsar("Registrarse");
    }
    // All three arguments are strings in field order: account, new password, master key. Swapping
    // the last two still compiles.
    void restablecer(const std::string& nombre, const std::string& nueva,
                     const std::string& clave) {
        escribir(campo(0), nombre);
        escribir(campo(1), nueva);
        escribir(campo(2), clave);
        pulsar("Restablecer contrasena");
    }
    // Replaces the whole configuration file. The temporary stream closes at the end of the
    // statement, so the key is on disk before the caller goes on.
    void clave_maestra(const std::string& clave) {
        std::ofstream(conexion::RUTA_CONFIG()) << "[admin]\nmaster_key = " << clave << "\n";
    }
};

TEST_F(Auth, ContrasenaIncorrectaYNombreDesconocidoDanLaMismaAlerta) {
    nueva_cuenta("ana");
    // The first element spells out std::pair so that the type of the braced list can be deduced.
    // The last name ends in a blank and must be refused too, although account "ana" exists.
    for (auto [nombre, clave] :
         {std::pair{"ana", "otra123"}, {"nadie", "clave123"}, {"ana ", "clave123"}}) {
        entrar(nombre, clave);
        EXPECT_FALSE(dentro()) << nombre;
        EXPECT_EQ(alerta(), "Cuenta no existente o credenciales incorrectas");
        // One label carries both failures and successes, so the colour is checked as well as the
        // text; a completed registration uses exito_suave.
        EXPECT_EQ(app().auth.alerta.cget("-bg"), estilos::COLORES.peligro_suave);
        // The fields keep what was typed.
        EXPECT_EQ(campo(0).llamar({"get"}).texto(), nombre);
    }
    // The list was not cleared between the three attempts, so this covers them all: a refused
    // sign-in speaks through the alert alone.
    EXPECT_TRUE(dialogos_->mostrados.empty());
}

TEST_F(Auth, EntrarGuardaLaCuentaParaRecordatoriosYMuestraElShell) {
    std::int64_t id = nueva_cuenta("ana");
    std::optional<std::int64_t> guardada;
    // Must be in place before entrar, because signing in is what calls it. The optional stays
    // empty if the call never comes.
    app().integracion.guardar_cuenta_recordatorios = [&](std::int64_t c) { guardada = c; };
    entrar("ana");
    EXPECT_EQ(app().cuenta_id_actual, id);
    EXPECT_EQ(app().cuenta_recordatorios_id, id);
    EXPECT_EQ(guardada, id);
    // The sign-in container is hidden, not destroyed: winfo on a destroyed window would be a Tk
    // error instead of 0.
    EXPECT_EQ(app().auth.auth_contenedor.winfo("ismapped"), 0);
    EXPECT_EQ(app().shell.shell_contenedor.winfo("ismapped"), 1);
}

TEST_F(Auth, FalloAlGuardarRecordatoriosAvisaYEntraIgual) {
    nueva_cuenta("ana");
    // The exception must not escape the sign-in: its text ends up after a blank line in the
    // warning, and the session opens all the same.
    app().integracion.guardar_cuenta_recordatorios = [](std::int64_t) {
        throw std::runtime_error("Permiso denegado");
    };
    entrar("ana");
    EXPECT_EQ(dialogos_->ultimo(),
              (tk::DialogoMostrado{"advertencia", "Recordatorios",
                                   "No se pudo guardar la cuenta para los recordatorios de "
                                   "Windows.\n\nPermiso denegado"}));
    EXPECT_TRUE(dentro());
    EXPECT_TRUE(app().shell.shell_contenedor.valido());
}

TEST_F(Auth, RegistroCompruebaEnOrden) {
    logica::comprobar_tablas();
    pulsar_enlace(" Registrate");
    struct Caso {
        const char* nombre;
        const char* clave;
        const char* confirmacion;
        tk::DialogoMostrado caja;
    };
    const tk::DialogoMostrado corta{"error", "Contrasena invalida",
                                    "La contrasena debe tener al menos 6 caracteres."};
    const tk::DialogoMostrado demasiado_larga{"error", "Contrasena invalida",
                                              logica::TEXTO_CONTRASENA_LARGA};
    // Declared outside the loop because Caso keeps only a pointer to its characters, which must
    // stay valid while the cases run.
    std::string larga;
    for (int i = 0; i < 37; ++i) {
        larga += "ñ";
    }
    // The first row breaks three rules at once (blank name, three-character password, different
    // confirmation) and expects only the name's message. The last row has two passwords of valid
    // length, which leaves the mismatch as its one fault.
    for (const Caso& c : std::initializer_list<Caso>{
             // An empty name is reported before a short password.
             {"   ", "abc", "x", {"error", "Dato inválido", "El nombre no puede estar vacío."}},
             {"ana", "12345", "12345", corta},
             {"ana", "ñandú", "ñandú", corta},  // five characters in seven bytes
             // 37 characters in 74 bytes: bcrypt would ignore the last two.
             {"ana", larga.c_str(), larga.c_str(), demasiado_larga},
             {"ana",
              "123456",
              "123457",
              {"error", "Contrasena invalida", "Las contrasenas no coinciden."}}}) {
        // With the list emptied for each case, a size of one proves that checking stops at the
        // first broken rule.
        dialogos_->mostrados.clear();
        registrar(c.nombre, c.clave, c.confirmacion);
        ASSERT_EQ(dialogos_->mostrados.size(), 1u) << c.nombre << "/" << c.clave;
        EXPECT_EQ(dialogos_->ultimo(), c.caja);
        EXPECT_EQ(alerta(), "");
    }
    // None of the refused attempts may have written an account.
    EXPECT_EQ(consultar_uno("SELECT COUNT(*) FROM cuenta").entero(), 0);
}

TEST_F(Auth, RegistroCompletoRecortaElNombreVaciaLosCamposYPermiteRepetir) {
    nueva_cuenta("ana");
    pulsar_enlace(" Registrate");
    dialogos_->mostrados.clear();
    registrar("  ana  ", "secreto1", "secreto1");
    EXPECT_TRUE(dialogos_->mostrados.empty());
    EXPECT_EQ(alerta(), "Registro completo. Ya puedes iniciar sesion como ana.");
    EXPECT_EQ(app().auth.alerta.cget("-bg"), estilos::COLORES.exito_suave);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(campo(static_cast<std::size_t>(i)).llamar({"get"}).texto(), "");
    }
    // One row from nueva_cuenta and one from the form make 2, so a repeated name is allowed. Had
    // the leading blanks been stored, the exact match would find just one.
    EXPECT_EQ(consultar_uno("SELECT COUNT(*) FROM cuenta WHERE nombre = 'ana'").entero(), 2);
    // Return on the emptied form reports the empty name.
    pulsar_intro();
    EXPECT_EQ(dialogos_->ultimo().texto, "El nombre no puede estar vacío.");
}

TEST_F(Auth, IntroEnviaElFormularioVisible) {
    nueva_cuenta("ana");
    escribir(campo(0), "ana");
    escribir(campo(1), "mala123");
    pulsar_intro();
    EXPECT_EQ(alerta(), "Cuenta no existente o credenciales incorrectas");

    // From here Return has to answer for registration: its empty name gives a dialog, where the
    // sign-in form gave an alert.
    pulsar_enlace(" Registrate");
    pulsar_intro();
    EXPECT_EQ(dialogos_->ultimo().titulo, "Dato inválido");

    pulsar_enlace(" Inicia sesion");
    pulsar("Modo administrador");
    dialogos_->mostrados.clear();
    // The reset form is empty, so submitting it would bring up the blank-name error. No dialog
    // means that Return does not submit this form.
    pulsar_intro();
    EXPECT_TRUE(dialogos_->mostrados.empty());

    pulsar("Volver al login");
    entrar("ana");
    ASSERT_TRUE(dentro());
    dialogos_->mostrados.clear();
    // Once signed in, Return is sent to the shell's frame; it must neither submit a form left
    // behind nor end the session.
    intro_en(app().shell.frame);
    EXPECT_TRUE(dialogos_->mostrados.empty());
    EXPECT_TRUE(dentro());
}

TEST_F(Auth, RestablecerContrasena) {
    nueva_cuenta("ana");
    clave_maestra("maestra-1");
    pulsar("Modo administrador");
    struct Caso {
        const char* nombre;
        const char* nueva;
        const char* clave;
        tk::DialogoMostrado caja;
    };
    const tk::DialogoMostrado mala{"error", "Clave invalida",
                                   "La clave maestra no coincide con la de este equipo."};
    // 73 one-byte characters, one more than the 72 bytes bcrypt takes into account.
    const std::string larga(73, 'a');
    // Each row has a single fault and is otherwise acceptable, so this table fixes the message for
    // each fault but, unlike the registration one, not the order of the checks.
    for (const Caso& c : std::initializer_list<Caso>{
             {" ",
              "nueva123",
              "maestra-1",
              {"error", "Dato inválido", "El nombre de cuenta no puede estar vacío."}},
             {"ana",
              "12345",
              "maestra-1",
              {"error", "Contrasena invalida", "La contrasena debe tener al menos 6 caracteres."}},
             {"ana",
              larga.c_str(),
              "maestra-1",
              {"error", "Contrasena invalida", logica::TEXTO_CONTRASENA_LARGA}},
             {"ana",
              "nueva123",
              "",
              {"error", "Clave invalida", "La clave maestra no puede estar vacia."}},
             {"ana", "nueva123", "   ", mala},  // blanks pass the screen's check
             {"ana", "nueva123", "otra", mala},
             {"nadie",
              "nueva123",
              "maestra-1",
              {"error", "Cuenta no encontrada",
               "No existe una cuenta con ese nombre en esta instalacion."}}}) {
        dialogos_->mostrados.clear();
        restablecer(c.nombre, c.nueva, c.clave);
        ASSERT_EQ(dialogos_->mostrados.size(), 1u) << c.nombre << "/" << c.clave;
        EXPECT_EQ(dialogos_->ultimo(), c.caja);
        // The form stays with what was typed.
        EXPECT_EQ(campo(0).llamar({"get"}).texto(), c.nombre);
    }
    dialogos_->mostrados.clear();
    restablecer("ana", "nueva123", "maestra-1");
    EXPECT_EQ(dialogos_->ultimo(),
              (tk::DialogoMostrado{"info", "Contraseña actualizada",
                                   "La contraseña fue restablecida correctamente."}));
    // Back on the sign-in form, where the new password works.
    ASSERT_EQ(app().auth.campos.size(), 2u);
    entrar("ana", "nueva123");
    EXPECT_TRUE(dentro());
}

TEST_F(Auth, InfoDeSoporte) {
    pulsar("Modo administrador");
    pulsar("Info");
    EXPECT_EQ(dialogos_->ultimo().clase, "info");
    EXPECT_EQ(dialogos_->ultimo().titulo, "Modo administrador");
    // rfind with position 0 can match only at the start, so 0 means that the text begins with this
    // phrase and npos that it does not.
    EXPECT_EQ(dialogos_->ultimo().texto.rfind("Esta pantalla es una herramienta de soporte", 0),
              0u);
}

// The account comes from the form and not from nueva_cuenta, so sign-in has to verify the very
// hash that registration stored, here under a name with an accent.
TEST_F(Auth, RegistroRealConBcrypt) {
    pulsar_enlace(" Registrate");
    registrar("Lucía", "secreto1", "secreto1");
    EXPECT_EQ(alerta(), "Registro completo. Ya puedes iniciar sesion como Lucía.");
    pulsar_enlace(" Inicia sesion");
    entrar("Lucía", "secreto1");
    EXPECT_TRUE(dentro());
}

}  // namespace
}  // namespace prueba
