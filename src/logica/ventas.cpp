/*
 * Records sales and reads a ticket's lines back. A sale takes the write lock first, checks the
 * stock, lowers it together with the lots, writes the inventory movement with the real cost the
 * lots gave, adds the income entry and commits; short stock rolls everything back. A ticket
 * repeats the middle steps for each line under one id and ends with a single income for the sum.
 * The detail query finds the lines by that id.
 */
#include "logica/ventas.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>

#include "logica/llamada.hpp"
#include "logica/lotes.hpp"
#include "logica/productos.hpp"
#include "logica/tolerancia.hpp"
#include "logica/unidades.hpp"

namespace logica {
namespace {

// A "venta" inventory movement with every column a sale sets.
struct RegistroVenta {
    std::int64_t producto_id;
    double cantidad;
    double precio;
    double total;
    std::string comentario;
    double descuento;
    double costo_real;
    std::string unidad;
    std::optional<std::string> ticket_id;
};

void escribir_venta(CursorSQLite& cur, const RegistroVenta& v, std::int64_t cuenta_id) {
    // The values follow the column list, not the order of the struct: cuenta_id comes before
    // descuento, and costo_real goes last. A column added here needs its placeholder and value at
    // the same position.
    cur.execute(
        "INSERT INTO movimientos_inventario (producto_id, tipo, cantidad, precio_unitario, total, "
        "comentario, cuenta_id, descuento, unidad, ticket_id, costo_real) "
        "VALUES (%s, 'venta', %s, %s, %s, %s, %s, %s, %s, %s, %s)",
        {v.producto_id, v.cantidad, v.precio, v.total, v.comentario, cuenta_id, v.descuento,
         v.unidad, v.ticket_id, v.costo_real});
}

// Takes `cantidad`, which the checked `stock` covers, out of the stock and its lots; answers the
// real cost of what was taken.
double sacar_del_stock(CursorSQLite& cur, std::int64_t producto_id, double stock, double cantidad,
                       std::int64_t cuenta_id) {
    // Writes an absolute stock, not a decrement, so `stock` must have been read under the same
    // write lock; otherwise a sale made in between would be overwritten.
    cur.execute("UPDATE productos SET stock = %s WHERE id = %s AND cuenta_id = %s",
                {restar(stock, cantidad), producto_id, cuenta_id});
    return _descontar_lotes_fefo(cur, producto_id, cantidad, cuenta_id);
}

// NaN fails both comparisons, so it is refused too.
bool descuento_valido(double descuento) {
    return descuento >= 0.0 && descuento < 100.0;
}

// Scales to hundredths, rounds to the nearest whole and scales back: 10.126 gives 1012.6, then
// 1013, then 10.13.
double al_centesimo(double monto) {
    return std::round(monto * 100.0) / 100.0;
}

bool linea_valida(const LineaTicket& l) {
    return _cantidad_positiva(l.cantidad) && _cantidad_no_negativa(l.subtotal) &&
           descuento_valido(l.descuento);
}

// The first 12 hexadecimal digits of a random version-4 UUID are all random: 48 bits.
std::string sortear_ticket_id() {
    std::random_device azar;
    // Two 32-bit draws fill 64 bits and the mask keeps the low 48; the zero padding below holds
    // the length at 12 even when the leading digits are 0.
    std::uint64_t bits = (static_cast<std::uint64_t>(azar()) << 32 | azar()) & 0xffffffffffffULL;
    char texto[13];
    std::snprintf(texto, sizeof texto, "%012llx", static_cast<unsigned long long>(bits));
    return texto;
}

// An id that no ticket of any account carries yet. The caller holds the write lock, so nobody
// can take the id between this check and its insert.
std::string ticket_id_libre(CursorSQLite& cur) {
    for (;;) {
        std::string id = sortear_ticket_id();
        if (!cur.execute("SELECT 1 FROM movimientos WHERE ticket_id = %s UNION ALL "
                         "SELECT 1 FROM movimientos_inventario WHERE ticket_id = %s LIMIT 1",
                         {id, id})
                 .fetchone()) {
            return id;
        }
    }
}

}  // namespace

std::string _cantidad_corta(double cantidad) {
    // Fixed notation spells out every zero, so the largest and smallest doubles need over 300
    // characters; 512 holds them, and to_string is only a fallback.
    char texto[512];
    auto [fin, error] =
        std::to_chars(texto, texto + sizeof texto, cantidad, std::chars_format::fixed);
    return error == std::errc{} ? std::string(texto, fin) : std::to_string(cantidad);
}

bool registrar_venta_producto(std::int64_t producto_id, double cantidad, std::int64_t cuenta_id,
                              const std::string& comentario, double descuento,
                              const std::string& unidad) {
    constexpr const char* accion = "registrar venta";
    if (!_cantidad_positiva(cantidad) || !descuento_valido(descuento)) {
        return false;
    }
    return operacion(accion, false, [&](Transaccion& t) {
        // The stock read and the stock written belong to one write transaction.
        t.execute("BEGIN IMMEDIATE");
        auto venta =
            _producto_y_cantidad(t.cursor(), accion, producto_id, cuenta_id, cantidad, unidad);
        // The stock is compared with the converted quantity, so both sides are in the product's
        // unit. The margin in alcanza lets a sale of the entire stock through despite conversion
        // residue.
        if (!venta || !alcanza(venta->producto.stock, venta->cantidad)) {
            t.rollback();
            return false;
        }
        const Producto& producto = venta->producto;
        double convertida = venta->cantidad;
        double precio = producto.precio_venta;
        // The price is per product unit, hence the converted quantity: 500 g of a product kept in
        // kg at 80 with a 10 % discount is 0.5 × 80 × 0.9 = 36.
        double total = convertida * precio * (1.0 - descuento / 100.0);
        auto& cur = t.cursor();
        // Runs before the movement is written because the movement stores the cost it answers.
        double costo_real =
            sacar_del_stock(cur, producto_id, producto.stock, convertida, cuenta_id);
        // The stored quantity is in the product's unit, and so is the stored unit.
        escribir_venta(cur,
                       {producto_id, convertida, precio, total, comentario, descuento, costo_real,
                        producto.unidad, std::nullopt},
                       cuenta_id);
        _asiento_inventario(cur, cuenta_id, "Venta: " + producto.nombre, comentario, total,
                            "ingreso", CATEGORIA_VENTAS);
        t.commit();
        return true;
    });
}

std::optional<std::string> registrar_venta_ticket(const std::vector<LineaTicket>& lineas,
                                                  std::int64_t cuenta_id, double descuento_global) {
    constexpr const char* accion = "registrar ticket";
    if (!descuento_valido(descuento_global) ||
        !std::all_of(lineas.begin(), lineas.end(), linea_valida)) {
        return std::nullopt;
    }
    double factor_global = 1.0 - descuento_global / 100.0;
    return operacion(
        accion, std::optional<std::string>{}, [&](Transaccion& t) -> std::optional<std::string> {
            auto& cur = t.cursor();
            cur.execute("BEGIN IMMEDIATE");
            std::string ticket_id = ticket_id_libre(cur);
            double total_ticket = 0.0;
            std::string comentario;
            for (const LineaTicket& linea : lineas) {
                // Read again for every line, after the earlier lines were taken out, so a product
                // repeated in the ticket is checked against what is left: with 5 in stock and two
                // lines of 3, the second sees 2 and the whole ticket is rolled back.
                auto stock =
                    cur.execute("SELECT stock FROM productos WHERE id = %s AND cuenta_id = %s",
                                {linea.producto_id, cuenta_id})
                        .fetchone();
                if (!stock || !alcanza((*stock)[0].real(), linea.cantidad)) {
                    imprimir_error(accion, "Stock insuficiente para " + linea.nombre);
                    t.rollback();
                    return std::nullopt;
                }
                // Rounded before and after the global discount: 10.126 becomes 10.13, and with 15
                // % off 8.6105 becomes 8.61.
                double total = al_centesimo(linea.subtotal);
                if (descuento_global > 0.0) {
                    total = al_centesimo(total * factor_global);
                }
                double costo_real = sacar_del_stock(cur, linea.producto_id, (*stock)[0].real(),
                                                    linea.cantidad, cuenta_id);
                escribir_venta(cur,
                               {linea.producto_id, linea.cantidad, linea.precio, total, "",
                                linea.descuento, costo_real, linea.unidad, ticket_id},
                               cuenta_id);
                total_ticket += total;
                // The separator goes before every piece but the first, giving for example Pan
                // 2pieza, Arroz 0.5kg.
                if (!comentario.empty()) {
                    comentario += ", ";
                }
                comentario += linea.nombre + " " + _cantidad_corta(linea.cantidad) + linea.unidad;
            }
            _asiento_inventario(cur, cuenta_id, "Venta (ticket)", comentario, total_ticket,
                                "ingreso", CATEGORIA_VENTAS, ticket_id);
            t.commit();
            return ticket_id;
        });
}

std::vector<LineaDetalleTicket> leer_detalle_ticket(const std::string& ticket_id,
                                                    std::int64_t cuenta_id) {
    return operacion(
        "leer detalle de ticket", std::vector<LineaDetalleTicket>{}, [&](Transaccion& t) {
            std::vector<LineaDetalleTicket> lineas;
            // The name comes from the product as it is now, so a later rename shows in old
            // tickets, while price, unit and discount are those stored at the sale. Another
            // account's ticket gives no lines.
            t.execute(
                "SELECT p.nombre, m.cantidad, m.precio_unitario, m.total, m.descuento, m.unidad "
                "FROM movimientos_inventario m JOIN productos p ON p.id = m.producto_id "
                "WHERE m.ticket_id = %s AND m.cuenta_id = %s ORDER BY m.id",
                {ticket_id, cuenta_id});
            while (auto fila = t.cursor().fetchone()) {
                const Fila& f = *fila;
                lineas.push_back({f[0].texto(), f[1].real(), f[2].real(), f[3].real(), f[4].real(),
                                  f[5].texto()});
            }
            return lineas;
        });
}

}  // namespace logica
