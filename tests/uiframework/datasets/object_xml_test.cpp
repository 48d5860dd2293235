// Serialized-object XML: the "TPF0" stream as XML and back, the program's
// entities, the DOM's refusal of hostile documents, and damaged streams.
#include "uiframework/datasets/object_xml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/classes/class_errors.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "tests/support/fixed_bytes.h"

namespace {

std::string Str(const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; }
std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}
std::string Extended(double v) {
  std::string s(10, '\0');
  EncodeExtended80(s.data(), v);
  return s;
}

const TObjectXMLClasses kAll = {"TRoot", "TChild", "T"};

// One property of every value kind in the form the class library's writer
// makes it (integers in their smallest width, strings up to 255 bytes short),
// and children with each prefix flag.
std::string Corpus() {
  std::string longText(300, 'z');
  std::string s = "TPF0" + Str("TRoot") + Str("Main");
  s += Str("PNull") + B({0});
  s += Str("PList") + B({1, 2, 5}) + B({6}) + Str("x") + B({0});
  s += Str("PInt8") + B({2, 0xFB});
  s += Str("PInt16") + B({3}) + Fixed16(300);
  s += Str("PInt32") + B({4}) + Fixed32(70000);
  s += Str("PFloat") + B({5}) + Extended(-1.5);
  s += Str("PString") + B({6}) + Str("Гость 'a'");
  s += Str("PIdent") + B({7}) + Str("alClient");
  s += Str("PFalse") + B({8});
  s += Str("PTrue") + B({9});
  s += Str("PBinary") + B({10}) + Fixed32(3) + B({0x01, 0xAB, 0xFF});
  s += Str("PSet") + B({11}) + Str("rqfGroup") + Str("rqfVer20") + B({0});
  s += Str("PLString") + B({12}) + Fixed32(300) + longText;
  s += Str("PNil") + B({13});
  s += Str("PColl") + B({14, 1}) + Str("Width") + B({2, 40}) + B({0, 1, 0, 0});
  s += Str("PSingle") + B({15}) + Fixed32(0x40200000);  // 2.5f
  s += Str("PCurrency") + B({16}) + Fixed64(123456);    // 12.3456
  s += Str("PDate") + B({17}) + Double(45000.5);        // 15.03.2023 12:00
  s += Str("PWide") + B({18}) + Fixed32(2) + B({0x16, 0x04, 'a', 0});  // "Жa"
  s += Str("PInt64") + B({19}) + Fixed64(uint64_t{1} << 40);
  s += B({0});
  s += B({0xF1}) + Str("TChild") + Str("Inh") + B({0, 0});
  s += B({0xF6, 2, 3}) + Str("TChild") + Str("Inl") + B({0, 0});
  s += B({0});
  return s;
}

std::string ToXml(const std::string& binary) {
  auto doc = CreateDocument("", "utf-8", "Container");
  ObjectBinaryToXML(binary, doc->DocumentElement());
  return doc->Save();
}

std::string FromXml(const std::string& xml, const TObjectXMLClasses& allowed = kAll) {
  auto doc = TXmlDocument::Parse(xml);
  return ObjectXMLToBinary(doc->DocumentElement(), allowed);
}

std::string OneProperty(const std::string& propertyXml) {
  return R"(<C is="serialized object" name="" class="T">)" + propertyXml + "</C>";
}

TEST(ObjectXml, CorpusRoundTripsByteEqualAndXmlEqual) {
  std::string binary = Corpus();
  std::string xml = ToXml(binary);
  EXPECT_EQ(FromXml(xml), binary);
  EXPECT_EQ(ToXml(FromXml(xml)), xml);

  // The saved document is UTF-8; compared as 1251 text.
  std::string text = os::Utf8ToCp1251(xml);
  auto has = [&](const char* part) { return text.find(part) != std::string::npos; };
  EXPECT_TRUE(has(R"(<Container is="serialized object" name="Main" class="TRoot">)"));
  EXPECT_TRUE(has(R"(<property name="PNull" type="null" value="Null"/>)"));
  EXPECT_TRUE(has(R"(<property name="PInt16" type="smallint" value="300"/>)"));
  EXPECT_TRUE(has(R"(<property name="PFloat" type="float" value="-1.5"/>)"));
  EXPECT_TRUE(has(R"(<property name="PString" type="string" value="Гость &amp;apos;a&amp;apos;"/>)"));
  EXPECT_TRUE(has(R"(<property name="PFalse" type="boolean" value="False"/>)"));
  EXPECT_TRUE(has(R"(<property name="PBinary" type="binary">01ABFF</property>)"));
  EXPECT_TRUE(has(R"(<property name="PSet" type="set" value="[rqfGroup, rqfVer20]"/>)"));
  EXPECT_TRUE(has(R"(<property name="PNil" type="nil" value="nil"/>)"));
  EXPECT_TRUE(has(R"(<property name="PSingle" type="single" value="2.5"/>)"));
  EXPECT_TRUE(has(R"(<property name="PCurrency" type="currency" value="12.3456"/>)"));
  EXPECT_TRUE(has(R"(<property name="PDate" type="date" value="15.03.2023 12:00:00"/>)"));
  EXPECT_TRUE(has(R"(<property name="PWide" type="widestring" value="Жa"/>)"));
  EXPECT_TRUE(has(R"(<property name="PInt64" type="int64" value="1099511627776"/>)"));
  EXPECT_TRUE(has(R"(<object name="Inh" class="TChild" type="inherited"/>)"));
  EXPECT_TRUE(has(R"(<object name="Inl" class="TChild" type="inline" order="3"/>)"));
  EXPECT_TRUE(has(R"(<item type="shortint" value="5"/>)"));
  EXPECT_TRUE(has(R"(<item><property name="Width" type="shortint" value="40"/></item>)"));
}

// Values that come back in another form, and the reader's own rules.
TEST(ObjectXml, ReaderValueForms) {
  std::string head = "TPF0" + Str("T") + Str("") + Str("P");
  struct Case {
    const char* property;
    std::string value;
  } cases[] = {
      {R"(<property name="P" type="shortint" value="300"/>)", B({3}) + Fixed16(300)},
      {R"(<property name="P" type="longint" value="-7"/>)", B({2, 0xF9})},
      {R"(<property name="P" type="int64" value="5"/>)", B({2, 5})},
      {R"(<property name="P" type="widestring"/>)", B({6, 0})},
      {R"(<property name="P" type="string"/>)", B({6, 0})},
      {R"(<property name="P" type="set" value="[]"/>)", B({11, 0})},
      {R"(<property name="P" type="set" value="[a,b] c"/>)", B({11}) + Str("a") + Str("b") + Str("c") + B({0})},
      {R"(<property name="P" type="binary">ABC</property>)", B({10}) + Fixed32(1) + B({0xAB})},
      {R"(<property name="P" type="binary">AB?C12</property>)", B({10}) + Fixed32(1) + B({0xAB})},
      {R"(<property name="P" type="binary"/>)", B({10}) + Fixed32(0)},
      {R"(<property name="P" type="date" value="15.03.2023 12:00:00 12:00:00"/>)", B({17}) + Double(45000.5)},
      {R"(<property name="P" type="date" value="15.03.2023 0:00:00"/>)", B({17}) + Double(45000)},
      {R"(<property name="P" type="boolean" value="true"/>)", B({9})},
      {R"(<property name="P" type="null" value="Null"/>)", B({0})},
      {R"(<property name="P" type="currency" value="-0.5"/>)", B({16}) + Fixed64(static_cast<uint64_t>(-5000))},
      {R"(<property name="P" type="list"><item type="string" value="a"/></property>)", B({1, 6}) + Str("a") + B({0})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FromXml(OneProperty(c.property)), head + c.value + B({0, 0})) << c.property;
  }
}

TEST(ObjectXml, Utf8StringComesBackWide) {
  std::string binary = "TPF0" + Str("T") + Str("") + Str("P") + B({20}) + Fixed32(2) + os::Cp1251ToUtf8("Ж") + B({0, 0});
  std::string xml = ToXml(binary);
  EXPECT_NE(os::Utf8ToCp1251(xml).find(R"(type="widestring" value="Ж")"), std::string::npos);
  EXPECT_EQ(FromXml(xml),
            "TPF0" + Str("T") + Str("") + Str("P") + B({18}) + Fixed32(1) + B({0x16, 0x04}) + B({0, 0}));
}

TEST(ObjectXml, MarkupAndLineBreaksAreEscapedTwiceAndReadBack) {
  std::string text = "a<b & c\r\nd \"q\" &lt;";
  std::string binary = "TPF0" + Str("T") + Str("") + Str("P") + B({6}) + Str(text) + B({0, 0});
  std::string xml = ToXml(binary);
  EXPECT_NE(xml.find("a&amp;lt;b &amp;amp; c&amp;cr;&amp;lf;d &amp;quot;q&amp;quot; &amp;amp;lt;"),
            std::string::npos);
  EXPECT_EQ(FromXml(xml), binary);
}

// XML holds no byte below 32 but tab, CR and LF, not even as a character
// reference: the program's numeric entity carries them.
TEST(ObjectXml, ControlBytesInStringsAreReadBack) {
  std::string text("a\0b", 3);
  for (int c = 1; c < 32; ++c) text += static_cast<char>(c);
  std::string binary = "TPF0" + Str("T") + Str("") + Str("P") + B({6}) + Str(text) + B({0, 0});
  std::string xml = ToXml(binary);
  EXPECT_NE(xml.find("a&amp;#0;b&amp;#1;&amp;#2;"), std::string::npos);
  EXPECT_EQ(FromXml(xml), binary);
  EXPECT_EQ(EncodeXMLString("\x1F\t\x0B"), "&#31;\t&#11;");
}

// A stored date far outside the calendar, and a single beyond a float's
// range, are the conversion error of their value.
TEST(ObjectXml, ValuesOutOfTheirRangeAreConversionErrors) {
  for (double bad : {1e300, -9.3e18, std::nan("")}) {
    std::string binary = "TPF0" + Str("T") + Str("") + Str("P") + B({17}) + Double(bad) + B({0, 0});
    EXPECT_THROW(ToXml(binary), EConvertError) << bad;
  }
  EXPECT_THROW(FromXml(OneProperty(R"(<property name="P" type="single" value="1e300"/>)")),
               EConvertError);
}

TEST(ObjectXml, PropertiesAlwaysPrecedeChildObjects) {
  std::string objectFirst =
      R"(<C is="serialized object" name="" class="T"><object name="K" class="T"/>)"
      R"(<property name="P" type="shortint" value="1"/></C>)";
  EXPECT_EQ(FromXml(objectFirst),
            "TPF0" + Str("T") + Str("") + Str("P") + B({2, 1, 0}) + Str("T") + Str("K") + B({0, 0, 0}));
}

TEST(ObjectXml, ReaderRefusals) {
  // A root without the mark: only the signature is written.
  auto doc = TXmlDocument::Parse(R"(<C name="" class="T"/>)");
  auto stream = MakeOwned<TMemoryStream>();
  EXPECT_THROW(
      {
        try {
          ObjectXMLToBinary(doc->DocumentElement(), kAll, *stream);
        } catch (const EObjectXML& e) {
          EXPECT_STREQ(e.what(), _SInvalidObjectNode);
          throw;
        }
      },
      EObjectXML);
  EXPECT_EQ(stream->Size(), 4);

  // A class outside the document kind's list, at the root or below.
  EXPECT_THROW(FromXml(OneProperty(""), {"X"}), EObjectXML);
  EXPECT_THROW(FromXml(OneProperty(R"(<object name="" class="TEvil"/>)")), EObjectXML);
  // Values that do not parse as their type.
  for (const char* bad : {R"(<property name="P" type="longint" value="3000000000"/>)",
                          R"(<property name="P" type="smallint" value="1x"/>)",
                          R"(<property name="P" type="float" value="abc"/>)",
                          R"(<property name="P" type="date" value="2023-99-99"/>)",
                          R"(<property name="P" type="date" value="15.03.2023 25:00"/>)"}) {
    EXPECT_THROW(FromXml(OneProperty(bad)), EConvertError) << bad;
  }
  EXPECT_THROW(FromXml(R"(<C is="serialized object" name="" class="T" order="x"/>)"), EConvertError);
  // What would end a list early in the stream.
  EXPECT_THROW(FromXml(OneProperty(R"(<property type="shortint" value="1"/>)")), EObjectXML);
  EXPECT_THROW(FromXml(OneProperty(R"(<property name="P" type="list"><item type="null" value="Null"/></property>)")),
               EObjectXML);
}

TEST(ObjectXml, HostileDocumentsAreRefused) {
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "<a>";
  for (int i = 0; i < 300; ++i) deep += "</a>";
  const char* cases[] = {
      R"(<?xml version="1.0"?><!DOCTYPE C [<!ENTITY x SYSTEM "file:///etc/passwd">]><C>&x;</C>)",
      R"(<!DOCTYPE C [<!ENTITY a "aaaa"><!ENTITY b "&a;&a;&a;">]><C v="&b;"/>)",
      R"(<C v="&undeclared;"/>)",
      R"(<C is="serialized object" name="" class="T"><property name="P" type="str)",
      "",
  };
  for (const char* text : cases) EXPECT_THROW(TXmlDocument::Parse(text), EDOMParseError) << text;
  EXPECT_THROW(TXmlDocument::Parse(deep), EDOMParseError);
  // The XML of a nesting within the bound is read.
  EXPECT_NO_THROW(TXmlDocument::Parse("<a><b><c/></b></a>"));
}

TEST(ObjectXml, DamagedStreamsRaiseReadErrors) {
  std::string binary = Corpus();
  for (size_t n = 0; n < binary.size(); ++n) {
    EXPECT_THROW(ToXml(binary.substr(0, n)), Exception) << n;
  }
  // Every byte changed in turn: a clean error or a document, never a crash.
  for (size_t i = 0; i < binary.size(); ++i) {
    std::string damaged = binary;
    damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
    try {
      ToXml(damaged);
    } catch (const Exception&) {
    }
  }
  std::string nested = "TPF0" + Str("T") + Str("") + Str("P");
  for (int i = 0; i < 400; ++i) nested += B({1});
  EXPECT_THROW(ToXml(nested + std::string(400, '\0')), EReadError);
  // A type code beyond the known ones.
  EXPECT_THROW(ToXml("TPF0" + Str("T") + Str("") + Str("P") + B({21, 0, 0})), EReadError);
}

TEST(ObjectXml, DamagedXmlGivesCleanErrors) {
  std::string xml = ToXml(Corpus());
  for (size_t n = 0; n < xml.size(); n += 7) {
    try {
      FromXml(xml.substr(0, n));
    } catch (const Exception&) {
    }
  }
  const char replacements[] = {'<', '>', '&', '"', '0', 'x', '\xFF', ' '};
  for (size_t i = 0; i < xml.size(); i += 3) {
    std::string damaged = xml;
    damaged[i] = replacements[i % sizeof replacements];
    std::string binary;
    try {
      binary = FromXml(damaged);
    } catch (const Exception&) {
      continue;
    }
    EXPECT_NO_THROW(ToXml(binary)) << i;  // what the reader wrote is a well-formed stream
  }
}

TEST(ObjectXml, ProgramEntities) {
  struct Case {
    const char* in;
    const char* decoded;
  } cases[] = {
      {"&lt;&gt;&quot;&apos;&amp;&cr;&lf;", "<>\"'&\r\n"},
      {"&#65;&#321;", "AA"},
      {"&#1234;", "&#1234;"},
      {"&foo; &lt &#;", "&foo; &lt &#;"},
      {"&amp;lt;", "&lt;"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeXMLString(c.in), c.decoded) << c.in;
  EXPECT_EQ(EncodeXMLString("<a href='x'>&\r\n"), "&lt;a href=&apos;x&apos;&gt;&amp;&cr;&lf;");
  EXPECT_EQ(DecodeXMLString(EncodeXMLString("&lt;")), "&lt;");
}

TEST(ObjectXml, IndentAndNormalize) {
  auto doc = CreateDocument("", "utf-8", "R");
  TXmlNode root = doc->DocumentElement();
  TXmlNode a = CreateNode(root, "a");
  CreateNode(a, "b");
  CreateTextNode(CreateNode(root, "t"), "x");
  Indent(root, 2);
  std::string saved = doc->Save();
  EXPECT_NE(saved.find("<R>&#13;\n  <a>&#13;\n    <b/>&#13;\n  </a>&#13;\n  <t>x</t>&#13;\n</R>"),
            std::string::npos)
      << saved;
  Normalize(root);
  EXPECT_NE(doc->Save().find("<R><a><b/></a><t>x</t></R>"), std::string::npos);
}

}  // namespace
