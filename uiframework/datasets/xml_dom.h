// The XML DOM of the framework: a small wrapper over libxml2 that the
// serialized-object XML (object_xml.h) and its users share.
//
// Text crosses the code page here: names, attribute values and text are code
// page 1251 in memory and UTF-8 inside the document; text that 1251 cannot
// hold raises EConvertError naming the place (platform/os/codepage.h).
//
// Parsing is for outside bytes: no network, no DTD (a document with a
// DOCTYPE is refused), no entity beyond XML's own five and character
// references, nesting at most kMaxXmlDepth elements; blank text between
// elements is not kept. A document that does not parse raises
// EDOMParseError with the parser's message and line.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/exceptions/exceptions.h"

struct _xmlDoc;
struct _xmlNode;

class EDOMParseError : public ESException {
  KALO_EXCEPTION(EDOMParseError, ESException)
 public:
  using ESException::ESException;
};

inline constexpr int kMaxXmlDepth = 256;

inline constexpr char _SXmlParseError[] = "Ошибка разбора XML: %s (строка %d)";
inline constexpr char _SXmlDoctype[] = "Ошибка разбора XML: объявление DOCTYPE не допускается";

class TXmlDocument;

// A node of a document: a handle, valid while its document lives and the
// node is part of it. A null handle answers false to every question.
class TXmlNode {
 public:
  TXmlNode() = default;
  explicit TXmlNode(_xmlNode* node) : node_(node) {}

  bool IsNull() const { return node_ == nullptr; }
  bool IsElement() const;
  // A text or character-data node.
  bool IsText() const;
  // An element's name; a text node's "#text".
  std::string Name() const;
  // The text of a text node; of an element, the text of all its descendants.
  std::string Text() const;

  TXmlNode Parent() const;
  TXmlNode FirstChild() const;
  TXmlNode NextSibling() const;
  // The first child element called Name (null: none).
  TXmlNode ChildElement(std::string_view Name) const;

  // New nodes of this element's document, appended as the last child.
  TXmlNode AppendElement(std::string_view Name);
  TXmlNode AppendText(std::string_view Text);
  // A new text node placed before this node.
  TXmlNode InsertTextBefore(std::string_view Text);
  // Unlinks the node and frees it with its subtree; the handle is null after.
  void Remove();

  bool HasAttribute(std::string_view Name) const;
  // The attribute's text as the parser gave it (XML's escapes resolved);
  // empty when absent.
  std::string Attribute(std::string_view Name) const;
  // Sets the attribute's text; the serializer escapes it.
  void SetAttribute(std::string_view Name, std::string_view Value);

  _xmlNode* Raw() const { return node_; }
  bool operator==(const TXmlNode& Other) const = default;

 private:
  _xmlNode* node_ = nullptr;
};

// An XML document; owns its nodes.
class TXmlDocument {
 public:
  // An empty document whose declaration names Encoding ("utf-8" when empty).
  explicit TXmlDocument(std::string_view Encoding = "utf-8");
  ~TXmlDocument();
  TXmlDocument(const TXmlDocument&) = delete;
  TXmlDocument& operator=(const TXmlDocument&) = delete;

  // Parses a stored document: its encoding comes from its declaration
  // (UTF-8 without one).
  static std::unique_ptr<TXmlDocument> Parse(std::string_view Bytes);
  // Parses a document held as code page 1251 text in memory; a declaration
  // in the text is ignored.
  static std::unique_ptr<TXmlDocument> ParseText(std::string_view Text);

  TXmlNode DocumentElement() const;
  // Makes a new element the document element (replacing the old one).
  TXmlNode CreateDocumentElement(std::string_view Name);
  // The document with its declaration, in the declared encoding.
  std::string Save() const;

 private:
  explicit TXmlDocument(_xmlDoc* doc);
  static std::unique_ptr<TXmlDocument> ParseBytes(std::string_view Bytes, const char* Encoding);
  _xmlDoc* doc_;
};
