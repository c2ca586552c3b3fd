// OFX statements: version 1 is SGML whose elements may omit their closing tags, read by the
// small tokenizer below; version 2 (and QFX, which is OFX) is XML, read by libxml2.

#include <map>
#include <optional>

#include "logica/importacion_fechas.hpp"
#include "logica/importacion_importes.hpp"
#include "logica/importacion_lectores.hpp"
#include "logica/importacion_texto.hpp"
#include "logica/importacion_xml.hpp"

namespace logica {
namespace {

using namespace importacion;

// The leaf elements of one STMTTRN by tag name, the first of each name kept (a NAME inside
// PAYEE counts as the transaction's NAME).
using CamposOfx = std::map<std::string, std::string, std::less<>>;

std::string campo(const CamposOfx& campos, std::string_view nombre) {
    auto it = campos.find(nombre);
    return it == campos.end() ? std::string() : it->second;
}

// Adds one STMTTRN to `lectura`; "" when it was read, else the message.
std::string convertir(const CamposOfx& campos, std::size_t numero, LecturaImportacion& lectura) {
    const std::string donde = "Movimiento " + std::to_string(numero) + " del OFX: ";
    std::string fecha_txt = campo(campos, "DTPOSTED");
    std::string importe_txt = campo(campos, "TRNAMT");
    if (fecha_txt.empty()) {
        return donde + "falta la fecha (DTPOSTED).";
    }
    if (importe_txt.empty()) {
        return donde + "falta la cantidad (TRNAMT).";
    }
    // YYYYMMDD, then optionally the time and zone: "20241231120000.000[-6:CST]".
    std::size_t digitos = 0;
    while (digitos < fecha_txt.size() && fecha_txt[digitos] >= '0' && fecha_txt[digitos] <= '9') {
        ++digitos;
    }
    auto partida =
        digitos >= 8 ? partir_fecha(std::string_view(fecha_txt).substr(0, 8)) : std::nullopt;
    auto fecha = partida ? fecha_iso(*partida, OrdenFecha::detectar) : std::nullopt;
    if (!fecha) {
        return donde + fecha_no_valida(fecha_txt);
    }
    // OFX writes the decimal mark as "." or ",", and no thousands marks.
    char decimal = importe_txt.find(',') != std::string::npos ? ',' : '.';
    auto importe = leer_importe(importe_txt, decimal, false);
    if (!importe) {
        return donde + importe_no_valido(importe_txt);
    }
    std::string fitid = limpiar_descripcion(campo(campos, "FITID"));
    proponer(lectura, *fecha, *importe, {campo(campos, "NAME"), campo(campos, "MEMO")},
             fitid.empty() ? std::nullopt : std::optional(fitid));
    return "";
}

// ---- OFX 1.x: SGML ----

std::string sin_entidades(std::string_view t) {
    static constexpr std::pair<std::string_view, char> kEntidades[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string salida;
    salida.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        bool cambiada = false;
        if (t[i] == '&') {
            for (auto [entidad, letra] : kEntidades) {
                if (t.substr(i).starts_with(entidad)) {
                    salida += letra;
                    i += entidad.size() - 1;
                    cambiada = true;
                    break;
                }
            }
        }
        if (!cambiada) {
            salida += t[i];
        }
    }
    return salida;
}

// What both forms of OFX come down to: elements opening and closing, and the values of the
// leaf elements. Gathers the fields of each STMTTRN and turns it into a movement as it closes,
// so that nothing of a file is held but its movements.
class LectorOfx : public importacion::LectorXml {
  public:
    bool inicio(std::string_view etiqueta, std::string_view espacio) override {
        ofx_primero_ = ofx_primero_.value_or(etiqueta == "OFX" && espacio.empty());
        if (etiqueta == "OFX") {
            hay_ofx_ = true;
        } else if (etiqueta == "STMTRS" || etiqueta == "CCSTMTRS") {
            const std::size_t ya = lectura_.movimientos.size();
            lectura_.extractos.push_back({"", etiqueta == "CCSTMTRS" ? "CREDITCARD" : "", ya, ya});
            en_extracto_ = true;
        } else if (etiqueta == "STMTTRN") {
            if (abierto_) {
                return fallar("Movimiento " + std::to_string(numero_) +
                              " del OFX: no se cierra antes del siguiente.");
            }
            if (numero_ == LIMITE_MOVIMIENTOS_IMPORTACION) {
                return fallar(demasiados_movimientos());
            }
            abierto_.emplace();
            ++numero_;
        }
        return true;
    }

    bool fin(std::string_view etiqueta, std::string_view, const std::string* texto) override {
        if (texto && !texto->empty()) {
            valor(etiqueta, *texto);
        }
        if (etiqueta == "OFX") {
            fin_ofx_ = true;
        } else if (etiqueta == "STMTRS" || etiqueta == "CCSTMTRS") {
            en_extracto_ = false;
        } else if (etiqueta == "STMTTRN") {
            if (!abierto_) {
                return fallar("El OFX cierra un movimiento que no abrió.");
            }
            if (auto mensaje = convertir(*abierto_, numero_, lectura_); !mensaje.empty()) {
                return fallar(mensaje);
            }
            abierto_.reset();
            if (en_extracto_) {
                lectura_.extractos.back().hasta = lectura_.movimientos.size();
            }
        }
        return true;
    }

    // A leaf element's value; the first of each name in a movement counts, and in a
    // statement the first account id and type.
    void valor(std::string_view etiqueta, std::string texto) {
        if (abierto_) {
            abierto_->try_emplace(std::string(etiqueta), std::move(texto));
        } else if (en_extracto_) {
            ExtractoOfx& extracto = lectura_.extractos.back();
            std::string* destino = etiqueta == "ACCTID"     ? &extracto.cuenta
                                   : etiqueta == "ACCTTYPE" ? &extracto.tipo
                                                            : nullptr;
            if (destino && destino->empty()) {
                *destino = limpiar_descripcion(texto);
            }
        }
    }

    bool fallar(std::string mensaje) {
        error_ = std::move(mensaje);
        return false;
    }

    // The reading once the file has ended: its movements, or why it is no complete statement.
    LecturaImportacion terminar(bool xml) {
        if (!error_.empty()) {
            return lectura_fallida(error_);
        }
        if (abierto_) {
            return lectura_fallida("El OFX está incompleto: termina a mitad del movimiento " +
                                   std::to_string(numero_) + ".");
        }
        // An XML statement is the document whose root is OFX.
        if (xml ? !ofx_primero_.value_or(false) : !hay_ofx_) {
            return lectura_fallida(xml ? "El archivo XML no es un extracto OFX."
                                       : "El archivo no es un extracto OFX.");
        }
        if (!fin_ofx_) {
            return lectura_fallida("El OFX está incompleto: falta el cierre </OFX>.");
        }
        // The account may come after the movements: each learns its own once all is read.
        for (const ExtractoOfx& extracto : lectura_.extractos) {
            for (std::size_t i = extracto.desde; i < extracto.hasta; ++i) {
                lectura_.movimientos[i].cuenta_archivo = extracto.cuenta;
            }
        }
        return std::move(lectura_);
    }

    const std::string& error() const { return error_; }

  private:
    LecturaImportacion lectura_;
    std::optional<CamposOfx> abierto_;
    std::size_t numero_ = 0;
    bool hay_ofx_ = false, fin_ofx_ = false;
    bool en_extracto_ = false;
    std::optional<bool> ofx_primero_;  // whether the first element was OFX
    std::string error_;
};

// ---- OFX 1.x: SGML, whose leaf elements need no closing tag ----

LecturaImportacion leer_ofx_sgml(std::string_view bytes) {
    std::string error;
    auto texto = texto_utf8(bytes, error);
    if (!texto) {
        return lectura_fallida(error);
    }
    std::string_view t = *texto;
    auto inicio = t.find('<');
    if (inicio == t.npos) {
        return lectura_fallida("El archivo no es un extracto OFX.");
    }
    LectorOfx lector;
    for (std::size_t pos = inicio; pos < t.size();) {
        auto cierre = t.find('>', pos);
        if (cierre == t.npos) {
            return lectura_fallida("El OFX está incompleto: termina a mitad de una etiqueta.");
        }
        std::string_view etiqueta = recortar(t.substr(pos + 1, cierre - pos - 1));
        auto siguiente = t.find('<', cierre + 1);
        if (siguiente == t.npos) {
            siguiente = t.size();
        }
        std::string_view valor = recortar(t.substr(cierre + 1, siguiente - cierre - 1));
        pos = siguiente;
        if (etiqueta.starts_with('?') || etiqueta.starts_with('!')) {
            continue;  // processing instruction or comment
        }
        bool sigue = true;
        if (etiqueta.starts_with('/')) {
            sigue = lector.fin(etiqueta.substr(1), "", nullptr);
        } else if (!valor.empty()) {
            lector.valor(etiqueta, sin_entidades(valor));
        } else {
            sigue = lector.inicio(etiqueta, "");
        }
        if (!sigue) {
            break;
        }
    }
    return lector.terminar(false);
}

// ---- OFX 2.x: XML, streamed ----

LecturaImportacion leer_ofx_xml(std::string_view bytes) {
    LectorOfx lector;
    std::string error;
    if (!importacion::recorrer_xml(bytes, lector, error) && lector.error().empty()) {
        return lectura_fallida(error);
    }
    return lector.terminar(true);
}

}  // namespace

LecturaImportacion leer_ofx(std::string_view bytes) {
    std::string_view inicio = bytes;
    if (inicio.starts_with("\xEF\xBB\xBF")) {
        inicio.remove_prefix(3);
    }
    if (recortar(inicio).starts_with("<?xml")) {
        return leer_ofx_xml(bytes);
    }
    return leer_ofx_sgml(bytes);
}

}  // namespace logica
