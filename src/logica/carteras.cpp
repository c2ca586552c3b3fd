/*
 * Validates money amounts and reads and writes an account's wallets through SQL. The public
 * functions run their SQL in a lambda handed to operacion, together with the value that stands for
 * failure; the functions that write call commit as their last step. Balances are not stored in the
 * wallet row: leer_carteras derives them from movimientos, where one transfer row counts against
 * its source and in favour of its destination. transferir_entre_carteras writes that single row
 * after checking both wallets within the same transaction.
 */
#include "logica/carteras.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>

#include "conexion/ini.hpp"
#include "logica/fechas.hpp"
#include "logica/llamada.hpp"

namespace logica {
namespace {

// Tests the ASCII range directly, so neither the locale nor a negative char value can affect the
// answer, as they could with std::isdigit.
bool es_digito(char c) {
    return c >= '0' && c <= '9';
}

// Decimal number with a point: [sign] digits [. digits] | [sign] . digits, then [e [sign] digits].
bool es_decimal(std::string_view t) {
    // A single index moves through the optional parts in order, and the text is accepted only if
    // it ends exactly at the last character. For "-.5e3" it passes the sign, counts one decimal
    // digit and one exponent digit, and stops at the end, so the text is valid.
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        ++i;
    }
    size_t enteros = 0;
    while (i < t.size() && es_digito(t[i])) {
        ++i, ++enteros;
    }
    size_t decimales = 0;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && es_digito(t[i])) {
            ++i, ++decimales;
        }
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, while "", "+" and "."
    // stop here.
    if (enteros + decimales == 0) {
        return false;
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
            ++i;
        }
        size_t exponente = 0;
        while (i < t.size() && es_digito(t[i])) {
            ++i, ++exponente;
        }
        // An exponent mark needs at least one digit after it, so "1e" and "1e+" are refused as a
        // whole instead of being read as 1.
        if (exponente == 0) {
            return false;
        }
    }
    // Leftover characters make the text invalid: "12,5" stops at the comma with i = 2 and size 4.
    return i == t.size();
}

// A double passes through unchanged, even when it is infinite or NaN, since the range check
// belongs to _validar_monto_financiero. A text is trimmed, checked by es_decimal and only then
// converted. The monostate alternative falls through to the final nullopt.
std::optional<double> como_numero(const MontoEntrada& monto) {
    if (auto* numero = std::get_if<double>(&monto)) {
        return *numero;
    }
    if (auto* texto = std::get_if<std::string>(&monto)) {
        std::string limpio = conexion::recortar(*texto);
        // This check must come before from_chars, which by itself would accept "inf" and "nan" and
        // would read just the leading part of "12abc". It also guarantees a non-empty text, which
        // the call to front() below relies on.
        if (!es_decimal(limpio)) {
            return std::nullopt;
        }
        // from_chars ignores the process locale (a decimal comma locale must not change "12.5").
        std::string_view digitos = limpio;
        // from_chars does not accept a leading plus sign, so "+12.5" is passed on as "12.5". A
        // minus sign stays, and the negative result is refused later by the caller.
        if (digitos.front() == '+') {
            digitos.remove_prefix(1);
        }
        double numero = 0.0;
        auto [fin, error] =
            std::from_chars(digitos.data(), digitos.data() + digitos.size(), numero);
        if (error != std::errc{} || fin != digitos.data() + digitos.size()) {
            return std::nullopt;  // out of a double's range: infinite or no longer above zero
        }
        return numero;
    }
    return std::nullopt;
}

}  // namespace

// Applies the same limits to both input forms after como_numero has reduced them to a double.
// Zero, negatives, infinities and NaN give no value, so callers can use the result in sums without
// testing it again.
std::optional<double> _validar_monto_financiero(const MontoEntrada& monto) {
    auto numero = como_numero(monto);
    if (!numero || !std::isfinite(*numero) || !(*numero > 0.0)) {
        return std::nullopt;
    }
    return numero;
}

std::optional<std::int64_t> _obtener_cartera_id(CursorSQLite& cursor, std::int64_t cuenta_id,
                                                std::optional<std::int64_t> cartera_id) {
    // Both branches demand the account and activa = 1, so a wallet id from another account is
    // treated as not found. Without an id, the lowest active id is the default wallet, which keeps
    // the choice stable between calls.
    std::optional<Fila> fila;
    if (cartera_id) {
        fila =
            cursor
                .execute("SELECT id FROM carteras WHERE id = %s AND cuenta_id = %s AND activa = 1",
                         {*cartera_id, cuenta_id})
                .fetchone();
    } else {
        fila = cursor
                   .execute(
                       "SELECT id FROM carteras WHERE cuenta_id = %s AND activa = 1 "
                       "ORDER BY id LIMIT 1",
                       {cuenta_id})
                   .fetchone();
    }
    // The close comes before both exits, and the row is read after it, so this relies on Fila
    // keeping its own values.
    cursor.close();
    if (!fila) {
        return std::nullopt;
    }
    return (*fila)[0].entero();
}

std::map<std::int64_t, std::string> leer_nombres_carteras(std::int64_t cuenta_id) {
    using Nombres = std::map<std::int64_t, std::string>;
    // The empty map passed as second argument is the result on failure, so a caller cannot tell a
    // failed read from an account without active wallets.
    return operacion("leer carteras", Nombres{}, [&](Transaccion& t) {
        Nombres nombres;
        for (const auto& fila : t.execute("SELECT id, nombre FROM carteras "
                                          "WHERE cuenta_id = %s AND activa = 1",
                                          {cuenta_id})
                                    .fetchall()) {
            nombres.emplace(fila[0].entero(), fila[1].texto());
        }
        return nombres;
    });
}

// Loads the wallets first with a provisional balance of 0.0, then runs two grouped queries and
// joins the sums in memory by wallet id. The number of queries therefore stays at three however
// many wallets there are.
std::vector<CarteraConSaldo> leer_carteras(std::int64_t cuenta_id) {
    return operacion("leer carteras", std::vector<CarteraConSaldo>{}, [&](Transaccion& t) {
        std::vector<CarteraConSaldo> carteras;
        for (const auto& fila : t.execute("SELECT id, nombre, tipo FROM carteras "
                                          "WHERE cuenta_id = %s AND activa = 1 ORDER BY id",
                                          {cuenta_id})
                                    .fetchall()) {
            carteras.push_back({fila[0].entero(), fila[1].texto(), fila[2].texto(), 0.0});
        }
        if (carteras.empty()) {
            return carteras;
        }
        // Every wallet's balance by the balance rule, from index-ordered groups: what each kind
        // of movement put into or took out of each wallet, then what transfers brought in.
        std::unordered_map<std::int64_t, double> saldos;
        // TOTAL gives a floating-point sum, and 0.0 where SUM would give NULL, so the value can be
        // read with real(). Rows without a wallet are left out here because they have no balance
        // to change.
        t.execute(
            "SELECT cartera_id, tipo, TOTAL(cantidad) FROM movimientos "
            "WHERE cuenta_id = %s AND cartera_id IS NOT NULL GROUP BY cartera_id, tipo",
            {cuenta_id});
        while (auto fila = t.cursor().fetchone()) {
            const std::string tipo = (*fila)[1].texto();
            // A transfer row names its source in cartera_id, so here it is money going out; the
            // next query credits the destination. Income of 100, an expense of 30 and a transfer
            // of 20 from wallet 1 to wallet 2 leave 100 - 30 - 20 = 50 in wallet 1 and 20 in
            // wallet 2. Any other kind counts as zero.
            double signo = tipo == "ingreso"                               ? 1.0
                           : (tipo == "egreso" || tipo == "transferencia") ? -1.0
                                                                           : 0.0;
            saldos[(*fila)[0].entero()] += signo * (*fila)[2].real();
        }
        t.execute(
            "SELECT cartera_destino_id, TOTAL(cantidad) FROM movimientos "
            "WHERE cuenta_id = %s AND tipo = 'transferencia' AND cartera_destino_id IS NOT NULL "
            "GROUP BY cartera_destino_id",
            {cuenta_id});
        while (auto fila = t.cursor().fetchone()) {
            saldos[(*fila)[0].entero()] += (*fila)[1].real();
        }
        // saldos may also hold wallets that are not in the active list, and those are ignored. An
        // active wallet without movements has no entry, and operator[] then supplies 0.0.
        for (auto& cartera : carteras) {
            cartera.saldo = saldos[cartera.id];
        }
        return carteras;
    });
}

std::optional<std::int64_t> crear_cartera(std::int64_t cuenta_id, const std::string& nombre,
                                          const std::string& tipo) {
    // The trimmed name is both the one tested and the one stored, so a name made only of blanks is
    // refused. The kind must match an entry of TIPOS_CARTERA exactly, including its lower case.
    std::string limpio = conexion::recortar(nombre);
    if (limpio.empty() ||
        std::find(TIPOS_CARTERA.begin(), TIPOS_CARTERA.end(), tipo) == TIPOS_CARTERA.end()) {
        return std::nullopt;
    }
    return operacion("crear cartera", std::optional<std::int64_t>{}, [&](Transaccion& t) {
        // No query looks for an equal name first, so the refusal of a repeated name has to come
        // from this INSERT failing.
        t.execute("INSERT INTO carteras (cuenta_id, nombre, tipo) VALUES (%s, %s, %s)",
                  {cuenta_id, limpio, tipo});
        std::int64_t id = t.cursor().lastrowid();
        t.commit();
        return std::optional(id);
    });
}

std::optional<std::int64_t> transferir_entre_carteras(std::int64_t cuenta_id,
                                                      std::int64_t origen_id,
                                                      std::int64_t destino_id,
                                                      const MontoEntrada& cantidad,
                                                      const std::string& comentario) {
    // The amount and the two ids are checked before any transaction starts. A transfer to the same
    // wallet would subtract and add the same amount, so it is refused instead of leaving a
    // movement without effect.
    auto monto = _validar_monto_financiero(cantidad);
    if (!monto || origen_id == destino_id) {
        return std::nullopt;
    }
    return operacion(
        "transferir entre carteras", std::optional<std::int64_t>{}, [&](Transaccion& t) {
            // Takes SQLite's write lock at once, so no other connection can deactivate or delete a
            // wallet between the two checks and the INSERT.
            t.execute("BEGIN IMMEDIATE");
            if (!_obtener_cartera_id(t.cursor(), cuenta_id, origen_id) ||
                !_obtener_cartera_id(t.cursor(), cuenta_id, destino_id)) {
                t.rollback();
                return std::optional<std::int64_t>{};
            }
            // One row carries both sides of the transfer, so they can never be saved separately.
            // leer_carteras depends on cartera_id being the source, cartera_destino_id the
            // destination and cantidad a positive number.
            t.execute(
                "INSERT INTO movimientos (nombre, comentario, cantidad, tipo, categoria_id, "
                "cuenta_id, "
                "fecha, ticket_id, cartera_id, cartera_destino_id) "
                "VALUES ('Transferencia', %s, %s, 'transferencia', NULL, %s, %s, NULL, %s, %s)",
                {conexion::recortar(comentario), *monto, cuenta_id, ahora_texto(), origen_id,
                 destino_id});
            std::int64_t id = t.cursor().lastrowid();
            t.commit();
            return std::optional(id);
        });
}

}  // namespace logica
