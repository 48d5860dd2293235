// Request texts: the builders against golden texts, and values and names
// that reach the parsed request exactly as they were given.
#include "uiframework/datasets/request_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "uiframework/datasets/object_xml.h"

namespace {

// Class names handed to ObjectXMLToBinary with each request that is streamed; they cover the
// classes named in the golden texts below.
const TObjectXMLClasses kFactories = {"tRootReqFactory", "tLimitReqFactory", "tLogicReqFactory",
                                      "tReqLimitFactory", "tLimitFactory_1v", "tSComponent",
                                      "tTransfInfo",      "tFieldInfo",       "TOraReqOptions"};

// The element children of `node` named `name`, in order.
std::vector<TXmlNode> Children(TXmlNode node, const std::string& name) {
  std::vector<TXmlNode> out;
  for (TXmlNode c = node.FirstChild(); !c.IsNull(); c = c.NextSibling()) {
    // Only direct children count. The request texts are indented with line breaks, so text nodes
    // may lie between the elements and have to be passed over.
    if (c.IsElement() && c.Name() == name) out.push_back(c);
  }
  return out;
}

TXmlNode PropertyNamed(TXmlNode object, const std::string& name) {
  for (TXmlNode p : Children(object, "property")) {
    if (GetAttribute(p, "name") == name) return p;
  }
  // A null node stands for a missing property, which lets a test assert that a property is absent,
  // as is done for FldName with a list of fields.
  return TXmlNode();
}

TEST(RequestText, LimitTextGolden) {
  // The golden text fixes every byte, including the CRLF line ends, the two-space indent and the
  // order of the properties. An integer value is written as indLongInt with size 4, even when it
  // is as small as 5.
  EXPECT_EQ(GetSelectStr("Фамилия", slEqual, 5),
            "<object name=\"\" class=\"tLimitReqFactory\">\r\n"
            "  <property name=\"wFlags\" type=\"set\" value=\"[rqfVer20]\"/>\r\n"
            "  <property name=\"FldName\" type=\"widestring\" value=\"Фамилия\"/>\r\n"
            "  <property name=\"LimitOp\" type=\"identifier\" value=\"slEqual\"/>\r\n"
            "  <object name=\"LoLimit\" class=\"tLimitFactory_1v\">\r\n"
            "    <property name=\"wFlags\" type=\"set\" value=\"[]\"/>\r\n"
            "    <property name=\"fType\" type=\"identifier\" value=\"indLongInt\"/>\r\n"
            "    <property name=\"fSpec\" type=\"shortint\" value=\"4\"/>\r\n"
            "    <property name=\"wSize\" type=\"shortint\" value=\"4\"/>\r\n"
            "    <property name=\"Data\" type=\"longint\" value=\"5\"/>\r\n"
            "  </object>\r\n"
            "</object>\r\n");
  // A parameter adds exactly one line, right before Data.
  std::string param = GetSelectStr("Фамилия", slEqual, 5, "", limParameter);
  // The expected text is built from the plain one: cut it right before the Data line, insert the
  // extra line and append the rest. Comparing whole strings proves that nothing else changes
  // between a value and a parameter.
  std::string value = GetSelectStr("Фамилия", slEqual, 5);
  std::string line = "    <property name=\"ValueIsParam\" type=\"boolean\" value=\"True\"/>\r\n";
  size_t at = value.find("    <property name=\"Data\"");
  EXPECT_EQ(param, value.substr(0, at) + line + value.substr(at));

  // The two bounds are laid out differently: LoLimit spreads over indented lines, while HiLimit
  // stands on a single line with one space between its parts and carries the lfHigh flag. Only the
  // high bound is passed as a parameter here, so ValueIsParam must appear in that block alone.
  EXPECT_EQ(GetSelectStr("N", slBetween, 1, 256, "", limValue, limParameter),
            "<object name=\"\" class=\"tLimitReqFactory\">\r\n"
            "  <property name=\"wFlags\" type=\"set\" value=\"[rqfVer20]\"/>\r\n"
            "  <property name=\"FldName\" type=\"widestring\" value=\"N\"/>\r\n"
            "  <property name=\"LimitOp\" type=\"identifier\" value=\"slBetween\"/>\r\n"
            "  <object name=\"LoLimit\" class=\"tLimitFactory_1v\">\r\n"
            "    <property name=\"wFlags\" type=\"set\" value=\"[]\"/>\r\n"
            "    <property name=\"fType\" type=\"identifier\" value=\"indLongInt\"/>\r\n"
            "    <property name=\"fSpec\" type=\"shortint\" value=\"4\"/>\r\n"
            "    <property name=\"wSize\" type=\"shortint\" value=\"4\"/>\r\n"
            "    <property name=\"Data\" type=\"longint\" value=\"1\"/>\r\n"
            "  </object>\r\n"
            "  <object name=\"HiLimit\" class=\"tLimitFactory_1v\">"
            " <property name=\"wFlags\" type=\"set\" value=\"[lfHigh]\"/>"
            " <property name=\"fType\" type=\"identifier\" value=\"indLongInt\"/>"
            " <property name=\"fSpec\" type=\"shortint\" value=\"4\"/>"
            " <property name=\"wSize\" type=\"shortint\" value=\"4\"/>"
            " <property name=\"ValueIsParam\" type=\"boolean\" value=\"True\"/>"
            " <property name=\"Data\" type=\"longint\" value=\"256\"/> </object>\r\n"
            "</object>\r\n");
  // An operation given without field or value leaves out FldName and both limit blocks instead of
  // writing them empty.
  EXPECT_EQ(GetSelectStr(slExistProperty),
            "<object name=\"\" class=\"tLimitReqFactory\">\r\n"
            "  <property name=\"wFlags\" type=\"set\" value=\"[rqfVer20]\"/>\r\n"
            "  <property name=\"LimitOp\" type=\"identifier\" value=\"slExistProperty\"/>\r\n"
            "</object>\r\n");
}

// Pins the type name and the formatting chosen for each kind of value. The declared type can vary
// within one property: fSpec is a shortint for 255 but a longint for 16711690. A time range writes
// its low bound 60 as a shortint and its high bound 120 as a string.
TEST(RequestText, ValueKindsGolden) {
  struct Case {
    std::string text;
    const char* fragment;
  } cases[] = {
      {GetSelectStrByFloat("F", slEqual, 1.5L),
       "fSpec\" type=\"longint\" value=\"16711690\"/>\r\n"
       "    <property name=\"wSize\" type=\"shortint\" value=\"10\"/>\r\n"
       "    <property name=\"Data\" type=\"float\" value=\"1.500000000000000000\"/>"},
      {GetSelectStr("F", slEqual, true), "value=\"indBoolean\"/>\r\n"},
      {GetSelectStr("F", slEqual, true), "<property name=\"Data\" type=\"boolean\" value=\"True\"/>"},
      {GetSelectStrByLargeInt("F", slEqual, int64_t{1} << 40),
       "<property name=\"Data\" type=\"int64\" value=\"1099511627776\"/>"},
      {GetSelectStrByDate("F", slEqual, uint16_t{45000}),
       "<property name=\"Data\" type=\"string\" value=\"45000\"/>"},
      {GetSelectStrByTime("F", slBetween, 60, 120),
       "<property name=\"Data\" type=\"shortint\" value=\"60\"/>"},
      {GetSelectStrByTime("F", slBetween, 60, 120),
       "<property name=\"Data\" type=\"string\" value=\"120\"/> </object>"},
      {GetSelectStr("F", slEqual, "x"),
       "<property name=\"fSpec\" type=\"shortint\" value=\"255\"/>\r\n"
       "    <property name=\"wSize\" type=\"shortint\" value=\"256\"/>"},
  };
  // Each fragment is searched for anywhere in the text, so a case pins only the lines it quotes.
  // The full text is printed when the search fails.
  for (const Case& c : cases) EXPECT_NE(c.text.find(c.fragment), std::string::npos) << c.text;
}

TEST(RequestText, ValueFormsDispatchByDataType) {
  // The code has two parts, 001 and 002, and is written with size 2, while Data keeps the dotted
  // text with its leading zeros.
  tCodeValue code = StrToCodeValue("001.002");
  EXPECT_NE(GetSelectStr("C", slEqual, code)
                .find("value=\"indCode\"/>\r\n"
                      "    <property name=\"fSpec\" type=\"longint\" value=\"50462722\"/>\r\n"
                      "    <property name=\"wSize\" type=\"shortint\" value=\"2\"/>\r\n"
                      "    <property name=\"Data\" type=\"string\" value=\"001.002\"/>"),
            std::string::npos);
  // Each row sets the general form, which takes a data type and a Variant, against the typed
  // builder that must give the same text. Several types share one builder: memo is written like a
  // string, and word and byte like a plain integer, so indByte with 255 equals GetSelectStr with
  // 255.
  struct Case {
    DataType type;
    Variant value;
    std::string expected;
  } cases[] = {
      {indStr, Variant("a&b"), GetSelectStr("F", slEqual, "a&b")},
      {indMemo, Variant("x"), GetSelectStr("F", slEqual, "x")},
      {indBoolean, Variant(true), GetSelectStr("F", slEqual, true)},
      {indWord, Variant(7), GetSelectStr("F", slEqual, 7)},
      {indByte, Variant(255), GetSelectStr("F", slEqual, 255)},
      {indDouble, Variant(2.5), GetSelectStrByFloat("F", slEqual, 2.5L)},
      {indLargeInt, Variant(static_cast<long long>(1) << 40),
       GetSelectStrByLargeInt("F", slEqual, int64_t{1} << 40)},
      {indDate, Variant::FromDate(45000.5), GetSelectStrByDateTime("F", slEqual, 45000.5)},
      {indTime, Variant::FromDate(0.5), GetSelectStrByTimeOfDay("F", slEqual, 0.5)},
      {indCode, code.GetAsVariant(), GetSelectStr("F", slEqual, code)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetSelectStr("F", slEqual, c.type, c.value), c.expected) << int(c.type);
  }
  // These types have no text form and must be refused with this exact message rather than written
  // in some default way. ADD_FAILURE marks the case as failed if the call returns normally, and
  // the loop still goes on to the next type.
  for (DataType unsupported : {indSet, indBinary, indRecordId, indNone}) {
    try {
      GetSelectStr("F", slEqual, unsupported, Variant(1));
      ADD_FAILURE() << int(unsupported);
    } catch (const ESException& e) {
      EXPECT_EQ(e.Message(), _SFieldTypeNotSupported);
    }
  }
}

// Values and names reach the parsed request unchanged, whatever they hold.
TEST(RequestText, ValuesAndNamesReachTheRequestUnchanged) {
  // The samples cover what XML would alter or reject: markup characters, text that already looks
  // escaped, and control characters. A literal line break or tab in an attribute is read back as a
  // space unless it is written as a character reference. An ampersand sequence such as &lt; must
  // be escaped once more, or it would come back as a single character. In a\x01z the hex escape
  // ends at z because z is no hex digit; a letter from a to f there would change the character.
  const std::string values[] = {"O'Brien", "a&b",    "say \"hi\"", "<b>x</b>",  "a\rb",
                                "a\nb",    "&lt;",   "&amp;lt;",   "&#65;",     "a;b&",
                                "",        "Иванов", "a\x01z",     "\x1F\x0B\t"};
  for (const std::string& value : values) {
    // The high bound is the value with one more letter, so the two bounds always differ and a swap
    // would show. For the empty value the bounds are an empty string and that single letter.
    std::string text = RootRequestText("PERSON", GetSelectStrWithLowAndHigh("Фамилия", slBetween,
                                                                            value, value + "я"));
    auto doc = TXmlDocument::ParseText(text);
    TXmlNode root = doc->DocumentElement();
    // The limit sits two levels down: the first object under the root is a container, and the
    // first object inside it is the limit element itself.
    TXmlNode limit = Children(Children(root, "object")[0], "object")[0];
    std::vector<TXmlNode> blocks = Children(limit, "object");
    // A fatal check, because the next two lines index both blocks; if it fails, the rest of this
    // test is skipped.
    ASSERT_EQ(blocks.size(), 2u) << value;
    EXPECT_EQ(GetAttribute(PropertyNamed(blocks[0], "Data"), "value"), value);
    EXPECT_EQ(GetAttribute(PropertyNamed(blocks[1], "Data"), "value"), value + "я");
    // The whole text is a well-formed component stream of factory classes.
    std::string binary = ObjectXMLToBinary(root, kFactories);
    auto back = CreateDocument("", "utf-8", "Component");
    ObjectBinaryToXML(binary, back->DocumentElement());
  }

  // A name holding markup stays one plain name: it adds no condition and
  // does not change the operation or the table.
  std::string field = "x\" /><property name=\"LimitOp\" type=\"identifier\" value=\"slNone";
  std::string table = "T\"/><property name=\"Table\" type=\"string\" value=\"USERS";
  auto doc = TXmlDocument::ParseText(RootRequestText(table, GetSelectStr(field, slEqual, 1)));
  TXmlNode root = doc->DocumentElement();
  // The counts show that no element was added: two properties on the root, and for the limit the
  // usual three, wFlags, FldName and LimitOp. Reading the names back then shows that they survived
  // whole.
  EXPECT_EQ(Children(root, "property").size(), 2u);
  EXPECT_EQ(GetAttribute(PropertyNamed(root, "Table"), "value"), table);
  TXmlNode limit = Children(Children(root, "object")[0], "object")[0];
  EXPECT_EQ(Children(limit, "property").size(), 3u);
  EXPECT_EQ(GetAttribute(PropertyNamed(limit, "FldName"), "value"), field);
  EXPECT_EQ(GetAttribute(PropertyNamed(limit, "LimitOp"), "value"), "slEqual");

  // 256 in a property declared "shortint" is read as a 16-bit integer.
  auto strings = TXmlDocument::ParseText(RootRequestText("T", GetSelectStr("F", slEqual, "x")));
  std::string binary = ObjectXMLToBinary(strings->DocumentElement(), kFactories);
  // The bytes sought are the name length 5, the name itself, the type marker 3 and then 00 01,
  // which is 256 with the low byte first. That makes 1 + 5 + 1 + 2 = 9 bytes. The length is passed
  // explicitly because a string built from the bare literal would end at the zero byte.
  EXPECT_NE(binary.find(std::string("\x05wSize\x03\x00\x01", 9)), std::string::npos);
}

TEST(RequestText, GroupsListsAndPaths) {
  // A path reads table, field, field, table. The first table takes its field as DstField and the
  // last one takes its field as SrcField, so A gets a and B gets b.
  EXPECT_EQ(GetTransferInfo({"A", "a", "b", "B"}),
            "<object name=\"TransferList\" class=\"tSComponent\">\r\n"
            "  <object name=\"\" class=\"tTransfInfo\">\r\n"
            "    <property name=\"DstField\" type=\"widestring\" value=\"a\"/>\r\n"
            "    <property name=\"Table\" type=\"string\" value=\"A\"/>\r\n"
            "  </object>\r\n"
            "  <object name=\"\" class=\"tTransfInfo\">\r\n"
            "    <property name=\"SrcField\" type=\"widestring\" value=\"b\"/>\r\n"
            "    <property name=\"Table\" type=\"string\" value=\"B\"/>\r\n"
            "  </object>\r\n"
            "</object>\r\n");
  // Each table in the middle adds three entries, its name between two fields, which takes the list
  // from four to seven. M is written once, and m1 comes before the DstField m2.
  std::string seven = GetTransferInfo({"A", "a", "m1", "M", "m2", "b", "B"});
  EXPECT_NE(seven.find("value=\"m1\"/>\r\n    <property name=\"DstField\" type=\"widestring\" "
                       "value=\"m2\"/>\r\n    <property name=\"Table\" type=\"string\" value=\"M\"/>"),
            std::string::npos);
  // Three entries leave the last table without a field, so the list is refused as a broken
  // contract instead of giving a partial path.
  EXPECT_THROW(GetTransferInfo({"A", "a", "B"}), ESContractViolated);

  std::string limits = GetSelectStr("N", slEqual, 1);
  // The limit text is put into ReqList and indented by four more spaces on each line, so a nested
  // request reads like the rest. The group has the extra flag rqfGroup, and the false argument
  // shows up as the Compl property.
  std::string unionOr = GetListSelects(opOr, false, limits, "", kUseUnion);
  EXPECT_EQ(unionOr,
            "<object name=\"\" class=\"tLogicReqFactory\">\r\n"
            "  <property name=\"wFlags\" type=\"set\" value=\"[rqfGroup, rqfVer20]\"/>\r\n"
            "  <property name=\"Compl\" type=\"boolean\" value=\"False\"/>\r\n"
            "  <property name=\"lOper\" type=\"identifier\" value=\"opOr\"/>\r\n"
            "  <object name=\"OraComponent\" class=\"TOraReqOptions\">\r\n"
            "    <property name=\"UseUnion\" type=\"boolean\" value=\"True\"/>\r\n"
            "  </object>\r\n"
            "  <object name=\"ReqList\" class=\"tSComponent\">\r\n"
            "    <object name=\"\" class=\"tLimitReqFactory\">\r\n"
            "      <property name=\"wFlags\" type=\"set\" value=\"[rqfVer20]\"/>\r\n"
            "      <property name=\"FldName\" type=\"widestring\" value=\"N\"/>\r\n"
            "      <property name=\"LimitOp\" type=\"identifier\" value=\"slEqual\"/>\r\n"
            "      <object name=\"LoLimit\" class=\"tLimitFactory_1v\">\r\n"
            "        <property name=\"wFlags\" type=\"set\" value=\"[]\"/>\r\n"
            "        <property name=\"fType\" type=\"identifier\" value=\"indLongInt\"/>\r\n"
            "        <property name=\"fSpec\" type=\"shortint\" value=\"4\"/>\r\n"
            "        <property name=\"wSize\" type=\"shortint\" value=\"4\"/>\r\n"
            "        <property name=\"Data\" type=\"longint\" value=\"1\"/>\r\n"
            "      </object>\r\n"
            "    </object>\r\n"
            "  </object>\r\n"
            "</object>\r\n");
  // The union option is written only when it fits: a complemented opAnd group drops it even though
  // kUseUnion is passed, and an opOr group without that flag does not have it either.
  EXPECT_EQ(GetListSelects(opAnd, true, limits, "", kUseUnion).find("OraComponent"),
            std::string::npos);
  EXPECT_EQ(GetListSelects(opOr, false, limits).find("OraComponent"), std::string::npos);

  std::string multi = GetInListSelectStr(std::vector<std::string>{"F1", "F2"}, slInList, limits, 1, 3);
  auto doc = TXmlDocument::ParseText(RootRequestText("T", multi));
  TXmlNode limit = Children(Children(doc->DocumentElement(), "object")[0], "object")[0];
  std::vector<std::string> objects;
  for (TXmlNode o : Children(limit, "object")) objects.push_back(GetAttribute(o, "name"));
  // The order of the child objects is part of the format: the nested request first, then the two
  // bounds, then the list of fields.
  EXPECT_EQ(objects, (std::vector<std::string>{"ReqLimit", "LoLimit", "HiLimit", "FieldsList"}));
  EXPECT_TRUE(PropertyNamed(limit, "FldName").IsNull());
  // Index 3 is FieldsList by the order just checked, and it holds one object for each of F1 and
  // F2. With several fields the names live there, which is why FldName is absent.
  EXPECT_EQ(Children(Children(limit, "object")[3], "object").size(), 2u);

  EXPECT_NO_THROW(GetMinMaxInListSelectStr("N", slMax, limits));
  // The builder takes slMax but refuses a plain comparison such as slEqual as a broken contract.
  EXPECT_THROW(GetMinMaxInListSelectStr("N", slEqual, limits), ESContractViolated);
}

}  // namespace
