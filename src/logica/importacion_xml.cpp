/*
 * Reads XML with libxml2 in two ways, both after rechazo_previo has let the bytes through.
 * recorrer_xml feeds a push parser piece by piece, and its callbacks share one Recorrido that
 * keeps the open elements and passes openings and closings to the LectorXml. leer_xml builds the
 * whole tree, which the node functions at the end then query by local name and namespace. In both,
 * a handler on the DOCTYPE stops the parser and leaves a mark, which is checked before the general
 * malformed error so that the caller gets the exact reason.
 */
#include "logica/importacion_xml.hpp"

#include <libxml/parser.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "logica/importacion_texto.hpp"

namespace logica::importacion {
namespace {

struct LiberarContexto {
    void operator()(xmlParserCtxt* ctx) const { xmlFreeParserCtxt(ctx); }
};

struct LiberarTexto {
    void operator()(xmlChar* texto) const { xmlFree(texto); }
};

// Null becomes an empty view, so an element without a namespace compares equal to "".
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
    // A local static is initialized once, even when several threads arrive together.
    static const bool iniciado = [] {
        xmlInitParser();
        return true;
    }();
    (void)iniciado;
}

constexpr const char* kMalFormado =
    "El archivo no es un XML bien formado (puede estar incompleto o dañado).";
constexpr const char* kConDtd =
    "El archivo XML declara un DTD o entidades; por seguridad no se lee.";

// What the streaming callbacks share: the reader, and the text of each open element, with
// whether an element opened inside it.
struct Recorrido {
    explicit Recorrido(LectorXml& l) : lector(l) {}
    LectorXml& lector;
    // Filled in after the parser is created, because creating it already needs the address of this
    // object.
    xmlParserCtxt* ctx = nullptr;
    struct Abierto {
        std::string texto;
        bool con_hijos = false;
    };
    // A stack: the root at the bottom, the innermost open element at the back.
    std::vector<Abierto> abiertos;
    bool detenido = false;  // by the reader
    bool dtd = false;
    bool con_raiz = false;

    void detener() {
        detenido = true;
        xmlStopParser(ctx);
    }
};

Recorrido& recorrido(void* datos) {
    return *static_cast<Recorrido*>(datos);
}

void al_abrir(void* datos, const xmlChar* local, const xmlChar*, const xmlChar* espacio, int,
              const xmlChar**, int, int, const xmlChar**) {
    Recorrido& r = recorrido(datos);
    if (r.detenido) {
        return;
    }
    // In "<a>x<b>1</b>y</a>" the "x" is dropped here and the "y" is ignored by al_leer_texto, so
    // fin gets "1" for b and null for a.
    if (!r.abiertos.empty()) {
        r.abiertos.back().con_hijos = true;
        r.abiertos.back().texto.clear();  // mixed content is no value
    }
    r.abiertos.emplace_back();
    r.con_raiz = true;
    if (!r.lector.inicio(vista(local), vista(espacio))) {
        r.detener();
    }
}

void al_cerrar(void* datos, const xmlChar* local, const xmlChar*, const xmlChar* espacio) {
    Recorrido& r = recorrido(datos);
    if (r.detenido || r.abiertos.empty()) {
        return;
    }
    // Taken off the stack before the reader is called, so that after a complete document the stack
    // is empty, as recorrer_xml checks.
    Recorrido::Abierto abierto = std::move(r.abiertos.back());
    r.abiertos.pop_back();
    std::string texto(recortar(abierto.texto));
    if (!r.lector.fin(vista(local), vista(espacio), abierto.con_hijos ? nullptr : &texto)) {
        r.detener();
    }
}

// The parser may hand over one text in several pieces, so they are appended. `texto` has no
// terminator; `largo` is its size in bytes. CDATA sections arrive here too.
void al_leer_texto(void* datos, const xmlChar* texto, int largo) {
    Recorrido& r = recorrido(datos);
    if (!r.detenido && !r.abiertos.empty() && !r.abiertos.back().con_hijos) {
        r.abiertos.back().texto.append(reinterpret_cast<const char*>(texto),
                                       static_cast<std::size_t>(largo));
    }
}

void al_ver_dtd(void* datos, const xmlChar*, const xmlChar*, const xmlChar*) {
    Recorrido& r = recorrido(datos);
    r.dtd = true;
    xmlStopParser(r.ctx);
}

// Takes the parser's messages and drops them, so that they are not printed.
void sin_mensajes(void*, xmlErrorPtr) {}

}  // namespace

bool recorrer_xml(std::string_view bytes, LectorXml& lector, std::string& error) {
    error = rechazo_previo(bytes);
    if (!error.empty()) {
        return false;
    }
    iniciar_libxml();
    xmlSAXHandler sax{};
    // Without this mark libxml2 would not use the namespace-aware element callbacks set below.
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = al_abrir;
    sax.endElementNs = al_cerrar;
    sax.characters = al_leer_texto;
    sax.cdataBlock = al_leer_texto;
    sax.internalSubset = al_ver_dtd;
    sax.serror = sin_mensajes;
    Recorrido r(lector);
    // The first bytes tell the parser the encoding; the rest goes in pieces, so that it never
    // holds a second copy of the file.
    const std::size_t primero = std::min<std::size_t>(bytes.size(), 4);
    std::unique_ptr<xmlParserCtxt, LiberarContexto> ctx(
        xmlCreatePushParserCtxt(&sax, &r, bytes.data(), static_cast<int>(primero), nullptr));
    if (!ctx) {
        error = "No hay memoria para leer el archivo XML.";
        return false;
    }
    r.ctx = ctx.get();
    xmlCtxtUseOptions(ctx.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    constexpr std::size_t kTrozo = 256 * 1024;
    std::size_t pos = primero;
    // Runs at least once, so that even a file of four bytes or fewer gets a last call with `fin`
    // set, which tells the parser that the input is over. With 600000 bytes the pieces after the
    // first 4 are 262144, 262144 and 75708.
    do {
        const std::size_t n = std::min(kTrozo, bytes.size() - pos);
        const int fin = pos + n == bytes.size() ? 1 : 0;
        xmlParseChunk(ctx.get(), bytes.data() + pos, static_cast<int>(n), fin);
        pos += n;
    } while (pos < bytes.size() && !r.detenido && !r.dtd && ctx->wellFormed && !ctx->disableSAX);
    // Comes first because a DOCTYPE stops the parser before the root, and the last check would
    // call that malformed.
    if (r.dtd) {
        error = kConDtd;
        return false;
    }
    // `error` is still empty here, which is how the caller tells the reader's own stop from a
    // refusal.
    if (r.detenido) {
        return false;
    }
    if (!ctx->wellFormed || !r.con_raiz || !r.abiertos.empty()) {
        error = kMalFormado;
        return false;
    }
    return true;
}

DocumentoXml leer_xml(std::string_view bytes, std::string& error) {
    error = rechazo_previo(bytes);
    if (!error.empty()) {
        return nullptr;
    }
    // The size is passed to libxml2 as an int; rechazo_previo has already refused anything above
    // this limit, so the cast loses nothing.
    static_assert(LIMITE_ARCHIVO_IMPORTACION <= static_cast<std::size_t>(INT_MAX));
    iniciar_libxml();
    std::unique_ptr<xmlParserCtxt, LiberarContexto> ctx(xmlNewParserCtxt());
    if (!ctx || !ctx->sax) {
        error = "No hay memoria para leer el archivo XML.";
        return nullptr;
    }
    // Replaces the default handler in this context only.
    ctx->sax->internalSubset = rechazar_dtd;
    ctx->_private = nullptr;
    // No network, no entity substitution, no DTD loading, and the parser's own size limits
    // (no XML_PARSE_HUGE). Messages go nowhere: the reader says what went wrong.
    const int opciones = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    DocumentoXml doc(xmlCtxtReadMemory(ctx.get(), bytes.data(), static_cast<int>(bytes.size()),
                                       nullptr, nullptr, opciones));
    // Must be looked at before `doc`: the stopped parse may give no document, which would be
    // reported as malformed.
    if (ctx->_private) {
        error = kConDtd;
        return nullptr;
    }
    if (!doc || !xmlDocGetRootElement(doc.get())) {
        error = kMalFormado;
        return nullptr;
    }
    if (doc->intSubset || doc->extSubset) {
        error = kConDtd;
        return nullptr;
    }
    return doc;
}

// The view points into the tree and is valid only while the document lives.
std::string_view nombre_local(const xmlNode* nodo) {
    return vista(nodo->name);
}

// A null node is simply no match. The prefix plays no part: the namespace is compared by its URI,
// and "" matches an element that has none.
bool es_elemento(const xmlNode* nodo, std::string_view local, std::string_view espacio) {
    if (!nodo || nodo->type != XML_ELEMENT_NODE || nombre_local(nodo) != local) {
        return false;
    }
    return vista(nodo->ns ? nodo->ns->href : nullptr) == espacio;
}

// Looks at direct children only, in document order; `nodo` must not be null.
const xmlNode* hijo(const xmlNode* nodo, std::string_view local, std::string_view espacio) {
    for (const xmlNode* h = nodo->children; h; h = h->next) {
        if (es_elemento(h, local, espacio)) {
            return h;
        }
    }
    return nullptr;
}

// libxml2 returns a copy that the caller must free, so it is copied into the string before `valor`
// releases it. An absent attribute and an empty one look the same.
std::string atributo(const xmlNode* nodo, const char* nombre) {
    std::unique_ptr<xmlChar, LiberarTexto> valor(
        xmlGetNoNsProp(nodo, reinterpret_cast<const xmlChar*>(nombre)));
    return std::string(vista(valor.get()));
}

// Joins the text of all descendants, unlike the streamed reading, where an element with children
// has no text.
std::string texto_de(const xmlNode* nodo) {
    std::unique_ptr<xmlChar, LiberarTexto> valor(xmlNodeGetContent(nodo));
    return std::string(recortar(vista(valor.get())));
}

}  // namespace logica::importacion
