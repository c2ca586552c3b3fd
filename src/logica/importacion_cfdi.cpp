// Mexican electronic invoices (CFDI 3.3 and 4.0). Elements are matched by namespace URI, so
// any prefix the issuer chose reads the same.

#include <cmath>

#include "logica/importacion_fechas.hpp"
#include "logica/importacion_importes.hpp"
#include "logica/importacion_lectores.hpp"
#include "logica/importacion_texto.hpp"
#include "logica/importacion_xml.hpp"

namespace logica {
namespace {

using namespace importacion;

// These are identifiers compared as text, not addresses to open. The stamp has a namespace of its
// own, separate from that of the invoice around it.
constexpr std::string_view kCfd33 = "http://www.sat.gob.mx/cfd/3";
constexpr std::string_view kCfd40 = "http://www.sat.gob.mx/cfd/4";
constexpr std::string_view kTimbre = "http://www.sat.gob.mx/TimbreFiscalDigital";

// 8-4-4-4-12 hexadecimal digits, in upper case as the SAT writes them (some issuers do not).
std::optional<std::string> uuid_normalizado(std::string_view texto) {
    if (texto.size() != 36) {
        return std::nullopt;
    }
    std::string uuid(texto);
    for (std::size_t i = 0; i < uuid.size(); ++i) {
        char& c = uuid[i];
        bool guion = i == 8 || i == 13 || i == 18 || i == 23;
        // A dash must stand at these four positions and nowhere else; one comparison refuses both
        // a missing and a misplaced dash.
        if (guion != (c == '-')) {
            return std::nullopt;
        }
        if (c >= 'a' && c <= 'f') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        if (!guion && !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return std::nullopt;
        }
    }
    return uuid;
}

// Looks among the direct children of Complemento, where other complements may stand beside the
// stamp. Without a Complemento the loop does not start and the answer is null.
const xmlNode* timbre(const xmlNode* comprobante, std::string_view espacio) {
    const xmlNode* complemento = hijo(comprobante, "Complemento", espacio);
    for (const xmlNode* h = complemento ? complemento->children : nullptr; h; h = h->next) {
        if (es_elemento(h, "TimbreFiscalDigital", kTimbre)) {
            return h;
        }
    }
    return nullptr;
}

}  // namespace

// Checks run from the document as a whole to its details, and the first that fails gives the
// message the user reads. Only an invoice that passes them all reaches proponer, as one movement.
// The nodes belong to doc, which must live as long as they are used.
LecturaImportacion leer_cfdi(std::string_view bytes) {
    std::string error;
    auto doc = leer_xml(bytes, error);
    if (!doc) {
        return lectura_fallida(error);
    }
    const xmlNode* raiz = xmlDocGetRootElement(doc.get());
    // Anything that is not a 4.0 Comprobante is provisionally taken as 3.3; the next test then
    // refuses it if it is not that either.
    std::string_view espacio = es_elemento(raiz, "Comprobante", kCfd40) ? kCfd40 : kCfd33;
    if (!es_elemento(raiz, "Comprobante", espacio)) {
        return lectura_fallida("El archivo XML no es un CFDI (no tiene un Comprobante del SAT).");
    }
    const std::string version = atributo(raiz, "Version");
    // The version must agree with the namespace. CFDI 3.2 shares the 3.3 namespace but writes the
    // attribute as "version" in lower case, so it reads as empty here and is reported as earlier
    // than 3.3.
    if (version != (espacio == kCfd40 ? "4.0" : "3.3")) {
        return lectura_fallida("El CFDI es de la versión " +
                               (version.empty() ? std::string("anterior a 3.3") : version) +
                               "; se importan las versiones 3.3 y 4.0.");
    }
    const std::string tipo = atributo(raiz, "TipoDeComprobante");
    // Payment and transfer receipts carry a total of zero; testing them before the total gives the
    // user this more exact reason.
    if (tipo == "P" || tipo == "T") {
        return lectura_fallida("El CFDI es un comprobante de " +
                               std::string(tipo == "P" ? "pago" : "traslado") +
                               ", que no lleva un importe que registrar.");
    }
    const xmlNode* tfd = timbre(raiz, espacio);
    if (!tfd) {
        return lectura_fallida(
            "El CFDI no está timbrado: le falta el TimbreFiscalDigital con su UUID.");
    }
    const std::string uuid_txt = atributo(tfd, "UUID");
    auto uuid = uuid_normalizado(uuid_txt);
    if (!uuid) {
        return lectura_fallida(
            uuid_txt.empty() ? "El timbre fiscal del CFDI no tiene UUID."
                             : "El UUID del timbre fiscal no es válido: " + citado(uuid_txt) + ".");
    }
    const std::string fecha_txt = atributo(raiz, "Fecha");
    // Only dates that start with the year are accepted, so day and month cannot be taken for each
    // other.
    auto partida = partir_fecha(fecha_txt);
    auto fecha =
        partida && partida->anio_primero ? fecha_iso(*partida, OrdenFecha::detectar) : std::nullopt;
    if (!fecha) {
        return lectura_fallida("En el CFDI, " + fecha_no_valida(fecha_txt));
    }
    const std::string total_txt = atributo(raiz, "Total");
    auto total = leer_importe(total_txt, '.', false);
    // The total must come unsigned, because the sign is given further down from the type of
    // receipt.
    if (!total || *total < 0) {
        return lectura_fallida("En el CFDI, " + importe_no_valido(total_txt));
    }
    if (*total == 0) {
        return lectura_fallida("El CFDI tiene total cero: no hay importe que registrar.");
    }
    // A total in another currency is brought to pesos with the invoice's own exchange rate.
    const std::string moneda = atributo(raiz, "Moneda");
    if (!moneda.empty() && moneda != "MXN") {
        // 100.50 in USD at 17.1234 gives 1720.9017, rounded to 1720.90 pesos. Without a positive
        // rate the invoice is refused, so a foreign amount is not recorded as if it were pesos.
        auto cambio = leer_importe(atributo(raiz, "TipoCambio"), '.', false);
        if (!cambio || *cambio <= 0) {
            return lectura_fallida("El CFDI está en " + citado(moneda) +
                                   " y no trae un tipo de cambio válido (TipoCambio).");
        }
        *total = std::round(*total * *cambio * 100) / 100;
    }
    // A missing issuer does not stop the import; name and RFC are then left empty.
    const xmlNode* emisor = hijo(raiz, "Emisor", espacio);
    std::string nombre = emisor ? atributo(emisor, "Nombre") : "";
    std::string rfc = emisor ? atributo(emisor, "Rfc") : "";
    // An invoice received is money paid; a credit note or a payroll receipt, money received.
    double importe = (tipo == "E" || tipo == "N") ? *total : -*total;
    LecturaImportacion lectura;
    // A type "I" invoice of 1160 is proposed as -1160, and a type "E" one as 1160. An empty RFC is
    // passed on empty, without the "RFC " label standing alone.
    proponer(lectura, *fecha, importe, {nombre, rfc.empty() ? rfc : "RFC " + rfc}, *uuid);
    return lectura;
}

}  // namespace logica
