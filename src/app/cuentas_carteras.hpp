#pragma once
// The wallets screen: a card per active wallet with its balance, a form that adds a wallet
// and one that moves money from one wallet to another.

#include <string>

#include "app/piezas_planes.hpp"
#include "tk/widget.hpp"

namespace app {

// The screen on view. The transfer choices, "{nombre} · {saldo}" standing for the wallet, are
// made once, when the screen is built.
struct PantallaCarteras {
    tk::Widget area_tarjetas, entry_nombre, lista_tipo, entry_monto;
    Eleccion origen, destino;
};

void cuentas_carteras();
void refrescar_carteras(const PantallaCarteras& p);
void guardar_cartera(const PantallaCarteras& p);
void transferir(const PantallaCarteras& p);

// A wallet kind as its card shows it: underscores as blanks, first letter in capitals and the
// rest in lower case ("debito" -> "Debito").
std::string texto_tipo_cartera(const std::string& tipo);

}  // namespace app
