/*
 * Generates a database in a temporary folder for the benchmarks to read, and removes it
 * afterwards. The base path and the clock are fixed first, then the tables are prepared, and all
 * rows go in through one connection and one transaction. Accounts come first because movements and
 * plans refer to their wallets and categories. A single seeded generator is handed from step to
 * step, so adding or reordering a draw changes all the data drawn after it. Path and clock are
 * settings of the whole process and stay in force until borrar_instalacion resets them.
 */
#include "instalacion.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "conexion/rutas.hpp"
#include "logica/categorias.hpp"
#include "logica/esquema.hpp"
#include "logica/fechas.hpp"
#include "logica/reloj.hpp"
#include "suelo.hpp"

namespace bench {
namespace {

using namespace std::chrono;

constexpr int kCuentas = 2;
constexpr int kMovimientosPorCuenta = 100'000;
constexpr int kCarteras = 10;
constexpr int kPresupuestos = 40;
constexpr int kPagos = 50;
constexpr int kMetas = 20;
constexpr int kAportesPorMeta = 100;
// A bcrypt-shaped text, so the schema check finds no plain password to hash.
constexpr const char* kHash = "$2b$04$abcdefghijklmnopqrstuuQ1wYbZrYdD1bG7gqzv1D4T0jU5B6pGe";

const char* const kNombresEgreso[] = {"Supermercado", "Gasolina", "Renta",    "Cafe",
                                      "Farmacia",     "Cine",     "Internet", "Ropa",
                                      "Restaurante",  "Taxi"};
const char* const kNombresIngreso[] = {"Sueldo", "Freelance", "Venta", "Reembolso"};

// Ids collected while an account is created, so the later steps can pick wallets and categories
// without querying. No list may be empty, because picks take an index modulo the list's size.
struct Cuenta {
    std::int64_t id;
    std::vector<std::int64_t> carteras;
    std::vector<std::int64_t> categorias_ingreso;
    std::vector<std::int64_t> categorias_egreso;
};

// Runs inside the caller's open transaction and does not commit.
Cuenta crear_cuenta(conexion::ConexionSQLite& con, int numero) {
    auto cur = con.cursor();
    Cuenta cuenta;
    cur.execute("INSERT INTO cuenta (nombre, edad, contrasena) VALUES (%s, 0, %s)",
                {"usuario" + std::to_string(numero), kHash});
    // Has to be read before the wallets are inserted, since each insert replaces the last row id.
    cuenta.id = cur.lastrowid();
    const char* tipos[] = {"efectivo", "banco", "debito", "credito", "ahorro", "otra"};
    for (int i = 0; i < kCarteras; ++i) {
        std::string nombre = i == 0 ? "Efectivo" : "Cartera " + std::to_string(i);
        // Ten wallets cycle through six types: wallet 3 is "credito" and wallet 6 is "efectivo"
        // again.
        cur.execute("INSERT INTO carteras (cuenta_id, nombre, tipo) VALUES (%s, %s, %s)",
                    {cuenta.id, nombre, tipos[i % 6]});
        cuenta.carteras.push_back(cur.lastrowid());
    }
    logica::_crear_categorias_por_defecto(cur, cuenta.id);
    for (const auto& fila :
         cur.execute("SELECT id, nombre FROM categorias WHERE cuenta_id = %s ORDER BY id",
                     {cuenta.id})
             .fetchall()) {
        std::string nombre = fila[1].texto();
        // The default categories are told apart by name alone, and any other name counts as an
        // expense. Renaming a default income category means changing this list too.
        bool ingreso =
            nombre == "Sueldo" || nombre == "Ingresos extra" || nombre == "Otros ingresos";
        (ingreso ? cuenta.categorias_ingreso : cuenta.categorias_egreso)
            .push_back(fila[0].entero());
    }
    return cuenta;
}

// Movements of both accounts interleaved in time order, as a real ledger grows.
void crear_movimientos(sqlite3* db, const std::vector<Cuenta>& cuentas, std::mt19937& azar) {
    // Movements stop at 11:00 on the last day, an hour before the fixed clock's noon, so none lies
    // in the future.
    sys_seconds fin = sys_days{year{kAnio} / month{kMes} / day{kDia}} + hours{11};
    sys_seconds inicio = sys_days{year{kAnio - 3} / month{kMes} / day{kDia}};
    std::uniform_int_distribution<std::int64_t> segundo(0, (fin - inicio).count());
    std::vector<std::int64_t> momentos(kMovimientosPorCuenta * cuentas.size());
    for (auto& m : momentos) {
        m = segundo(azar);
    }
    // Sorting before inserting makes ids grow with the dates, so a query ordered by id also
    // returns rows in time order.
    std::sort(momentos.begin(), momentos.end());

    Sentencia insertar(db,
                       "INSERT INTO movimientos (nombre, comentario, cantidad, tipo, categoria_id, "
                       "cuenta_id, fecha, ticket_id, cartera_id, cartera_destino_id) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, NULL, ?, ?)");
    std::uniform_int_distribution<int> cien(0, 99);
    std::uniform_int_distribution<int> centavos(100, 200'000);
    for (size_t i = 0; i < momentos.size(); ++i) {
        // Even positions go to the first account and odd ones to the second, which gives each
        // exactly 100,000 movements.
        const Cuenta& cuenta = cuentas[i % cuentas.size()];
        // Takes vectors and plain arrays alike. Each call uses up one draw of the generator.
        auto elegir = [&](const auto& lista) { return lista[azar() % std::size(lista)]; };
        // The instant is relabelled as local time without a zone conversion, so the digits do not
        // depend on the machine's time zone.
        std::string fecha = logica::texto_fecha_hora(
            local_seconds{(inicio + seconds{momentos[i]}).time_since_epoch()});
        double cantidad = centavos(azar) / 100.0;
        std::int64_t cartera = elegir(cuenta.carteras);
        // Draws 0 to 9 become transfers, 10 to 29 income and 30 to 99 expenses, so about 10, 20
        // and 70 percent. Expenses drawn at 30, 31 or 32 get no category.
        int suerte = cien(azar);
        if (suerte < 10) {
            std::int64_t destino = elegir(cuenta.carteras);
            // A transfer needs two different wallets. When both picks match, the next wallet is
            // taken, wrapping at the end: from index 9, (9 + 1) % 10 gives 0.
            if (destino == cartera) {
                destino = cuenta.carteras[(std::find(cuenta.carteras.begin(), cuenta.carteras.end(),
                                                     cartera) -
                                           cuenta.carteras.begin() + 1) %
                                          cuenta.carteras.size()];
            }
            insertar.correr({"Transferencia", "", cantidad, "transferencia", nullptr, cuenta.id,
                             fecha, cartera, destino});
        } else if (suerte < 30) {
            // Income is tripled, so it ranges from 3.00 to 6,000.00 against 1.00 to 2,000.00 for
            // expenses.
            insertar.correr({elegir(kNombresIngreso), "", cantidad * 3, "ingreso",
                             elegir(cuenta.categorias_ingreso), cuenta.id, fecha, cartera,
                             nullptr});
        } else {
            // A few expenses lose their category, as after deleting one.
            std::optional<std::int64_t> categoria;
            if (suerte >= 33) {
                categoria = elegir(cuenta.categorias_egreso);
            }
            insertar.correr({elegir(kNombresEgreso), "nota " + std::to_string(i % 997), cantidad,
                             "egreso", categoria, cuenta.id, fecha, cartera, nullptr});
        }
    }
}

// Needs the account's wallets and expense categories, and runs inside the caller's transaction.
void crear_planes(sqlite3* db, const Cuenta& cuenta, std::mt19937& azar) {
    year_month actual = year{kAnio} / month{kMes};
    Sentencia presupuesto(db,
                          "INSERT INTO presupuestos (cuenta_id, categoria_id, mes, monto) "
                          "VALUES (?, ?, ?, ?)");
    for (int i = 0; i < kPresupuestos; ++i) {
        std::int64_t categoria = cuenta.categorias_egreso[i % cuenta.categorias_egreso.size()];
        // Ten budgets per month, going back from the current one: 0 to 9 fall in 2026-12 and 30 to
        // 39 in 2026-09. With at least ten expense categories, no month repeats a category.
        std::string mes = logica::texto_mes(actual - months{i / 10});
        presupuesto.correr({cuenta.id, categoria, mes, 500.0 + i});
    }
    Sentencia pago(
        db,
        "INSERT INTO pagos_recurrentes (cuenta_id, categoria_id, nombre, cantidad, tipo, "
        "frecuencia, siguiente_fecha, dia_anclaje, cartera_id) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const char* frecuencias[] = {"semanal", "quincenal", "mensual"};
    sys_days hoy{year{kAnio} / month{kMes} / day{kDia}};
    for (int i = 0; i < kPagos; ++i) {
        // Due dates run in steps of two days from 40 days ago to 58 days ahead. The first 20
        // payments are overdue and number 20 falls due today.
        year_month_day siguiente{hoy + days{i * 2 - 40}};
        // The anchor day is the day of the month of the first due date: payment 0 is due on
        // 2026-11-05, so its anchor is 5.
        pago.correr({cuenta.id, cuenta.categorias_egreso[i % cuenta.categorias_egreso.size()],
                     "Pago " + std::to_string(i), 100.0 + i, i % 5 == 0 ? "ingreso" : "egreso",
                     frecuencias[i % 3], logica::texto_fecha(siguiente),
                     static_cast<int>(static_cast<unsigned>(siguiente.day())),
                     cuenta.carteras[i % cuenta.carteras.size()]});
    }
    Sentencia meta(db,
                   "INSERT INTO metas_ahorro (cuenta_id, nombre, objetivo, fecha_objetivo, "
                   "creada) VALUES (?, ?, ?, ?, ?)");
    Sentencia aporte(db,
                     "INSERT INTO aportes_meta (meta_id, cuenta_id, cantidad, tipo, fecha) "
                     "VALUES (?, ?, ?, ?, ?)");
    std::uniform_int_distribution<int> dia(0, 3 * 365);
    for (int i = 0; i < kMetas; ++i) {
        meta.correr({cuenta.id, "Meta " + std::to_string(i), 10'000.0 + i, "2027-12-31",
                     logica::texto_fecha(year_month_day{hoy - days{1000 - i}})});
        // Read before any contribution is inserted on this connection, because those inserts would
        // replace it.
        std::int64_t meta_id = sqlite3_last_insert_rowid(db);
        for (int j = 0; j < kAportesPorMeta; ++j) {
            // Every fourth row a withdrawal smaller than the contribution before it.
            bool retiro = j % 4 == 3;
            std::string fecha =
                logica::texto_fecha(year_month_day{hoy - days{dia(azar)}}) + " 10:00:00";
            // Each group of four adds 50 + 50 + 50 - 10 = 140, so 100 rows leave a goal at 3,500,
            // below its target of at least 10,000.
            aporte.correr(
                {meta_id, cuenta.id, retiro ? 10.0 : 50.0, retiro ? "retiro" : "aporte", fecha});
        }
    }
}

}  // namespace

Instalacion crear_instalacion() {
    std::string plantilla =
        (std::filesystem::temp_directory_path() / "fondara-bench-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the string must be writable and holds the
    // real folder name afterwards.
    if (::mkdtemp(plantilla.data()) == nullptr) {
        throw std::runtime_error("no se pudo crear la carpeta temporal");
    }
    Instalacion instalacion;
    instalacion.base = plantilla;
    // Must come before the tables are checked or a connection is opened, or those calls would work
    // on the program's usual folder.
    conexion::fijar_ruta_base(instalacion.base);
    logica::reloj::fijar(local_days{year{kAnio} / month{kMes} / day{kDia}} + hours{12});
    logica::comprobar_tablas();

    auto con = conexion::conectar();
    std::mt19937 azar(20261215);
    std::vector<Cuenta> cuentas;
    // One transaction for all the inserts spares a commit for each of more than 200,000 rows.
    ejecutar(con->nativo(), "BEGIN IMMEDIATE");
    for (int i = 0; i < kCuentas; ++i) {
        cuentas.push_back(crear_cuenta(*con, i + 1));
    }
    crear_movimientos(con->nativo(), cuentas, azar);
    for (const auto& cuenta : cuentas) {
        crear_planes(con->nativo(), cuenta, azar);
    }
    ejecutar(con->nativo(), "COMMIT");
    con->close();

    const Cuenta& primera = cuentas.front();
    instalacion.cuenta = primera.id;
    // The fourth wallet, "Cartera 3", of type "credito". Changing the number or order of wallets
    // changes what the benchmarks read.
    instalacion.cartera = primera.carteras[3];
    instalacion.categoria = primera.categorias_egreso[1];
    instalacion.mes = logica::texto_mes(year{kAnio} / month{kMes});
    // The database is new and the first account's plans are created first, so goal 1 belongs to
    // that account.
    instalacion.meta = 1;
    return instalacion;
}

void borrar_instalacion(const Instalacion& instalacion) {
    conexion::fijar_ruta_base(std::nullopt);
    logica::reloj::fijar(std::nullopt);
    // Removal reports through an error code that is dropped, so a folder that cannot be deleted
    // does not end the run with an exception.
    std::error_code ignorado;
    std::filesystem::remove_all(instalacion.base, ignorado);
}

}  // namespace bench
