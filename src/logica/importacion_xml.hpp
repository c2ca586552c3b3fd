#pragma once
// XML documents from outside the program, parsed by libxml2 with nothing fetched and nothing
// expanded: a document that declares a DTD (where entities live, and with them external files
// and the billion-laughs expansion) is refused before its declarations are read.

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <string_view>

namespace logica::importacion {

struct LiberarDocumentoXml {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using DocumentoXml = std::unique_ptr<xmlDoc, LiberarDocumentoXml>;

// The parsed document, or nothing with `error` set in Spanish: what rechazo_previo refuses,
// malformed XML, a DTD.
DocumentoXml leer_xml(std::string_view bytes, std::string& error);

// What a streamed document shows its reader, element by element. Each callback answers false
// to stop the reading.
class LectorXml {
  public:
    virtual ~LectorXml() = default;
    // An element opens: its local name (whatever its prefix) and namespace.
    virtual bool inicio(std::string_view local, std::string_view espacio) = 0;
    // It closes; `texto` is its text, trimmed, when it held no element, otherwise null.
    virtual bool fin(std::string_view local, std::string_view espacio,
                     const std::string* texto) = 0;
};

// Reads `bytes` as leer_xml does (the same refusals, nothing fetched or expanded) without
// building the document: `lector` sees every element as the parser meets it, so memory stays
// that of the deepest open element. True when the whole document was read; false when it was
// refused, with `error` set, or stopped by `lector`, with `error` left empty.
bool recorrer_xml(std::string_view bytes, LectorXml& lector, std::string& error);

// The element's local name, whatever its prefix.
std::string_view nombre_local(const xmlNode* nodo);

// An element named `local` in the namespace `espacio`.
bool es_elemento(const xmlNode* nodo, std::string_view local, std::string_view espacio);

// The first child element named `local` in `espacio`, or null.
const xmlNode* hijo(const xmlNode* nodo, std::string_view local, std::string_view espacio);

// The value of an attribute without namespace ("" when absent), and an element's text.
std::string atributo(const xmlNode* nodo, const char* nombre);
std::string texto_de(const xmlNode* nodo);

}  // namespace logica::importacion
