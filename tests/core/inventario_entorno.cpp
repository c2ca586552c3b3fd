/*
 * Puts inventory rows in place for tests and reads them back with plain SQL. SetUp must run first,
 * because it creates the account that producto falls back on. The ids returned by producto and
 * lote are what the reading methods take, and lote needs a product that already exists.
 */
#include "inventario_entorno.hpp"

#include "logica/productos.hpp"

namespace prueba {

void Inventario::SetUp() {
    Entorno::SetUp();
    cuenta_ = nueva_cuenta();
}

std::int64_t Inventario::producto(const std::string& nombre, double precio, double costo,
                                  const std::string& unidad,
                                  const std::optional<std::string>& caducidad,
                                  std::int64_t cuenta_id) {
    // An id of 0 means the fixture's own account, so a test passes another id only to place a
    // product elsewhere.
    std::int64_t cuenta = cuenta_id != 0 ? cuenta_id : cuenta_;
    EXPECT_TRUE(
        logica::crear_producto(nombre, "", precio, costo, 0, unidad, caducidad, "", cuenta));
    // The highest id is the new product's as long as ids grow and nothing else inserts in between.
    return consultar_uno("SELECT MAX(id) FROM productos").entero();
}

std::int64_t Inventario::lote(std::int64_t producto_id, double cantidad,
                              const std::optional<std::string>& caducidad,
                              std::optional<double> costo, const std::string& ingreso) {
    auto con = abrir();
    auto cur = con->cursor();
    // Selecting from productos gives the lot its product's account, and an unknown product id
    // inserts no row.
    cur.execute(
        "INSERT INTO lotes_producto (producto_id, cantidad, fecha_caducidad, fecha_ingreso, "
        "cuenta_id, costo) SELECT id, %s, %s, %s, cuenta_id, %s FROM productos WHERE id = %s",
        {cantidad, caducidad, ingreso, costo, producto_id});
    std::int64_t id = cur.lastrowid();
    // Insert and stock update share one commit, so no reader sees the lot without its stock.
    cur.execute("UPDATE productos SET stock = stock + %s WHERE id = %s", {cantidad, producto_id});
    con->commit();
    return id;
}

double Inventario::stock(std::int64_t producto_id) {
    return consultar_uno("SELECT stock FROM productos WHERE id = %s", {producto_id}).real();
}

double Inventario::suma_lotes(std::int64_t producto_id) {
    // SUM over no rows is NULL; COALESCE turns that into 0 for a product without lots.
    return consultar_uno(
               "SELECT COALESCE(SUM(cantidad), 0) FROM lotes_producto WHERE producto_id = %s",
               {producto_id})
        .real();
}

double Inventario::cantidad_lote(std::int64_t lote_id) {
    return consultar_uno("SELECT cantidad FROM lotes_producto WHERE id = %s", {lote_id}).real();
}

std::string Inventario::instantanea() {
    std::string texto;
    auto con = abrir();
    auto cur = con->cursor();
    for (const char* tabla :
         {"productos", "lotes_producto", "movimientos_inventario", "movimientos", "categorias"}) {
        texto += std::string("[") + tabla + "]\n";
        // The fixed order by id lets two snapshots of the same rows compare equal as strings.
        for (const auto& fila :
             cur.execute(std::string("SELECT * FROM ") + tabla + " ORDER BY id").fetchall()) {
            for (const auto& celda : fila) {
                texto += celda.nulo() ? "NULL" : celda.texto();
                texto += '|';
            }
            texto += '\n';
        }
    }
    return texto;
}

std::string Inventario::salida_de(const std::function<void()>& accion) {
    ::testing::internal::CaptureStdout();
    accion();
    return ::testing::internal::GetCapturedStdout();
}

}  // namespace prueba
