#include "app/exchange/dom_text.h"

#include <libxml/tree.h>

#include <cstring>
#include <new>

namespace {

const char* Chars(const xmlChar* text) { return reinterpret_cast<const char*>(text); }

void AppendEscaped(const xmlChar* text, bool attribute, TDomTextSink& out) {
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
    out.Put(start, static_cast<size_t>(p - start));
    out.Put(entity);
    start = p + 1;
  }
  out.Put(start, static_cast<size_t>(p - start));
}

void AppendQName(const xmlNs* ns, const xmlChar* name, TDomTextSink& out) {
  if (ns != nullptr && ns->prefix != nullptr) {
    out.Put(Chars(ns->prefix));
    out.Put(':');
  }
  out.Put(Chars(name));
}

void AppendEntityRef(const xmlNode* node, TDomTextSink& out) {
  out.Put('&');
  out.Put(Chars(node->name));
  out.Put(';');
}

void AppendAttributes(const xmlNode* element, TDomTextSink& out) {
  for (const xmlNs* ns = element->nsDef; ns != nullptr; ns = ns->next) {
    out.Put(" xmlns");
    if (ns->prefix != nullptr) {
      out.Put(':');
      out.Put(Chars(ns->prefix));
    }
    out.Put("=\"");
    AppendEscaped(ns->href, true, out);
    out.Put('"');
  }
  for (const xmlAttr* attr = element->properties; attr != nullptr; attr = attr->next) {
    out.Put(' ');
    AppendQName(attr->ns, attr->name, out);
    out.Put("=\"");
    for (const xmlNode* part = attr->children; part != nullptr; part = part->next) {
      if (part->type == XML_ENTITY_REF_NODE)
        AppendEntityRef(part, out);
      else
        AppendEscaped(part->content, true, out);
    }
    out.Put('"');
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

void AppendDocumentType(const xmlNode* node, TDomTextSink& out) {
  xmlBufferPtr buffer = xmlBufferCreate();
  if (buffer == nullptr) throw std::bad_alloc();
  xmlNodeDump(buffer, node->doc, const_cast<xmlNode*>(node), 0, 0);
  out.Put(Chars(xmlBufferContent(buffer)), xmlBufferLength(buffer));
  xmlBufferFree(buffer);
}

// Writes what comes before Node's children; true when its children follow
// (and its end tag after them).
bool OpenNode(const xmlNode* node, TDomTextSink& out) {
  switch (node->type) {
    case XML_ELEMENT_NODE: {
      out.Put('<');
      AppendQName(node->ns, node->name, out);
      AppendAttributes(node, out);
      if (IsShortElement(node)) {
        out.Put("/>");
        return false;
      }
      out.Put('>');
      return true;
    }
    case XML_TEXT_NODE:
      AppendEscaped(node->content, false, out);
      return false;
    case XML_CDATA_SECTION_NODE:
      out.Put("<![CDATA[");
      if (node->content != nullptr) out.Put(Chars(node->content));
      out.Put("]]>");
      return false;
    case XML_COMMENT_NODE:
      out.Put("<!--");
      if (node->content != nullptr) out.Put(Chars(node->content));
      out.Put("-->");
      return false;
    case XML_PI_NODE:
      out.Put("<?");
      out.Put(Chars(node->name));
      if (node->content != nullptr && node->content[0] != 0) {
        out.Put(' ');
        out.Put(Chars(node->content));
      }
      out.Put("?>");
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

void CloseElement(const xmlNode* element, TDomTextSink& out) {
  out.Put("</");
  AppendQName(element->ns, element->name, out);
  out.Put('>');
}

// Top and its subtree, walked without recursion.
void AppendTree(const xmlNode* top, TDomTextSink& out) {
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

void TDomTextSink::Put(const char* Text, size_t Size) {
  if (Size > sizeof(buffer_) - used_) {
    Flush();
    if (Size > sizeof(buffer_)) {
      Take(Text, Size);
      return;
    }
  }
  std::memcpy(buffer_ + used_, Text, Size);
  used_ += Size;
}

void TDomTextSink::Put(const char* Text) { Put(Text, std::strlen(Text)); }

void TDomTextSink::Flush() {
  if (used_ != 0) Take(buffer_, used_);
  used_ = 0;
}

void WriteDomText(const xmlDoc* Doc, TDomTextSink& Out) {
  // libxml2 keeps -1 in standalone when the document had no declaration.
  if (Doc->standalone != -1) {
    Out.Put("<?xml version=\"");
    Out.Put(Doc->version != nullptr ? Chars(Doc->version) : "1.0");
    Out.Put('"');
    if (Doc->standalone == 1) Out.Put(" standalone=\"yes\"");
    if (Doc->standalone == 0) Out.Put(" standalone=\"no\"");
    Out.Put("?>\r\n");
  }
  for (const xmlNode* node = Doc->children; node != nullptr; node = node->next) {
    AppendTree(node, Out);
    Out.Put("\r\n");
  }
  Out.Flush();
}

void AppendDomText(const xmlDoc* Doc, std::string* Out) {
  class TStringSink : public TDomTextSink {
   public:
    explicit TStringSink(std::string* text) : text_(text) {}

   private:
    void Take(const char* Text, size_t Size) override { text_->append(Text, Size); }
    std::string* text_;
  } sink(Out);
  WriteDomText(Doc, sink);
}
