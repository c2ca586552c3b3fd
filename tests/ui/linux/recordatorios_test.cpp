// The reminders on chosen days and hours. No notification server answers on the test bus, so
// each reminder shows as an information box with the same title and text.

#include <gtest/gtest.h>

#include <chrono>

#include "app/arranque.hpp"
#include "app/estado.hpp"
#include "app/recordatorios.hpp"
#include "logica/categorias.hpp"
#include "logica/movimientos.hpp"
#include "logica/pagos_recurrentes.hpp"
#include "ui/interfaz.hpp"
#include "ui/linux/servicio_falso.hpp"

namespace prueba {
namespace {

using app::app;

const tk::DialogoMostrado DIARIO{"info", "Recordatorio de finanzas",
                                 "¿Ya registraste los gastos de hoy? Puedes capturarlos desde "
                                 "Egreso."};

class Recordatorios : public Interfaz {
  protected:
    void SetUp() override {
        Interfaz::SetUp();
        bus_.emplace();
        cuenta_ = nueva_cuenta("ana");
        app().cuenta_recordatorios_id = cuenta_;
    }
    void TearDown() override {
        bus_.reset();
        Interfaz::TearDown();
    }
    // One check at that moment of March 2024; the boxes it showed.
    std::vector<tk::DialogoMostrado> revisar(unsigned dia, int hora, int minuto) {
        dialogos_->mostrados.clear();
        fijar_hora(2024, 3, dia, hora, minuto);
        testing::internal::CaptureStdout();
        app::revisar_recordatorio_diario();
        salida_ = testing::internal::GetCapturedStdout();
        return dialogos_->mostrados;
    }
    void pago(const std::string& nombre, double cantidad, const std::string& vence,
              std::int64_t cuenta = 0) {
        cuenta = cuenta ? cuenta : cuenta_;
        ASSERT_TRUE(logica::crear_pago_recurrente(cuenta, logica::leer_categorias(cuenta)[0].id,
                                                  nombre, cantidad, "egreso", "mensual", vence));
    }
    // No notification server answers: every notice falls back to its box.
    std::optional<BusPrivado> bus_;
    std::int64_t cuenta_ = 0;
    std::string salida_;
};

using Cajas = std::vector<tk::DialogoMostrado>;

TEST_F(Recordatorios, DiarioDesdeLasVeinteUnaVezPorCuentaYDia) {
    EXPECT_EQ(revisar(15, 19, 59), Cajas{});
    EXPECT_EQ(revisar(15, 20, 0), Cajas{DIARIO});
    EXPECT_TRUE(salida_.starts_with(
        "Notificaciones de Windows no disponibles: instala las dependencias de"));
    EXPECT_EQ(revisar(15, 20, 1), Cajas{});
    EXPECT_EQ(revisar(15, 23, 59), Cajas{});
    EXPECT_EQ(revisar(16, 0, 5), Cajas{});
    EXPECT_EQ(revisar(16, 20, 0), Cajas{DIARIO});

    // Another account signs in the same evening: its own reminder.
    app().cuenta_recordatorios_id = nueva_cuenta("luis");
    EXPECT_EQ(revisar(16, 21, 0), Cajas{DIARIO});
    // Nobody to remind: nothing at all.
    app().cuenta_recordatorios_id.reset();
    EXPECT_EQ(revisar(17, 21, 0), Cajas{});
}

TEST_F(Recordatorios, UnGastoDelDiaLoSilencia) {
    fijar_hora(2024, 3, 15, 9, 0);
    ASSERT_TRUE(logica::egreso1(10, cuenta_, "Cafe", "", logica::leer_categorias(cuenta_)[0].id));
    EXPECT_EQ(revisar(15, 20, 0), Cajas{});
    // Checked once that day: deleting the expense later brings nothing.
    ejecutar("DELETE FROM movimientos");
    EXPECT_EQ(revisar(15, 20, 30), Cajas{});
    EXPECT_EQ(revisar(16, 20, 0), Cajas{DIARIO});
}

TEST_F(Recordatorios, PagosPendientesLosTresPrimerosYElResto) {
    app().configuracion_negocio.simbolo = "$";
    pago("Renta", 1250, "2024-03-14");
    pago("luz <b>&", 80.5, "2024-03-01");
    pago("Agua", 120, "2024-03-10");
    pago("Internet", 499, "2024-03-15");
    pago("banco", 30, "2024-03-10");
    pago("Gimnasio", 300, "2024-03-16");  // due tomorrow
    auto cajas = revisar(15, 8, 0);
    ASSERT_EQ(cajas.size(), 1u);
    EXPECT_EQ(cajas[0], (tk::DialogoMostrado{
                            "info", "Pagos programados pendientes",
                            "luz <b>&: $80.50 (vence 2024-03-01); Agua: $120.00 (vence "
                            "2024-03-10); banco: $30.00 (vence 2024-03-10) y 2 mas. Confirma los "
                            "movimientos desde Pagos recurrentes."}));
    EXPECT_EQ(revisar(15, 9, 0), Cajas{});
    // The evening brings the daily reminder only.
    EXPECT_EQ(revisar(15, 20, 0), Cajas{DIARIO});

    // Exactly three: no count of others.
    std::int64_t luis = nueva_cuenta("luis");
    app().cuenta_recordatorios_id = luis;
    pago("Uno", 1, "2024-03-01", luis);
    pago("Dos", 2, "2024-03-02", luis);
    pago("Tres", 3, "2024-03-03", luis);
    cajas = revisar(15, 10, 0);
    ASSERT_EQ(cajas.size(), 1u);
    EXPECT_EQ(cajas[0].texto,
              "Uno: $1.00 (vence 2024-03-01); Dos: $2.00 (vence 2024-03-02); Tres: $3.00 (vence "
              "2024-03-03). Confirma los movimientos desde Pagos recurrentes.");
}

TEST_F(Recordatorios, SinPagosHoyLaRevisionSeRepiteYAvisaCuandoVencen) {
    pago("Seguro", 900, "2024-03-16");
    EXPECT_EQ(revisar(15, 23, 59), Cajas{DIARIO});
    auto cajas = revisar(16, 0, 0);
    ASSERT_EQ(cajas.size(), 1u);
    EXPECT_EQ(cajas[0].titulo, "Pagos programados pendientes");
}

TEST_F(Recordatorios, AlArrancarALas2315AvisaUnSegundoDespues) {
    fijar_hora(2024, 3, 15, 23, 15);
    // The remembered account comes from the preferences.
    app().cuenta_recordatorios_id.reset();
    app().integracion.obtener_cuenta_recordatorios = [this] {
        return std::optional<std::int64_t>(cuenta_);
    };
    app().integracion.revisar_recordatorio_diario = app::revisar_recordatorio_diario;
    auto inicio = std::chrono::steady_clock::now();
    app::inicializar_aplicacion();
    while (dialogos_->mostrados.empty() &&
           std::chrono::steady_clock::now() - inicio < std::chrono::seconds(5)) {
        tk().un_evento(false);
    }
    auto pasado = std::chrono::steady_clock::now() - inicio;
    ASSERT_EQ(dialogos_->mostrados, Cajas{DIARIO});
    EXPECT_GE(pasado, std::chrono::milliseconds(990));
    // The chain goes on: the next check a minute later shows nothing new.
    EXPECT_EQ(revisar(15, 23, 16), Cajas{});
}

}  // namespace
}  // namespace prueba
