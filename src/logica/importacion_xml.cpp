#include "logica/importacion_xml.hpp"

#include <libxml/parser.h>

#include <climits>

#include "logica/importacion_texto.hpp"

namespace logica::importacion {
namespace {

struct LiberarContexto {
    void operator()(xmlParserCtxt* ctx) const { xmlFreeParserCtxt(ctx); }
};

struct LiberarTexto {
    void operator()(xmlChar* texto) const { xmlFree(texto); }
};

std::string_view vista(const xmlChar* texto) {
    return texto ? std::string_view(reinterpret_cast<const char*>(texto)) : std::string_view();
}

// Called by the parser on "<!DOCTYPE", before the declarations inside it are read.
void rechazar_dtd(void* contexto, const xmlChar*, const xmlChar*, const xmlChar*) {
    auto* ctx = static_cast<xmlParserCtxt*>(contexto);
    ctx->_private = ctx;  // marks the refusal for leer_xml
    xmlStopParser(ctx);
}

void iniciar_libxml() {
    static const bool iniciado = [] {
        xmlInitParser();
        return true;
    }();
    (void)iniciado;
}

}  // namespace

DocumentoXml leer_xml(std::string_view bytes, std::string& error) {
    error = rechazo_previo(bytes);
    if (!error.empty()) {
        return nullptr;
    }
    static_assert(LIMITE_ARCHIVO_IMPORTACION <= static_cast<std::size_t>(INT_MAX));
    iniciar_libxml();
    std::unique_ptr<xmlParserCtxt, LiberarContexto> ctx(xmlNewParserCtxt());
    if (!ctx || !ctx->sax) {
        error = "No hay memoria para leer el archivo XML.";
        return nullptr;
    }
    ctx->sax->internalSubset = rechazar_dtd;
    ctx->_private = nullptr;
    // No network, no entity substitution, no DTD loading, and the parser's own size limits
    // (no XML_PARSE_HUGE). Messages go nowhere: the reader says what went wrong.
    const int opciones = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    DocumentoXml doc(xmlCtxtReadMemory(ctx.get(), bytes.data(), static_cast<int>(bytes.size()),
                                       nullptr, nullptr, opciones));
    if (ctx->_private) {
        error = "El archivo XML declara un DTD o entidades; por seguridad no se lee.";
        return nullptr;
    }
    if (!doc || !xmlDocGetRootElement(doc.get())) {
        error = "El archivo no es un XML bien formado (puede estar incompleto o dañado).";
        return nullptr;
    }
    if (doc->intSubset || doc->extSubset) {
        error = "El archivo XML declara un DTD o entidades; por seguridad no se lee.";
        return nullptr;
    }
    return doc;
}

std::string_view nombre_local(const xmlNode* nodo) {
    return vista(nodo->name);
}

bool es_elemento(const xmlNode* nodo, std::string_view local, std::string_view espacio) {
    if (!nodo || nodo->type != XML_ELEMENT_NODE || nombre_local(nodo) != local) {
        return false;
    }
    return vista(nodo->ns ? nodo->ns->href : nullptr) == espacio;
}

const xmlNode* hijo(const xmlNode* nodo, std::string_view local, std::string_view espacio) {
    for (const xmlNode* h = nodo->children; h; h = h->next) {
        if (es_elemento(h, local, espacio)) {
            return h;
        }
    }
    return nullptr;
}

std::string atributo(const xmlNode* nodo, const char* nombre) {
    std::unique_ptr<xmlChar, LiberarTexto> valor(
        xmlGetNoNsProp(nodo, reinterpret_cast<const xmlChar*>(nombre)));
    return std::string(vista(valor.get()));
}

std::string texto_de(const xmlNode* nodo) {
    std::unique_ptr<xmlChar, LiberarTexto> valor(xmlNodeGetContent(nodo));
    return std::string(recortar(vista(valor.get())));
}

}  // namespace logica::importacion
