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
