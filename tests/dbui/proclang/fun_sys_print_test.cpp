// The print document of a module: a module that prints three pages into a
// file, page settings, output files and template filling.
#include <gtest/gtest.h>

#include "dblayer/records/type_to_str.h"
#include "dbui/proclang/fun_sys.h"
#include "dbui/proclang/print_doc.h"
#include "kalo_test_paths.h"
#include "tests/dbui/proclang/module_asm.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "uiframework/shell/shell_utils.h"

using namespace proclang_test;

namespace {
// Function numbers as the module code calls them. PageSettingsReadBack uses bare numbers for most
// of the getters and for the flag, page number and string setters.
enum Fn : uint16_t {
  kInitPageObj = 27,
  kCreateDoc = 28,
  kMakeStr = 29,
  kSetSizePage = 30,
  kSetBeginTop = 31,
  kSetBeginBottom = 32,
  kSetBeginUser = 33,
  kSetFormFeed = 34,
  kGetFormFeed = 40,
  kGetCurrentPage = 44,
  kPrintStr = 48,
  kDonePageObj = 49,
  kSetFName = 80,
  kFlipSwitch = 177
};
// Offsets in the module's data. The counter is one byte and the page number a word, so 700 and 702
// do not overlap.
constexpr uint16_t kCounter = 700;
constexpr uint16_t kPage = 702;

// Opens the document on `path` (mode 0) with page length `length`, head at
// line 1, body from line 2, foot at line length, no form feeds.
void OpenDoc(Asm& a, const std::string& path, uint8_t length, uint16_t mode = 0) {
  // kSetFName pushes a one-byte result. Storing it at 720 clears the stack for the calls that
  // follow and lets OutputFileModes check it after the run.
  a.Call(kCreateDoc).Str(path).Word(mode).Call(kSetFName).Op(kStore, 720, 1);
  // The document is not ready for kPrintStr yet: the callers follow up with kInitPageObj, which
  // takes the head and foot routines, or two zero words for none.
  a.Byte(length).Call(kSetSizePage).Byte(1).Call(kSetBeginTop).Byte(2).Call(kSetBeginUser);
  a.Byte(length).Call(kSetBeginBottom).Byte(0).Call(kSetFormFeed);
}

// Finds the document through its slot. kDonePageObj sets that slot to 0, so this serves only
// modules that stop before it.
TProcDocument* Doc(TestMachine& m) { return m.ObjectAs<TProcDocument>(m.Slot(kDocSlot)); }
}  // namespace

TEST(FunSysPrintTest, ModulePrintsThreePagesIntoItsFile) {
  TempDir dir;
  std::string path = dir.path() + "/out.txt";
  Asm a;
  // Execution starts at the first instruction, so main has to jump over the two page routines.
  // Each routine closes with its own End.
  a.JumpTo(kJump, "main");
  a.Label("head").Call(kGetCurrentPage).Op(kStore, kPage, 2);
  a.Str("-- page ** --").Field(kPage, kVtWord, 0).Byte(1).Call(kPrintStr).End();
  a.Label("foot").Str("....").Byte(0).Call(kPrintStr).End();
  a.Label("main");
  OpenDoc(a, path, 6);
  a.Addr("head").Addr("foot").Call(kInitPageObj);
  // The counter is raised before it is printed, so the first line shows 1. This relies on the data
  // area starting out as zeros.
  a.Label("loop").Op(kIncByte, kCounter);
  // kPrintStr takes the template, then one descriptor per value, then the number of descriptors as
  // a byte.
  a.Str("line ***").Field(kCounter, kVtByte, 0).Byte(1).Call(kPrintStr);
  a.Op(kLoad, kCounter, 1).Op(kConv, kVtByte, kVtLongInt).Long(10).Op(kComp, 0x10, kVtLongInt);
  a.JumpTo(kJumpTrue, "loop").Call(kDonePageObj).End();
  TestMachine m;
  m.Load(a);
  m.Run(0);
  // kDonePageObj must empty both slots, the one of the document and the one of its output stream.
  EXPECT_EQ(m.Slot(kDocSlot), 0u);
  EXPECT_EQ(m.Slot(kDocStreamSlot), 0u);
  EXPECT_EQ(testsupport::ReadFile(path),
            testsupport::ReadFile(std::string(KALO_FIXTURES_DIR) + "/proclang/three_pages.txt"));
}

TEST(FunSysPrintTest, OemLinesAreConvertedWithTheSwitch) {
  TempDir dir;
  std::string path = dir.path() + "/oem.txt";
  Asm a;
  OpenDoc(a, path, 255);
  // The switch has to be set before the line is printed. Its result is kept at 722 and read back
  // as a signed word, where 0xFFFF is -1.
  a.Word(static_cast<uint16_t>(-1)).Call(kFlipSwitch).Op(kStore, 722, 2);
  a.Word(0).Word(0).Call(kInitPageObj).Str("\x8F\xE0\xA8").Byte(0).Call(kPrintStr);
  // By now the document is gone, so this second call shows what the switch returns without one.
  // Its result stays on the stack for the last check.
  a.Call(kDonePageObj).Word(1).Call(kFlipSwitch).End();
  TestMachine m;
  ASSERT_EQ(m.RunCode(a), 0);
  EXPECT_EQ(testsupport::ReadFile(path), "При\r\n");
  EXPECT_EQ(*reinterpret_cast<int16_t*>(m.DataAt(722, 2)), -1);
  EXPECT_EQ(m.Top<int16_t>(), 1);  // without a document
}

TEST(FunSysPrintTest, FormFeedOutsideItsModesIsError218) {
  TestMachine m;
  Asm a;
  // Mode 2 is accepted and mode 3 stops the module. The refused value must not replace the earlier
  // one, and the document is still in its slot because kDonePageObj never ran.
  a.Call(kCreateDoc).Byte(2).Call(kSetFormFeed).Byte(3).Call(kSetFormFeed).End();
  EXPECT_EQ(m.RunCode(a), 218);
  EXPECT_EQ(Doc(m)->Page().FormFeed, 2);
}

TEST(FunSysPrintTest, OutputFileModes) {
  TempDir dir;
  struct Case {
    // Mode 0 starts the file afresh and mode 1 appends, creating the file if there is none. Mode 2
    // goes by FileOverridge: set, the old text is replaced; clear, the new line follows it.
    uint16_t mode;
    bool overwrite;  // FileOverridge
    bool exists;
    const char* result;
  } cases[] = {
      {1, false, true, "OLD\r\nNEW\r\n"}, {0, false, true, "NEW\r\n"},
      {1, false, false, "NEW\r\n"},       {2, true, true, "NEW\r\n"},
      {2, false, true, "OLD\r\nNEW\r\n"},
  };
  // FileOverridge is a global, so its value is put back after the loop for the sake of other
  // tests.
  bool saved = FileOverridge;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.overwrite << " " << c.exists);
    std::string path = dir.path() + "/f.txt";
    // All cases share one path, so the file left by the previous case has to go first.
    std::remove(path.c_str());
    if (c.exists) testsupport::WriteFile(path, "OLD\r\n");
    FileOverridge = c.overwrite;
    Asm a;
    OpenDoc(a, path, 255, c.mode);
    a.Word(0)
        .Word(0)
        .Call(kInitPageObj)
        .Str("NEW")
        .Byte(0)
        .Call(kPrintStr)
        .Call(kDonePageObj)
        .End();
    TestMachine m;
    // An ASSERT here would leave the test at once and skip restoring FileOverridge.
    EXPECT_EQ(m.RunCode(a), 0);
    EXPECT_EQ(*m.DataAt(720, 1), 1);
    EXPECT_EQ(testsupport::ReadFile(path), c.result);
  }
  FileOverridge = saved;
  // A file that cannot be made: false, and no stream.
  TestMachine m;
  Asm a;
  // The missing folders make the call push 0, yet the module itself runs to its end without an
  // error.
  a.Call(kCreateDoc).Str(dir.path() + "/no/such/f.txt").Word(0).Call(kSetFName).End();
  EXPECT_EQ(m.RunCode(a), 0);
  EXPECT_EQ(m.Top<uint8_t>(), 0);
  EXPECT_EQ(m.Slot(kDocStreamSlot), 0u);
}

TEST(FunSysPrintTest, TemplateFields) {
  constexpr uint16_t kValue = 740;
  struct Case {
    const char* name;
    std::string tmpl;
    std::function<void(TestMachine&)> value;
    uint8_t type;
    uint16_t flags;
    // Fields beyond this number keep their stars: "** **" with one value "XY" gives "XY **", and
    // with none it stays as it is.
    int fields;  // descriptors passed
    std::string out;
  };
  char real[6];
  EncodeReal48(real, 3.14159);
  std::string expectReal;
  uint16_t flags = 0x0002;  // right-aligned
  // The expected text comes straight from the conversion table. The template "*****.**" counts 5 +
  // 1 + 2 = 8 characters, hence width 8 and 2 decimals. kFmtShowZero is flipped against the flags
  // that the module's descriptor carries.
  aTypeToStr[indReal](real, 8, flags ^ kFmtShowZero, "", 2, expectReal);
  ASSERT_EQ(expectReal.size(), 8u);
  Case cases[] = {
      {"width 8 with 2 decimals", "[*****.**]",
       [&](TestMachine& m) { std::memcpy(m.DataAt(kValue, 6), real, 6); }, kVtReal, flags, 1,
       "[" + expectReal + "]"},
      {"a longer text widens the template", "[********]",
       [](TestMachine& m) { m.SetVarStr(kValue, "ABCDEFGHIJ"); }, kVtString, kFmtNoCut, 1,
       "[ABCDEFGHIJ]"},
      {"a shorter text is padded", "[*****]|", [](TestMachine& m) { m.SetVarStr(kValue, "AB"); },
       kVtString, 0, 1, "[AB   ]|"},
      {"two fields, one value", "** **", [](TestMachine& m) { m.SetVarStr(kValue, "XY"); },
       kVtString, 0, 1, "XY **"},
      {"no values", "** **", [](TestMachine&) {}, kVtString, 0, 0, "** **"},
      {"a point and the stars after it", "**.*|", [](TestMachine& m) { m.SetVarStr(kValue, "A"); },
       kVtString, 0, 1, "A   |"},
      {"empty template", "", [](TestMachine&) {}, kVtString, 0, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestMachine m;
    c.value(m);
    Asm a;
    a.Str(c.tmpl);
    // Every descriptor points at the same value; the byte pushed after them must equal their
    // number.
    for (int k = 0; k < c.fields; ++k) a.Field(kValue, c.type, c.flags);
    a.Byte(static_cast<uint8_t>(c.fields)).Call(kMakeStr).End();
    ASSERT_EQ(m.RunCode(a), 0);
    // A string result fills a 256-byte slot whatever its length, so this depth also shows that the
    // template and descriptors were taken off.
    EXPECT_EQ(m.StackDepth(), 256u);
    EXPECT_EQ(m.TopStr(), c.out);
  }
}

// A text argument marked for several lines goes on over further lines of
// the template; plain arguments print on the first line only.
TEST(FunSysPrintTest, TextArgumentsPrintOverSeveralLines) {
  TempDir dir;
  std::string path = dir.path() + "/multi.txt";
  TestMachine m;
  m.SetVarStr(760, "AAAAA BBBBB CCC");
  m.SetVarStr(1000 - 256, "XY");
  Asm a;
  OpenDoc(a, path, 255);
  a.Word(0).Word(0).Call(kInitPageObj);
  // Flag 0x01 marks the text for several lines. In a field of 5 its 15 characters break at the
  // spaces into "AAAAA", "BBBBB" and "CCC", so one kPrintStr call makes three lines.
  a.Str("[*****] [**]").Field(760, kVtString, 0x01).Field(1000 - 256, kVtString, 0).Byte(2);
  a.Call(kPrintStr).Call(kDonePageObj).End();
  ASSERT_EQ(m.RunCode(a), 0);
  EXPECT_EQ(testsupport::ReadFile(path), "[AAAAA] [XY]\r\n[BBBBB] [  ]\r\n[CCC  ] [  ]\r\n");
}

TEST(FunSysPrintTest, PageSettingsReadBack) {
  TestMachine m;
  Asm a;
  a.Call(kCreateDoc).Byte(40).Call(kSetSizePage).Byte(3).Call(kSetBeginTop);
  a.Byte(5).Call(kSetBeginUser).Byte(38).Call(kSetBeginBottom).Byte(1).Call(kSetFormFeed);
  // The first call 42 sets both bits of 0x0300 and the second clears 0x0100, which leaves 0x0200.
  a.Str("~").Call(35).Word(0x0300).Byte(1).Call(42).Word(0x0100).Byte(0).Call(42);
  a.Word(7).Call(43);
  // The getters push five bytes, then the page number as a word, then the string, so the checks
  // below take them off in reverse. PopRaw keeps the push order within the five bytes: 40, 3, 5,
  // 38, 1.
  a.Call(36).Call(37).Call(39).Call(38).Call(kGetFormFeed).Call(44).Call(41).End();
  ASSERT_EQ(m.RunCode(a), 0);
  EXPECT_EQ(m.TopStr(), "~");
  m.PopStr();
  EXPECT_EQ(m.Pop<uint16_t>(), 7);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(m.PopRaw(5)), 5), "\x28\x03\x05\x26\x01");
  EXPECT_EQ(Doc(m)->Flags() & 0x0300, 0x0200);
}

// A text argument whose field is missing from the template is never read
// on: one line, not an endless run of them.
TEST(FunSysPrintTest, TextArgumentWithoutItsFieldPrintsOnce) {
  TempDir dir;
  std::string path = dir.path() + "/once.txt";
  TestMachine m;
  m.SetVarStr(760, "AAAAA BBBBB");
  Asm a;
  OpenDoc(a, path, 255);
  a.Word(0).Word(0).Call(kInitPageObj);
  a.Str("no field").Field(760, kVtString, 0x01).Byte(1).Call(kPrintStr).Call(kDonePageObj).End();
  ASSERT_EQ(m.RunCode(a), 0);
  EXPECT_EQ(testsupport::ReadFile(path), "no field\r\n");
}

// A reference argument names a stream of the module: its field shows the
// stream line by line, and the print goes on until the stream is read to
// its end while the plain arguments are emptied after the first line.
TEST(FunSysPrintTest, StreamArgumentsPrintUntilTheirEnd) {
  constexpr uint16_t kStream = 800;
  constexpr uint16_t kOpenFile = 168;
  std::string digits;
  for (int k = 0; k < 30; ++k) digits += "0123456789";
  // The printed lines for the stream's pieces: the plain argument on the
  // first only.
  auto printed = [](const std::vector<std::string>& pieces) {
    std::string out;
    for (size_t k = 0; k < pieces.size(); ++k) {
      out += "[" + pieces[k] + "] [" + (k == 0 ? "XY" : "  ") + "]\r\n";
    }
    return out;
  };
  auto cut = [](const std::string& text, size_t width) {
    std::vector<std::string> pieces;
    // The last piece is not padded here, which works because 300 divides evenly by both widths, 10
    // and 2.
    for (size_t k = 0; k < text.size(); k += width) pieces.push_back(text.substr(k, width));
    return pieces;
  };
  struct Case {
    const char* name;
    std::string stream;
    int width;
    // The text of the stream's field line by line, padded to the width. An empty stream still
    // prints one blank line.
    std::vector<std::string> pieces;
  };
  Case cases[] = {
      {"300 characters in a field of 10", digits, 10, cut(digits, 10)},
      {"300 characters in a field of 2", digits, 2, cut(digits, 2)},
      {"two lines", "first\r\nsecond", 10, {"first     ", "second    "}},
      {"an empty stream", "", 10, {std::string(10, ' ')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string in = dir.path() + "/in.txt";
    std::string out = dir.path() + "/out.txt";
    testsupport::WriteFile(in, c.stream);
    TestMachine m;
    m.SetVarStr(760, "XY");
    Asm a;
    a.Str(in).Word(0x40).Call(kOpenFile).Op(kStore, kStream, 4);
    OpenDoc(a, out, 255);
    a.Word(0).Word(0).Call(kInitPageObj);
    a.Str("[" + std::string(c.width, '*') + "] [**]");
    // Descriptors match the fields from left to right: the stream fills the first and "XY" the
    // second.
    a.Field(kStream, kVtFirstObject, 0).Field(760, kVtString, 0).Byte(2);
    a.Call(kPrintStr).Call(kDonePageObj).End();
    ASSERT_EQ(m.RunCode(a), 0);
    EXPECT_EQ(testsupport::ReadFile(out), printed(c.pieces));
  }
}

// FuncMakeStr takes one line of a stream and leaves it at the next; handle
// 0 is an empty field and a freed handle is error 4.
TEST(FunSysPrintTest, StreamArgumentsOfMakeStr) {
  constexpr uint16_t kStream = 800;
  TempDir dir;
  std::string in = dir.path() + "/in.txt";
  testsupport::WriteFile(in, "one\r\ntwo");
  TestMachine m;
  Asm a;
  a.Str(in).Word(0x40).Call(168).Op(kStore, kStream, 4);
  a.Str("<*****>").Field(kStream, kVtFirstObject, 0).Byte(1).Call(kMakeStr);
  a.Str("<*****>").Field(kStream, kVtFirstObject, 0).Byte(1).Call(kMakeStr);
  // Nothing was stored at kStream + 4, so this descriptor finds handle 0.
  a.Str("<*****>").Field(kStream + 4, kVtFirstObject, 0).Byte(1).Call(kMakeStr).End();
  ASSERT_EQ(m.RunCode(a), 0);
  EXPECT_EQ(m.PopStr(), "<     >");
  EXPECT_EQ(m.PopStr(), "<two  >");
  EXPECT_EQ(m.PopStr(), "<one  >");

  uint32_t handle;
  // The variable keeps its number when the handle is freed, so the next run passes a handle that
  // no longer names an object.
  std::memcpy(&handle, m.DataAt(kStream, 4), 4);
  m.FreeHandle(handle);
  Asm freed;
  freed.Str("<*****>").Field(kStream, kVtFirstObject, 0).Byte(1).Call(kMakeStr).End();
  EXPECT_EQ(m.RunCode(freed), kPeBadParams);
}
