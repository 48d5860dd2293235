/*
 * Turns a binary component stream into XML elements and back. BinaryToXml pulls values from a
 * TReader and appends nodes as it reads; XmlToBinary walks the finished elements and pushes values
 * through a TWriter. Both recurse from object to property to value, and count their depth against
 * the same limit. Attributes pass through SetAttribute and GetAttribute, so the program's entity
 * encoding is applied and undone in one place. The remaining functions lay out, clean and save the
 * document text.
 */
#include "uiframework/datasets/object_xml.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/classes/class_errors.h"
#include "platform/classes/filer.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"
#include "platform/rtl/hex_digit.h"
#include "platform/rtl/number_text.h"
#include "platform/rtl/text_compare.h"

using enum TValueType;

namespace {

// Indexed by the numeric value of TValueType, so the entries must stay in the enum's order.
// "boolean" and "widestring" each stand for two stream types, which the XML therefore cannot tell
// apart.
constexpr const char* kValueTypeNames[] = {
    "null",   "list",   "shortint", "smallint",   "longint", "float",      "string",
    "identifier", "boolean", "boolean", "binary", "set",   "longstring", "nil",
    "collection", "single", "currency", "date",   "widestring", "int64", "widestring"};
// Catches a changed number of value types, but not a changed order.
static_assert(std::size(kValueTypeNames) == kLastValueType + 1);

// Put on the root element by BinaryToXml and demanded there by XmlToBinary::Run; the two
// directions must agree on it.
constexpr char kSerializedObject[] = "serialized object";
constexpr char kDatePattern[] = "dd.mm.yyyy h:nn:ss";

// EncodeXMLString looks entries up by ch, DecodeXMLString by name, so both have to be unique in
// the table.
struct Entity {
  char ch;
  const char* name;
};
// The program's entities, in the order of their table.
constexpr Entity kEntities[] = {{'<', "lt"},  {'>', "gt"},  {'"', "quot"}, {'\'', "apos"},
                                {'&', "amp"}, {'\r', "cr"}, {'\n', "lf"}};

// --- binary to XML ---

class BinaryToXml {
 public:
  explicit BinaryToXml(TStream& input) : reader_(MakeOwned<TReader>(&input)) {}

  // The signature stands once, ahead of the root; nested objects start directly with their prefix.
  void Run(TXmlNode element) {
    reader_->ReadSignature();
    ConvertObject(element, true);
  }

 private:
  // Objects, lists and collections share one counter, so a list inside an object inside a list
  // counts as three levels. A throw leaves the count raised, which does not matter because a
  // converter serves a single Run.
  void Enter() {
    if (++depth_ > kMaxStreamNesting) throw EReadError(_SInvalidStreamFormat);
  }

  void ConvertObject(TXmlNode element, bool root) {
    Enter();
    TReader& r = *reader_;
    TFilerFlags flags;
    int position;
    // The prefix comes before the class name, and the class name before the object name. position
    // is used only when ffChildPos is set.
    r.ReadPrefix(flags, position);
    std::string className = r.ReadStr();
    std::string name = r.ReadStr();
    if (root) SetAttribute(element, "is", kSerializedObject);
    SetAttribute(element, "name", name);
    SetAttribute(element, "class", className);
    // There is one `type` attribute for both flags: ffInherited wins if a stream sets the two
    // together.
    if ((flags & ffInherited) != 0) {
      SetAttribute(element, "type", "inherited");
    } else if ((flags & ffInline) != 0) {
      SetAttribute(element, "type", "inline");
    }
    if ((flags & ffChildPos) != 0) SetAttribute(element, "order", std::to_string(position));
    while (!r.EndOfList()) ConvertProperty(element);
    // Two lists follow the names, each with its own end mark. This one closes the properties;
    // whatever comes before the next one is a child object.
    r.ReadListEnd();
    while (!r.EndOfList()) ConvertObject(CreateNode(element, "object"), false);
    r.ReadListEnd();
    --depth_;
  }

  void ConvertProperty(TXmlNode parent) {
    TXmlNode property = CreateNode(parent, "property");
    SetAttribute(property, "name", reader_->ReadStr());
    ConvertValue(property);
  }

  // Removes a single NUL: a text ending in two keeps one, which SetAttribute then stores as
  // "&#0;".
  static std::string DropFinalNul(std::string s) {
    if (!s.empty() && s.back() == '\0') s.pop_back();
    return s;
  }

  void ConvertValue(TXmlNode node) {
    TReader& r = *reader_;
    // NextValue only looks ahead. The typed Read calls below consume the type themselves, while
    // the branches that read raw content or a list call ReadValue first to step over it.
    TValueType type = r.NextValue();
    SetAttribute(node, "type", kValueTypeNames[static_cast<uint8_t>(type)]);
    switch (type) {
      case vaList:
        Enter();
        r.ReadValue();
        while (!r.EndOfList()) ConvertValue(CreateNode(node, "item"));
        r.ReadListEnd();
        --depth_;
        return;
      // One 64-bit read serves every width; the width itself survives only in the `type`
      // attribute.
      case vaInt8:
      case vaInt16:
      case vaInt32:
      case vaInt64:
        SetAttribute(node, "value", std::to_string(r.ReadInt64()));
        return;
      case vaExtended:
      case vaSingle:
        SetAttribute(node, "value", FloatToStr(r.ReadFloat()));
        return;
      // Currency is a 64-bit integer counting ten-thousandths: a stored 123456 becomes 12.3456.
      case vaCurrency: {
        char b[8];
        r.ReadValue();
        r.Read(b, 8);
        auto amount = static_cast<int64_t>(DecodeFixed64(b));
        SetAttribute(node, "value", FloatToStr(static_cast<double>(amount) / 10000.0));
        return;
      }
      case vaDate:
        SetAttribute(node, "value", FormatDateTime(kDatePattern, r.ReadFloat()));
        return;
      case vaString:
      case vaLString:
        SetAttribute(node, "value", DropFinalNul(r.ReadString()));
        return;
      case vaWString:
      case vaUTF8String: {
        std::string text = r.ReadString();
        // Leaving the attribute out loses nothing, since GetAttribute returns an empty text for an
        // absent one.
        if (!text.empty()) SetAttribute(node, "value", text);
        return;
      }
      case vaIdent:
      case vaFalse:
      case vaTrue:
      case vaNil:
      case vaNull:
        SetAttribute(node, "value", r.ReadIdent());
        return;
      case vaBinary: {
        std::string bytes = r.ReadBinary();
        std::string hex;
        hex.reserve(bytes.size() * 2);
        static constexpr char kDigits[] = "0123456789ABCDEF";
        // The casts matter where char is signed: a byte such as 0xAF would otherwise give a
        // negative index. It yields digits 10 and 15, "AF".
        for (char c : bytes) {
          hex += kDigits[static_cast<uint8_t>(c) >> 4];
          hex += kDigits[static_cast<uint8_t>(c) & 15];
        }
        CreateTextNode(node, hex);
        return;
      }
      case vaSet: {
        r.ReadValue();
        std::string text = "[";
        bool first = true;
        // The set's names run up to an empty string, so "a", "b", "" becomes "[a, b]".
        for (std::string s = r.ReadStr(); !s.empty(); s = r.ReadStr()) {
          if (!first) text += ", ";
          text += s;
          first = false;
        }
        SetAttribute(node, "value", text + "]");
        return;
      }
      case vaCollection:
        Enter();
        r.ReadValue();
        while (!r.EndOfList()) {
          TXmlNode item = CreateNode(node, "item");
          // The class library's optional item index has no place in this
          // form: items are numbered by their order.
          TValueType next = r.NextValue();
          // An index, when present, must be read away here, or ReadListBegin would meet a number
          // instead of the start of the item's property list.
          if (next == vaInt8 || next == vaInt16 || next == vaInt32) r.ReadInteger();
          r.ReadListBegin();
          while (!r.EndOfList()) ConvertProperty(item);
          r.ReadListEnd();
        }
        r.ReadListEnd();
        --depth_;
        return;
    }
  }

  Owned<TReader> reader_;
  int depth_ = 0;
};

// --- XML to binary ---

class XmlToBinary {
 public:
  // The allow-list is held by reference and must outlive the converter.
  XmlToBinary(TStream& output, const TObjectXMLClasses& allowed)
      : writer_(MakeOwned<TWriter>(&output)), allowed_(allowed) {}

  // The flush hands over what the writer still buffers; callers that look at the stream right
  // after Run depend on it.
  void Run(TXmlNode element) {
    writer_->WriteSignature();
    if (GetAttribute(element, "is") != kSerializedObject) throw EObjectXML(_SInvalidObjectNode);
    WriteObject(element);
    writer_->FlushBuffer();
  }

 private:
  void Enter() {
    if (++depth_ > kMaxStreamNesting) throw EObjectXML(_SObjectXMLTooDeep);
  }

  // Properties are written before child objects whatever their order in the
  // element, so that the stream always describes the tree the XML shows.
  void WriteObject(TXmlNode element) {
    Enter();
    TWriter& w = *writer_;
    std::string className = GetAttribute(element, "class");
    // Checked for each object, nested ones included, before any of its bytes are written.
    if (!allowed_.contains(className)) {
      throw EObjectXML(Format(_SClassNotAllowed, className.c_str()));
    }
    std::string type = GetAttribute(element, "type");
    // The default -1 stands for "no order": any negative number leaves ffChildPos unset, whereas
    // order="0" sets it.
    int64_t order = StrToInt64(GetAttribute(element, "order", "-1"));
    // WritePrefix takes an int, so 2147483648 has to be refused here instead of changing its value
    // in the cast.
    if (order > INT32_MAX) RaiseBadNumberText(GetAttribute(element, "order"), "целым числом");
    TFilerFlags flags = 0;
    if (type == "inherited") flags |= ffInherited;
    if (type == "inline") flags |= ffInline;
    if (order >= 0) flags |= ffChildPos;
    w.WritePrefix(flags, static_cast<int>(order));
    w.WriteStr(className);
    w.WriteStr(GetAttribute(element, "name"));
    // Any element not named "object" counts as a property. Text nodes are skipped, so indentation
    // between elements has no effect.
    for (TXmlNode child = element.FirstChild(); !child.IsNull(); child = child.NextSibling()) {
      if (child.IsElement() && child.Name() != "object") WriteProperty(child);
    }
    w.WriteListEnd();
    for (TXmlNode child = element.FirstChild(); !child.IsNull(); child = child.NextSibling()) {
      if (child.IsElement() && child.Name() == "object") WriteObject(child);
    }
    w.WriteListEnd();
    --depth_;
  }

  // An empty name or a null list item would read as the end of a list.
  void WriteProperty(TXmlNode property) {
    std::string name = GetAttribute(property, "name");
    if (name.empty()) throw EObjectXML(_SUnnamedXmlProperty);
    writer_->WriteStr(name);
    WriteValue(property, false);
  }

  // A failing value may sit in an "item" several levels down, so the climb finds the enclosing
  // property, whose name the message reports.
  [[noreturn]] static void BadValue(TXmlNode node, const std::string& type) {
    TXmlNode owner = node;
    while (!owner.IsNull() && owner.Name() != "property") owner = owner.Parent();
    throw EConvertError(Format(_SInvalidXmlValue, GetAttribute(node, "value").c_str(),
                               GetAttribute(owner, "name").c_str(), type.c_str()));
  }

  static double ParseFloat(TXmlNode node, const std::string& type) {
    double value;
    if (!TryStrToFloat(GetAttribute(node, "value"), value)) BadValue(node, type);
    return value;
  }

  // The date and the first time; the older form repeats the time, and
  // whatever follows the first time is ignored.
  static TDateTime ParseDate(TXmlNode node) {
    // For "01.02.2020 10:30:00 10:30:00" the date is the text from 0 to 10 and the time that from
    // 11 to 19; the rest is never looked at.
    std::string text = GetAttribute(node, "value");
    size_t at = text.find_first_not_of(' ');
    size_t end = text.find(' ', at);
    TDateTime date = 0, time = 0;
    // A blank text leaves `at` at npos; this must be tested before substr, which throws for such a
    // start. When `end` is npos, substr clamps the huge count to the end of the text.
    if (at == std::string::npos || !TryStrToDate(text.substr(at, end - at), date)) {
      BadValue(node, "date");
    }
    at = end == std::string::npos ? end : text.find_first_not_of(' ', end);
    if (at != std::string::npos) {
      end = text.find(' ', at);
      if (!TryStrToTime(text.substr(at, end - at), time)) BadValue(node, "date");
    }
    // In a TDateTime the fraction counts away from zero even before day 0: day -2 at 06:00 is
    // -2.25, so the time is subtracted.
    return date >= 0 ? date + time : date - time;
  }

  // The brackets, comma and blank that BinaryToXml writes around set names are all separators;
  // letters, digits and '_' are not.
  static bool IsSetSeparator(char c) {
    static constexpr char kSeparators[] = "\t !\"$'()*,-./:;?@[\\]^{|}\xFF";
    return c != '\0' && std::memchr(kSeparators, c, sizeof kSeparators - 1) != nullptr;
  }

  void WriteValue(TXmlNode node, bool listItem) {
    TWriter& w = *writer_;
    std::string type = GetAttribute(node, "type");
    // The three narrower names share one 32-bit limit; WriteInteger gets only the number, not the
    // declared type.
    if (type == "shortint" || type == "smallint" || type == "longint" || type == "int64") {
      int64_t value;
      if (!TryStrToInt64(GetAttribute(node, "value"), value) ||
          (type != "int64" && (value < INT32_MIN || value > INT32_MAX))) {
        BadValue(node, type);
      }
      w.WriteInteger(value);
    } else if (type == "float") {
      w.WriteFloat(ParseFloat(node, type));
    } else if (type == "single") {
      const double value = ParseFloat(node, type);
      // Beyond a float's range the cast is undefined.
      if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max())
        BadValue(node, type);
      w.WriteSingle(static_cast<float>(value));
    } else if (type == "currency") {
      // Rounding absorbs binary fractions, so that 12.3456 gives exactly 123456. The negated
      // comparison also rejects NaN, and the bound keeps the cast within 64 bits.
      double amount = std::round(ParseFloat(node, type) * 10000.0);
      if (!(std::fabs(amount) < 9.2e18)) BadValue(node, type);
      w.WriteCurrency(static_cast<int64_t>(amount));
    } else if (type == "date") {
      w.WriteDate(ParseDate(node));
    } else if (type == "string" || type == "longstring") {
      w.WriteString(GetAttribute(node, "value"));
    } else if (type == "widestring") {
      std::string text = GetAttribute(node, "value");
      if (text.empty()) {
        w.WriteString(text);
      } else {
        w.WriteWideString(os::Cp1251ToUtf16(text));
      }
    } else if (type == "binary") {
      // Only the first child is read. Decoding ends at the first pair that is not hexadecimal,
      // keeping the bytes before it, and an odd last digit is ignored.
      std::string hex = TrimmedText(node.FirstChild().Text());
      std::string bytes;
      bytes.reserve(hex.size() / 2);
      for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0) break;
        bytes.push_back(static_cast<char>(high * 16 + low));
      }
      w.WriteBinary(bytes);
    } else if (type == "set") {
      w.WriteValue(vaSet);
      std::string text = GetAttribute(node, "value");
      for (size_t i = 0; i < text.size();) {
        if (IsSetSeparator(text[i])) {
          ++i;
          continue;
        }
        size_t start = i;
        while (i < text.size() && !IsSetSeparator(text[i])) ++i;
        w.WriteStr(text.substr(start, i - start));
      }
      // The empty string is the end mark of the set, and is needed for "[]" too.
      w.WriteStr(std::string());
    } else if (type == "list") {
      Enter();
      w.WriteListBegin();
      for (TXmlNode item = node.FirstChild(); !item.IsNull(); item = item.NextSibling()) {
        if (item.IsElement()) WriteValue(item, true);
      }
      w.WriteListEnd();
      --depth_;
    } else if (type == "collection") {
      Enter();
      w.WriteValue(vaCollection);
      for (TXmlNode item = node.FirstChild(); !item.IsNull(); item = item.NextSibling()) {
        if (!item.IsElement()) continue;
        // Each item is a property list of its own without an index; the list end after the loop
        // closes the collection itself.
        w.WriteListBegin();
        for (TXmlNode p = item.FirstChild(); !p.IsNull(); p = p.NextSibling()) {
          if (p.IsElement()) WriteProperty(p);
        }
        w.WriteListEnd();
      }
      w.WriteListEnd();
      --depth_;
    } else {
      // "boolean", "identifier", "nil", "null" and any other name.
      std::string value = GetAttribute(node, "value");
      // Refused only for list items; as a property's own value Null is written normally.
      if (listItem && SameText(value, "Null")) throw EObjectXML(_SNullXmlListItem);
      w.WriteIdent(value);
    }
  }

  Owned<TWriter> writer_;
  const TObjectXMLClasses& allowed_;
  int depth_ = 0;
};

}  // namespace

void ObjectBinaryToXML(TStream& Stream, TXmlNode Element) { BinaryToXml(Stream).Run(Element); }

void ObjectBinaryToXML(const std::string& Data, TXmlNode Element) {
  auto stream = MakeOwned<TMemoryStream>();
  stream->WriteBuffer(Data.data(), static_cast<int32_t>(Data.size()));
  // Writing leaves the position at the end, while the conversion reads from the current position.
  stream->SetPosition(0);
  ObjectBinaryToXML(*stream, Element);
}

void ObjectXMLToBinary(TXmlNode Element, const TObjectXMLClasses& Allowed, TStream& Stream) {
  XmlToBinary(Stream, Allowed).Run(Element);
}

std::string ObjectXMLToBinary(TXmlNode Element, const TObjectXMLClasses& Allowed) {
  auto stream = MakeOwned<TMemoryStream>();
  ObjectXMLToBinary(Element, Allowed, *stream);
  return std::string(stream->Memory(), static_cast<size_t>(stream->Size()));
}

std::unique_ptr<TXmlDocument> CreateDocument(std::string_view, std::string_view Encoding,
                                             std::string_view RootName) {
  auto doc = std::make_unique<TXmlDocument>(Encoding);
  if (!RootName.empty()) doc->CreateDocumentElement(RootName);
  return doc;
}

TXmlNode CreateNode(TXmlNode Parent, std::string_view Name) { return Parent.AppendElement(Name); }

TXmlNode CreateTextNode(TXmlNode Parent, std::string_view Text) { return Parent.AppendText(Text); }

// The serializer escapes the result again: a<b is held in the DOM as a&lt;b and saved as
// a&amp;lt;b.
void SetAttribute(TXmlNode Node, std::string_view Name, std::string_view Value) {
  Node.SetAttribute(Name, EncodeXMLString(Value));
}

// Default is only for an absent attribute and is returned undecoded; one that is present but empty
// gives an empty text.
std::string GetAttribute(TXmlNode Node, std::string_view Name, std::string_view Default) {
  if (!Node.HasAttribute(Name)) return std::string(Default);
  return DecodeXMLString(Node.Attribute(Name));
}

std::string EncodeXMLString(std::string_view Text) {
  std::string out;
  out.reserve(Text.size());
  for (char c : Text) {
    const Entity* entity = nullptr;
    for (const Entity& e : kEntities) {
      if (e.ch == c) entity = &e;
    }
    // With a signed char, bytes from 0x80 up would compare below 0x20 and be turned into numeric
    // entities.
    const auto byte = static_cast<unsigned char>(c);
    if (entity == nullptr && byte < 0x20 && c != '\t') {
      // XML cannot hold these bytes, not even as a character reference:
      // the program's numeric entity carries them (DecodeXMLString).
      out += "&#" + std::to_string(byte) + ';';
    } else if (entity == nullptr) {
      out += c;
    } else {
      out += '&';
      out += entity->name;
      out += ';';
    }
  }
  return out;
}

// Decoded output is never scanned again: "&amp;lt;" gives "&lt;", not '<'.
std::string DecodeXMLString(std::string_view Text) {
  std::string out;
  out.reserve(Text.size());
  for (size_t i = 0; i < Text.size();) {
    if (Text[i] != '&') {
      out += Text[i++];
      continue;
    }
    std::string_view rest = Text.substr(i + 1);
    bool decoded = false;
    for (const Entity& e : kEntities) {
      size_t n = std::strlen(e.name);
      // The size test ensures that rest[n] exists; n + 2 below covers the name with its '&' and
      // ';'.
      if (rest.size() > n && rest.substr(0, n) == e.name && rest[n] == ';') {
        out += e.ch;
        i += n + 2;
        decoded = true;
        break;
      }
    }
    if (!decoded && !rest.empty() && rest[0] == '#') {
      size_t digits = 0;
      int code = 0;
      // Offsets are one ahead because rest[0] is '#'. For "&#13;" two digits give code 13 and i
      // moves on by 5; "&#300;" gives 300 % 256 = 44.
      while (digits < 3 && digits + 1 < rest.size() && rest[digits + 1] >= '0' &&
             rest[digits + 1] <= '9') {
        code = code * 10 + (rest[digits + 1] - '0');
        ++digits;
      }
      if (digits > 0 && digits + 1 < rest.size() && rest[digits + 1] == ';') {
        out += static_cast<char>(code % 256);
        i += digits + 3;
        decoded = true;
      }
    }
    if (!decoded) out += Text[i++];
  }
  return out;
}

namespace {

// The search for text must finish before anything is inserted, because the indentation itself
// consists of text nodes. For the same reason a second pass changes nothing until Normalize has
// removed the blanks.
void IndentWith(TXmlNode node, const std::string& prefix, int step) {
  if (node.FirstChild().IsNull()) return;
  for (TXmlNode child = node.FirstChild(); !child.IsNull(); child = child.NextSibling()) {
    if (child.IsText()) return;
  }
  std::string inner = prefix + std::string(static_cast<size_t>(step), ' ');
  for (TXmlNode child = node.FirstChild(); !child.IsNull(); child = child.NextSibling()) {
    child.InsertTextBefore(inner);
    IndentWith(child, inner, step);
  }
  // Puts the closing tag on its own line, in the column of the opening one.
  node.AppendText(prefix);
}

}  // namespace

void Indent(TXmlNode Node, int Step) { IndentWith(Node, "\r\n", Step); }

void Normalize(TXmlNode Node) {
  for (TXmlNode child = Node.FirstChild(); !child.IsNull();) {
    // Fetched first, since a removed child no longer leads to its siblings.
    TXmlNode next = child.NextSibling();
    if (child.IsText()) {
      if (TrimmedText(child.Text()).empty()) child.Remove();
    } else {
      Normalize(child);
    }
    child = next;
  }
}

// The serializer ends the declaration
// and the document with a bare LF and writes the CR of the indentation as a
// character reference; values never hold a raw CR (the object XML encodes
// it as "&cr;" first), so each "&#13;" before an LF is indentation.
std::string SaveWithCrLf(const TXmlDocument& Doc) {
  const std::string text = Doc.Save();
  constexpr std::string_view kCrRef = "&#13;";
  std::string out;
  out.reserve(text.size() + 16);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, kCrRef.size(), kCrRef) == 0 && i + kCrRef.size() < text.size() &&
        text[i + kCrRef.size()] == '\n') {
      // Moves to the last character of the reference; the loop's increment then reaches the LF,
      // which gets its CR below. Both "&#13;" with LF and a bare LF thus end as one CR LF.
      i += kCrRef.size() - 1;
      continue;
    }
    if (text[i] == '\n') out += '\r';
    out += text[i];
  }
  return out;
}
