/*
 * Tests the JSON backup of an account from both ends: the text the export writes and the rows an
 * import leaves in the store. The fixture fills an account, reads exports back as JSON and dumps
 * the tables as text; the round trip compares two accounts after ids are replaced by positions,
 * and the refusal tests compare dumps taken before and after. Other tests pin the written text
 * exactly, or check failed writes, leftover temporary files and the automatic copy made before an
 * import. The fixture's clock is fixed, so dates and file names can be compared literally.
 */
#include "logica/respaldo.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "inventario_entorno.hpp"
#include "logica/carteras.hpp"
#include "logica/categorias.hpp"
#include "logica/metas_ahorro.hpp"
#include "logica/movimientos.hpp"
#include "logica/pagos_recurrentes.hpp"
#include "logica/presupuestos.hpp"
#include "logica/productos.hpp"
#include "logica/ventas.hpp"
#include "plataforma/archivos.hpp"

namespace {

using json = nlohmann::ordered_json;

// Binary mode keeps line endings as they are on disk, which the exact text comparisons below rely
// on. A file that cannot be opened gives an empty string, not an error, so a missing export shows
// up as a mismatch.
std::string leer(const std::filesystem::path& ruta) {
    std::ifstream archivo(ruta, std::ios::binary);
    std::ostringstream texto;
    texto << archivo.rdbuf();
    return texto.str();
}

// Replaces whatever the file held. The stream is a temporary, so it is flushed and closed at the
// end of the statement and the file is complete when the caller goes on.
void escribir(const std::filesystem::path& ruta, const std::string& texto) {
    std::ofstream(ruta, std::ios::binary) << texto;
}

// The backup with every id replaced by the position of its record, so that two accounts holding
// the same data compare equal whatever ids the store gave them.
json sin_ids(json j) {
    // Maps each record's id to its index in the list: ids 7 and 9 in that order become 0 and 1.
    // Two accounts therefore compare equal only if their exports list the same records in the same
    // order.
    auto posiciones = [](const json& lista) {
        std::map<std::int64_t, std::int64_t> mapa;
        for (std::size_t i = 0; i < lista.size(); ++i) {
            mapa[lista[i]["id"].get<std::int64_t>()] = static_cast<std::int64_t>(i);
        }
        return mapa;
    };
    // The four maps must be built before the loop below, which sets each id to null; reading an id
    // as an integer after that would throw.
    auto categorias = posiciones(j["categorias"]);
    auto carteras = posiciones(j["carteras"]);
    auto metas = posiciones(j["metas_ahorro"]);
    auto productos = posiciones(j["productos"]);
    // A null reference stays null, so "no category" and "no wallet" still take part in the
    // comparison. An id that is not in the map makes at() throw, so an export that refers to a
    // record it does not carry fails the test.
    auto cambiar = [](json& v, const std::map<std::int64_t, std::int64_t>& mapa) {
        if (!v.is_null()) {
            v = mapa.at(v.get<std::int64_t>());
        }
    };
    // The two accounts differ here by design, so the value is blanked instead of mapped.
    j["cuenta_id"] = nullptr;
    for (const char* lista :
         {"categorias", "carteras", "metas_ahorro", "productos", "movimientos",
          "movimientos_inventario", "presupuestos", "aportes_meta", "pagos_recurrentes"}) {
        // Indexing with a list name that the export lacks adds a null member, and a null has
        // nothing to iterate, so such a list passes through here without an error.
        for (json& r : j[lista]) {
            r["id"] = nullptr;
            // Some lists repeat the account in each record and others do not, hence the check.
            // Indexing without it would add the member to records that never had it.
            if (r.contains("cuenta_id")) {
                r["cuenta_id"] = nullptr;
            }
            if (r.contains("categoria_id")) {
                cambiar(r["categoria_id"], categorias);
            }
            // A transfer refers to two wallets, and both go through the same map, so swapping
            // source and destination would still show as a difference.
            for (const char* clave : {"cartera_id", "cartera_destino_id"}) {
                if (r.contains(clave)) {
                    cambiar(r[clave], carteras);
                }
            }
            if (r.contains("meta_id")) {
                cambiar(r["meta_id"], metas);
            }
            if (r.contains("producto_id")) {
                cambiar(r["producto_id"], productos);
            }
        }
    }
    // Inventory movements are listed newest first; those of one second have no order of their own.
    std::vector<std::string> inventario;
    // Has to run after the loop above: the records become strings here, and strings built earlier
    // would still contain the raw ids and sort by them.
    for (const json& r : j["movimientos_inventario"]) {
        inventario.push_back(r.dump());
    }
    // Sorting the dumped text gives both accounts one common order, whatever order the store
    // returned for movements of the same second.
    std::sort(inventario.begin(), inventario.end());
    j["movimientos_inventario"] = inventario;
    return j;
}

// Adds to the inventory fixture a snapshot of the tables, an export read back as JSON and a filled
// account. Between them they serve the two kinds of check made below: that nothing was lost, and
// that nothing was changed.
class Respaldo : public prueba::Inventario {
  protected:
    // Every row of every table, to show that a refused import changed nothing.
    std::string todo() {
        std::string texto;
        auto con = abrir();
        auto cur = con->cursor();
        // Wallets must stay first and categories second: the test of partial files cuts this text
        // at "[categorias]" to get the wallet section alone.
        for (const char* tabla : {"carteras", "categorias", "movimientos", "productos",
                                  "lotes_producto", "movimientos_inventario", "presupuestos",
                                  "metas_ahorro", "aportes_meta", "pagos_recurrentes"}) {
            texto += std::string("[") + tabla + "]\n";
            // No filter by account, so a change to another account's rows shows as well. The order
            // by id makes two dumps of the same data identical.
            for (const auto& fila :
                 cur.execute(std::string("SELECT * FROM ") + tabla + " ORDER BY id").fetchall()) {
                for (const auto& celda : fila) {
                    // A null is printed as a word so that it differs from an empty text, which
                    // prints as nothing before the bar.
                    texto += celda.nulo() ? "NULL|" : celda.texto() + "|";
                }
                texto += '\n';
            }
        }
        return texto;
    }

    // The file name depends on the account alone, so a second call for the same account overwrites
    // the first export. Text that is not valid JSON makes the parse throw, which fails the test.
    json exportado(std::int64_t cuenta) {
        auto ruta = base_ / ("export_" + std::to_string(cuenta) + ".json");
        EXPECT_EQ(logica::exportar_backup(cuenta, ruta), ruta.string());
        return json::parse(leer(ruta));
    }

    // An account holding every kind of record the backup carries.
    void llenar(std::int64_t c) {
        // The fatal assertions used here need a function that returns void. When one fails it
        // leaves this function only, and the calling test goes on with an account that is partly
        // filled.
        auto efectivo = cartera_principal(c);
        auto banco = logica::crear_cartera(c, "Banco Ñandú", "banco").value();
        auto comida = categoria(c, "Alimentacion");
        // This category is given a movement, a budget and a payment before it is deleted near the
        // end, so the export has to deal with records that once belonged to it.
        auto borrada = categoria(c, "Ropa y cuidado personal");
        // The quotes in this name and the accents in the others check that escaping and UTF-8
        // survive being written and read back.
        ASSERT_TRUE(
            logica::ingreso1(1500, "Sueldo \"marzo\"", "", categoria(c, "Sueldo"), c, banco));
        ASSERT_TRUE(logica::egreso1(12.5, c, "Café", "con leche", comida, efectivo));
        ASSERT_TRUE(logica::egreso1(40, c, "Camisa", "", borrada, banco));
        // Comes after the income and the expense of the bank wallet, which then holds 1500 - 40 =
        // 1460, more than the 200 moved. The record carries two wallets and gives the import both
        // references to translate.
        ASSERT_TRUE(logica::transferir_entre_carteras(c, banco, efectivo, 200.0, "retiro"));
        ASSERT_TRUE(logica::guardar_presupuesto(c, comida, "2024-03", 300.0));
        ASSERT_TRUE(logica::guardar_presupuesto(c, borrada, "2024-03", 80.0));
        auto meta = logica::crear_meta_ahorro(c, "Viaje", 5000.0, "2024-12-01").value();
        ASSERT_TRUE(logica::agregar_aporte_meta(c, meta, 300.0));
        // The withdrawal follows the larger contribution, leaving 300 - 120 = 180. An import
        // refuses a goal whose savings come out negative, so the amounts have to stay in this
        // relation.
        ASSERT_TRUE(logica::agregar_aporte_meta(c, meta, 120.0, "retiro"));
        auto renta = logica::crear_pago_recurrente(c, categoria(c, "Vivienda"), "Renta", 900.0,
                                                   "egreso", "mensual", "2024-03-31", banco);
        ASSERT_TRUE(renta);
        // Created without a wallet and then paused, so it covers a payment with no wallet given
        // and the inactive state, which the round trip looks up by this name.
        auto gym = logica::crear_pago_recurrente(c, comida, "Gimnasio", 30.0, "egreso", "semanal",
                                                 "2024-03-20");
        ASSERT_TRUE(logica::pausar_pago_recurrente(c, gym.value()));
        ASSERT_TRUE(logica::crear_pago_recurrente(c, borrada, "Tintoreria", 15.0, "egreso",
                                                  "quincenal", "2024-03-22"));
        // Must come after the records that use the category. The round trip then expects one of
        // the two budgets and two of the three payments in the file.
        ASSERT_TRUE(logica::eliminar_categoria(borrada, c));
        auto leche = producto("Leche", 25.0, 18.5, "pieza", std::nullopt, c);
        lote(leche, 10, "2024-04-01", 17.0, "2024-03-01 09:00:00");
        // No expiry date and no cost of its own: both nulls have to come back as nulls and not as
        // an empty text or a zero.
        lote(leche, 5, std::nullopt, std::nullopt, "2024-03-02 09:00:00");
        auto pan = producto("Pan", 8.0, 4.0, "pieza", std::nullopt, c);
        lote(pan, 20);
        // Three units at 25.0 make the 75.0 of the line. With lots of 10 and 5, a sale of 3 cannot
        // empty either one, so the product still has two lots to export.
        ASSERT_TRUE(logica::registrar_venta_ticket({{leche, 3, "Leche", 25.0, 75.0}}, c));
        ASSERT_TRUE(logica::ajustar_stock_producto(pan, 15, c, "merma"));
    }
};

// Fills one account, imports its backup into another and compares the two exports. The queries in
// between look directly at the store, so a value lost in the same way by both exports would still
// be noticed.
TEST_F(Respaldo, IdaYVueltaNoPierdeNada) {
    auto a = nueva_cuenta("ana");
    llenar(a);
    auto b = nueva_cuenta("beto");
    // Spaces, a letter outside ASCII and quotes in the name check that the path reaches the file
    // system unchanged in both directions.
    auto ruta = base_ / "respaldo con espacios y ñ 'comillas'.json";
    ASSERT_EQ(logica::exportar_backup(a, ruta), ruta.string());
    ASSERT_TRUE(logica::importar_backup(b, ruta));

    json original = exportado(a);
    // Comparing indented text instead of JSON values makes a failure print the lines that differ.
    // The argument is passed by value, so original keeps its ids and can be used again at the end.
    EXPECT_EQ(sin_ids(original).dump(2), sin_ids(exportado(b)).dump(2));

    // What the older file form dropped comes back: the ticket, the paused payment, the lots.
    EXPECT_EQ(consultar_uno("SELECT COUNT(*) FROM movimientos WHERE cuenta_id = %s AND ticket_id "
                            "IS NOT NULL",
                            {b})
                  .entero(),
              1);
    // The paused state has to be read from the store: a payment restored as active would otherwise
    // go on falling due.
    EXPECT_EQ(consultar_uno("SELECT activo FROM pagos_recurrentes WHERE cuenta_id = %s AND nombre "
                            "= 'Gimnasio'",
                            {b})
                  .entero(),
              0);
    // Two lots of Leche and one of Pan.
    EXPECT_EQ(
        consultar_uno("SELECT COUNT(*) FROM lotes_producto WHERE cuenta_id = %s", {b}).entero(), 3);
    // The stock of a product and the sum of its lots are kept separately, so the import has to
    // leave them in agreement for each product of the account.
    for (const auto& p : logica::leer_productos(b)) {
        EXPECT_DOUBLE_EQ(p.stock, suma_lotes(p.id)) << p.nombre;
    }
    // Budgets and payments of the deleted category are not carried, so the file reads back.
    EXPECT_EQ(original["presupuestos"].size(), 1u);
    // Renta and Gimnasio remain; Tintoreria belonged to the deleted category.
    EXPECT_EQ(original["pagos_recurrentes"].size(), 2u);
    // Another import replaces, never adds; the lots of the replaced products go with them.
    ASSERT_TRUE(logica::importar_backup(b, ruta));
    // Three again, not six. The count goes by account and not by product, so lots left behind by
    // replaced products would be included and raise it.
    EXPECT_EQ(
        consultar_uno("SELECT COUNT(*) FROM lotes_producto WHERE cuenta_id = %s", {b}).entero(), 3);
    EXPECT_EQ(sin_ids(original).dump(2), sin_ids(exportado(b)).dump(2));
}

// Pins the written text as a whole: member order, indentation of two spaces, empty lists as [] and
// no line break at the end. The list of imported references is absent because this account has
// none.
TEST_F(Respaldo, FormaEscritaByteAByte) {
    auto c = cuenta_;
    // Removes the categories a new account starts with, so that the one inserted next, with a
    // chosen id, is the only one in the file.
    ejecutar("DELETE FROM categorias");
    ejecutar(
        "INSERT INTO categorias (id, nombre, comentario, cuenta_id) VALUES (7, 'Café ☕', "
        "'', %s)",
        {c});
    // No wallet is passed, and the expected text shows the movement in wallet 1, the "Efectivo" of
    // the account. The whole amount 120 has to come out as 120.0.
    ASSERT_TRUE(logica::egreso1(120, c, "Desayuno", "tostadas", 7));
    ASSERT_TRUE(logica::guardar_presupuesto(c, 7, "2024-03", 50.0));
    auto ruta = base_ / "r.json";
    ASSERT_TRUE(logica::exportar_backup(c, ruta));
    const std::string esperado = R"({
  "cuenta_id": 1,
  "categorias": [
    {
      "id": 7,
      "nombre": "Café ☕",
      "comentario": "",
      "cuenta_id": 1
    }
  ],
  "movimientos": [
    {
      "id": 1,
      "nombre": "Desayuno",
      "comentario": "tostadas",
      "cantidad": 120.0,
      "tipo": "egreso",
      "categoria_id": 7,
      "cuenta_id": 1,
      "fecha": "2024-03-15 10:30:00",
      "cartera_id": 1,
      "cartera_destino_id": null
    }
  ],
  "carteras": [
    {
      "id": 1,
      "nombre": "Efectivo",
      "tipo": "efectivo"
    }
  ],
  "productos": [],
  "movimientos_inventario": [],
  "presupuestos": [
    {
      "id": 1,
      "categoria_id": 7,
      "mes": "2024-03",
      "monto": 50.0
    }
  ],
  "metas_ahorro": [],
  "aportes_meta": [],
  "pagos_recurrentes": []
})";
    EXPECT_EQ(leer(ruta), esperado);
}

// Every kind of value a backup holds, in the form the file has always had: numbers of every
// size (shortest form that reads back, ".0" on whole ones), escapes and characters outside
// ASCII, nulls, members only some records carry. The expected text is what the writer gave
// when each record was still built as a JSON object and dumped.
TEST_F(Respaldo, FormaEscritaConValoresDeTodaClase) {
    const auto c = cuenta_;
    // Clears the rows the fixture starts with, so the ids inserted below are free and the file
    // holds nothing but the values chosen here.
    for (const char* tabla : {"categorias", "carteras", "movimientos", "productos"}) {
        ejecutar(std::string("DELETE FROM ") + tabla);
    }
    // JSON requires control characters below 0x20 to be escaped, while 0x7f may stand as it is;
    // the second name holds both kinds. The null comment of that category is expected as an empty
    // text, not as null.
    ejecutar(
        "INSERT INTO categorias (id, nombre, comentario, cuenta_id) VALUES "
        "(7, %s, %s, %s), (8, %s, NULL, %s)",
        {"Café ☕ \"x\"", "tab\there \\ /", c, "Ctrl\x01\x1f\x7f\b\f\r\n😀", c});
    // Wallet 5 is inactive and has to be missing from the file, which lists wallets 3 and 4.
    ejecutar(
        "INSERT INTO carteras (id, cuenta_id, nombre, tipo, activa) VALUES "
        "(3, %s, 'Banco €', 'banco', 1), (4, %s, 'Caja', 'efectivo', 1), "
        "(5, %s, 'Vieja', 'otra', 0)",
        {c, c, c});
    // Chosen for the edges of number formatting: 1e-7 is written 1e-07, 1e16 becomes 1e+16, 5
    // becomes 5.0 and a third takes sixteen digits. The largest finite double is included too.
    const std::vector<double> cantidades = {0.1,     1e-7,     123456789.125,          1e16, 1.2e19,
                                            1.0 / 3, 2.5e-300, 1.7976931348623157e308, 5,    0.3};
    // The index decides which members are null: 1 has no comment, 4 no category, 5 is the one with
    // a ticket and 6 has no wallet. The day is 1 + i % 9, so the last record goes back to March 1
    // and still comes last in the file, which shows that the order follows the ids and not the
    // dates.
    for (int i = 0; i < static_cast<int>(cantidades.size()); ++i) {
        // True for 3 and 7, which get a null category and wallet 4 on both sides, since 3 + i % 2
        // is 4 for odd numbers. The export writes such a transfer as stored, although an import
        // would refuse it.
        const bool transferencia = i % 4 == 3;
        ejecutar(
            "INSERT INTO movimientos (nombre, comentario, cantidad, tipo, categoria_id, "
            "cuenta_id, fecha, ticket_id, cartera_id, cartera_destino_id) "
            "VALUES (%s, %s, %s, %s, %s, %s, %s, %s, %s, %s)",
            {"Mov " + std::to_string(i) + (i == 2 ? " ñandú \"€\"" : ""),
             i == 1 ? conexion::Valor() : conexion::Valor("línea\nsiguiente"), cantidades[i],
             transferencia ? "transferencia" : (i % 2 ? "ingreso" : "egreso"),
             transferencia || i == 4 ? conexion::Valor() : conexion::Valor(7 + i % 2), c,
             "2024-03-0" + std::to_string(1 + i % 9) + " 10:00:00",
             i == 5 ? conexion::Valor("T-5") : conexion::Valor(),
             i == 6 ? conexion::Valor() : conexion::Valor(3 + i % 2),
             transferencia ? conexion::Valor(4) : conexion::Valor()});
    }
    // Leche is stored with the expiry date 2024-05-01, but the expected file gives 2024-04-01, the
    // date of its one dated lot. Pan has no lots and must still carry an empty list.
    ejecutar(
        "INSERT INTO productos (id, nombre, codigo, precio_venta, costo, stock, "
        "stock_minimo, unidad, fecha_caducidad, proveedor, cuenta_id) VALUES "
        "(20, 'Leche', 'L-1', 25, 18.5, 15, 2, 'litro', '2024-05-01', 'Granja', %s), "
        "(21, 'Pan', '', 8.25, 4, 0, 0, 'pieza', NULL, '', %s)",
        {c, c});
    // The quantities add up to the stock of 15 stored with the product. The second lot has neither
    // date nor cost, and both are written as null instead of being left out.
    ejecutar(
        "INSERT INTO lotes_producto (producto_id, cantidad, fecha_caducidad, fecha_ingreso, "
        "cuenta_id, costo) VALUES (20, 10, '2024-04-01', '2024-03-01 09:00:00', %s, 17), "
        "(20, 5, NULL, '2024-03-02 09:00:00', %s, NULL)",
        {c, c});
    // Here nulls are treated differently: the second movement has no ticket and no real cost, and
    // both members are left out of its record. The unit written is the movement's own, "pieza",
    // although the product is sold by "litro".
    ejecutar(
        "INSERT INTO movimientos_inventario (producto_id, tipo, cantidad, precio_unitario, "
        "total, comentario, fecha, cuenta_id, descuento, unidad, ticket_id, costo_real) "
        "VALUES (20, 'venta', 3, 25, 75, 'ticket', '2024-03-03 12:00:00', %s, 0.5, "
        "'pieza', 'T-5', 51.5), (21, 'ajuste_entrada', 0.001, 0, 0, '', "
        "'2024-03-02 12:00:00', %s, 0, 'pieza', NULL, NULL)",
        {c, c});
    // A million has to be written as 1000000.0, without an exponent, unlike the much larger 1e16
    // among the movements.
    ejecutar(
        "INSERT INTO presupuestos (cuenta_id, categoria_id, mes, monto) VALUES "
        "(%s, 7, '2024-03', 0.07), (%s, 8, '2024-04', 1000000)",
        {c, c});
    // The ids are fixed because the contributions inserted next refer to goal 30.
    ejecutar(
        "INSERT INTO metas_ahorro (id, cuenta_id, nombre, objetivo, fecha_objetivo, creada) "
        "VALUES (30, %s, 'Viaje ✈', 1e6, NULL, '2024-01-01'), "
        "(31, %s, 'Auto', 12345.678, '2025-12-31', '2024-02-01')",
        {c, c});
    // One date is a bare day and the other carries a time; each is written just as it is stored.
    ejecutar(
        "INSERT INTO aportes_meta (meta_id, cuenta_id, cantidad, tipo, fecha) VALUES "
        "(30, %s, 33.33, 'aporte', '2024-03-01'), (30, %s, 0.01, 'retiro', "
        "'2024-03-02 08:00:00')",
        {c, c});
    // An active payment has no "activo" member, and the paused one carries it as false. The name
    // holds a single backslash in the store, which the file shows doubled.
    ejecutar(
        "INSERT INTO pagos_recurrentes (cuenta_id, categoria_id, nombre, cantidad, tipo, "
        "frecuencia, siguiente_fecha, dia_anclaje, cartera_id, activo) VALUES "
        "(%s, 7, 'Renta', 900.5, 'egreso', 'mensual', '2024-03-31', 31, 3, 1), "
        "(%s, 8, 'Gym \\ club', 30, 'egreso', 'semanal', '2024-03-20', NULL, NULL, 0)",
        {c, c});
    // The text is joined in SQL because a C++ hexadecimal escape takes in all the hexadecimal
    // digits that follow: written together, F001 would become part of \x1f.
    ejecutar(
        "INSERT INTO referencias_importadas (cuenta_id, referencia, movimiento_id) VALUES "
        "(%s, 'ACC\x1f' || 'F001', 2), (%s, 'F002', NULL)",
        {c, c});
    auto ruta = base_ / "r.json";
    ASSERT_TRUE(logica::exportar_backup(c, ruta));
    const std::string esperado = R"({
  "cuenta_id": 1,
  "categorias": [
    {
      "id": 7,
      "nombre": "Café ☕ \"x\"",
      "comentario": "tab\there \\ /",
      "cuenta_id": 1
    },
    {
      "id": 8,
      "nombre": "Ctrl\u0001\u001f)"
                                 "\x7f"
                                 R"(\b\f\r\n😀",
      "comentario": "",
      "cuenta_id": 1
    }
  ],
  "movimientos": [
    {
      "id": 1,
      "nombre": "Mov 0",
      "comentario": "línea\nsiguiente",
      "cantidad": 0.1,
      "tipo": "egreso",
      "categoria_id": 7,
      "cuenta_id": 1,
      "fecha": "2024-03-01 10:00:00",
      "cartera_id": 3,
      "cartera_destino_id": null
    },
    {
      "id": 2,
      "nombre": "Mov 1",
      "comentario": "",
      "cantidad": 1e-07,
      "tipo": "ingreso",
      "categoria_id": 8,
      "cuenta_id": 1,
      "fecha": "2024-03-02 10:00:00",
      "cartera_id": 4,
      "cartera_destino_id": null
    },
    {
      "id": 3,
      "nombre": "Mov 2 ñandú \"€\"",
      "comentario": "línea\nsiguiente",
      "cantidad": 123456789.125,
      "tipo": "egreso",
      "categoria_id": 7,
      "cuenta_id": 1,
      "fecha": "2024-03-03 10:00:00",
      "cartera_id": 3,
      "cartera_destino_id": null
    },
    {
      "id": 4,
      "nombre": "Mov 3",
      "comentario": "línea\nsiguiente",
      "cantidad": 1e+16,
      "tipo": "transferencia",
      "categoria_id": null,
      "cuenta_id": 1,
      "fecha": "2024-03-04 10:00:00",
      "cartera_id": 4,
      "cartera_destino_id": 4
    },
    {
      "id": 5,
      "nombre": "Mov 4",
      "comentario": "línea\nsiguiente",
      "cantidad": 1.2e+19,
      "tipo": "egreso",
      "categoria_id": null,
      "cuenta_id": 1,
      "fecha": "2024-03-05 10:00:00",
      "cartera_id": 3,
      "cartera_destino_id": null
    },
    {
      "id": 6,
      "nombre": "Mov 5",
      "comentario": "línea\nsiguiente",
      "cantidad": 0.3333333333333333,
      "tipo": "ingreso",
      "categoria_id": 8,
      "cuenta_id": 1,
      "fecha": "2024-03-06 10:00:00",
      "cartera_id": 4,
      "cartera_destino_id": null,
      "ticket_id": "T-5"
    },
    {
      "id": 7,
      "nombre": "Mov 6",
      "comentario": "línea\nsiguiente",
      "cantidad": 2.5e-300,
      "tipo": "egreso",
      "categoria_id": 7,
      "cuenta_id": 1,
      "fecha": "2024-03-07 10:00:00",
      "cartera_id": null,
      "cartera_destino_id": null
    },
    {
      "id": 8,
      "nombre": "Mov 7",
      "comentario": "línea\nsiguiente",
      "cantidad": 1.7976931348623157e+308,
      "tipo": "transferencia",
      "categoria_id": null,
      "cuenta_id": 1,
      "fecha": "2024-03-08 10:00:00",
      "cartera_id": 4,
      "cartera_destino_id": 4
    },
    {
      "id": 9,
      "nombre": "Mov 8",
      "comentario": "línea\nsiguiente",
      "cantidad": 5.0,
      "tipo": "egreso",
      "categoria_id": 7,
      "cuenta_id": 1,
      "fecha": "2024-03-09 10:00:00",
      "cartera_id": 3,
      "cartera_destino_id": null
    },
    {
      "id": 10,
      "nombre": "Mov 9",
      "comentario": "línea\nsiguiente",
      "cantidad": 0.3,
      "tipo": "ingreso",
      "categoria_id": 8,
      "cuenta_id": 1,
      "fecha": "2024-03-01 10:00:00",
      "cartera_id": 4,
      "cartera_destino_id": null
    }
  ],
  "carteras": [
    {
      "id": 3,
      "nombre": "Banco €",
      "tipo": "banco"
    },
    {
      "id": 4,
      "nombre": "Caja",
      "tipo": "efectivo"
    }
  ],
  "productos": [
    {
      "id": 20,
      "nombre": "Leche",
      "codigo": "L-1",
      "precio_venta": 25.0,
      "costo": 18.5,
      "stock": 15.0,
      "stock_minimo": 2.0,
      "unidad": "litro",
      "fecha_caducidad": "2024-04-01",
      "proveedor": "Granja",
      "lotes": [
        {
          "cantidad": 10.0,
          "fecha_caducidad": "2024-04-01",
          "fecha_ingreso": "2024-03-01 09:00:00",
          "costo": 17.0
        },
        {
          "cantidad": 5.0,
          "fecha_caducidad": null,
          "fecha_ingreso": "2024-03-02 09:00:00",
          "costo": null
        }
      ]
    },
    {
      "id": 21,
      "nombre": "Pan",
      "codigo": "",
      "precio_venta": 8.25,
      "costo": 4.0,
      "stock": 0.0,
      "stock_minimo": 0.0,
      "unidad": "pieza",
      "fecha_caducidad": null,
      "proveedor": "",
      "lotes": []
    }
  ],
  "movimientos_inventario": [
    {
      "id": 1,
      "producto": "Leche",
      "tipo": "venta",
      "cantidad": 3.0,
      "precio_unitario": 25.0,
      "total": 75.0,
      "comentario": "ticket",
      "fecha": "2024-03-03 12:00:00",
      "descuento": 0.5,
      "producto_id": 20,
      "unidad": "pieza",
      "ticket_id": "T-5",
      "costo_real": 51.5
    },
    {
      "id": 2,
      "producto": "Pan",
      "tipo": "ajuste_entrada",
      "cantidad": 0.001,
      "precio_unitario": 0.0,
      "total": 0.0,
      "comentario": "",
      "fecha": "2024-03-02 12:00:00",
      "descuento": 0.0,
      "producto_id": 21,
      "unidad": "pieza"
    }
  ],
  "presupuestos": [
    {
      "id": 1,
      "categoria_id": 7,
      "mes": "2024-03",
      "monto": 0.07
    },
    {
      "id": 2,
      "categoria_id": 8,
      "mes": "2024-04",
      "monto": 1000000.0
    }
  ],
  "metas_ahorro": [
    {
      "id": 30,
      "nombre": "Viaje ✈",
      "objetivo": 1000000.0,
      "fecha_objetivo": null,
      "creada": "2024-01-01"
    },
    {
      "id": 31,
      "nombre": "Auto",
      "objetivo": 12345.678,
      "fecha_objetivo": "2025-12-31",
      "creada": "2024-02-01"
    }
  ],
  "aportes_meta": [
    {
      "id": 1,
      "meta_id": 30,
      "cantidad": 33.33,
      "fecha": "2024-03-01",
      "tipo": "aporte"
    },
    {
      "id": 2,
      "meta_id": 30,
      "cantidad": 0.01,
      "fecha": "2024-03-02 08:00:00",
      "tipo": "retiro"
    }
  ],
  "pagos_recurrentes": [
    {
      "id": 1,
      "categoria_id": 7,
      "nombre": "Renta",
      "cantidad": 900.5,
      "tipo": "egreso",
      "frecuencia": "mensual",
      "siguiente_fecha": "2024-03-31",
      "dia_anclaje": 31,
      "cartera_id": 3
    },
    {
      "id": 2,
      "categoria_id": 8,
      "nombre": "Gym \\ club",
      "cantidad": 30.0,
      "tipo": "egreso",
      "frecuencia": "semanal",
      "siguiente_fecha": "2024-03-20",
      "dia_anclaje": null,
      "cartera_id": null,
      "activo": false
    }
  ],
  "referencias_importadas": [
    {
      "referencia": "ACC\u001fF001",
      "movimiento_id": 2
    },
    {
      "referencia": "F002",
      "movimiento_id": null
    }
  ]
})";
    EXPECT_EQ(leer(ruta), esperado);

    // Text that is not UTF-8 cannot be written: the export fails with the JSON writer's reason.
    ejecutar("UPDATE categorias SET nombre = CAST(X'41FF42' AS TEXT) WHERE id = 8");
    auto salida = salida_de([&] { EXPECT_FALSE(logica::exportar_backup(c, ruta)); });
    // The stored bytes are 41 FF 42, so the one that cannot be part of UTF-8 is at index 1,
    // counting from zero.
    EXPECT_EQ(salida,
              "Error al exportar respaldo: [json.exception.type_error.316] invalid UTF-8 byte at "
              "index 1: 0xFF\n");
    // The failed export was aimed at the same path, and the file written before it has to be still
    // there, complete.
    EXPECT_EQ(leer(ruta), esperado);
}

// Keeps a good export, makes later exports fail in two ways, and checks that the good file is
// unchanged and that the folder holds nothing new.
TEST_F(Respaldo, ExportarFallaSinDejarArchivoAMedias) {
    auto c = nueva_cuenta();
    auto ruta = base_ / "bueno.json";
    ASSERT_TRUE(logica::exportar_backup(c, ruta));
    std::string bueno = leer(ruta);
    // Changes the data after the first export. Without this a file that had been rewritten would
    // be equal to the old one, and the comparison below would prove nothing.
    ASSERT_TRUE(logica::egreso1(5, c, "Chicle", "", std::nullopt));

    // A list the store cannot read fails the export instead of coming out empty.
    ejecutar("ALTER TABLE aportes_meta RENAME TO aportes_meta_x");
    auto salida = salida_de([&] { EXPECT_FALSE(logica::exportar_backup(c, ruta)); });
    // Searching backwards from position 0 can only match at the start, so a result of 0 means the
    // output begins with this text. What follows it is left open.
    EXPECT_EQ(salida.rfind("Error al exportar respaldo: no such table: aportes_meta", 0), 0u)
        << salida;
    EXPECT_EQ(leer(ruta), bueno);
    // The table has to be back before the next case; otherwise that export would fail for the same
    // reason as this one and not because of its folder.
    ejecutar("ALTER TABLE aportes_meta_x RENAME TO aportes_meta");

    // The folder "no" does not exist. The export has to fail, and the listing below also shows
    // that it did not create the folder.
    salida = salida_de([&] { EXPECT_FALSE(logica::exportar_backup(c, base_ / "no" / "x.json")); });
    EXPECT_EQ(salida.rfind("Error al exportar respaldo: ", 0), 0u) << salida;
    // Only the target is left in the folder: no temporary file stays behind.
    std::vector<std::string> archivos;
    for (const auto& e : std::filesystem::directory_iterator(base_)) {
        archivos.push_back(e.path().filename().string());
    }
    // A directory is listed in no particular order, so the names are sorted before the comparison.
    // The second expected name is the store of the fixture itself.
    std::sort(archivos.begin(), archivos.end());
    EXPECT_EQ(archivos, (std::vector<std::string>{"bueno.json", "datos.db"}));
}

// A write killed half-way leaves its temporary file behind; the next export to the folder
// removes those of this program that are a day old, and nothing else.
TEST_F(Respaldo, ExportarQuitaTemporalesAbandonados) {
    namespace fs = std::filesystem;
    auto c = nueva_cuenta();
    // File times have their own clock, so the ages below are counted back from that clock and not
    // from the fixed time of the fixture.
    const auto ahora = fs::file_time_type::clock::now();
    // The form that qualifies for removal: a dot, the name of the file being written, the
    // program's mark with sixteen hexadecimal digits, and ".tmp".
    const std::string viejo = ".reporte.pdf.fondara-0123456789abcdef.tmp";
    const std::vector<std::string> quedan = {
        ".reporte.pdf.fondara-fedcba9876543210.tmp",  // a write that may still be running
        ".reporte.pdf.fondara-0123.tmp",              // not a name this program makes
        ".notas.txt.swp",
    };
    for (const auto& nombre : quedan) {
        escribir(base_ / nombre, "x");
    }
    escribir(base_ / viejo, "x");
    // A folder whose name has exactly the form of a leftover, so only its being a folder can save
    // it.
    fs::create_directory(base_ / ".carpeta.fondara-0123456789abcdef.tmp");
    // Two days is past the limit of one day for all three files. The last two therefore stay
    // because of their names, not because of their age.
    for (const auto& nombre : {viejo, quedan[1], quedan[2]}) {
        fs::last_write_time(base_ / nombre, ahora - std::chrono::hours(48));
    }
    // Some systems keep a folder's times to themselves (Windows refuses to set them through the
    // C library); a folder of any age must stay, so a new one shows that as well.
    std::error_code sin_fecha;
    fs::last_write_time(base_ / ".carpeta.fondara-0123456789abcdef.tmp",
                        ahora - std::chrono::hours(48), sin_fecha);
    // The reverse case: the name fits, but two hours is less than a day, so the file may belong to
    // a write in progress.
    fs::last_write_time(base_ / quedan[0], ahora - std::chrono::hours(2));

    // The leftovers belong to another target, reporte.pdf, so this shows that the cleaning covers
    // the whole folder and not just remains of the file being exported.
    ASSERT_TRUE(logica::exportar_backup(c, base_ / "respaldo.json"));
    EXPECT_FALSE(fs::exists(base_ / viejo));
    for (const auto& nombre : quedan) {
        EXPECT_TRUE(fs::exists(base_ / nombre)) << nombre;
    }
    EXPECT_TRUE(fs::is_directory(base_ / ".carpeta.fondara-0123456789abcdef.tmp"));
}

TEST_F(Respaldo, RespaldoAutomaticoConMarcaDeTiempo) {
    auto c = cuenta_;
    fijar_hora(2025, 1, 14, 21, 30, 5);
    auto ruta = logica::guardar_respaldo_automatico(c);
    // The name is built from the account id and the fixed clock down to the second: 21:30:05 on
    // January 14 gives 20250114_213005.
    auto esperada = base_ / "backups_automaticos" / "backup_cuenta_1_20250114_213005.json";
    EXPECT_EQ(ruta, esperada.string());
    EXPECT_TRUE(std::filesystem::exists(esperada));

    // The data about to be replaced is kept first; without that copy the import does not run.
    auto archivo = base_ / "x.json";
    escribir(archivo, R"({"categorias": [], "movimientos": []})");
    // Moving the clock gives the copy made by the import a name of its own, so the check below
    // cannot be satisfied by the file saved earlier.
    fijar_hora(2025, 1, 14, 21, 31, 0);
    ASSERT_TRUE(logica::importar_backup(c, archivo));
    EXPECT_TRUE(std::filesystem::exists(base_ / "backups_automaticos" /
                                        "backup_cuenta_1_20250114_213100.json"));
    // An empty list of categories is valid and means that the account ends up with none.
    EXPECT_EQ(consultar_uno("SELECT COUNT(*) FROM categorias WHERE cuenta_id = 1").entero(), 0);

    std::filesystem::remove_all(base_ / "backups_automaticos");
    // An ordinary file now has the name of the folder, so the folder cannot be created and the
    // automatic copy has to fail.
    escribir(base_ / "backups_automaticos", "ocupado");
    // Gives the account a movement to lose. The file being imported has an empty list, so an
    // import that went ahead would remove it and change the dump.
    ASSERT_TRUE(logica::egreso1(5, c, "Chicle", "", std::nullopt));
    std::string antes = todo();
    auto salida = salida_de([&] { EXPECT_FALSE(logica::importar_backup(c, archivo)); });
    // Two messages are expected: the one from the copy that failed and the one from the import
    // that stopped because of it.
    EXPECT_NE(salida.find("Error al guardar respaldo automatico: "), std::string::npos);
    EXPECT_NE(salida.find("Error al importar respaldo: "), std::string::npos);
    EXPECT_EQ(todo(), antes);

    // A file that cannot be read as one changes nothing either.
    for (const auto& ilegible : {base_ / "no existe.json", base_}) {
        salida = salida_de([&] { EXPECT_FALSE(logica::importar_backup(c, ilegible)); });
        // The whole output is compared, not just its start. The folder for automatic copies is
        // still blocked, so the absence of that error also shows that the file is read before the
        // copy is attempted. The second path is a directory, which must be refused like a missing
        // file.
        EXPECT_EQ(salida, "Error al importar respaldo: No se pudo leer el archivo " +
                              plataforma::texto_ruta(ilegible) + "\n");
        EXPECT_EQ(todo(), antes);
    }
}

// Runs a table of invalid contents against one filled account. Each has to be refused with its own
// reason and leave the tables exactly as they were.
TEST_F(Respaldo, ArchivosMalosNoCambianNada) {
    auto c = nueva_cuenta();
    llenar(c);
    std::string antes = todo();
    // Parts of valid files that the cases below complete.
    const std::string cat = R"("categorias": [{"id": 1, "nombre": "Comida"}])";
    // Two wallets, so that a transfer from 1 to 2 would be valid and the transfer cases fail for
    // the one thing each gets wrong.
    const std::string car = R"("carteras": [{"id": 1, "nombre": "Caja", "tipo": "efectivo"},
                                            {"id": 2, "nombre": "Banco", "tipo": "banco"}])";
    // Supplies valid categories and wallets around the part under test, so the reason printed
    // comes from that part and not from something missing elsewhere.
    auto con = [&](const std::string& resto) {
        return "{" + cat + ", " + car + ", " + resto + "}";
    };
    // Left open after the amount: each case adds its own members and closes the object and the
    // list. The payment below ends in a comma for the same purpose.
    const std::string meta = R"("metas_ahorro": [{"id": 4, "nombre": "Auto", "objetivo": 10)";
    const std::string pago =
        R"("pagos_recurrentes": [{"categoria_id": 1, "nombre": "Luz", "cantidad": 3,
           "tipo": "egreso", "frecuencia": "mensual", )";
    // The detail is compared as a prefix, so messages of the JSON library or the store can be
    // given by their stable beginning.
    struct Caso {
        std::string contenido;
        std::string detalle;  // the start of the printed reason
    };
    const std::vector<Caso> casos = {
        {"", "[json.exception.parse_error"},
        {"respaldo", "[json.exception.parse_error"},
        {"[]", "El respaldo debe ser un objeto JSON."},
        {std::string(1000, '[') + std::string(1000, ']'),
         "El respaldo tiene demasiados niveles anidados."},
        {R"({"categorias": [], "movimientos": [], "x": 1e400})", "[json.exception."},
        {R"({"categorias": []})", "El respaldo no contiene categorias y movimientos validos."},
        // A member named twice means two things; the last one must not quietly win.
        {con(R"("movimientos": [{"nombre": "a", "tipo": "egreso", "cantidad": 1}],
            "movimientos": [])"),
         "El respaldo repite el miembro \"movimientos\" en un mismo objeto."},
        {con(R"("movimientos": [{"nombre": "a", "tipo": "egreso", "cantidad": 1,
            "cant\u0069dad": 1000}])"),
         "El respaldo repite el miembro \"cantidad\" en un mismo objeto."},
        // The movements are read apart from the rest of the file: the same faults inside them
        // are refused the same way, before anything changes.
        {con(R"("movimientos": [{"nombre": "a", "tipo": "egreso", "cantidad": 1,
            "extra": {"x": 1, "x": 2}}])"),
         "El respaldo repite el miembro \"x\" en un mismo objeto."},
        {con(R"("movimientos": [{"nombre": "a", "tipo": "egreso", "cantidad": 1}, {"nombre": "b")"),
         "[json.exception.parse_error"},
        {con(R"("movimientos": [{"nombre": "a", "tipo": "egreso", "cantidad": 1}], "x": [)"),
         "[json.exception.parse_error"},
        {con(R"("movimientos": [{"nombre": "a", "tipo": "egreso", "cantidad": 1}, 5])"),
         "El respaldo contiene un registro que no es un objeto."},
        {con(R"("movimientos": [[{"nombre": "a", "tipo": "egreso", "cantidad": 1}]])"),
         "El respaldo contiene un registro que no es un objeto."},
        {con(R"("movimientos": [{"nombre": ["a"], "tipo": "egreso", "cantidad": 1}])"),
         "El respaldo contiene un movimiento invalido."},
        {con(R"("movimientos": [{"nombre": "a", "tipo": "egreso", "cantidad": {"v": 1}}])"),
         "El respaldo contiene un movimiento invalido."},
        {con(R"("movimientos": [{"nombre": "a", "tipo": "egreso", "cantidad": 1,
            "cartera_id": 1.5}])"),
         "El respaldo contiene un movimiento invalido."},
        {con(R"("movimientos": {"nombre": "a", "tipo": "egreso", "cantidad": 1})"),
         "El respaldo no contiene categorias y movimientos validos."},
        {R"({"categorias": {}, "movimientos": []})",
         "El respaldo no contiene categorias y movimientos validos."},
        {R"({"categorias": [], "movimientos": [], "carteras": 3})",
         "Las carteras del respaldo no son validas."},
        {con(R"("movimientos": [], "presupuestos": null)"),
         "Los datos de presupuestos no son validos."},
        {con(R"("movimientos": [], "metas_ahorro": {})"),
         "Los datos de metas_ahorro no son validos."},
        {con(R"("movimientos": [], "productos": 3)"), "El inventario del respaldo no es valido."},
        {R"({"categorias": [5], "movimientos": []})",
         "El respaldo contiene un registro que no es un objeto."},
        {R"({"categorias": [{"nombre": "a\u0000b"}], "movimientos": []})",
         "El respaldo contiene un texto con caracteres nulos."},
        {R"({"categorias": [{"nombre": 12}], "movimientos": []})",
         "El respaldo contiene una categoria sin nombre."},
        {R"({"categorias": [{"nombre": "  "}], "movimientos": []})",
         "El respaldo contiene una categoria sin nombre."},
        {R"({"categorias": [], "movimientos": [], "carteras": [{"nombre": "X", "tipo": "oro"}]})",
         "El respaldo contiene una cartera invalida."},
        {R"({"categorias": [], "movimientos": [], "carteras": [{"id": "1", "nombre": "X",
            "tipo": "banco"}]})",
         "El respaldo contiene una cartera invalida."},
        {R"({"categorias": [], "movimientos": [], "carteras": [{"nombre": "X", "tipo": "banco"},
            {"nombre": "X", "tipo": "otra"}]})",
         "UNIQUE constraint failed"},
        {con(R"("movimientos": [{"nombre": "a", "tipo": "egreso", "cantidad": -0}])"),
         "El respaldo contiene un movimiento invalido."},
        {con(R"("movimientos": [{"nombre": "a", "tipo": "egreso", "cantidad": true}])"),
         "El respaldo contiene un movimiento invalido."},
        {con(R"("movimientos": [{"nombre": "a", "tipo": "egreso", "cantidad": 1,
            "categoria_id": "1"}])"),
         "El respaldo contiene un movimiento invalido."},
        {con(R"("movimientos": [{"nombre": "a", "tipo": "transferencia", "cantidad": 1,
            "cartera_id": 1}])"),
         "El respaldo contiene una transferencia invalida."},
        {con(R"("movimientos": [{"nombre": "a", "tipo": "transferencia", "cantidad": 1,
            "cartera_id": 1, "cartera_destino_id": 1}])"),
         "El respaldo contiene una transferencia invalida."},
        {con(R"("movimientos": [{"nombre": "a", "tipo": "transferencia", "cantidad": 1,
            "cartera_id": 1, "cartera_destino_id": 9}])"),
         "El respaldo contiene una transferencia invalida."},
        {R"({"categorias": [], "movimientos": [{"nombre": "a", "tipo": "transferencia",
            "cantidad": 1, "cartera_id": 1, "cartera_destino_id": 2}]})",
         "El respaldo contiene una transferencia invalida."},
        {con(R"("movimientos": [], "presupuestos": [{"categoria_id": 9, "mes": "2025-01",
            "monto": 5}])"),
         "El respaldo contiene un presupuesto invalido."},
        {con(R"("movimientos": [], "presupuestos": [{"categoria_id": 1, "mes": "2025-1",
            "monto": 5}])"),
         "El respaldo contiene un presupuesto invalido."},
        {con(R"("movimientos": [], "presupuestos": [{"categoria_id": 1, "mes": "2025-01",
            "monto": 5}, {"categoria_id": 1, "mes": "2025-01", "monto": 6}])"),
         "UNIQUE constraint failed"},
        {con(R"("movimientos": [], )" + meta + R"(, "fecha_objetivo": "20251231"}])"),
         "La fecha de una meta no es valida."},
        {con(R"("movimientos": [], )" + meta + R"(, "fecha_objetivo": "2025-W01-1"}])"),
         "La fecha de una meta no es valida."},
        {con(R"("movimientos": [], )" + meta + R"(, "fecha_objetivo": "2025-2-01"}])"),
         "Fecha en formato ISO no valida: '2025-2-01'"},
        {con(R"("movimientos": [], )" + meta + R"(, "fecha_objetivo": "2025-02-30"}])"),
         "El dia esta fuera del rango del mes: '2025-02-30'"},
        {con(R"("movimientos": [], )" + meta + R"(, "fecha_objetivo": 20251231}])"),
         "El respaldo contiene una meta de ahorro invalida."},
        {con(R"("movimientos": [], )" + meta + R"(}], "aportes_meta": [{"meta_id": 4,
            "cantidad": 5}, {"meta_id": 4, "cantidad": 6, "tipo": "retiro"}])"),
         "El respaldo deja una meta con ahorro negativo."},
        {con(R"("movimientos": [], )" + meta + R"(}], "aportes_meta": [{"meta_id": 5,
            "cantidad": 5}])"),
         "El respaldo contiene un aporte a meta invalido."},
        {con(R"("movimientos": [], )" + meta + R"(}], "aportes_meta": [{"meta_id": 4,
            "cantidad": 5, "tipo": "regalo"}])"),
         "El respaldo contiene un tipo de aporte invalido."},
        {con(R"("movimientos": [], )" + meta + R"(}], "aportes_meta": [{"meta_id": 4,
            "cantidad": 5, "fecha": "ayer"}])"),
         "Fecha en formato ISO no valida: 'ayer'"},
        {con(R"("movimientos": [], )" + pago + R"("siguiente_fecha": "2025-W07-5"}])"),
         "La fecha de un pago recurrente no es valida."},
        {con(R"("movimientos": [], )" + pago + R"("siguiente_fecha": "15/02/2025"}])"),
         "Fecha en formato ISO no valida: '15/02/2025'"},
        {con(R"("movimientos": [], "pagos_recurrentes": [{"categoria_id": 1, "nombre": "Luz",
            "cantidad": 3, "tipo": "transferencia", "frecuencia": "mensual",
            "siguiente_fecha": "2025-02-15"}])"),
         "El respaldo contiene un pago recurrente invalido."},
        {con(R"("movimientos": [], )" + pago +
             R"("siguiente_fecha": "2025-02-15", "dia_anclaje": 32}])"),
         "El dia de anclaje de un pago recurrente no es valido."},
        {con(R"("movimientos": [], )" + pago +
             R"("siguiente_fecha": "2025-02-15", "dia_anclaje": 1.5}])"),
         "El dia de anclaje de un pago recurrente no es valido."},
        {con(R"("movimientos": [], "productos": [{"nombre": "Pan", "precio_venta": "8",
            "costo": 1, "stock": 0, "stock_minimo": 0}])"),
         "El respaldo contiene un producto invalido."},
        {con(R"("movimientos": [], "productos": [{"id": 1, "nombre": "Pan", "precio_venta": 8,
            "costo": 1, "stock": 0, "stock_minimo": 0, "lotes": [{"cantidad": -1}]}])"),
         "El respaldo contiene un producto invalido."},
        {con(R"("movimientos": [], "productos": [{"id": 1, "nombre": "Pan", "precio_venta": 8,
            "costo": 1, "stock": 0, "stock_minimo": 0}],
            "movimientos_inventario": [{"producto": "Pan", "cantidad": 1}])"),
         "NOT NULL constraint failed: movimientos_inventario.fecha"},
    };
    for (const auto& caso : casos) {
        // Passes the text straight to the import, so no case needs a file and reading one plays no
        // part in the result.
        auto salida =
            salida_de([&] { EXPECT_FALSE(logica::_importar_respaldo(c, caso.contenido)); });
        // The content printed on failure is cut to 200 characters because one case is 2000
        // brackets long.
        EXPECT_EQ(salida.rfind("Error al importar respaldo: " + caso.detalle, 0), 0u)
            << caso.contenido.substr(0, 200) << "\n→ " << salida;
        // The cases share the account and the snapshot, so a change that slipped through would
        // also make the cases after it fail.
        EXPECT_EQ(todo(), antes) << caso.contenido.substr(0, 200);
    }
}

TEST_F(Respaldo, ArchivoEnormeYAnidadoSeRechazaPronto) {
    auto c = nueva_cuenta();
    // Fifty million characters of properly matched brackets. The text is well formed, so depth is
    // the only thing to refuse it for, and a reader that called itself once per level would run
    // out of stack.
    std::string anidado(25'000'000, '[');
    anidado += std::string(25'000'000, ']');
    auto inicio = std::chrono::steady_clock::now();
    auto salida = salida_de([&] { EXPECT_FALSE(logica::_importar_respaldo(c, anidado)); });
    // A generous limit for a slow machine. It holds if the import gives up on reaching the
    // permitted depth instead of building the nested value first.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(5));
    EXPECT_NE(salida.find("demasiados niveles"), std::string::npos);
}

// The movements are read on their own, wherever the list stands in the file; a member of that
// name deeper in the file is no list of movements.
TEST_F(Respaldo, MovimientosSeLeenDondeEstenEnElArchivo) {
    auto c = nueva_cuenta();
    // The movements stand before the categories and wallets they refer to, so their references can
    // be resolved only once the rest is known. Three other members have the same name: one in
    // "notas" before the real list, one inside a movement and one inside a category. None of them
    // may be taken for the list or disturb it.
    ASSERT_TRUE(logica::_importar_respaldo(c, R"({
        "notas": {"movimientos": [{"nombre": "falso", "tipo": "egreso", "cantidad": 1}]},
        "movimientos": [
            {"id": 4, "nombre": "Renta", "tipo": "egreso", "cantidad": 900, "categoria_id": 3,
             "cartera_id": 2, "extra": {"movimientos": [1, {"a": [2]}]}},
            {"id": 5, "nombre": "Paso", "tipo": "transferencia", "cantidad": 50,
             "cartera_id": 2, "cartera_destino_id": 1, "fecha": "2024-03-01 08:00:00"}],
        "categorias": [{"id": 3, "nombre": "Casa", "movimientos": []}],
        "carteras": [{"id": 1, "nombre": "Caja", "tipo": "efectivo"},
                     {"id": 2, "nombre": "Banco", "tipo": "banco"}]})"));
    auto movs = logica::leer_movimientos(c);
    // Two, so the record "falso" under "notas" was not taken in.
    ASSERT_EQ(movs.size(), 2u);
    auto carteras = logica::leer_carteras(c);
    ASSERT_EQ(carteras.size(), 2u);
    EXPECT_EQ(movs[0].nombre, "Renta");
    // The file's category 3 is looked up by name, because the import gives the records ids of the
    // store's choosing.
    EXPECT_EQ(movs[0].categoria_id, categoria(c, "Casa"));
    // Wallet 2 in the file is "Banco", the second one listed, so the reference has followed the
    // wallet to its new id.
    EXPECT_EQ(movs[0].cartera_id, carteras[1].id);
    EXPECT_EQ(movs[1].nombre, "Paso");
    // The transfer goes from 2 to 1 in the file, against the order of the list, so mixing up the
    // two references would be caught here and in the next check.
    EXPECT_EQ(movs[1].cartera_id, carteras[1].id);
    EXPECT_EQ(movs[1].cartera_destino_id, carteras[0].id);
    EXPECT_EQ(movs[1].fecha, "2024-03-01 08:00:00");
}

TEST_F(Respaldo, ArchivosParcialesSeCompletanComoSeEspera) {
    auto c = nueva_cuenta();
    llenar(c);
    auto banco = consultar_uno("SELECT id FROM carteras WHERE nombre = 'Banco Ñandú'").entero();
    // Wallets are the first table in the dump, so the text before "[categorias]" is their section,
    // ids included. An import that deleted and recreated them would change it.
    std::string carteras_antes = todo().substr(0, todo().find("[categorias]"));
    auto productos_antes = consultar_uno("SELECT COUNT(*) FROM productos").entero();

    // Only categories and movements: wallets and inventory stay, planning is emptied, and the
    // movements go to the first active wallet; an unknown category leaves one without.
    ASSERT_TRUE(logica::_importar_respaldo(c, R"({"categorias": [{"id": 3, "nombre": "Casa"}],
        "movimientos": [{"nombre": "Foco", "tipo": "egreso", "cantidad": "12.5",
                         "categoria_id": 3, "cartera_id": 77},
                        {"nombre": "Otro", "tipo": "ingreso", "cantidad": 4, "categoria_id": 9,
                         "fecha": ""}]})"));
    EXPECT_EQ(todo().substr(0, todo().find("[categorias]")), carteras_antes);
    EXPECT_EQ(consultar_uno("SELECT COUNT(*) FROM productos").entero(), productos_antes);
    for (const char* tabla :
         {"presupuestos", "metas_ahorro", "aportes_meta", "pagos_recurrentes"}) {
        EXPECT_EQ(consultar_uno(std::string("SELECT COUNT(*) FROM ") + tabla).entero(), 0) << tabla;
    }
    auto movs = logica::leer_movimientos(c);
    ASSERT_EQ(movs.size(), 2u);
    // The file gives this amount as the text "12.5", which is accepted for a movement, while a
    // price given as text makes a product invalid.
    EXPECT_EQ(movs[0].cantidad, 12.5);
    // Wallet 77 does not exist, and the file has no wallet list, so the movement falls back to the
    // account's main wallet.
    EXPECT_EQ(movs[0].cartera_id, cartera_principal(c));
    EXPECT_EQ(movs[0].categoria_id, categoria(c, "Casa"));
    // Category 9 is not in the file. The movement is kept without a category instead of the whole
    // file being refused.
    EXPECT_EQ(movs[1].categoria_id, std::nullopt);
    // An empty date counts as no date and takes the current time, which the fixture holds fixed.
    EXPECT_EQ(movs[1].fecha, "2024-03-15 10:30:00");
    EXPECT_NE(banco, 0);

    // An empty wallet list leaves the single wallet "Efectivo"; a payment without anchor day
    // takes the day of its date; a product without lots gets one holding its stock, and the
    // old products' lots are gone.
    ASSERT_TRUE(logica::_importar_respaldo(c, R"({"categorias": [{"id": 3, "nombre": "Casa"}],
        "movimientos": [{"nombre": "Foco", "tipo": "egreso", "cantidad": 2, "cartera_id": 1}],
        "carteras": [],
        "pagos_recurrentes": [{"categoria_id": 3, "nombre": "Renta", "cantidad": 900,
            "tipo": "egreso", "frecuencia": "mensual", "siguiente_fecha": "2025-03-31"}],
        "productos": [{"id": 8, "nombre": "Queso", "precio_venta": 25, "costo": 18.5,
            "stock": 4, "stock_minimo": 1, "fecha_caducidad": "2025-05-01"}],
        "movimientos_inventario": [{"producto": "Queso", "tipo": "entrada", "cantidad": 4,
            "fecha": "2025-01-01 08:00:00"}, {"producto": "Nadie", "fecha": "2025-01-01"}]})"));
    auto carteras = logica::leer_carteras(c);
    ASSERT_EQ(carteras.size(), 1u);
    EXPECT_EQ(carteras[0].nombre, "Efectivo");
    EXPECT_EQ(carteras[0].tipo, "efectivo");
    // The file asks for wallet 1 but lists none, so the movement has to end up in the wallet the
    // import created.
    EXPECT_EQ(logica::leer_movimientos(c)[0].cartera_id, carteras[0].id);
    // The date 2025-03-31 gives day 31.
    EXPECT_EQ(consultar_uno("SELECT dia_anclaje FROM pagos_recurrentes").entero(), 31);
    EXPECT_EQ(consultar_uno("SELECT cartera_id FROM pagos_recurrentes").entero(), carteras[0].id);
    auto productos = logica::leer_productos(c);
    ASSERT_EQ(productos.size(), 1u);
    // Counts the whole table: the lots of the products that were replaced are gone, and one
    // remains for Queso.
    EXPECT_EQ(consultar_uno("SELECT COUNT(*) FROM lotes_producto").entero(), 1);
    EXPECT_EQ(suma_lotes(productos[0].id), 4.0);
    // The lot made for the stock takes over the expiry date given with the product.
    EXPECT_EQ(consultar_uno("SELECT fecha_caducidad FROM lotes_producto").texto(), "2025-05-01");
    // Neither record has a product id, so they are matched by name: "Queso" is found, while
    // "Nadie" matches no product and its movement is left out without failing the import.
    EXPECT_EQ(logica::leer_movimientos_inventario(c).size(), 1u);
}

}  // namespace
