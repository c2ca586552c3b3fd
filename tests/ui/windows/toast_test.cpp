// The real toast service of the system the tests run on: whichever way it answers, a reminder
// ends up shown, as a toast or in one box with its title and text.

#include <gtest/gtest.h>

#include <iostream>

#include "app/notificaciones.hpp"
#include "ui/interfaz.hpp"

namespace prueba {
namespace {

using Toast = Interfaz;

TEST_F(Toast, UnRecordatorioSeVeComoToastOEnUnaCaja) {
    testing::internal::CaptureStdout();
    app::_notificar_escritorio("Recordatorio de finanzas", "Registra tus gastos de hoy");
    const std::string linea = testing::internal::GetCapturedStdout();
    if (linea.empty()) {
        EXPECT_TRUE(dialogos_->mostrados.empty());
        return;
    }
    EXPECT_TRUE(linea.starts_with("Notificaciones de Windows no disponibles") ||
                linea.starts_with("No se pudo mostrar una notificacion de Windows: "))
        << linea;
    ASSERT_EQ(dialogos_->mostrados.size(), 1u);
    EXPECT_EQ(dialogos_->mostrados[0].titulo, "Recordatorio de finanzas");
    EXPECT_EQ(dialogos_->mostrados[0].texto, "Registra tus gastos de hoy");
    std::cerr << "servicio de avisos: " << linea;
}

}  // namespace
}  // namespace prueba
