// Serialized-object XML: the class library's binary component stream
// ("TPF0", platform/classes/component_format.h) as XML and back, and the
// small DOM helpers that its users share. Desktops, saved requests, designer
// documents and request texts (request_text.h) are kept in this form; their
// owners wrap it in elements of their own.
//
// One element per object, one child element per property:
//
//   <Container is="serialized object" name="" class="tRootReqFactory">
//     <property name="wFlags" type="set" value="[rqfGroup, rqfVer20]"/>
//     <property name="Table" type="string" value="REGISTRY"/>
//     <object name="ReqList" class="tSComponent" type="inline" order="0">
//       ...
//     </object>
//   </Container>
//
// The root object goes onto the caller's element, which gets `is` first;
// other objects are elements "object". Object attributes, in order: `name`,
// `class`, `type` ("inherited" or "inline", from the prefix flags), `order`
// (the child position). A "property" has `name`, `type` (the type name of
// kValueTypeNames) and, for simple kinds, `value`:
//   integers        decimal text
//   float, single,  the number, 15 significant digits, '.' as the separator
//   currency
//   string,         the text (one NUL at the end of the stored text dropped)
//   longstring,
//   widestring      (absent when empty)
//   identifier      the identifier; boolean "False"/"True"; nil "nil";
//                   null "Null"
//   set             "[a, b]", "[]" for the empty set
//   date            "dd.mm.yyyy h:nn:ss" (one fixed form; the reader also
//                   takes the older form that repeats the time, and ignores
//                   what follows the first time)
//   binary          no value; one text child, two upper-case hex digits a byte
//   list            no value; children "item", each with its own type/value
//   collection      no value; children "item", each holding "property"s
// Every attribute value is escaped twice: first the program's entities
// (EncodeXMLString: &lt; &gt; &quot; &apos; &amp; &cr; &lf;), then XML's own
// escaping by the serializer. Numbers and dates never depend on the locale.
//
// The reader writes integers in the smallest width that holds them (the
// declared width is not kept), UTF-8 strings come back as wide strings,
// strings up to 255 characters as short strings, and properties always
// precede child objects. It accepts only the classes of the document kind's
// allow-list and bounds nesting by kMaxStreamNesting.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "core/exceptions/exceptions.h"
#include "platform/classes/stream.h"
#include "uiframework/datasets/xml_dom.h"

class EObjectXML : public ESException {
  KALO_EXCEPTION(EObjectXML, ESException)
 public:
  using ESException::ESException;
};

inline constexpr char _SInvalidObjectNode[] = "Неверный узел для преобразования в объект.";
inline constexpr char _SClassNotAllowed[] =
    "Класс \"%s\" не допускается в документе этого вида.";
inline constexpr char _SInvalidXmlValue[] = "Неверное значение \"%s\" свойства \"%s\" (тип %s).";
inline constexpr char _SObjectXMLTooDeep[] = "Слишком глубокая вложенность объектов XML.";
inline constexpr char _SUnnamedXmlProperty[] = "Свойство без имени в XML объекта.";
inline constexpr char _SNullXmlListItem[] = "Значение Null в списке XML объекта.";

// The classes that one kind of document may create (names compared exactly).
using TObjectXMLClasses = std::set<std::string, std::less<>>;

// Reads one binary component stream from Stream's position and writes it
// onto Element. Damaged input raises EReadError; a wide string that 1251
// cannot hold raises the stream reader's conversion error.
void ObjectBinaryToXML(TStream& Stream, TXmlNode Element);
void ObjectBinaryToXML(const std::string& Data, TXmlNode Element);

// Writes the binary component stream of the serialized-object XML rooted at
// Element into Stream. Raises EObjectXML for a root without
// is="serialized object" (nothing is written after the signature then), for
// a class outside Allowed, for nesting beyond kMaxStreamNesting, for a
// property without a name and a Null list item (either would end a list
// in the stream), and
// EConvertError for a value that does not parse as its type.
void ObjectXMLToBinary(TXmlNode Element, const TObjectXMLClasses& Allowed, TStream& Stream);
std::string ObjectXMLToBinary(TXmlNode Element, const TObjectXMLClasses& Allowed);

// A new document whose declaration names Encoding ("utf-8" when empty) and,
// when RootName is not empty, its root element. Only one DOM vendor exists:
// VendorName is accepted and ignored.
std::unique_ptr<TXmlDocument> CreateDocument(std::string_view VendorName = "",
                                             std::string_view Encoding = "utf-8",
                                             std::string_view RootName = "");
TXmlNode CreateNode(TXmlNode Parent, std::string_view Name);
TXmlNode CreateTextNode(TXmlNode Parent, std::string_view Text);
// Sets Name to Value after the program's entity encoding.
void SetAttribute(TXmlNode Node, std::string_view Name, std::string_view Value);
// The value of Name after the program's entity decoding; Default when absent.
std::string GetAttribute(TXmlNode Node, std::string_view Name, std::string_view Default = "");

// The program's entities: '<' '>' '"' '\'' '&' CR LF become "&lt;" "&gt;" "&quot;"
// "&apos;" "&amp;" "&cr;" "&lf;", every other byte below 32 but tab "&#N;".
std::string EncodeXMLString(std::string_view Text);
// The reverse, left to right: one of the seven names or "&#" with one to
// three decimal digits (the code modulo 256) and ";" becomes its character;
// any other '&' stays.
std::string DecodeXMLString(std::string_view Text);

// Lays Node's subtree out in lines (CR LF, Step blanks a level); nodes that
// hold text are left as they are.
void Indent(TXmlNode Node, int Step);
// The document's text with CR LF after every line, the declaration's too,
// as stored files of the program have it (after Indent).
std::string SaveWithCrLf(const TXmlDocument& Doc);
// Removes every text node of the subtree that is blank after trimming.
void Normalize(TXmlNode Node);
