/*
 * Creates accounts, signs them in and replaces their stored passwords, all on the cuenta table.
 * Passwords go in as hashes, and buscar accepts a row only when its stored text is a bcrypt hash,
 * so older plain texts must first pass through migrar_contrasenas_existentes. Each writing
 * function commits explicitly as its last step, which means an error on the way leaves the rows as
 * they were. ErrorContrasena is caught here, apart from database errors, and becomes an ordinary
 * failure result. The session functions at the end store nothing.
 */
#include "logica/cuentas.hpp"

#include "conexion/configuracion.hpp"
#include "conexion/ini.hpp"
#include "logica/categorias.hpp"
#include "logica/contrasenas.hpp"
#include "logica/esquema.hpp"
#include "logica/llamada.hpp"

namespace logica {

// Shared by the whole process and written only by crear_cuenta, which empties it on entry;
// failures of the other functions here do not show in it.
std::string ULTIMO_ERROR;

std::string obtener_ultimo_error() {
    return ULTIMO_ERROR;
}

bool crear_cuenta(const std::string& nombre, std::int64_t edad, const std::string& contrasena) {
    ULTIMO_ERROR.clear();
    try {
        // Runs before the transaction below is opened, because the check takes a write transaction
        // on a connection of its own and a write already open here could lock it out.
        comprobar_tablas();
    } catch (const conexion::Error& error) {
        ULTIMO_ERROR = error.what();
        imprimir_error("crear cuenta", error.what());
        return false;
    }
    // Left empty until the try block, so that an error while opening the transaction is also
    // caught and fallar can tell whether there is anything to roll back.
    std::optional<Transaccion> t;
    auto fallar = [&](const char* detalle) {
        ULTIMO_ERROR = detalle;
        imprimir_error("crear cuenta", detalle);
        if (t) {
            t->rollback();
        }
        return false;
    };
    try {
        t.emplace();
        std::string hash = _hash_contrasena(contrasena);
        t->execute("INSERT INTO cuenta (nombre, edad, contrasena) VALUES (%s, %s, %s)",
                   {nombre, edad, hash});
        // Read straight after the account's insert: the wallet insert that follows would replace
        // it with the wallet's id.
        std::int64_t cuenta_id = t->cursor().lastrowid();
        t->execute(
            "INSERT INTO carteras (cuenta_id, nombre, tipo) VALUES (%s, 'Efectivo', 'efectivo')",
            {cuenta_id});
        // Uses the same cursor, so the categories belong to this transaction and disappear with
        // the account if a later step fails.
        _crear_categorias_por_defecto(t->cursor(), cuenta_id);
        t->commit();
        return true;
    } catch (const conexion::Error& error) {
        return fallar(error.what());
    } catch (const ErrorContrasena& error) {
        return fallar(error.what());
    }
}

std::optional<std::int64_t> buscar(const std::string& nombre, const std::string& contrasena) {
    return operacion("buscar cuenta", std::optional<std::int64_t>{}, [&](Transaccion& t) {
        // Only the lowest id is fetched. If two accounts share a name, the second is not tried
        // even when the password given is its own.
        auto fila =
            t.execute("SELECT id, contrasena FROM cuenta WHERE nombre = %s ORDER BY id LIMIT 1",
                      {nombre})
                .fetchone();
        if (!fila) {
            return std::optional<std::int64_t>{};
        }
        const Valor& almacenado = (*fila)[1];
        // A stored plain text does not sign in, not even when it equals the text typed.
        if (almacenado.nulo() || !_es_hash_bcrypt(almacenado.texto())) {
            return std::optional<std::int64_t>{};
        }
        // An error while checking is printed and then ends as no value, so the caller sees the
        // same answer as for a wrong password.
        try {
            if (verificar_contrasena(contrasena, almacenado.texto())) {
                return std::optional((*fila)[0].entero());
            }
        } catch (const ErrorContrasena& error) {
            imprimir_error("buscar cuenta", error.what());
        }
        return std::optional<std::int64_t>{};
    });
}

bool migrar_contrasenas_existentes() {
    try {
        return operacion("migrar contrasenas", false, [](Transaccion& t) {
            t.borrado_seguro();
            // The rows are read in full before the loop, since the updates go through the same
            // transaction while the list is walked.
            auto cuentas = t.execute("SELECT id, contrasena FROM cuenta").fetchall();
            for (const auto& fila : cuentas) {
                if (fila[1].nulo()) {
                    continue;
                }
                std::string almacenado = fila[1].texto();
                // Skipping hashes makes the function repeatable: a second run finds nothing to
                // change and no hash is hashed again. Empty passwords stay empty.
                if (almacenado.empty() || _es_hash_bcrypt(almacenado)) {
                    continue;
                }
                t.execute("UPDATE cuenta SET contrasena = %s WHERE id = %s",
                          {_hash_contrasena_heredada(almacenado), fila[0]});
            }
            // One commit after the loop makes the change all or nothing; if hashing fails on the
            // third of five rows, the first two keep their old text as well.
            t.commit();
            return true;
        });
    } catch (const ErrorContrasena& error) {
        // The transaction was discarded when its connection closed.
        imprimir_error("migrar contrasenas", error.what());
        return false;
    }
}

std::vector<DatosCuenta> obtenerDatos(std::int64_t cuenta_id) {
    return operacion("obtener datos de cuenta", std::vector<DatosCuenta>{}, [&](Transaccion& t) {
        std::vector<DatosCuenta> datos;
        for (const auto& fila :
             t.execute("SELECT nombre, edad, contrasena FROM cuenta WHERE id = %s", {cuenta_id})
                 .fetchall()) {
            // The third field is the text as stored, normally a hash and not what the user typed.
            datos.push_back({fila[0].texto(), fila[1].entero(), fila[2].texto()});
        }
        return datos;
    });
}

bool editarCuenta(const std::string& nombre, std::int64_t edad, const std::string& contrasena,
                  std::int64_t id_cuenta) {
    try {
        return operacion("editar cuenta", false, [&](Transaccion& t) {
            t.borrado_seguro();
            // The password is hashed here without testing whether it already is a hash, so pass
            // the typed text and not the contrasena that obtenerDatos returns.
            t.execute("UPDATE cuenta SET nombre = %s, edad = %s, contrasena = %s WHERE id = %s",
                      {nombre, edad, _hash_contrasena(contrasena), id_cuenta});
            t.commit();
            return true;
        });
    } catch (const ErrorContrasena& error) {
        imprimir_error("editar cuenta", error.what());
        return false;
    }
}

// Checks the master key before touching the database, so a caller with a wrong key does not learn
// whether the account exists.
ResultadoRestablecer restablecer_contrasena_admin(const std::string& nombre,
                                                  const std::string& nueva_contrasena,
                                                  const std::string& clave_maestra) {
    auto configurada = conexion::obtener_clave_admin();
    if (!configurada) {
        return ResultadoRestablecer::clave_invalida;
    }
    std::string entrada = conexion::recortar(clave_maestra);
    bool valida = false;
    try {
        // The configured key may be a bcrypt hash or plain text, and its form decides how it is
        // compared. Only the typed key is trimmed here.
        valida = _es_hash_bcrypt(*configurada) ? verificar_contrasena(entrada, *configurada)
                                               : entrada == *configurada;
    } catch (const ErrorContrasena&) {
        valida = false;
    }
    if (!valida) {
        return ResultadoRestablecer::clave_invalida;
    }
    try {
        return operacion("restablecer contrasena", ResultadoRestablecer::fallo,
                         [&](Transaccion& t) {
                             t.borrado_seguro();
                             // The name is trimmed and compared without regard to case, unlike in
                             // buscar: " ANA " finds "Ana". When several accounts match, the
                             // lowest id is reset.
                             auto fila = t.execute(
                                              "SELECT id FROM cuenta WHERE lower(nombre) = "
                                              "lower(%s) ORDER BY id LIMIT 1",
                                              {conexion::recortar(nombre)})
                                             .fetchone();
                             if (!fila) {
                                 return ResultadoRestablecer::cuenta_no_encontrada;
                             }
                             t.execute("UPDATE cuenta SET contrasena = %s WHERE id = %s",
                                       {_hash_contrasena(nueva_contrasena), (*fila)[0]});
                             t.commit();
                             return ResultadoRestablecer::restablecida;
                         });
    } catch (const ErrorContrasena& error) {
        imprimir_error("restablecer contrasena", error.what());
        return ResultadoRestablecer::fallo;
    }
}

bool guardarSesion(std::optional<std::int64_t> cuenta_id) {
    return cuenta_id.has_value();
}

bool cerrarSesion(std::optional<std::int64_t> cuenta_id) {
    return cuenta_id.has_value();
}

std::optional<std::int64_t> obtener_sesion_activa() {
    return std::nullopt;
}

// Since id is the primary key, the result has one row, or none for an unknown account.
std::vector<FilaSesion> checar_sesion(std::int64_t cuenta_id) {
    return operacion("comprobar sesion", std::vector<FilaSesion>{}, [&](Transaccion& t) {
        std::vector<FilaSesion> filas;
        for (const auto& fila :
             t.execute("SELECT nombre, contrasena FROM cuenta WHERE id = %s", {cuenta_id})
                 .fetchall()) {
            filas.push_back({fila[0].texto(), fila[1].texto()});
        }
        return filas;
    });
}

}  // namespace logica
