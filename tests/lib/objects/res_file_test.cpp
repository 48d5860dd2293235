// Tests of the object library's .RES editor and the shared entry layout.
#include "lib/objects/res_file.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/short_str.h"
#include "lib/objects/string_collections.h"
#include "platform/rtl/coding.h"
#include "tests/lib/objects/mem_stream.h"
#include "tests/support/damaged_copies.h"

using namespace objlib;
using objlib_test::KeptStream;

namespace {

// The 16 bytes that close an entry header, after type and name; the flags sit at offset 4 of them
// and the other fields stay zero.
std::string Fixed(uint16_t memoryFlags) {
  std::string s;
  PutFixed32(&s, 0);
  PutFixed16(&s, memoryFlags);
  PutFixed16(&s, 0);
  PutFixed32(&s, 0);
  PutFixed32(&s, 0);
  return s;
}

// Little-endian 16-bit units. They serve both for names, one unit per character with a closing 0,
// and for the pair 0xFFFF, n that stands for ordinal n.
std::string Words(std::initializer_list<uint16_t> words) {
  std::string s;
  for (uint16_t w : words) PutFixed16(&s, w);
  return s;
}

// `headerSize` counts these 8 bytes too: for "ABC" it is 8 + 12 (type and name) + 16 (fixed part)
// = 36.
std::string Head(uint32_t dataSize, uint32_t headerSize) {
  std::string s;
  PutFixed32(&s, dataSize);
  PutFixed32(&s, headerSize);
  return s;
}

// By hand: the empty entry, "ABC" (type 10, odd data), then the ordinal 7.
std::string Fixture() {
  const std::string prefix = Head(0, 32) + Words({0xFFFF, 0, 0xFFFF, 0}) + std::string(16, '\0');
  // The data size stays 3 although a zero byte pads the data to 4, so the next entry starts on a
  // 4-byte boundary.
  const std::string abc = Head(3, 36) + Words({0xFFFF, 10, 'A', 'B', 'C', 0}) + Fixed(0x1030) +
                          "xyz" + std::string(1, '\0');
  const std::string seven = Head(4, 32) + Words({0xFFFF, 55, 0xFFFF, 7}) + Fixed(0x1030) + "1234";
  return prefix + abc + seven;
}

TEST(ResFileTest, WritesTheStandardLayout) {
  std::string bytes;
  {
    // The inner scope matters: `bytes` is filled only when the file frees its KeptStream, so it
    // can be compared only after `f` is gone.
    tResFile f(new KeptStream(&bytes), false);
    f.GetStore(resfmt::OrdinalName(10), "abc")->Write("xyz", 3);
    f.FinishStore("abc");
    f.GetStore(resfmt::OrdinalName(55), resfmt::OrdinalName(7))->Write("1234", 4);
    f.FinishStore(resfmt::OrdinalName(7));
    f.Flush();
  }
  EXPECT_EQ(bytes, Fixture());
}

TEST(ResFileTest, ReadsEntriesAndKeepsOrdinalNames) {
  std::string out;
  tResFile f(new KeptStream(&out, Fixture()), true);
  // The empty entry counts too.
  ASSERT_EQ(f.Count(), 3);
  // The index is not in file order: "ABC" comes first here although the empty entry precedes it in
  // the stream.
  const auto& e = f.Index().Entries();
  EXPECT_EQ(e[0].Name, "ABC");
  EXPECT_EQ(e[0].Type, resfmt::OrdinalName(10));
  // A position in the whole stream: the 32-byte empty entry, then the 36-byte header of "ABC".
  EXPECT_EQ(e[0].DataPos, 32 + 36);
  EXPECT_EQ(e[0].DataSize, 3u);
  EXPECT_EQ(e[0].MemoryFlags(), 0x1030);
  // An ordinal name is held as its four raw bytes; the explicit length keeps the trailing zero
  // byte.
  EXPECT_EQ(e[2].Name, std::string("\xFF\xFF\x07\x00", 4));
  tStream* s = f.GetLoad(std::string("\xFF\xFF\x07\x00", 4));
  ASSERT_NE(s, nullptr);
  char data[4];
  s->Read(data, 4);
  EXPECT_EQ(std::string(data, 4), "1234");
  EXPECT_EQ(f.GetLoad("none"), nullptr);
}

TEST(ResFileTest, ObjectsRoundTripAndCopyModeRewrites) {
  std::string bytes;
  {
    tResFile f(new KeptStream(&bytes), false);
    tStringCollection list(4, 4);
    list.Insert(NewShortStr("один"));
    f.Put(&list, "List");
  }  // flushed on destroy
  std::string copy;
  {
    tResFile f(new KeptStream(&copy, bytes), false);
    Owned<tSObject> obj(f.Get("list"));
    auto* list = dynamic_cast<tStringCollection*>(obj.get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ShortStrToString(static_cast<uint8_t*>(list->At(0))), "один");
    // Both streams hand their bytes to `copy`. `other` is declared later and so destroyed first,
    // which leaves the rewritten bytes of `f` as the final content.
    tResFile other(new KeptStream(&copy, bytes), true);
    f.PutFrom(other, "LIST", "second");
    f.Delete("List");
    EXPECT_EQ(f.Get("absent"), nullptr);
  }
  std::string out;
  tResFile f(new KeptStream(&out, copy), true);
  // The empty entry and "SECOND"; the deleted "List" was not carried over.
  ASSERT_EQ(f.Count(), 2);
  EXPECT_EQ(f.Index().Entries()[0].Name, "SECOND");
  Owned<tSObject> obj(f.Get("second"));
  EXPECT_NE(dynamic_cast<tStringCollection*>(obj.get()), nullptr);
}

TEST(ResFileTest, DamageIsTheInitialisationError) {
  // A repeated name, a header beyond the end, a name without its end.
  std::string repeated = Fixture();
  // Skips the 32-byte empty entry and takes the header, the 3 data bytes and the padding byte, so
  // the appended copy is well formed and only its name is at fault.
  const std::string abcEntry = repeated.substr(32, 36 + 4);
  repeated += abcEntry;
  for (const std::string& bad :
       {repeated, Fixture().substr(0, 32 + 20), Head(0, 40) + Words({'A', 'B'})}) {
    std::string out;
    try {
      tResFile f(new KeptStream(&out, bad), true);
      FAIL();
    } catch (const EError& e) {
      EXPECT_EQ(e.Message(), "Ошибка инициализации ресурсного файла.");
    }
  }
  EXPECT_THROW(tResFile(nullptr, true), EError);
}

TEST(ResFileTest, TruncatedAndCorruptedFilesFailCleanly) {
  const std::string good = Fixture();
  // Either outcome passes, a normal return or an Exception; the result of GetLoad is ignored. An
  // exception of another type would escape and fail the test.
  auto open = [](const std::string& bytes) {
    std::string out;
    try {
      tResFile f(new KeptStream(&out, bytes), true);
      for (const auto& e : f.Index().Entries()) f.GetLoad(e.Name);
    } catch (const Exception&) {
    }
  };
  ForEachDamagedCopy(good, {0x01, 0x80, 0xFF}, open);
}

}  // namespace
