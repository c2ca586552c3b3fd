#include "logica/respaldo.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "conexion/ini.hpp"
#include "conexion/rutas.hpp"
#include "logica/carteras.hpp"
#include "logica/categorias.hpp"
#include "logica/fecha_iso.hpp"
#include "logica/fechas.hpp"
#include "logica/importacion_registro.hpp"
#include "logica/llamada.hpp"
#include "logica/movimientos.hpp"
#include "logica/productos.hpp"
#include "logica/reloj.hpp"
#include "plataforma/archivo_destino.hpp"
#include "plataforma/archivos.hpp"

namespace logica {
namespace {

using json = nlohmann::ordered_json;
// Files are read into a tree of sorted maps: the reader looks members up by name and never
// needs their order, and an ordered object copies its members as it grows while parsing.
using Leido = nlohmann::json;
using Id = std::int64_t;

// ---------------------------------------------------------------------------------------------
// Writing

json opcional(const Valor& v) {
    if (v.nulo()) {
        return nullptr;
    }
    if (std::holds_alternative<std::int64_t>(v.variante())) {
        return v.entero();
    }
    if (std::holds_alternative<double>(v.variante())) {
        return v.real();
    }
    return v.texto();
}

template <class T>
json opcional(const std::optional<T>& v) {
    return v ? json(*v) : json(nullptr);
}

// The backup's text, written member by member in exactly the form ordered_json::dump(2) gives
// the whole document, without holding the whole document as a tree: for a large account the
// tree of its movements cost more to build, copy and free than reading them did. Records of the
// lists are written straight from their values; only a record holding lists of its own (a
// product and its lots) still goes through a JSON object.
class EscritorRespaldo {
  public:
    // `previsto`: about how long the text will be, so that it is not copied as it grows.
    explicit EscritorRespaldo(std::size_t previsto) {
        texto_.reserve(previsto);
        texto_ = "{";
    }

    void miembro(std::string_view clave, const json& valor) {
        abrir_miembro(clave);
        anidar(valor, 2);
    }
    void abrir_lista(std::string_view clave) {
        abrir_miembro(clave);
        texto_ += '[';
        elementos_ = 0;
    }
    void elemento(const json& valor) {
        separar_elemento();
        anidar(valor, 4);
    }
    void cerrar_lista() { texto_ += elementos_ == 0 ? "]" : "\n  ]"; }
    std::string terminar() {
        texto_ += "\n}";
        return std::move(texto_);
    }

    // A record of the current list, one member at a time: registro(), then campo() for each
    // member in order (at least one), then fin_registro().
    void registro() {
        separar_elemento();
        texto_ += '{';
        campos_ = 0;
    }
    template <class T>
    void campo(std::string_view clave, const T& valor) {
        texto_ += campos_++ == 0 ? "\n      \"" : ",\n      \"";
        texto_ += clave;  // the file's own member names: nothing to escape
        texto_ += "\": ";
        escribir(valor);
    }
    void fin_registro() { texto_ += "\n    }"; }

  private:
    void abrir_miembro(std::string_view clave) {
        texto_ += miembros_++ == 0 ? "\n  \"" : ",\n  \"";
        texto_ += clave;
        texto_ += "\": ";
    }
    void separar_elemento() { texto_ += elementos_++ == 0 ? "\n    " : ",\n    "; }

    // `valor` as dump(2) writes it at `sangria` spaces deep. Strings never hold a raw line
    // break (it is written as \n), so every one in the text starts a line to indent.
    void anidar(const json& valor, std::size_t sangria) {
        std::string parte = valor.dump(2, ' ', false, json::error_handler_t::strict);
        std::size_t desde = 0;
        for (std::size_t salto; (salto = parte.find('\n', desde)) != std::string::npos;
             desde = salto + 1) {
            texto_.append(parte, desde, salto + 1 - desde);
            texto_.append(sangria, ' ');
        }
        texto_.append(parte, desde);
    }

    void escribir(std::int64_t v) {
        char cifras[24];
        texto_.append(cifras, std::to_chars(cifras, cifras + sizeof cifras, v).ptr);
    }
    // The shortest text that reads back as `v`, with ".0" on whole numbers, as the JSON writer
    // gives it; it writes no number that is not finite, but null.
    void escribir(double v) {
        if (!std::isfinite(v)) {
            texto_ += "null";
            return;
        }
        char cifras[64];
        texto_.append(cifras, nlohmann::detail::to_chars(cifras, cifras + sizeof cifras, v));
    }
    // Printable ASCII is written as it is; any other text goes through the JSON writer, which
    // escapes control characters and refuses what is not UTF-8.
    void escribir(const std::string& v) {
        bool simple = std::all_of(v.begin(), v.end(), [](char ch) {
            return ch >= 0x20 && ch < 0x7F && ch != '"' && ch != '\\';
        });
        if (!simple) {
            texto_ += json(v).dump(-1, ' ', false, json::error_handler_t::strict);
            return;
        }
        texto_ += '"';
        texto_ += v;
        texto_ += '"';
    }
    void escribir(bool v) { texto_ += v ? "true" : "false"; }
    template <class T>
    void escribir(const std::optional<T>& v) {
        if (v) {
            escribir(*v);
        } else {
            texto_ += "null";
        }
    }
    void escribir(const Valor& v) {
        if (v.nulo()) {
            texto_ += "null";
        } else if (std::holds_alternative<std::int64_t>(v.variante())) {
            escribir(v.entero());
        } else if (std::holds_alternative<double>(v.variante())) {
            escribir(v.real());
        } else {
            escribir(v.texto());
        }
    }

    std::string texto_;
    int miembros_ = 0;
    int elementos_ = 0;
    int campos_ = 0;
};

// Every list of the account, read in one read transaction so that the file is one moment of
// the store. A database error ends the export: a backup never leaves a list out silently.
std::string escribir_cuenta(CursorSQLite& c, Id cuenta_id) {
    c.execute("BEGIN");
    // A movement takes about 300 bytes of the file; the other lists are small beside them.
    auto cuantos =
        c.execute("SELECT COUNT(*) FROM movimientos WHERE cuenta_id = %s", {cuenta_id}).fetchone();
    EscritorRespaldo e(static_cast<std::size_t>((*cuantos)[0].entero()) * 320 + 64 * 1024);
    e.miembro("cuenta_id", cuenta_id);

    e.abrir_lista("categorias");
    for (const auto& cat : _leer_categorias(c, cuenta_id)) {
        e.registro();
        e.campo("id", cat.id);
        e.campo("nombre", cat.nombre);
        e.campo("comentario", cat.comentario);
        e.campo("cuenta_id", cat.cuenta_id);
        e.fin_registro();
    }
    e.cerrar_lista();

    e.abrir_lista("movimientos");
    _recorrer_movimientos(c, cuenta_id, [&](const Movimiento& m) {
        e.registro();
        e.campo("id", m.id);
        e.campo("nombre", m.nombre);
        e.campo("comentario", m.comentario);
        e.campo("cantidad", m.cantidad);
        e.campo("tipo", m.tipo);
        e.campo("categoria_id", m.categoria_id);
        e.campo("cuenta_id", m.cuenta_id);
        e.campo("fecha", m.fecha);
        e.campo("cartera_id", m.cartera_id);
        e.campo("cartera_destino_id", m.cartera_destino_id);
        if (m.ticket_id) {
            e.campo("ticket_id", *m.ticket_id);
        }
        e.fin_registro();
    });
    e.cerrar_lista();

    e.abrir_lista("carteras");
    c.execute(
        "SELECT id, nombre, tipo FROM carteras WHERE cuenta_id = %s AND activa = 1 "
        "ORDER BY id",
        {cuenta_id});
    while (auto f = c.fetchone()) {
        e.registro();
        e.campo("id", (*f)[0].entero());
        e.campo("nombre", (*f)[1].texto());
        e.campo("tipo", (*f)[2].texto());
        e.fin_registro();
    }
    e.cerrar_lista();

    // Lots of every product, in the order they were taken in.
    std::map<Id, json> lotes;
    c.execute(
        "SELECT producto_id, cantidad, fecha_caducidad, fecha_ingreso, costo "
        "FROM lotes_producto WHERE cuenta_id = %s ORDER BY id",
        {cuenta_id});
    while (auto f = c.fetchone()) {
        json& lista = lotes.try_emplace((*f)[0].entero(), json::array()).first->second;
        lista.push_back({{"cantidad", (*f)[1].real()},
                         {"fecha_caducidad", opcional((*f)[2])},
                         {"fecha_ingreso", (*f)[3].texto()},
                         {"costo", (*f)[4].nulo() ? json(nullptr) : json((*f)[4].real())}});
    }
    e.abrir_lista("productos");
    for (const auto& p : _leer_productos(c, cuenta_id)) {
        auto propios = lotes.find(p.id);
        e.elemento(
            {{"id", p.id},
             {"nombre", p.nombre},
             {"codigo", p.codigo},
             {"precio_venta", p.precio_venta},
             {"costo", p.costo},
             {"stock", p.stock},
             {"stock_minimo", p.stock_minimo},
             {"unidad", p.unidad},
             {"fecha_caducidad", opcional(p.fecha_caducidad)},
             {"proveedor", p.proveedor},
             {"lotes", propios == lotes.end() ? json::array() : std::move(propios->second)}});
    }
    e.cerrar_lista();

    e.abrir_lista("movimientos_inventario");
    c.execute(
        "SELECT m.id, p.nombre, m.tipo, m.cantidad, m.precio_unitario, m.total, "
        "m.comentario, m.fecha, m.descuento, m.producto_id, m.unidad, m.ticket_id, "
        "m.costo_real FROM movimientos_inventario m "
        "LEFT JOIN productos p ON p.id = m.producto_id "
        "WHERE m.cuenta_id = %s ORDER BY m.fecha DESC, m.id DESC",
        {cuenta_id});
    while (auto f = c.fetchone()) {
        const Fila& r = *f;
        e.registro();
        e.campo("id", r[0].entero());
        e.campo("producto", r[1].texto());
        e.campo("tipo", r[2].texto());
        e.campo("cantidad", r[3].real());
        e.campo("precio_unitario", r[4].real());
        e.campo("total", r[5].real());
        e.campo("comentario", r[6].texto());
        e.campo("fecha", r[7].texto());
        e.campo("descuento", r[8].real());
        e.campo("producto_id", r[9].entero());
        e.campo("unidad", r[10].texto());
        if (!r[11].nulo()) {
            e.campo("ticket_id", r[11].texto());
        }
        if (!r[12].nulo()) {
            e.campo("costo_real", r[12].real());
        }
        e.fin_registro();
    }
    e.cerrar_lista();

    // Budgets and recurring payments of a deleted category stay in the store but name a
    // category no backup carries; the file leaves them out so that it always reads back.
    e.abrir_lista("presupuestos");
    c.execute(
        "SELECT p.id, p.categoria_id, p.mes, p.monto FROM presupuestos p "
        "WHERE p.cuenta_id = %s AND EXISTS (SELECT 1 FROM categorias k "
        "WHERE k.id = p.categoria_id AND k.cuenta_id = p.cuenta_id) ORDER BY p.id",
        {cuenta_id});
    while (auto f = c.fetchone()) {
        e.registro();
        e.campo("id", (*f)[0].entero());
        e.campo("categoria_id", (*f)[1].entero());
        e.campo("mes", (*f)[2].texto());
        e.campo("monto", (*f)[3].real());
        e.fin_registro();
    }
    e.cerrar_lista();

    e.abrir_lista("metas_ahorro");
    c.execute(
        "SELECT id, nombre, objetivo, fecha_objetivo, creada FROM metas_ahorro "
        "WHERE cuenta_id = %s ORDER BY id",
        {cuenta_id});
    while (auto f = c.fetchone()) {
        e.registro();
        e.campo("id", (*f)[0].entero());
        e.campo("nombre", (*f)[1].texto());
        e.campo("objetivo", (*f)[2].real());
        e.campo("fecha_objetivo", (*f)[3]);
        e.campo("creada", (*f)[4].texto());
        e.fin_registro();
    }
    e.cerrar_lista();

    e.abrir_lista("aportes_meta");
    c.execute(
        "SELECT id, meta_id, cantidad, fecha, tipo FROM aportes_meta WHERE cuenta_id = %s "
        "ORDER BY id",
        {cuenta_id});
    while (auto f = c.fetchone()) {
        e.registro();
        e.campo("id", (*f)[0].entero());
        e.campo("meta_id", (*f)[1].entero());
        e.campo("cantidad", (*f)[2].real());
        e.campo("fecha", (*f)[3].texto());
        e.campo("tipo", (*f)[4].texto());
        e.fin_registro();
    }
    e.cerrar_lista();

    e.abrir_lista("pagos_recurrentes");
    c.execute(
        "SELECT p.id, p.categoria_id, p.nombre, p.cantidad, p.tipo, p.frecuencia, "
        "p.siguiente_fecha, p.dia_anclaje, p.cartera_id, p.activo "
        "FROM pagos_recurrentes p WHERE p.cuenta_id = %s AND EXISTS (SELECT 1 FROM "
        "categorias k WHERE k.id = p.categoria_id AND k.cuenta_id = p.cuenta_id) "
        "ORDER BY p.id",
        {cuenta_id});
    while (auto f = c.fetchone()) {
        const Fila& r = *f;
        e.registro();
        e.campo("id", r[0].entero());
        e.campo("categoria_id", r[1].entero());
        e.campo("nombre", r[2].texto());
        e.campo("cantidad", r[3].real());
        e.campo("tipo", r[4].texto());
        e.campo("frecuencia", r[5].texto());
        e.campo("siguiente_fecha", r[6].texto());
        e.campo("dia_anclaje", r[7]);
        e.campo("cartera_id", r[8]);
        if (r[9].entero() == 0) {
            e.campo("activo", false);
        }
        e.fin_registro();
    }
    e.cerrar_lista();

    // Only accounts that imported statements carry the member; other backups stay as before.
    auto referencias = _leer_referencias(c, cuenta_id);
    if (!referencias.empty()) {
        e.abrir_lista("referencias_importadas");
        for (const auto& r : referencias) {
            e.registro();
            e.campo("referencia", r.referencia);
            e.campo("movimiento_id", r.movimiento_id);
            e.fin_registro();
        }
        e.cerrar_lista();
    }
    return e.terminar();
}

// ---------------------------------------------------------------------------------------------
// Reading

// A failure of the import, with the text printed after "Error al importar respaldo: ".
class FalloRespaldo : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

constexpr const char* kCarteraInvalida = "El respaldo contiene una cartera invalida.";
constexpr const char* kCategoriaSinNombre = "El respaldo contiene una categoria sin nombre.";
constexpr const char* kPresupuestoInvalido = "El respaldo contiene un presupuesto invalido.";
constexpr const char* kMetaInvalida = "El respaldo contiene una meta de ahorro invalida.";
constexpr const char* kAporteInvalido = "El respaldo contiene un aporte a meta invalido.";
constexpr const char* kPagoInvalido = "El respaldo contiene un pago recurrente invalido.";
constexpr const char* kMovimientoInvalido = "El respaldo contiene un movimiento invalido.";
constexpr const char* kTransferenciaInvalida = "El respaldo contiene una transferencia invalida.";
constexpr const char* kProductoInvalido = "El respaldo contiene un producto invalido.";
constexpr const char* kInventarioInvalido = "El inventario del respaldo no es valido.";
constexpr const char* kReferenciaInvalida =
    "El respaldo contiene una referencia importada invalida.";
constexpr const char* kMovInventarioInvalido =
    "El respaldo contiene un movimiento de inventario invalido.";

// A backup is three levels deep, four with a product's lots; anything far deeper is not one,
// and refusing it before parsing keeps hostile files from exhausting the stack.
constexpr int kProfundidadMaxima = 32;

void comprobar_profundidad(std::string_view texto) {
    int profundidad = 0;
    bool en_cadena = false;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        char ch = texto[i];
        if (en_cadena) {
            if (ch == '\\') {
                ++i;
            } else if (ch == '"') {
                en_cadena = false;
            }
        } else if (ch == '"') {
            en_cadena = true;
        } else if (ch == '[' || ch == '{') {
            if (++profundidad > kProfundidadMaxima) {
                throw FalloRespaldo("El respaldo tiene demasiados niveles anidados.");
            }
        } else if (ch == ']' || ch == '}') {
            --profundidad;
        }
    }
}

// Reads the backup's JSON event by event, refusing any object that names one member twice: JSON
// leaves such a file's meaning open, and taking the last value would let `"movimientos": []`
// after the real list silently empty the account.
//
// The movements, nearly the whole file, are never held together. The first reading builds the
// tree of everything else, with the top-level "movimientos" list left empty; a second reading
// hands the records of that list over one at a time, each as a small tree of its own (where a
// repeated member is refused as anywhere else), when the import reaches them. The second
// reading runs inside the import's transaction, so a record refused there changes nothing.
class LectorRespaldo : public nlohmann::json_sax<Leido> {
  public:
    using Visitar = std::function<void(const Leido&)>;

    // Builds the file's tree into `raiz`.
    explicit LectorRespaldo(Leido& raiz) : raiz_(raiz) {}
    // Gives each record of the movements to `visitar`.
    explicit LectorRespaldo(const Visitar& visitar) : raiz_(elemento_), visitar_(&visitar) {}

    static void leer(std::string_view texto, LectorRespaldo& lector) {
        Leido::sax_parse(texto, &lector);
    }

    bool null() override { return valor(nullptr); }
    bool boolean(bool v) override { return valor(v); }
    bool number_integer(number_integer_t v) override { return valor(v); }
    bool number_unsigned(number_unsigned_t v) override { return valor(v); }
    bool number_float(number_float_t v, const string_t&) override { return valor(v); }
    bool string(string_t& v) override { return valor(std::move(v)); }
    bool binary(binary_t&) override { return true; }  // JSON text holds none

    bool start_object(std::size_t) override {
        abrir();
        if (construye()) {
            pila_.push_back(poner(Leido::value_t::object));
        }
        return true;
    }
    bool key(string_t& clave) override {
        if (profundidad_ == 1) {
            clave_movimientos_ = clave == "movimientos";
        }
        if (construye()) {
            auto [it, nueva] =
                pila_.back()->get_ref<Leido::object_t&>().emplace(std::move(clave), nullptr);
            if (!nueva) {
                repetido(it->first);
            }
            miembro_ = &it->second;
        }
        return true;
    }
    bool end_object() override {
        if (construye()) {
            pila_.pop_back();
        }
        return cerrar();
    }
    bool start_array(std::size_t) override {
        bool lista_movimientos = profundidad_ == 1 && clave_movimientos_ && !en_movimientos_;
        abrir();
        if (lista_movimientos) {
            en_movimientos_ = true;
            if (visitar_ == nullptr) {
                poner(Leido::value_t::array);  // its records are not kept
            }
        } else if (construye()) {
            pila_.push_back(poner(Leido::value_t::array));
        }
        return true;
    }
    bool end_array() override {
        if (en_movimientos_ && profundidad_ == 2) {
            en_movimientos_ = false;
            --profundidad_;
            return visitar_ == nullptr;  // the second reading has nothing left to do
        }
        if (construye()) {
            pila_.pop_back();
        }
        return cerrar();
    }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& error) override {
        throw std::runtime_error(error.what());
    }

  private:
    // Whether the current value goes into a tree: outside the movements on the first reading,
    // inside a record of them on the second.
    bool construye() const { return en_movimientos_ == (visitar_ != nullptr); }

    void abrir() { ++profundidad_; }
    // Ends a container; a record of the movements, once whole, is handed over.
    bool cerrar() {
        --profundidad_;
        if (visitar_ != nullptr && en_movimientos_ && profundidad_ == 2 && pila_.empty()) {
            (*visitar_)(elemento_);
        }
        return true;
    }

    template <class V>
    bool valor(V&& v) {
        if (construye()) {
            poner(std::forward<V>(v));
            if (visitar_ != nullptr && pila_.empty()) {
                (*visitar_)(elemento_);  // a record that is no object
            }
        }
        return true;
    }

    // Places a value where the tree being built expects it and answers where it went.
    template <class V>
    Leido* poner(V&& v) {
        if (pila_.empty()) {
            raiz_ = Leido(std::forward<V>(v));
            return &raiz_;
        }
        if (pila_.back()->is_array()) {
            auto& lista = pila_.back()->get_ref<Leido::array_t&>();
            lista.emplace_back(std::forward<V>(v));
            return &lista.back();
        }
        *miembro_ = Leido(std::forward<V>(v));
        return miembro_;
    }

    [[noreturn]] static void repetido(const std::string& clave) {
        throw FalloRespaldo("El respaldo repite el miembro \"" + clave + "\" en un mismo objeto.");
    }

    Leido elemento_;
    Leido& raiz_;
    const Visitar* visitar_ = nullptr;
    std::vector<Leido*> pila_;  // the containers being built, innermost last
    Leido* miembro_ = nullptr;  // where the next value of the innermost object goes
    int profundidad_ = 0;
    bool clave_movimientos_ = false;
    bool en_movimientos_ = false;
};

Leido leer_sin_repetidos(std::string_view texto) {
    Leido datos;
    LectorRespaldo lector(datos);
    LectorRespaldo::leer(texto, lector);
    return datos;
}

// A member; null counts as missing.
const Leido* miembro(const Leido& registro, const char* clave) {
    auto it = registro.find(clave);
    return it == registro.end() || it->is_null() ? nullptr : &*it;
}

const Leido& objeto(const Leido& registro) {
    if (!registro.is_object()) {
        throw FalloRespaldo("El respaldo contiene un registro que no es un objeto.");
    }
    return registro;
}

// Members read as text must be texts; a NUL inside one would cut it short in other programs.
std::optional<std::string> texto(const Leido& registro, const char* clave, const char* error) {
    const Leido* v = miembro(registro, clave);
    if (!v) {
        return std::nullopt;
    }
    if (!v->is_string()) {
        throw FalloRespaldo(error);
    }
    const auto& s = v->get_ref<const std::string&>();
    if (s.find('\0') != std::string::npos) {
        throw FalloRespaldo("El respaldo contiene un texto con caracteres nulos.");
    }
    return s;
}

std::string texto_o(const Leido& registro, const char* clave, const char* error,
                    std::string defecto = "") {
    return texto(registro, clave, error).value_or(std::move(defecto));
}

std::string nombre(const Leido& registro, const char* error) {
    return conexion::recortar(texto_o(registro, "nombre", error));
}

std::optional<Id> entero(const Leido& registro, const char* clave, const char* error) {
    const Leido* v = miembro(registro, clave);
    if (!v) {
        return std::nullopt;
    }
    if (v->is_number_integer() &&
        !(v->is_number_unsigned() &&
          v->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))) {
        return v->get<Id>();
    }
    throw FalloRespaldo(error);
}

std::optional<double> numero(const Leido& registro, const char* clave, const char* error) {
    const Leido* v = miembro(registro, clave);
    if (!v) {
        return std::nullopt;
    }
    if (!v->is_number() || !std::isfinite(v->get<double>())) {
        throw FalloRespaldo(error);
    }
    return v->get<double>();
}

// The amount rule over a member: a number or a numeric text above zero.
std::optional<double> monto(const Leido& registro, const char* clave) {
    const Leido* v = miembro(registro, clave);
    MontoEntrada entrada;
    if (v && v->is_number()) {
        entrada = v->get<double>();
    } else if (v && v->is_string()) {
        entrada = v->get<std::string>();
    }
    return _validar_monto_financiero(entrada);
}

std::size_t caracteres(std::string_view s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Old id in the file -> new id in the store.
using Mapa = std::map<Id, Id>;

std::optional<Id> mapeado(const Mapa& mapa, std::optional<Id> viejo) {
    if (!viejo) {
        return std::nullopt;
    }
    auto it = mapa.find(*viejo);
    return it == mapa.end() ? std::nullopt : std::optional(it->second);
}

void recordar(Mapa& mapa, std::optional<Id> viejo, Id nuevo) {
    if (viejo) {
        mapa[*viejo] = nuevo;
    }
}

// A date that must be "YYYY-MM-DD": another ISO form gets `otra_forma`, a non-date the reader's
// own reason.
void fecha_extendida(const std::string& valor, const char* otra_forma) {
    auto lectura = leer_fecha_iso(valor);
    if (std::holds_alternative<FechaOtraForma>(lectura)) {
        throw FalloRespaldo(otra_forma);
    }
    if (auto* mala = std::get_if<FechaInvalida>(&lectura)) {
        throw FalloRespaldo(mala->detalle);
    }
}

class Importador {
  public:
    // `datos`: the tree of `texto` without the movements, which are read from `texto`.
    Importador(CursorSQLite& c, Id cuenta_id, std::string_view texto, const Leido& datos)
        : c_(c), cuenta_(cuenta_id), texto_(texto), datos_(datos) {}

    void correr() {
        borrar_planificacion();
        carteras();
        const Leido* productos = miembro(datos_, "productos");
        if (productos) {
            if (!productos->is_array()) {
                throw FalloRespaldo(kInventarioInvalido);
            }
            // The lots go with the products they belong to, so none is left pointing nowhere.
            for (const char* tabla : {"movimientos_inventario", "lotes_producto", "productos"}) {
                c_.execute(std::string("DELETE FROM ") + tabla + " WHERE cuenta_id = %s",
                           {cuenta_});
            }
        }
        categorias();
        presupuestos();
        metas();
        aportes();
        pagos();
        movimientos();
        referencias();
        if (productos) {
            cargar_productos(*productos);
        }
        movimientos_inventario();
    }

  private:
    const Leido& lista(const char* clave) {
        static const Leido vacia = Leido::array();
        const Leido* v = miembro(datos_, clave);
        return v ? *v : vacia;
    }

    void borrar_planificacion() {
        for (const char* tabla : {"movimientos", "categorias", "presupuestos", "pagos_recurrentes",
                                  "aportes_meta", "metas_ahorro"}) {
            c_.execute(std::string("DELETE FROM ") + tabla + " WHERE cuenta_id = %s", {cuenta_});
        }
    }

    void carteras() {
        const Leido* lista_carteras = miembro(datos_, "carteras");
        if (!lista_carteras) {
            defecto_ = _obtener_cartera_id(c_, cuenta_);
            return;
        }
        c_.execute("DELETE FROM carteras WHERE cuenta_id = %s", {cuenta_});
        for (const Leido& r : *lista_carteras) {
            objeto(r);
            std::string n = nombre(r, kCarteraInvalida);
            std::string tipo = texto_o(r, "tipo", kCarteraInvalida);
            if (n.empty() || std::find(TIPOS_CARTERA.begin(), TIPOS_CARTERA.end(), tipo) ==
                                 TIPOS_CARTERA.end()) {
                throw FalloRespaldo(kCarteraInvalida);
            }
            auto viejo = entero(r, "id", kCarteraInvalida);
            c_.execute("INSERT INTO carteras (cuenta_id, nombre, tipo) VALUES (%s, %s, %s)",
                       {cuenta_, n, tipo});
            recordar(carteras_, viejo, c_.lastrowid());
            if (!defecto_) {
                defecto_ = c_.lastrowid();
            }
        }
        if (!defecto_) {
            c_.execute(
                "INSERT INTO carteras (cuenta_id, nombre, tipo) VALUES (%s, 'Efectivo', "
                "'efectivo')",
                {cuenta_});
            defecto_ = c_.lastrowid();
        }
    }

    void categorias() {
        for (const Leido& r : lista("categorias")) {
            objeto(r);
            std::string n = nombre(r, kCategoriaSinNombre);
            if (n.empty()) {
                throw FalloRespaldo(kCategoriaSinNombre);
            }
            std::string comentario = texto_o(r, "comentario", kCategoriaSinNombre);
            auto viejo = entero(r, "id", kCategoriaSinNombre);
            c_.execute("INSERT INTO categorias (nombre, comentario, cuenta_id) VALUES (%s, %s, %s)",
                       {n, comentario, cuenta_});
            recordar(categorias_, viejo, c_.lastrowid());
        }
    }

    void presupuestos() {
        for (const Leido& r : lista("presupuestos")) {
            objeto(r);
            auto categoria = mapeado(categorias_, entero(r, "categoria_id", kPresupuestoInvalido));
            auto cantidad = monto(r, "monto");
            auto mes = texto(r, "mes", kPresupuestoInvalido);
            if (!categoria || !cantidad || !mes || caracteres(*mes) != 7 || (*mes)[4] != '-') {
                throw FalloRespaldo(kPresupuestoInvalido);
            }
            c_.execute(
                "INSERT INTO presupuestos (cuenta_id, categoria_id, mes, monto) "
                "VALUES (%s, %s, %s, %s)",
                {cuenta_, *categoria, *mes, *cantidad});
        }
    }

    void metas() {
        for (const Leido& r : lista("metas_ahorro")) {
            objeto(r);
            std::string n = nombre(r, kMetaInvalida);
            auto objetivo = monto(r, "objetivo");
            if (n.empty() || !objetivo) {
                throw FalloRespaldo(kMetaInvalida);
            }
            auto fecha = texto(r, "fecha_objetivo", kMetaInvalida);
            if (fecha && !fecha->empty()) {
                fecha_extendida(*fecha, "La fecha de una meta no es valida.");
            } else {
                fecha.reset();
            }
            std::string creada = texto_o(r, "creada", kMetaInvalida);
            if (creada.empty()) {
                creada = hoy_texto();
            }
            auto viejo = entero(r, "id", kMetaInvalida);
            c_.execute(
                "INSERT INTO metas_ahorro (cuenta_id, nombre, objetivo, fecha_objetivo, "
                "creada) VALUES (%s, %s, %s, %s, %s)",
                {cuenta_, n, *objetivo, fecha, creada});
            recordar(metas_, viejo, c_.lastrowid());
        }
    }

    void aportes() {
        for (const Leido& r : lista("aportes_meta")) {
            objeto(r);
            auto meta = mapeado(metas_, entero(r, "meta_id", kAporteInvalido));
            auto cantidad = monto(r, "cantidad");
            if (!meta || !cantidad) {
                throw FalloRespaldo(kAporteInvalido);
            }
            std::string fecha = texto_o(r, "fecha", kAporteInvalido);
            if (fecha.empty()) {
                fecha = hoy_texto();
            }
            if (std::string motivo = validar_fecha_hora_iso(fecha); !motivo.empty()) {
                throw FalloRespaldo(motivo);
            }
            std::string tipo =
                texto_o(r, "tipo", "El respaldo contiene un tipo de aporte invalido.", "aporte");
            if (tipo != "aporte" && tipo != "retiro") {
                throw FalloRespaldo("El respaldo contiene un tipo de aporte invalido.");
            }
            c_.execute(
                "INSERT INTO aportes_meta (meta_id, cuenta_id, cantidad, tipo, fecha) "
                "VALUES (%s, %s, %s, %s, %s)",
                {*meta, cuenta_, *cantidad, tipo, fecha});
        }
        // Rounding of sums of decimal amounts must not count as a negative saving.
        if (c_.execute("SELECT 1 FROM aportes_meta WHERE cuenta_id = %s GROUP BY meta_id "
                       "HAVING TOTAL(CASE tipo WHEN 'retiro' THEN -cantidad ELSE cantidad END) "
                       "< -1e-9",
                       {cuenta_})
                .fetchone()) {
            throw FalloRespaldo("El respaldo deja una meta con ahorro negativo.");
        }
    }

    void pagos() {
        for (const Leido& r : lista("pagos_recurrentes")) {
            objeto(r);
            auto categoria = mapeado(categorias_, entero(r, "categoria_id", kPagoInvalido));
            auto cantidad = monto(r, "cantidad");
            std::string n = nombre(r, kPagoInvalido);
            std::string tipo = texto_o(r, "tipo", kPagoInvalido);
            std::string frecuencia = texto_o(r, "frecuencia", kPagoInvalido);
            if (!categoria || !cantidad || n.empty() || (tipo != "ingreso" && tipo != "egreso") ||
                (frecuencia != "semanal" && frecuencia != "quincenal" && frecuencia != "mensual")) {
                throw FalloRespaldo(kPagoInvalido);
            }
            auto siguiente = texto(r, "siguiente_fecha", kPagoInvalido);
            if (!siguiente) {
                throw FalloRespaldo("Falta la siguiente fecha de un pago recurrente.");
            }
            fecha_extendida(*siguiente, "La fecha de un pago recurrente no es valida.");
            Id dia;
            const Leido* anclaje = miembro(r, "dia_anclaje");
            if (!anclaje) {
                dia = std::stoi(siguiente->substr(8, 2));
            } else if (anclaje->is_number_integer() && !anclaje->is_number_unsigned() &&
                       anclaje->get<Id>() >= 1 && anclaje->get<Id>() <= 31) {
                dia = anclaje->get<Id>();
            } else if (anclaje->is_number_unsigned() && anclaje->get<std::uint64_t>() >= 1 &&
                       anclaje->get<std::uint64_t>() <= 31) {
                dia = static_cast<Id>(anclaje->get<std::uint64_t>());
            } else {
                throw FalloRespaldo("El dia de anclaje de un pago recurrente no es valido.");
            }
            auto cartera = mapeado(carteras_, entero(r, "cartera_id", kPagoInvalido));
            bool activo = true;
            if (const Leido* a = miembro(r, "activo")) {
                if (a->is_boolean()) {
                    activo = a->get<bool>();
                } else if (a->is_number_integer() && (a->get<Id>() == 0 || a->get<Id>() == 1)) {
                    activo = a->get<Id>() == 1;
                } else {
                    throw FalloRespaldo(kPagoInvalido);
                }
            }
            c_.execute(
                "INSERT INTO pagos_recurrentes (cuenta_id, categoria_id, nombre, cantidad, "
                "tipo, frecuencia, siguiente_fecha, dia_anclaje, cartera_id, activo) "
                "VALUES (%s, %s, %s, %s, %s, %s, %s, %s, %s, %s)",
                {cuenta_, *categoria, n, *cantidad, tipo, frecuencia, *siguiente, dia,
                 cartera ? cartera : defecto_, activo ? 1 : 0});
        }
    }

    void movimientos() {
        std::string ahora = ahora_texto();
        LectorRespaldo::Visitar cargar = [&](const Leido& r) {
            objeto(r);
            std::string n = nombre(r, kMovimientoInvalido);
            std::string tipo = texto_o(r, "tipo", kMovimientoInvalido);
            auto cantidad = monto(r, "cantidad");
            if (n.empty() || !cantidad ||
                (tipo != "ingreso" && tipo != "egreso" && tipo != "transferencia")) {
                throw FalloRespaldo(kMovimientoInvalido);
            }
            auto categoria = mapeado(categorias_, entero(r, "categoria_id", kMovimientoInvalido));
            auto cartera = mapeado(carteras_, entero(r, "cartera_id", kMovimientoInvalido));
            if (!cartera) {
                cartera = defecto_;
            }
            auto destino_viejo = entero(r, "cartera_destino_id", kMovimientoInvalido);
            auto destino = mapeado(carteras_, destino_viejo);
            if (tipo == "transferencia" && (!destino || destino == cartera)) {
                throw FalloRespaldo(kTransferenciaInvalida);
            }
            std::string fecha = texto_o(r, "fecha", kMovimientoInvalido);
            if (fecha.empty()) {
                fecha = ahora;
            }
            c_.execute(
                "INSERT INTO movimientos (nombre, comentario, cantidad, tipo, categoria_id, "
                "cuenta_id, fecha, ticket_id, cartera_id, cartera_destino_id) "
                "VALUES (%s, %s, %s, %s, %s, %s, %s, %s, %s, %s)",
                {n, texto_o(r, "comentario", kMovimientoInvalido), *cantidad, tipo, categoria,
                 cuenta_, fecha, texto(r, "ticket_id", kMovimientoInvalido), cartera, destino});
            // The id only ties the file's imported references to this row; a movement whose id
            // is no integer still loads, as it always has.
            try {
                recordar(movimientos_, entero(r, "id", kMovimientoInvalido), c_.lastrowid());
            } catch (const FalloRespaldo&) {
            }
        };
        LectorRespaldo lector(cargar);
        LectorRespaldo::leer(texto_, lector);
    }

    // The file references of imported statements, tied to the movements just loaded. A backup
    // without them clears the account's: the references it held named movements that are gone,
    // and the rows of a statement imported again are still offered as possible duplicates.
    void referencias() {
        const Leido* lista_refs = miembro(datos_, "referencias_importadas");
        if (lista_refs && !lista_refs->is_array()) {
            throw FalloRespaldo("Las referencias importadas del respaldo no son validas.");
        }
        std::vector<ReferenciaImportada> nuevas;
        for (const Leido& r : lista_refs ? *lista_refs : lista("referencias_importadas")) {
            objeto(r);
            auto ref = texto(r, "referencia", kReferenciaInvalida);
            if (!ref || ref->empty()) {
                throw FalloRespaldo(kReferenciaInvalida);
            }
            nuevas.push_back(
                {*ref, mapeado(movimientos_, entero(r, "movimiento_id", kReferenciaInvalida))});
        }
        _reemplazar_referencias(c_, cuenta_, nuevas);
    }

    void cargar_productos(const Leido& lista_productos) {
        for (const Leido& r : lista_productos) {
            objeto(r);
            std::string n = nombre(r, kProductoInvalido);
            auto precio = numero(r, "precio_venta", kProductoInvalido);
            auto costo = numero(r, "costo", kProductoInvalido);
            auto stock = numero(r, "stock", kProductoInvalido);
            auto minimo = numero(r, "stock_minimo", kProductoInvalido);
            if (n.empty() || !precio || !costo || !stock || !minimo) {
                throw FalloRespaldo(kProductoInvalido);
            }
            auto caducidad = texto(r, "fecha_caducidad", kProductoInvalido);
            auto viejo = entero(r, "id", kProductoInvalido);
            c_.execute(
                "INSERT INTO productos (nombre, codigo, precio_venta, costo, stock, "
                "stock_minimo, unidad, fecha_caducidad, proveedor, activo, cuenta_id) "
                "VALUES (%s, %s, %s, %s, %s, %s, %s, %s, %s, 1, %s)",
                {n, texto_o(r, "codigo", kProductoInvalido), *precio, *costo, *stock, *minimo,
                 texto_o(r, "unidad", kProductoInvalido, "pieza"), caducidad,
                 texto_o(r, "proveedor", kProductoInvalido), cuenta_});
            Id producto = c_.lastrowid();
            recordar(productos_, viejo, producto);
            cargar_lotes(r, producto, *stock, caducidad, *costo);
        }
    }

    // The product's lots as written; a file without them gets one lot holding the stock, as
    // the store's own upgrade does for products older than lots.
    void cargar_lotes(const Leido& producto, Id producto_id, double stock,
                      const std::optional<std::string>& caducidad, double costo) {
        const Leido* lotes = miembro(producto, "lotes");
        if (!lotes) {
            if (stock > 0) {
                c_.execute(
                    "INSERT INTO lotes_producto (producto_id, cantidad, fecha_caducidad, "
                    "cuenta_id, costo) VALUES (%s, %s, %s, %s, %s)",
                    {producto_id, stock, caducidad, cuenta_, costo});
            }
            return;
        }
        if (!lotes->is_array()) {
            throw FalloRespaldo(kProductoInvalido);
        }
        for (const Leido& l : *lotes) {
            if (!l.is_object()) {
                throw FalloRespaldo(kProductoInvalido);
            }
            auto cantidad = numero(l, "cantidad", kProductoInvalido);
            if (!cantidad || *cantidad < 0) {
                throw FalloRespaldo(kProductoInvalido);
            }
            c_.execute(
                "INSERT INTO lotes_producto (producto_id, cantidad, fecha_caducidad, "
                "fecha_ingreso, cuenta_id, costo) VALUES (%s, %s, %s, "
                "COALESCE(%s, CURRENT_TIMESTAMP), %s, %s)",
                {producto_id, *cantidad, texto(l, "fecha_caducidad", kProductoInvalido),
                 texto(l, "fecha_ingreso", kProductoInvalido), cuenta_,
                 numero(l, "costo", kProductoInvalido)});
        }
    }

    void movimientos_inventario() {
        const Leido* lista_inv = miembro(datos_, "movimientos_inventario");
        if (!lista_inv) {
            return;
        }
        if (!lista_inv->is_array()) {
            throw FalloRespaldo(kInventarioInvalido);
        }
        // A movement without a known product id finds the file's first product of its name.
        std::map<std::string, std::optional<Id>> por_nombre;
        for (const Leido& p : lista("productos")) {
            if (auto n = texto(p, "nombre", kProductoInvalido)) {
                por_nombre.try_emplace(*n, entero(p, "id", kProductoInvalido));
            }
        }
        for (const Leido& r : *lista_inv) {
            objeto(r);
            auto producto = mapeado(productos_, entero(r, "producto_id", kMovInventarioInvalido));
            if (!producto) {
                auto n = texto(r, "producto", kMovInventarioInvalido);
                auto it = n ? por_nombre.find(*n) : por_nombre.end();
                producto = it == por_nombre.end() ? std::nullopt : mapeado(productos_, it->second);
            }
            if (!producto) {
                continue;
            }
            auto cero = [&](const char* clave) {
                return numero(r, clave, kMovInventarioInvalido).value_or(0.0);
            };
            c_.execute(
                "INSERT INTO movimientos_inventario (producto_id, tipo, cantidad, precio_unitario, "
                "total, comentario, fecha, cuenta_id, descuento, unidad, ticket_id, costo_real) "
                "VALUES (%s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s)",
                {*producto, texto_o(r, "tipo", kMovInventarioInvalido, "ajuste_entrada"),
                 cero("cantidad"), cero("precio_unitario"), cero("total"),
                 texto_o(r, "comentario", kMovInventarioInvalido),
                 texto(r, "fecha", kMovInventarioInvalido), cuenta_, cero("descuento"),
                 texto_o(r, "unidad", kMovInventarioInvalido, "pieza"),
                 texto(r, "ticket_id", kMovInventarioInvalido),
                 numero(r, "costo_real", kMovInventarioInvalido)});
        }
    }

    CursorSQLite& c_;
    Id cuenta_;
    std::string_view texto_;
    const Leido& datos_;
    std::optional<Id> defecto_;
    Mapa carteras_, categorias_, metas_, productos_, movimientos_;
};

// Checks of the file's shape that come before anything is changed.
void comprobar_forma(const Leido& datos) {
    if (!datos.is_object()) {
        throw FalloRespaldo("El respaldo debe ser un objeto JSON.");
    }
    auto categorias = datos.find("categorias");
    auto movimientos = datos.find("movimientos");
    if (categorias == datos.end() || !categorias->is_array() || movimientos == datos.end() ||
        !movimientos->is_array()) {
        throw FalloRespaldo("El respaldo no contiene categorias y movimientos validos.");
    }
    const Leido* carteras = miembro(datos, "carteras");
    if (carteras && !carteras->is_array()) {
        throw FalloRespaldo("Las carteras del respaldo no son validas.");
    }
    for (const char* clave :
         {"presupuestos", "metas_ahorro", "aportes_meta", "pagos_recurrentes"}) {
        auto it = datos.find(clave);
        if (it != datos.end() && !it->is_array()) {
            throw FalloRespaldo(std::string("Los datos de ") + clave + " no son validos.");
        }
    }
}

std::string marca_tiempo() {
    auto instante = reloj::ahora();
    std::string texto = texto_fecha_hora(instante);  // "YYYY-MM-DD HH:MM:SS"
    std::string marca;
    for (char ch : texto) {
        if (ch == ' ') {
            marca += '_';
        } else if (ch != '-' && ch != ':') {
            marca += ch;
        }
    }
    return marca;
}

}  // namespace

std::optional<std::string> exportar_backup(Id cuenta_id,
                                           const std::optional<std::filesystem::path>& ruta) {
    std::filesystem::path destino =
        ruta ? *ruta
             : std::filesystem::path("backup_cuenta_" + std::to_string(cuenta_id) + ".json");
    try {
        std::string contenido;
        {
            Transaccion t;
            contenido = escribir_cuenta(t.cursor(), cuenta_id);
        }
        plataforma::escribir_archivo_completo(destino, contenido);
        return plataforma::texto_ruta(destino);
    } catch (const std::exception& error) {
        imprimir_error("exportar respaldo", error.what());
        return std::nullopt;
    }
}

std::optional<std::string> guardar_respaldo_automatico(Id cuenta_id) {
    std::filesystem::path carpeta =
        conexion::RUTA_BASE_DATOS().parent_path() / "backups_automaticos";
    try {
        std::filesystem::create_directories(carpeta);
    } catch (const std::exception& error) {
        imprimir_error("guardar respaldo automatico", error.what());
        return std::nullopt;
    }
    return exportar_backup(cuenta_id, carpeta / ("backup_cuenta_" + std::to_string(cuenta_id) +
                                                 "_" + marca_tiempo() + ".json"));
}

bool importar_backup(Id cuenta_id, const std::filesystem::path& ruta) {
    // Read whole in one go; a pipe or a device is refused rather than waited on.
    std::optional<std::string> contenido;
    try {
        contenido = plataforma::leer_archivo_regular(ruta, std::numeric_limits<std::size_t>::max());
    } catch (const std::system_error&) {
    }
    if (!contenido) {
        imprimir_error("importar respaldo",
                       "No se pudo leer el archivo " + plataforma::texto_ruta(ruta));
        return false;
    }
    // The data about to be replaced is kept first; without that copy nothing is replaced.
    if (!guardar_respaldo_automatico(cuenta_id)) {
        imprimir_error("importar respaldo",
                       "No se pudo guardar la copia automatica de los datos actuales.");
        return false;
    }
    return _importar_respaldo(cuenta_id, *contenido);
}

bool _importar_respaldo(Id cuenta_id, std::string_view contenido) {
    try {
        comprobar_profundidad(contenido);
        Leido datos = leer_sin_repetidos(contenido);
        comprobar_forma(datos);
        Transaccion t;
        // Every index of the movements is written row by row: a page cache large enough for
        // the account's index pages keeps them from being written out and read back again.
        t.execute("PRAGMA cache_size = -32768");
        t.execute("BEGIN IMMEDIATE");
        Importador(t.cursor(), cuenta_id, contenido, datos).correr();
        t.commit();
        return true;
    } catch (const std::exception& error) {
        imprimir_error("importar respaldo", error.what());
        return false;
    }
}

}  // namespace logica
