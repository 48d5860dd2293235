// The Windows resource file: a hand-laid file of the compiler's empty
// entry and two RCDATA entries read and written back byte for byte, new
// entries, and every truncated and corrupted copy refused with the
// format's error.
#include "core/sys/resource_file.h"

#include <gtest/gtest.h>

#include "core/sys/res_format.h"
#include "platform/rtl/coding.h"
#include "tests/support/damaged_copies.h"
#include "tests/support/temp_dir.h"

namespace {

// The name in 16-bit units with a closing zero: "ЗАПРОС1" takes 7 + 1 units, 16 bytes.
std::string U16(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) PutFixed16(&out, c);
  PutFixed16(&out, 0);
  return out;
}

// Four bytes, the marker and then the number. The marker stands where a name would have its first
// character, which tells the two kinds apart.
std::string NumericId(uint16_t id) {
  std::string out;
  PutFixed16(&out, kResNumericId);
  PutFixed16(&out, id);
  return out;
}

// One entry as the layout of res_format.h has it.
std::string Entry(const std::string& type, const std::string& name, uint16_t flags,
                  uint16_t language, const std::string& data) {
  // The two ids are padded together, not one by one, so that the fixed fields after them start on
  // a multiple of 4.
  std::string ids = type + name;
  while ((8 + ids.size()) % 4 != 0) ids.push_back('\0');
  std::string out;
  // The data size is written without padding. The header size covers the two size fields, the
  // padded ids and the fixed tail.
  PutFixed32(&out, static_cast<uint32_t>(data.size()));
  PutFixed32(&out, static_cast<uint32_t>(8 + ids.size() + kResFixedTail));
  out += ids;
  PutFixed32(&out, 0);
  PutFixed16(&out, flags);
  PutFixed16(&out, language);
  PutFixed32(&out, 0);
  PutFixed32(&out, 0);
  out += data;
  while (out.size() % 4 != 0) out.push_back('\0');
  return out;
}

// The compiler's empty entry, "ЗАПРОС1" (Russian, 5 bytes) and "Гости"
// (neutral, 8 bytes).
std::string Fixture() {
  return Entry(NumericId(0), NumericId(0), 0, 0, "") +
         Entry(NumericId(kResTypeRcData), U16(u"ЗАПРОС1"), 0x1030, 0x419, "TPF0\x01") +
         Entry(NumericId(kResTypeRcData), U16(u"Гости"), 0x0030, 0, "12345678");
}

TEST(ResourceFile, AHandLaidFileReadsAndIsWrittenBackUnchanged) {
  const std::string bytes = Fixture();
  // Header plus padded data: 8 + 8 + 16 = 32 for the empty entry, 44 + 8 = 52 for the 5 bytes of
  // "ЗАПРОС1", and 40 + 8 = 48 for "Гости".
  ASSERT_EQ(bytes.size(), 32u + 52u + 48u);
  TResourceFile file;
  file.LoadFromBytes(bytes, "x.WRQ");
  ASSERT_EQ(file.Count(), 3);
  const TResId rcdata = TResId::Number(kResTypeRcData);
  // Names are found without regard to case, Cyrillic letters included. Language 0 is a language of
  // its own and not a wildcard, as the next search shows.
  TResourceEntry* first = file.FindEntry(rcdata, TResId::Named("запрос1"), kResAnyLanguage);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Data(), "TPF0\x01");
  EXPECT_EQ(first->Language(), 0x419);
  EXPECT_EQ(file.FindEntry(rcdata, TResId::Named("ЗАПРОС1"), 0), nullptr) << "another language";
  EXPECT_EQ(file.FindEntry(rcdata, TResId::Named("ГОСТИ"), 0)->Data(), "12345678");
  EXPECT_EQ(file.FindEntry(TResId::Number(2), TResId::Named("Гости"), kResAnyLanguage), nullptr);
  EXPECT_EQ(file.SaveToBytes(), bytes);

  TempDir dir;
  file.SaveToFile(dir / "x.WRQ");
  TResourceFile again;
  again.LoadFromFile(dir / "x.WRQ");
  EXPECT_EQ(again.SaveToBytes(), bytes);
  // A file that cannot be opened gives the system's error, which keeps it apart from a file with
  // bad contents.
  EXPECT_THROW(again.LoadFromFile(dir / "missing.WRQ"), EOSError);
}

TEST(ResourceFile, NewEntriesFollowTheLayoutAndDataChangesKeepTheHeader) {
  TResourceFile file;
  // Starting from the empty entry alone puts the added one at index 1.
  file.LoadFromBytes(Entry(NumericId(0), NumericId(0), 0, 0, ""), "x");
  TResourceEntry* e = file.AddEntry(TResId::Number(kResTypeRcData), TResId::Named("Гости"), 0);
  e->Data() = "12345678";
  std::string expected = Fixture();
  // Cuts out "ЗАПРОС1", bytes 32 to 83. What remains also fixes the flags a new entry gets,
  // 0x0030, as AddEntry is not given them.
  expected.erase(32, 52);
  EXPECT_EQ(file.SaveToBytes(), expected);
  // Data is changed after a save, so the sizes must be worked out afresh at the next one.
  e->Data() = "1";
  TResourceFile grown;
  grown.LoadFromBytes(file.SaveToBytes(), "x");
  EXPECT_EQ(grown.Entry(1)->Data(), "1");
  EXPECT_EQ(grown.SaveToBytes().size(), 32u + 44u);  // header 40, data 1 padded to 4
}

TEST(ResourceFile, DamagedCopiesGiveTheFormatsErrorOrLoadWhatTheyHold) {
  const std::string good = Fixture();
  int refused = 0;
  ForEachDamagedCopy(good, {0x01, 0x80, 0xFF}, [&](const std::string& bad) {
    TResourceFile file;
    try {
      // Only EResFileError is caught, so a damaged copy that raises another exception fails the
      // test.
      file.LoadFromBytes(bad, "x.WRQ");
    } catch (EResFileError& e) {
      ++refused;
      EXPECT_NE(e.Message().find("x.WRQ"), std::string::npos);
      return;
    }
    // Damage inside the data may load unnoticed, but a corrupted size must not yield more bytes
    // than the input holds.
    for (int i = 0; i < file.Count(); ++i) EXPECT_LE(file.Entry(i)->Data().size(), bad.size());
    // The result is not compared: saving a damaged but accepted file only has to finish without an
    // exception.
    file.SaveToBytes();
  });
  EXPECT_GT(refused, 0);
  // The cuts that are not entry boundaries are all refused.
  for (size_t n : {size_t{1}, size_t{31}, size_t{40}, size_t{75}, size_t{100}}) {
    TResourceFile file;
    // The entries end at 32, 84 and 132. The cuts at 1 and 31 fall in the first, 40 and 75 in the
    // second and 100 in the third. A cut at 32 would leave a whole, shorter file.
    EXPECT_THROW(file.LoadFromBytes(good.substr(0, n), "x"), EResFileError) << n;
  }
}

}  // namespace
