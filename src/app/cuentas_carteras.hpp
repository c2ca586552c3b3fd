#pragma once
// The wallets screen: a card per active wallet with its balance, a form that adds a wallet
// and one that moves money from one wallet to another.

#include <cstdint>
#include <map>
#include <string>

#include "tk/recursos.hpp"
#include "tk/widget.hpp"

namespace app {

// The screen on view. The transfer choices map "{nombre} · {saldo}" to the wallet id; they
// are made once, when the screen is built.
struct PantallaCarteras {
    explicit PantallaCarteras(tk::Interprete& tk)
        : tipo_var(tk, "efectivo"), origen_var(tk), destino_var(tk) {}
    tk::Widget area_tarjetas, entry_nombre, entry_monto;
    tk::Variable tipo_var, origen_var, destino_var;
    std::map<std::string, std::int64_t> opciones_transferencia;
};

void cuentas_carteras();
void refrescar_carteras(const PantallaCarteras& p);
void guardar_cartera(const PantallaCarteras& p);
void transferir(const PantallaCarteras& p);

// A wallet kind as its card shows it: underscores as blanks, first letter in capitals and the
// rest in lower case ("debito" -> "Debito").
std::string texto_tipo_cartera(const std::string& tipo);

}  // namespace app
