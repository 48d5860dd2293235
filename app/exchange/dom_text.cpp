#include "app/exchange/dom_text.h"

#include <libxml/tree.h>

#include <new>

namespace {

const char* Chars(const xmlChar* text) { return reinterpret_cast<const char*>(text); }

void AppendEscaped(const xmlChar* text, bool attribute, std::string* out) {
  if (text == nullptr) return;
  const char* start = Chars(text);
  const char* p = start;
  for (; *p != '\0'; ++p) {
    const char* entity = nullptr;
    switch (*p) {
      case '&':
        entity = "&amp;";
        break;
      case '<':
        entity = "&lt;";
        break;
      case '>':
        entity = "&gt;";
        break;
      case '"':
        if (attribute) entity = "&quot;";
        break;
      default:
        break;
    }
    if (entity == nullptr) continue;
    out->append(start, p);
    out->append(entity);
    start = p + 1;
  }
  out->append(start, p);
}

void AppendQName(const xmlNs* ns, const xmlChar* name, std::string* out) {
  if (ns != nullptr && ns->prefix != nullptr) {
    out->append(Chars(ns->prefix));
    out->push_back(':');
  }
  out->append(Chars(name));
}

void AppendEntityRef(const xmlNode* node, std::string* out) {
  out->push_back('&');
  out->append(Chars(node->name));
  out->push_back(';');
}

void AppendAttributes(const xmlNode* element, std::string* out) {
  for (const xmlNs* ns = element->nsDef; ns != nullptr; ns = ns->next) {
    out->append(" xmlns");
    if (ns->prefix != nullptr) {
      out->push_back(':');
      out->append(Chars(ns->prefix));
    }
    out->append("=\"");
    AppendEscaped(ns->href, true, out);
    out->push_back('"');
  }
  for (const xmlAttr* attr = element->properties; attr != nullptr; attr = attr->next) {
    out->push_back(' ');
    AppendQName(attr->ns, attr->name, out);
    out->append("=\"");
    for (const xmlNode* part = attr->children; part != nullptr; part = part->next) {
      if (part->type == XML_ENTITY_REF_NODE)
        AppendEntityRef(part, out);
      else
        AppendEscaped(part->content, true, out);
    }
    out->push_back('"');
  }
}

// Empty text nodes are what a DOM leaves behind when an element's text is
// set to nothing; they do not make the element a pair of tags.
bool IsShortElement(const xmlNode* element) {
  for (const xmlNode* child = element->children; child != nullptr; child = child->next) {
    if (child->type != XML_TEXT_NODE || (child->content != nullptr && child->content[0] != 0))
      return false;
  }
  return true;
}

void AppendDocumentType(const xmlNode* node, std::string* out) {
  xmlBufferPtr buffer = xmlBufferCreate();
  if (buffer == nullptr) throw std::bad_alloc();
  xmlNodeDump(buffer, node->doc, const_cast<xmlNode*>(node), 0, 0);
  out->append(Chars(xmlBufferContent(buffer)), xmlBufferLength(buffer));
  xmlBufferFree(buffer);
}

// Writes what comes before Node's children; true when its children follow
// (and its end tag after them).
bool OpenNode(const xmlNode* node, std::string* out) {
  switch (node->type) {
    case XML_ELEMENT_NODE: {
      out->push_back('<');
      AppendQName(node->ns, node->name, out);
      AppendAttributes(node, out);
      if (IsShortElement(node)) {
        out->append("/>");
        return false;
      }
      out->push_back('>');
      return true;
    }
    case XML_TEXT_NODE:
      AppendEscaped(node->content, false, out);
      return false;
    case XML_CDATA_SECTION_NODE:
      out->append("<![CDATA[");
      if (node->content != nullptr) out->append(Chars(node->content));
      out->append("]]>");
      return false;
    case XML_COMMENT_NODE:
      out->append("<!--");
      if (node->content != nullptr) out->append(Chars(node->content));
      out->append("-->");
      return false;
    case XML_PI_NODE:
      out->append("<?");
      out->append(Chars(node->name));
      if (node->content != nullptr && node->content[0] != 0) {
        out->push_back(' ');
        out->append(Chars(node->content));
      }
      out->append("?>");
      return false;
    case XML_ENTITY_REF_NODE:
      AppendEntityRef(node, out);
      return false;
    case XML_DTD_NODE:
      AppendDocumentType(node, out);
      return false;
    default:
      return false;
  }
}

void CloseElement(const xmlNode* element, std::string* out) {
  out->append("</");
  AppendQName(element->ns, element->name, out);
  out->push_back('>');
}

// Top and its subtree, walked without recursion.
void AppendTree(const xmlNode* top, std::string* out) {
  const xmlNode* node = top;
  for (;;) {
    if (OpenNode(node, out)) {
      node = node->children;
      continue;
    }
    for (;;) {
      if (node == top) return;
      if (node->next != nullptr) {
        node = node->next;
        break;
      }
      node = node->parent;
      CloseElement(node, out);
    }
  }
}

}  // namespace

void AppendDomText(const xmlDoc* Doc, std::string* Out) {
  // libxml2 keeps -1 in standalone when the document had no declaration.
  if (Doc->standalone != -1) {
    Out->append("<?xml version=\"");
    Out->append(Doc->version != nullptr ? Chars(Doc->version) : "1.0");
    Out->push_back('"');
    if (Doc->standalone == 1) Out->append(" standalone=\"yes\"");
    if (Doc->standalone == 0) Out->append(" standalone=\"no\"");
    Out->append("?>\r\n");
  }
  for (const xmlNode* node = Doc->children; node != nullptr; node = node->next) {
    AppendTree(node, Out);
    Out->append("\r\n");
  }
}
