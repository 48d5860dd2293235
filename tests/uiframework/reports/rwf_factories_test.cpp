// The report file's factory tree: the golden file of a two-node report with
// three lines, the string and integer tags, the defaults left out, the bit
// tables, and damaged copies of the file.
#include "uiframework/reports/rwf_factories.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "dblayer/records/mem_record.h"
#include "descriptions/components/factory.h"
#include "descriptions/components/fields_layout.h"
#include "platform/classes/filer.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "platform/rtl/coding.h"
#include "tests/support/damaged_copies.h"
#include "tests/support/error_text.h"
#include "tests/support/file_bytes.h"
#include "kalo_test_paths.h"

namespace {

// Builds report factory trees, writes them to memory streams and checks the bytes themselves as
// well as the components read back from them. TwoNodeReport supplies the large tree, which the
// golden, unresolved-reference and damage tests send through Written and Read. The tag and default
// tests write a single factory with StreamOf and use ValueAfter to cut out the bytes of one
// property. Reading finds classes by name, so RegisterReportFactoryClasses has to run first;
// TwoNodeReport calls it for its users, and tests that build their own factories call it
// themselves.
std::string Oem(const std::string& ansi) { return os::AnsiToOem(ansi); }

std::string BytesOf(TMemoryStream& s) {
  return std::string(s.Memory(), static_cast<size_t>(s.Size()));
}

std::string Written(tFSColFactory* root) {
  TMemoryStream s;
  WriteRWFFactory(s, root);
  return BytesOf(s);
}

Owned<tFSColFactory> Read(const std::string& bytes) {
  TMemoryStream s;
  s.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
  // Writing leaves the position at the end of the stream, so without this step the reader would
  // start past the data.
  s.SetPosition(0);
  return Owned<tFSColFactory>(ReadRWFFactory(s));
}

template <class C>
C* Add(TComponent* owner, const std::string& name) {
  // The owner takes the new component, so the returned pointer is borrowed and stays valid while
  // the tree lives. Names matter because references are stored as paths of names, such as
  // "Tree.item1".
  auto* c = new C();
  owner->InsertComponent(c);
  c->SetName(name);
  return c;
}

// Two nodes (the root on "ГОСТИ", "Ответств." below it sorted on
// "КодСтанции" descending), the page fields as parameters, and three lines:
// a page head with a text holding a box-drawing character, a register line
// of a value, a running number and a part of the value, and a closing line
// with a count and a sub-report.
Owned<tFSColFactory> TwoNodeReport() {
  RegisterReportFactoryClasses();
  auto root = MakeOwned<tFSColFactory>();
  root->SetPageSize(60);
  auto* tree = Add<TReqComponentList>(root.get(), "Tree");
  root->SetpTree(tree);

  auto* n1 = Add<tFDItemFactory>(tree, "item1");
  n1->SetwFlags(NodeWordToSet(nfExtUse));
  auto* path1 = Add<TReqComponentList>(n1, "TransfInfo");
  Add<tTransfInfo>(path1, "Item1")->SetTable("ГОСТИ");
  n1->SetTransfInfo(path1);

  auto* n2 = Add<tFDItemFactory>(tree, "item2");
  n2->SetItemName(Oem("Ответств."));
  n2->SetOper(slEqual);
  auto* path2 = Add<TReqComponentList>(n2, "TransfInfo");
  auto* step = Add<tTransfInfo>(path2, "Item1");
  step->SetTable("ГОСТИ");
  step->SetDstField("КодСтанции");
  n2->SetTransfInfo(path2);
  auto* sort = Add<TReqComponentList>(n2, "SortInfo");
  auto* key = Add<tSortItem>(sort, "item1");
  key->SetField("Код");
  key->SetOrder(stDescend);
  n2->SetSortInfo(sort);
  n2->SetOwnerNode(n1);

  // The record is a local that serves as a model: the report keeps the factory made from it, which
  // becomes the root's child "Rec".
  tMemRecord params(2, "", "");
  params.AddField(indLongInt, 0, "", "Номер первой страницы", "");
  params.SetAlias(1, "НомПервСтр", "Номер первой страницы");
  root->SetpParam(factory::CreateFactoryByObject(&params, root.get(), "Rec"));

  auto* lines = Add<TReqComponentList>(root.get(), "Lines");
  root->SetLines(lines);
  auto* head = Add<tFFStrFactory>(lines, "item1");
  head->SetStrKind(vPageHlStr);
  auto* title = Add<tRFStrFactory>(head, "item1");
  // The bar is appended after the conversion because byte 0xB3 is a letter in 1251 and would not
  // come out of Oem as the bar. The 13 characters of the text and the bar make the visible length
  // of 14.
  title->SetStrData(Oem("Список гостей") + "\xB3");  // 866 box-drawing bar
  title->SetVisLen(14);

  auto* body = Add<tFFStrFactory>(lines, "item2");
  body->SetStrFlags(uint64_t{1} << 0);  // vNoSplit
  auto* value = Add<tRFValueFactory>(body, "item1");
  value->SetFieldName("Ответств.");
  value->SetVisLen(10);
  // The node lives under "Tree", outside the lines, so this reference crosses from one branch of
  // the report to another.
  value->SetSrcNode(n2);
  value->SetSrcFName("КодСтанции");
  value->SetManNode(n2);
  value->SetEventType(neNewCurRec);
  value->SetVisFlag(FieldWordToSet(0x4));
  auto* number = Add<tRFNumberFactory>(body, "item2");
  number->SetVisLen(4);
  number->SetSrcNode(n2);
  // -250 does not fit a signed byte, so the golden file also holds a negative two-byte integer.
  number->SetFieldPosX(-250);
  auto* part = Add<tRFPartValueFactory>(body, "item3");
  part->SetVisLen(5);
  part->SetSrcField(value);
  // 300 characters exceed the 255 that a one-byte length can count, which brings the long string
  // form into the golden file.
  part->SetExistDataIf(std::string(300, 'x'));
  part->SetDefinePrint(true);

  auto* foot = Add<tFFStrFactory>(lines, "item3");
  foot->SetStrKind(vUnderLnStr);
  auto* count = Add<tRFGroupTotalFactory>(foot, "item1");
  count->SetVisLen(6);
  count->SetFuncType(fCount);
  count->SetGrpNode(n1);
  count->SetSrcNode(n2);
  count->SetSrcFName("КодСтанции");
  auto* sub = Add<tRFReportFactory>(foot, "item2");
  sub->SetVisLen(20);
  sub->SetReportName(Oem("ПОДОТЧЕТ.RWF"));
  sub->SetSrcNode(n1);
  sub->SetFontDescr(uint64_t{1} << 13);  // fsTrueType
  sub->SetFontName("Courier New");
  sub->SetInterval(1.5);
  return root;
}

TEST(RwfFactoriesTest, TwoNodeReportEqualsItsGoldenFileAndReadsBack) {
  Owned<tFSColFactory> report = TwoNodeReport();
  const std::string written = Written(report.get());
  const std::string golden = std::string(KALO_FIXTURES_DIR) + "/two_node_report.rwf";
  // With the variable set, the golden file is rewritten just before the comparison, which then
  // holds by construction. Only a run without it checks the format against the stored bytes.
  if (std::getenv("KALO_WRITE_FIXTURES") != nullptr) testsupport::WriteFile(golden, written);
  EXPECT_EQ(written, testsupport::ReadFile(golden));

  Owned<tFSColFactory> read = Read(written);
  // Writing the tree just read must give the same bytes, which also covers the properties that
  // have no check of their own below.
  EXPECT_EQ(Written(read.get()), written);
  auto* tree = As<TReqOwnerComponent>(read->pTree());
  ASSERT_NE(tree, nullptr);
  auto* n1 = As<tFDItemFactory>(tree->Child("item1"));
  auto* n2 = As<tFDItemFactory>(tree->Child("item2"));
  ASSERT_NE(n2, nullptr);
  // Pointers are compared, not names: a reference must lead to the very object inside the newly
  // read tree.
  EXPECT_EQ(n2->OwnerNode(), n1);
  EXPECT_EQ(n2->ItemName(), Oem("Ответств."));
  EXPECT_EQ(n2->SortInfo(), n2->Child("SortInfo"));
  EXPECT_EQ(read->pParam(), read->Child("Rec"));
  auto* lines = As<TReqOwnerComponent>(read->Lines());
  auto* head = As<TReqOwnerComponent>(lines->Child("item1"));
  EXPECT_EQ(As<tRFStrFactory>(head->Child("item1"))->StrData(), Oem("Список гостей") + "\xB3");
  auto* body = As<TReqOwnerComponent>(lines->Child("item2"));
  auto* part = As<tRFPartValueFactory>(body->Child("item3"));
  EXPECT_EQ(part->SrcField(), body->Child("item1"));
  EXPECT_EQ(part->ExistDataIf(), std::string(300, 'x'));
}

// The bytes that follow a property's name in the stream of one factory.
std::string ValueAfter(const std::string& stream, const std::string& prop, size_t size) {
  // A property name is stored behind its length byte. Searching with that byte, as in 0x05 before
  // "Lines", keeps a short name from matching the tail of a longer one.
  const std::string name = std::string(1, static_cast<char>(prop.size())) + prop;
  size_t at = stream.find(name);
  if (at == std::string::npos) return "<absent>";
  return stream.substr(at + name.size(), size);
}

std::string StreamOf(TComponent* c) {
  TMemoryStream s;
  WriteComponentToStream(&s, c);
  return BytesOf(s);
}

TEST(RwfFactoriesTest, TextsTakeTheShortestStringTag) {
  struct Case {
    std::string text;  // 1251
    std::string expected;
  };
  const std::string longText(256, 'a');
  std::string u16;
  for (char16_t c : os::Cp1251ToUtf16("КодСтанции")) PutFixed16(&u16, c);
  // The length 256 is stored low byte first as 00 01 00 00. The explicit size 5 is needed because
  // a plain literal would end at its first zero byte.
  const std::string tag12 = std::string("\x0C\x00\x01\x00\x00", 5) + longText;
  // "Ответств." takes 17 bytes (0x11) in UTF-8 against 18 in UTF-16, so UTF-8 wins. "КодСтанции"
  // takes 20 in both, and the tie goes to UTF-16, whose length counts 10 characters, not bytes.
  // Plain ASCII gets a one-byte length up to 255, and 256 letters need the four-byte one.
  const std::vector<Case> cases = {
      {"Ответств.", std::string("\x14\x11\x00\x00\x00", 5) + os::Cp1251ToUtf8("Ответств.")},
      {"КодСтанции", std::string("\x12\x0A\x00\x00\x00", 5) + u16},
      {"KOD_1", std::string("\x06\x05KOD_1")},
      {longText, tag12},
  };
  RegisterReportFactoryClasses();
  for (const Case& c : cases) {
    tRFValueFactory f;
    f.SetFieldName(c.text);
    EXPECT_EQ(ValueAfter(StreamOf(&f), "FieldName", c.expected.size()), c.expected) << c.text;
  }
}

TEST(RwfFactoriesTest, EveryStringTagReadsIntoTheTextsCodePage) {
  // StrData is an 866 text, FieldName a 1251 one.
  const std::string ansi = "Гость";
  std::string u16, u8 = os::Cp1251ToUtf8(ansi);
  for (char16_t c : os::Cp1251ToUtf16(ansi)) PutFixed16(&u16, c);
  // For this word len8 is 10, the UTF-8 bytes. len16 is 5 and serves two forms: the bytes of the
  // 1251 text and the units of the UTF-16 text.
  std::string len8, len16;
  PutFixed32(&len8, static_cast<uint32_t>(u8.size()));
  PutFixed32(&len16, static_cast<uint32_t>(ansi.size()));
  // The 0x05 in the first value is the length of the word written by hand, so it must change
  // together with the word.
  const std::vector<std::string> values = {"\x06\x05" + ansi, "\x0C" + len16 + ansi,
                                           "\x12" + len16 + u16, "\x14" + len8 + u8};
  RegisterReportFactoryClasses();
  for (const std::string& v : values) {
    // A stream made by hand: signature, class name with its length 13, empty component name, two
    // properties, then two zeros that end the property list and the child list. The "FieldName"
    // literal is split from its length byte because F is a hex digit and would be taken into the
    // escape.
    const std::string bytes = std::string("TPF0\x0DtRFStrFactory\x00", 19) + "\x07StrData" + v +
                              "\x09"
                              "FieldName" +
                              v + std::string("\x00\x00", 2);
    TMemoryStream s;
    s.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    s.SetPosition(0);
    Owned<TComponent> read(ReadComponentFromStream(&s, nullptr));
    auto* f = As<tRFStrFactory>(read.get());
    ASSERT_NE(f, nullptr);
    // Both properties got identical bytes, so the difference in code page comes from the property,
    // not from the tag.
    EXPECT_EQ(f->StrData(), os::AnsiToOem(ansi)) << static_cast<int>(v[0]);
    EXPECT_EQ(f->FieldName(), ansi) << static_cast<int>(v[0]);
  }
}

TEST(RwfFactoriesTest, IntegersTakeTheShortestTagAndDefaultsStayOut) {
  RegisterReportFactoryClasses();
  struct Case {
    int32_t x;
    std::string expected;
  };
  // -1 fits one signed byte. 300 is 0x012C, stored as 2C 01, and 70000 is 0x00011170, stored as 70
  // 11 01 00.
  for (const Case& c : std::vector<Case>{{-1, std::string("\x02\xFF", 2)},
                                         {300, std::string("\x03\x2C\x01", 3)},
                                         {70000, std::string("\x04\x70\x11\x01\x00", 5)}}) {
    tRFNullFactory f;
    f.SetFieldPosX(c.x);
    EXPECT_EQ(ValueAfter(StreamOf(&f), "FieldPosX", c.expected.size()), c.expected);
  }
  // A field with every default: VisLen and the sets only.
  tRFNullFactory plain;
  // Each explicit size counts the length byte, the name and the value with its zero, for example 1
  // + 6 + 2 = 9 for VisLen. An empty set is the tag 0x0B followed directly by its closing zero.
  const std::string props = std::string("\x06VisLen\x02\x00", 9) +
                            std::string("\x07VisFlag\x0B\x00", 10) +
                            std::string("\x09PrintFlag\x0B\x00", 12) +
                            std::string(
                                "\x09"
                                "FontDescr\x0B\x00",
                                12) +
                            std::string(2, '\0');
  EXPECT_EQ(StreamOf(&plain), std::string("TPF0\x0EtRFNullFactory\x00", 20) + props);
  // Always present: ExecForNode and FuncType.
  tRFReportFactory sub;
  EXPECT_EQ(ValueAfter(StreamOf(&sub), "ExecForNode", 1), "\x08");
  tRFGroupTotalFactory total;
  // The enumeration value is stored by name: tag 7, length 8, then the eight letters.
  EXPECT_EQ(ValueAfter(StreamOf(&total), "FuncType", 10),
            "\x07\x08"
            "fFunNone");
  // A report without lines has no Lines property.
  tFSColFactory empty;
  EXPECT_EQ(ValueAfter(StreamOf(&empty), "Lines", 1), "<absent>");
  EXPECT_EQ(ValueAfter(StreamOf(&empty), "wFlags", 2), std::string("\x0B\x00", 2));
}

TEST(RwfFactoriesTest, BitTablesMapWordsToSets) {
  struct Case {
    uint16_t node;
    int64_t set;  // -1: refused
  };
  // 0x4010 gives the same set as 0x0010, and 0x8000 and 0xC000 give an empty one: the two top bits
  // are dropped without an error. 0x1020 shows two bits translated together into 2 | 4.
  for (const Case& c : std::vector<Case>{{0x0010, 1},
                                         {0x1020, 6},
                                         {0x2000, 8},
                                         {0x4010, 1},
                                         {0x8000, 0},
                                         {0xC000, 0},
                                         {0x0011, -1}}) {
    if (c.set < 0) {
      // The message names just the part that was not recognised: 0x0011 without the known 0x0010
      // leaves 1.
      EXPECT_EQ(ErrorText([&] { NodeWordToSet(c.node); }),
                "Неизвестная комбинация опций узла отчета 1");
    } else {
      EXPECT_EQ(NodeWordToSet(c.node), static_cast<uint64_t>(c.set)) << c.node;
    }
  }
  EXPECT_EQ(FieldWordToSet(0x80000000u | 0x8000 | 0x1), (uint64_t{1} << 12) | 8 | 1);
  // The same table drives the way back, so the set made above must return the original word, high
  // bit included.
  EXPECT_EQ(SetToWord((uint64_t{1} << 12) | 8 | 1, kRepFieldFlagBits), 0x80008001u);
  // The number in the message is decimal: 0x200 is 512.
  EXPECT_EQ(ErrorText([] { FieldWordToSet(0x200); }),
            "Неизвестная комбинация опций поля отчета 512");
  EXPECT_EQ(ErrorText([] { ReportWordToSet(0x10); }), "Неизвестная комбинация опций отчета 16");
  EXPECT_EQ(ErrorText([] { PrintWordToSet(0x02); }),
            "Неизвестная комбинация опций печати поля отчета 2");
}

TEST(RwfFactoriesTest, UnresolvedReferenceLoadsEmpty) {
  Owned<tFSColFactory> report = TwoNodeReport();
  std::string bytes = Written(report.get());
  // "Tree.item1" of the group total's GrpNode becomes "Tree.item9".
  const std::string ref = "\x07GrpNode\x07\x0ATree.item1";
  size_t at = bytes.find(ref);
  ASSERT_NE(at, std::string::npos);
  // Changing one character in place keeps the stored length 10 correct, so the stream still parses
  // and just the lookup of the name fails.
  bytes[at + ref.size() - 1] = '9';
  Owned<tFSColFactory> read = Read(bytes);
  auto* foot = As<TReqOwnerComponent>(As<TReqOwnerComponent>(read->Lines())->Child("item3"));
  auto* total = As<tRFGroupTotalFactory>(foot->Child("item1"));
  EXPECT_EQ(total->GrpNode(), nullptr);
  // One missing target must not disturb the other references of the same component.
  EXPECT_NE(total->SrcNode(), nullptr);
}

TEST(RwfFactoriesTest, DamagedCopiesGiveTheFormatsError) {
  Owned<tFSColFactory> report = TwoNodeReport();
  const std::string good = Written(report.get());
  int refused = 0;
  // A damaged copy may still load, for instance when the changed byte is a letter of a text, so
  // success is accepted too. An error of a type outside Exception would leave the lambda and fail
  // the test.
  ForEachDamagedCopy(good, {0x01, 0x80, 0xFF}, [&](const std::string& bad) {
    try {
      Owned<tFSColFactory> read = Read(bad);
    } catch (const Exception&) {
      ++refused;
    }
  });
  EXPECT_GE(refused, static_cast<int>(good.size()));  // every truncation at least

  // A class outside the report classes is refused before it is made.
  std::string foreign = good;
  size_t at = foreign.find("\x0DtRFStrFactory");
  ASSERT_NE(at, std::string::npos);
  // The 14 bytes are the length byte and 13 letters. The replacement has the same size, so the
  // class name is the sole difference from the good file.
  foreign.replace(at, 14, "\x0DTStringListXY");
  EXPECT_EQ(ErrorText<EReadError>([&] { Read(foreign); }),
            "Класс \"TStringListXY\" не допускается в этом потоке");
}

}  // namespace
