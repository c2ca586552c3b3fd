// What a reminder becomes with each answer of the system's notification service, and the content
// a Windows toast carries.

#include <gtest/gtest.h>

#include "app/notificaciones.hpp"
#include "app/toast_xml.hpp"
#include "ui/interfaz.hpp"

namespace prueba {
namespace {

// A service that answers as told and keeps what it was asked to show.
class AvisosFalsos : public app::AvisosDelSistema {
  public:
    bool disponible_ = true;
    // Empty means that the notification was shown; a text is the reason it was not.
    std::optional<std::string> fallo_;
    std::vector<std::pair<std::string, std::string>> mostrados_;

    bool disponible() override { return disponible_; }
    // Carries no line break: the expected output has one, so the code that prints the line must
    // add it.
    std::string linea_no_disponible() const override {
        return "Notificaciones de Windows no disponibles: instala las dependencias de prueba";
    }
    std::optional<std::string> mostrar(const std::string& titulo,
                                       const std::string& mensaje) override {
        // Recorded before answering, so a failed attempt counts as well; that is why the "Acceso
        // denegado" case expects 1.
        mostrados_.emplace_back(titulo, mensaje);
        return fallo_;
    }
};

using Avisos = Interfaz;

TEST_F(Avisos, CadaRespuestaDelServicioDejaElAvisoALaVista) {
    struct Caso {
        bool disponible;
        std::optional<std::string> fallo;
        std::string linea;      // printed
        std::string caja;       // "" = none
        std::size_t mostrados;  // reached the service
    };
    const Caso casos[] = {
        {true, std::nullopt, "", "", 1},
        {false, std::nullopt,
         "Notificaciones de Windows no disponibles: instala las dependencias de prueba\n", "info",
         0},
        {true, "Acceso denegado (0x80070005)",
         "No se pudo mostrar una notificacion de Windows: Acceso denegado (0x80070005)\n",
         "advertencia", 1},
    };
    for (const Caso& caso : casos) {
        // A new service for each case, so that the count of shown notifications starts from zero.
        AvisosFalsos avisos;
        avisos.disponible_ = caso.disponible;
        avisos.fallo_ = caso.fallo;
        dialogos_->mostrados.clear();
        // Capture covers only the call under test; GetCapturedStdout both returns the text and
        // ends the capture.
        testing::internal::CaptureStdout();
        app::notificar_por(avisos, "Pagos programados pendientes", "Luz: $80.50");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), caso.linea);
        // Zero in the unavailable case means that availability is asked first and mostrar is then
        // not called.
        EXPECT_EQ(avisos.mostrados_.size(), caso.mostrados);
        if (caso.caja.empty()) {
            EXPECT_TRUE(dialogos_->mostrados.empty());
        } else {
            // Comparing the whole list also rules out a second box. The reminder's own title and
            // text must reach the user, not the error.
            EXPECT_EQ(dialogos_->mostrados,
                      (std::vector<tk::DialogoMostrado>{
                          {caso.caja, "Pagos programados pendientes", "Luz: $80.50"}}));
        }
    }
}

// The five characters special to XML come out as entities, while the dollar sign, colon and blanks
// stay as they are. The title fills the first text element and the message the second.
TEST(ToastXml, TituloYTextoComoTextoLlano) {
    EXPECT_EQ(app::xml_de_toast("Pagos <hoy>", "Luz & \"agua\" 'gas': $80.50"),
              "<toast><visual><binding template=\"ToastGeneric\"><text>Pagos &lt;hoy&gt;</text>"
              "<text>Luz &amp; &quot;agua&quot; &apos;gas&apos;: $80.50</text></binding></visual>"
              "</toast>");
}

}  // namespace
}  // namespace prueba
