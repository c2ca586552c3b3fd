// The ledger rows that sales, tickets, purchases and stock withdrawals write: local time and the
// account's default wallet, like every movement the user records.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "inventario_entorno.hpp"
#include "logica/carteras.hpp"
#include "logica/compras.hpp"
#include "logica/fechas.hpp"
#include "logica/movimientos.hpp"
#include "logica/productos.hpp"
#include "logica/ventas.hpp"

namespace {

// The process's TZ variable, read again by the C library's local time at once.
void poner_tz(const char* valor) {
#ifdef _WIN32
    ::_putenv_s("TZ", valor ? valor : "");
    ::_tzset();
#else
    if (valor) {
        ::setenv("TZ", valor, 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
#endif
}

// Sets the process's time zone for one test.
class ZonaHoraria {
  public:
    explicit ZonaHoraria(const char* zona) {
        if (const char* antes = std::getenv("TZ")) {
            anterior_ = antes;
        }
        poner_tz(zona);
    }
    ~ZonaHoraria() { poner_tz(anterior_ ? anterior_->c_str() : nullptr); }

  private:
    std::optional<std::string> anterior_;
};

class AsientosInventario : public prueba::Inventario {
  protected:
    // One of each writer, on a product with stock.
    void vender_comprar_y_retirar() {
        std::int64_t p = producto("Leche", 20, 12);
        lote(p, 10);
        ASSERT_TRUE(logica::registrar_venta_producto(p, 1, cuenta_));
        ASSERT_TRUE(logica::registrar_venta_ticket({{p, 2, "Leche", 20, 40}}, cuenta_));
        ASSERT_TRUE(logica::registrar_entrada_producto(p, 3, cuenta_));
        ASSERT_TRUE(logica::egreso_stock(15, cuenta_));
    }
    std::vector<conexion::Fila> asientos() {
        return abrir()
            ->cursor()
            .execute("SELECT nombre, fecha, cartera_id FROM movimientos ORDER BY id")
            .fetchall();
    }
};

TEST_F(AsientosInventario, EnHoraLocalYEnLaCarteraPorDefecto) {
    // An evening in Mexico City is already the next day in UTC.
    ZonaHoraria mexico("CST6");
    fijar_hora(2026, 3, 10, 19, 0, 0);
    // The first wallet is no longer active: the default is the first active one.
    std::int64_t banco = logica::crear_cartera(cuenta_, "Banco", "banco").value();
    ejecutar("UPDATE carteras SET activa = 0 WHERE id = %s", {cartera_principal(cuenta_)});
    vender_comprar_y_retirar();

    auto filas = asientos();
    ASSERT_EQ(filas.size(), 4u);
    for (const auto& fila : filas) {
        EXPECT_EQ(fila[1].texto(), "2026-03-10 19:00:00") << fila[0].texto();
        EXPECT_EQ(fila[2].entero_opt(), banco) << fila[0].texto();
    }
    // The wallets add up to the account at once.
    double carteras = 0;
    for (const auto& cartera : logica::leer_carteras(cuenta_)) {
        carteras += cartera.saldo;
    }
    EXPECT_DOUBLE_EQ(carteras, logica::obtener_saldo(cuenta_).value().saldo);
    EXPECT_DOUBLE_EQ(carteras, 20 + 40 - 3 * 12 - 15);
}

TEST_F(AsientosInventario, ConElRelojDelSistemaLaFechaEsLaLocal) {
    // A zone whose date differs from UTC's right now: 14 hours ahead late in the UTC day,
    // 12 behind early in it.
    std::time_t ahora = std::time(nullptr);
    const std::tm utc = *std::gmtime(&ahora);
    ZonaHoraria zona(utc.tm_hour >= 10 ? "LEJ-14" : "OES+12");
    logica::reloj::fijar(std::nullopt);
    std::string hoy = logica::hoy_texto();
    ASSERT_NE(hoy, consultar_uno("SELECT date('now')").texto());
    vender_comprar_y_retirar();
    for (const auto& fila : asientos()) {
        EXPECT_EQ(fila[1].texto().substr(0, 10), hoy) << fila[0].texto();
    }
}

}  // namespace
