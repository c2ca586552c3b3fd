#pragma once
// Wallets, transfers between them and the shared amount rule.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "conexion/sqlite.hpp"

namespace logica {

inline constexpr std::array<std::string_view, 6> TIPOS_CARTERA = {"efectivo", "banco",  "debito",
                                                                  "credito",  "ahorro", "otra"};

// "A number or a numeric text", as the screens and the backup import hand amounts over.
// monostate stands for "no value".
using MontoEntrada = std::variant<std::monostate, double, std::string>;

// A finite number above zero, unrounded and uncapped; texts are read as decimal numbers with a
// point, an optional sign and exponent and blanks around. Anything else gives no value.
std::optional<double> _validar_monto_financiero(const MontoEntrada& monto);

struct CarteraConSaldo {
    std::int64_t id;
    std::string nombre;
    std::string tipo;
    double saldo;
};

// Inside the caller's transaction. With a wallet id: that id when it is an active wallet of the
// account. Without: the account's first active wallet. No value otherwise.
std::optional<std::int64_t> _obtener_cartera_id(
    conexion::CursorSQLite& cursor, std::int64_t cuenta_id,
    std::optional<std::int64_t> cartera_id = std::nullopt);

// The account's active wallets in id order, each with its balance.
std::vector<CarteraConSaldo> leer_carteras(std::int64_t cuenta_id);
// The names of the account's active wallets by id, without reading a single movement (a table
// that names each row's wallet needs no balance); empty on failure.
std::map<std::int64_t, std::string> leer_nombres_carteras(std::int64_t cuenta_id);

// The new wallet's id; no value when the trimmed name is empty, the kind is not one of
// TIPOS_CARTERA, or the name is already used in the account.
std::optional<std::int64_t> crear_cartera(std::int64_t cuenta_id, const std::string& nombre,
                                          const std::string& tipo);

// The id of the new transfer movement; no value when refused or on failure.
std::optional<std::int64_t> transferir_entre_carteras(std::int64_t cuenta_id,
                                                      std::int64_t origen_id,
                                                      std::int64_t destino_id,
                                                      const MontoEntrada& cantidad,
                                                      const std::string& comentario = "");

}  // namespace logica
