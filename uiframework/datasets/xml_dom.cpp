/*
 * Wraps a libxml2 tree in light node handles and one owning document object, converting text at
 * the border. A tree comes either from ParseBytes, which both public parsers share, or from an
 * empty document filled through CreateDocumentElement and the append methods; Save turns it back
 * into bytes. Handles are bare pointers into the tree, so freeing a subtree or the document leaves
 * other handles to it dangling. Failed node allocation becomes std::bad_alloc, and rejected input
 * becomes EDOMParseError.
 */
#include "uiframework/datasets/xml_dom.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include "platform/os/codepage.h"
#include "platform/rtl/format.h"

namespace {

// The result points into the string's own buffer. In X(Utf8(Name)) the temporary lives until the
// end of the full expression, so the pointer may be passed to a call there but not kept.
const xmlChar* X(const std::string& utf8) { return reinterpret_cast<const xmlChar*>(utf8.c_str()); }

std::string Utf8(std::string_view text1251) { return os::Cp1251ToUtf8(text1251); }

std::string From(const xmlChar* utf8) {
  if (utf8 == nullptr) return std::string();
  return os::Utf8ToCp1251(reinterpret_cast<const char*>(utf8));
}

// Takes a string that libxml2 allocated.
std::string Take(xmlChar* utf8) {
  if (utf8 == nullptr) return std::string();
  // From can throw on text that 1251 cannot hold; the guard frees the libxml2 buffer on that path
  // too.
  struct Free {
    xmlChar* p;
    ~Free() { xmlFree(p); }
  } guard{utf8};
  return From(utf8);
}

// What the parser met, kept in the context's private slot.
struct ParseState {
  bool doctype = false;
};

// A DOCTYPE stops the parse: no DTD is read, so no entity can be declared.
void RefuseDoctype(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  // The flag lets ParseBytes tell this deliberate stop from a syntax error. _private must already
  // point to a live ParseState, which is why it is set before the read.
  static_cast<ParseState*>(ctxt->_private)->doctype = true;
  xmlStopParser(ctxt);
}

std::string ErrorMessage(const xmlError* error) {
  if (error == nullptr || error->message == nullptr) return "неизвестная ошибка";
  std::string message = error->message;
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  // The non-throwing conversion keeps the error path intact: a message quoting a character outside
  // 1251 would otherwise raise a conversion error in place of the parse error.
  std::string text;
  if (!os::TryUtf8ToCp1251(message, &text)) text = "ошибка в тексте";
  return text;
}

}  // namespace

// --- TXmlNode ---

bool TXmlNode::IsElement() const { return node_ != nullptr && node_->type == XML_ELEMENT_NODE; }

bool TXmlNode::IsText() const {
  return node_ != nullptr && (node_->type == XML_TEXT_NODE || node_->type == XML_CDATA_SECTION_NODE);
}

std::string TXmlNode::Name() const {
  if (node_ == nullptr) return std::string();
  if (IsText()) return "#text";
  return From(node_->name);
}

std::string TXmlNode::Text() const {
  if (node_ == nullptr) return std::string();
  return Take(xmlNodeGetContent(node_));
}

// The parent of the root element is libxml2's document node; the type test turns it into a null
// handle, so a climb through Parent ends at the root element.
TXmlNode TXmlNode::Parent() const {
  return TXmlNode(node_ != nullptr && node_->parent != nullptr &&
                          node_->parent->type == XML_ELEMENT_NODE
                      ? node_->parent
                      : nullptr);
}

// Children and siblings are given as they stand in the tree, so a walk can also meet comments, for
// which both IsElement and IsText are false.
TXmlNode TXmlNode::FirstChild() const { return TXmlNode(node_ != nullptr ? node_->children : nullptr); }

TXmlNode TXmlNode::NextSibling() const { return TXmlNode(node_ != nullptr ? node_->next : nullptr); }

TXmlNode TXmlNode::ChildElement(std::string_view Name) const {
  for (TXmlNode child = FirstChild(); !child.IsNull(); child = child.NextSibling()) {
    if (child.IsElement() && child.Name() == Name) return child;
  }
  return TXmlNode();
}

// The handle must not be null, since node_->doc is read at once; the same holds for the other
// methods that add nodes.
TXmlNode TXmlNode::AppendElement(std::string_view Name) {
  xmlNodePtr node = xmlNewDocNode(node_->doc, nullptr, X(Utf8(Name)), nullptr);
  if (node == nullptr) throw std::bad_alloc();
  return TXmlNode(xmlAddChild(node_, node));
}

TXmlNode TXmlNode::AppendText(std::string_view Text) {
  std::string utf8 = Utf8(Text);
  xmlNodePtr node = xmlNewDocTextLen(node_->doc, X(utf8), static_cast<int>(utf8.size()));
  if (node == nullptr) throw std::bad_alloc();
  // Kept apart from a neighbouring text node: xmlAddChild would merge them.
  node->parent = node_;
  // Linked by hand on both sides: an empty parent gets the node as first and last child, otherwise
  // it goes after the old last one. Appending "ab" and then "cd" leaves two text nodes, not one
  // "abcd".
  if (node_->last == nullptr) {
    node_->children = node_->last = node;
  } else {
    node->prev = node_->last;
    node_->last->next = node;
    node_->last = node;
  }
  return TXmlNode(node);
}

TXmlNode TXmlNode::InsertTextBefore(std::string_view Text) {
  std::string utf8 = Utf8(Text);
  xmlNodePtr node = xmlNewDocTextLen(node_->doc, X(utf8), static_cast<int>(utf8.size()));
  if (node == nullptr) throw std::bad_alloc();
  node->parent = node_->parent;
  node->next = node_;
  node->prev = node_->prev;
  // When node_ was the first child, the parent's children pointer has to move to the new node. The
  // parent's last pointer needs no change, because node_ still follows.
  if (node_->prev != nullptr) {
    node_->prev->next = node;
  } else if (node_->parent != nullptr) {
    node_->parent->children = node;
  }
  // Overwritten last, because the steps above still need the old previous sibling.
  node_->prev = node;
  return TXmlNode(node);
}

// Clears just this handle; copies of it and handles to its descendants point to freed memory
// afterwards. A null handle is left as it is.
void TXmlNode::Remove() {
  if (node_ == nullptr) return;
  xmlUnlinkNode(node_);
  xmlFreeNode(node_);
  node_ = nullptr;
}

bool TXmlNode::HasAttribute(std::string_view Name) const {
  return IsElement() && xmlHasProp(node_, X(Utf8(Name))) != nullptr;
}

// An absent attribute and an empty one both give an empty string; HasAttribute tells them apart.
std::string TXmlNode::Attribute(std::string_view Name) const {
  if (!IsElement()) return std::string();
  return Take(xmlGetProp(node_, X(Utf8(Name))));
}

void TXmlNode::SetAttribute(std::string_view Name, std::string_view Value) {
  if (xmlSetProp(node_, X(Utf8(Name)), X(Utf8(Value))) == nullptr) throw std::bad_alloc();
}

// --- TXmlDocument ---

TXmlDocument::TXmlDocument(std::string_view Encoding) : doc_(xmlNewDoc(BAD_CAST "1.0")) {
  if (doc_ == nullptr) throw std::bad_alloc();
  doc_->encoding = xmlStrdup(X(std::string(Encoding.empty() ? "utf-8" : Encoding)));
}

TXmlDocument::TXmlDocument(_xmlDoc* doc) : doc_(doc) {}

TXmlDocument::~TXmlDocument() { xmlFreeDoc(doc_); }

std::unique_ptr<TXmlDocument> TXmlDocument::ParseBytes(std::string_view Bytes,
                                                       const char* Encoding) {
  // libxml2 takes the length as an int, so a larger size would be distorted by the cast below.
  if (Bytes.size() > static_cast<size_t>(INT32_MAX)) {
    throw EDOMParseError(Format(_SXmlParseError, "документ слишком велик", 0));
  }
  xmlInitParser();
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (ctxt == nullptr) throw std::bad_alloc();
  struct FreeCtxt {
    xmlParserCtxtPtr p;
    ~FreeCtxt() { xmlFreeParserCtxt(p); }
  } guard{ctxt};
  ParseState state;
  ctxt->_private = &state;
  ctxt->sax->internalSubset = &RefuseDoctype;
  // No XML_PARSE_NOENT, DTDLOAD or HUGE: entities stay unexpanded, nothing
  // outside the bytes is read and the parser keeps its depth bound.
  int options = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                XML_PARSE_NOCDATA;
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt, Bytes.data(), static_cast<int>(Bytes.size()), nullptr,
                                    Encoding, options);
  // Tested before the general failure so that a DOCTYPE gets its own message. The stopped parse
  // may have left a partial document or none; xmlFreeDoc accepts null.
  if (state.doctype) {
    xmlFreeDoc(doc);
    throw EDOMParseError(_SXmlDoctype);
  }
  if (doc == nullptr || !ctxt->wellFormed) {
    xmlFreeDoc(doc);
    // The error record belongs to the parser context, not to the document just freed, and its text
    // is copied into the exception before the guard releases the context.
    const xmlError* error = xmlCtxtGetLastError(ctxt);
    throw EDOMParseError(
        Format(_SXmlParseError, ErrorMessage(error).c_str(), error != nullptr ? error->line : 0));
  }
  // Without a DTD an entity other than XML's own is not well-formed, and the
  // parser's own bound (kMaxXmlDepth, no XML_PARSE_HUGE) limits nesting.
  return std::unique_ptr<TXmlDocument>(new TXmlDocument(doc));
}

std::unique_ptr<TXmlDocument> TXmlDocument::Parse(std::string_view Bytes) {
  return ParseBytes(Bytes, nullptr);
}

std::unique_ptr<TXmlDocument> TXmlDocument::ParseText(std::string_view Text) {
  // The bytes are UTF-8 by now, so the encoding is forced: a declaration saying windows-1251 would
  // otherwise make the parser decode them a second time.
  return ParseBytes(os::Cp1251ToUtf8(Text), "UTF-8");
}

TXmlNode TXmlDocument::DocumentElement() const { return TXmlNode(xmlDocGetRootElement(doc_)); }

TXmlNode TXmlDocument::CreateDocumentElement(std::string_view Name) {
  xmlNodePtr node = xmlNewDocNode(doc_, nullptr, X(Utf8(Name)), nullptr);
  if (node == nullptr) throw std::bad_alloc();
  // libxml2 unlinks the previous root and returns it to the caller, who must free it; handles into
  // that old tree become invalid.
  xmlNodePtr old = xmlDocSetRootElement(doc_, node);
  if (old != nullptr) xmlFreeNode(old);
  return TXmlNode(node);
}

std::string TXmlDocument::Save() const {
  xmlChar* mem = nullptr;
  int size = 0;
  const char* encoding = doc_->encoding != nullptr ? reinterpret_cast<const char*>(doc_->encoding)
                                                   : "utf-8";
  xmlDocDumpFormatMemoryEnc(doc_, &mem, &size, encoding, 0);
  if (mem == nullptr) throw EConvertError(Format("Не удалось сохранить XML в кодировке %s", encoding));
  // Copied by size, not up to a terminator, because an encoding such as UTF-16 puts zero bytes
  // inside the output.
  std::string out(reinterpret_cast<const char*>(mem), static_cast<size_t>(size));
  xmlFree(mem);
  return out;
}
