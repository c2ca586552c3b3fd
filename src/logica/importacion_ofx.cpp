// OFX statements: version 1 is SGML whose elements may omit their closing tags, read by the
// small tokenizer below; version 2 (and QFX, which is OFX) is XML, read by libxml2.

#include <map>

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
    LecturaImportacion lectura;
    std::optional<CamposOfx> abierto;
    std::size_t numero = 0;
    bool hay_ofx = false, fin_ofx = false;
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
        if (etiqueta == "OFX") {
            hay_ofx = true;
        } else if (etiqueta == "/OFX") {
            fin_ofx = true;
        } else if (etiqueta == "STMTTRN") {
            if (abierto) {
                return lectura_fallida("Movimiento " + std::to_string(numero) +
                                       " del OFX: no se cierra antes del siguiente.");
            }
            abierto.emplace();
            ++numero;
        } else if (etiqueta == "/STMTTRN") {
            if (!abierto) {
                return lectura_fallida("El OFX cierra un movimiento que no abrió.");
            }
            if (auto mensaje = convertir(*abierto, numero, lectura); !mensaje.empty()) {
                return lectura_fallida(mensaje);
            }
            abierto.reset();
        } else if (abierto && !etiqueta.starts_with('/') && !valor.empty()) {
            abierto->try_emplace(std::string(etiqueta), sin_entidades(valor));
        }
    }
    if (abierto) {
        return lectura_fallida("El OFX está incompleto: termina a mitad del movimiento " +
                               std::to_string(numero) + ".");
    }
    if (!hay_ofx) {
        return lectura_fallida("El archivo no es un extracto OFX.");
    }
    if (!fin_ofx) {
        return lectura_fallida("El OFX está incompleto: falta el cierre </OFX>.");
    }
    return lectura;
}

// ---- OFX 2.x: XML ----

// The leaf elements under one STMTTRN, depth first (the parser bounds the depth).
void campos_xml(const xmlNode* nodo, CamposOfx& campos) {
    for (const xmlNode* h = nodo->children; h; h = h->next) {
        if (h->type != XML_ELEMENT_NODE) {
            continue;
        }
        bool hoja = true;
        for (const xmlNode* n = h->children; n; n = n->next) {
            hoja = hoja && n->type != XML_ELEMENT_NODE;
        }
        if (hoja) {
            campos.try_emplace(std::string(nombre_local(h)), texto_de(h));
        } else {
            campos_xml(h, campos);
        }
    }
}

bool movimientos_xml(const xmlNode* nodo, std::size_t& numero, LecturaImportacion& lectura) {
    for (const xmlNode* h = nodo->children; h; h = h->next) {
        if (es_elemento(h, "STMTTRN", "")) {
            CamposOfx campos;
            campos_xml(h, campos);
            if (auto mensaje = convertir(campos, ++numero, lectura); !mensaje.empty()) {
                lectura = lectura_fallida(mensaje);
                return false;
            }
        } else if (h->type == XML_ELEMENT_NODE && !movimientos_xml(h, numero, lectura)) {
            return false;
        }
    }
    return true;
}

LecturaImportacion leer_ofx_xml(std::string_view bytes) {
    std::string error;
    auto doc = leer_xml(bytes, error);
    if (!doc) {
        return lectura_fallida(error);
    }
    const xmlNode* raiz = xmlDocGetRootElement(doc.get());
    if (!es_elemento(raiz, "OFX", "")) {
        return lectura_fallida("El archivo XML no es un extracto OFX.");
    }
    LecturaImportacion lectura;
    std::size_t numero = 0;
    movimientos_xml(raiz, numero, lectura);
    return lectura;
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
