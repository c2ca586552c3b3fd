#pragma once
// Sales: a single product, or a ticket of several lines recorded all or nothing.
//
// Both lower the stock, take what they sell from the lots earliest-expiry first to find its
// real cost, write one "venta" inventory movement per line and record the money received as an
// income under the account's own category "Venta".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace logica {

inline constexpr const char* CATEGORIA_VENTAS = "Venta";

// Sells an active product. `cantidad` in `unidad` is converted to the product's unit; the total
// is quantity × sale price × (1 − descuento / 100), not rounded. False, without printing, for a
// missing product, a quantity not above 0, a discount outside [0, 100) or short stock; false
// with "Error al registrar venta: Las unidades no son compatibles." for incompatible units.
bool registrar_venta_producto(std::int64_t producto_id, double cantidad, std::int64_t cuenta_id,
                              const std::string& comentario = "", double descuento = 0.0,
                              const std::string& unidad = "pieza");

// One line of a ticket. The quantity is already in the product's unit and is not converted;
// `unidad` is only stored and shown.
struct LineaTicket {
    std::int64_t producto_id;  // any product of the account, deleted ones included
    double cantidad;
    std::string nombre;  // shown in the ticket's comment and in the short-stock message
    double precio;       // stored as the unit price
    double subtotal;     // rounded to the hundredth before it is stored and summed
    std::string unidad = "pieza";
    double descuento = 0.0;  // percentage, stored with the line
};

// Records the lines as one ticket, all or nothing, and answers the new ticket's id (12 lowercase
// hexadecimal digits, never shared by two tickets), or no value when nothing was recorded.
//
// Refused without printing, before anything is read: a line whose quantity is not above 0,
// whose subtotal is negative or whose discount is outside [0, 100), and a `descuento_global`
// outside [0, 100). Short stock prints "Error al registrar ticket: Stock insuficiente para
// {nombre}". `descuento_global` lowers every line's total by that percentage (each total rounded
// to the hundredth again), so the income equals the sum of the stored line totals.
std::optional<std::string> registrar_venta_ticket(const std::vector<LineaTicket>& lineas,
                                                  std::int64_t cuenta_id,
                                                  double descuento_global = 0.0);

struct LineaDetalleTicket {
    std::string producto;
    double cantidad;
    double precio_unitario;
    double total;
    double descuento;
    std::string unidad;
};

// The ticket's lines in the order they were recorded.
std::vector<LineaDetalleTicket> leer_detalle_ticket(const std::string& ticket_id,
                                                    std::int64_t cuenta_id);

// The quantity as the ticket's comment writes it: the shortest decimal form ("2", "0.5").
std::string _cantidad_corta(double cantidad);

}  // namespace logica
