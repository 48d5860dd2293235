// The offset-to-line map: its stored form byte for byte, the compiler-side
// recording and the look-up of failing offsets.
#include "dbui/proclang/debug_info.h"

#include <gtest/gtest.h>

#include "lib/objects/dos_stream.h"
#include "tests/dbui/proclang/module_asm.h"
#include "tests/support/damaged_copies.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

using namespace proclang_test;
using objlib::tDosStream;

namespace {
std::string StoredBytes(tDebugInfo& info, const std::string& path) {
  {
    tDosStream out(path, objlib::kDosStreamCreate);
    info.Store(out);
  }
  return testsupport::ReadFile(path);
}

tDebugInfo* LoadBytes(const std::string& bytes, const std::string& path) {
  testsupport::WriteFile(path, bytes);
  tDosStream in(path, 0x40);
  return new tDebugInfo(in);
}

// Three entries of two files, recorded as a compiler does.
void Record(tDebugInfo& info) {
  info.AddInfo("b.pas", 1, 0);
  info.AddInfo("a.pas", 1, 10);
  info.AddInfo("b.pas", 2, 20);
  info.AddInfo("B.PAS", 2, 30);  // the same line again: nothing recorded
  info.AddInfo("", 7, 40);       // no name: ignored
}
}  // namespace

TEST(DebugInfoTest, RecordedEntriesStoreGroupAfterGroupByteExact) {
  TempDir dir;
  Owned<tDebugInfo> info = MakeOwned<tDebugInfo>();
  Record(*info);
  // Names sorted; groups in the order their files first came; entries of
  // each group together.
  std::string expected = testsupport::Hex(
      "02 00 05 00 05 00 | 05 41 2E 50 41 53 | 05 42 2E 50 41 53 | 00 |"
      "02 00 | 01 00 02 00 | 00 00 01 00 |"
      "03 00 14 00 14 00 04 00 | 00 00 01 00 | 14 00 02 00 | 0A 00 01 00");
  EXPECT_EQ(StoredBytes(*info, dir.path() + "/d.bin"), expected);

  Owned<tDebugInfo> loaded(LoadBytes(expected, dir.path() + "/in.bin"));
  EXPECT_EQ(StoredBytes(*loaded, dir.path() + "/again.bin"), expected);
}

TEST(DebugInfoTest, LookupResolvesToTheEntryBelowTheOffset) {
  Owned<tDebugInfo> info = MakeOwned<tDebugInfo>();
  std::string name;
  uint16_t line = 0;
  EXPECT_FALSE(info->GetInfoFromOffset(0, name, line));
  Record(*info);
  struct Case {
    uint16_t offset;
    const char* name;
    uint16_t line;
  } cases[] = {
      {0, "B.PAS", 1},   // the first entry's own offset
      {15, "A.PAS", 1},  // between entries
      {20, "A.PAS", 1},  // a later entry's own offset: the entry before it
      {25, "B.PAS", 2}, {60000, "B.PAS", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    ASSERT_TRUE(info->GetInfoFromOffset(c.offset, name, line));
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(line, c.line);
  }
  info->OffsetTransfer(10, 5);
  ASSERT_TRUE(info->GetInfoFromOffset(12, name, line));
  EXPECT_EQ(name, "B.PAS");  // the entry of offset 10 moved to 15
  ASSERT_TRUE(info->GetInfoFromOffset(26, name, line));
  EXPECT_EQ(line, 2);  // offset 20 moved to 25

  // Entries before any code, and groups that do not cover an entry.
  DebugImage late{{"X"}, {{0, 1}}, {{5, 9}}};
  TempDir dir;
  Owned<tDebugInfo> l(LoadBytes(late.Bytes(), dir.path() + "/l.bin"));
  EXPECT_FALSE(l->GetInfoFromOffset(3, name, line));
  DebugImage uncovered{{"X"}, {{0, 1}, {7, 1}}, {{0, 1}, {4, 2}, {8, 3}}};
  Owned<tDebugInfo> u(LoadBytes(uncovered.Bytes(), dir.path() + "/u.bin"));
  EXPECT_FALSE(u->GetInfoFromOffset(5, name, line));  // group names no file
  EXPECT_FALSE(u->GetInfoFromOffset(9, name, line));  // no group at all
}

TEST(DebugInfoTest, DamagedStoredFormsRaiseStreamErrors) {
  TempDir dir;
  DebugImage good{{"A.PAS", "B.PAS"}, {{1, 2}, {0, 1}}, {{0, 1}, {20, 2}, {10, 1}}};
  int loaded = 0;
  ForEachDamagedCopy(good.Bytes(), {0x01, 0x80, 0xFF}, [&](const std::string& bytes) {
    try {
      Owned<tDebugInfo> info(LoadBytes(bytes, dir.path() + "/x.bin"));
      std::string name;
      uint16_t line;
      for (uint16_t o = 0; o < 40; o += 3) info->GetInfoFromOffset(o, name, line);
      ++loaded;
    } catch (const Exception&) {
    }
  });
  EXPECT_GT(loaded, 0);
  // Entries of another record size are refused rather than read short.
  std::string bytes = good.Bytes();
  bytes[bytes.size() - 14] = 2;
  EXPECT_THROW(Owned<tDebugInfo>(LoadBytes(bytes, dir.path() + "/s.bin")),
               objlib::EStreamException);
}
