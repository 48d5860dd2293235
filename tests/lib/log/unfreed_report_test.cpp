// The unfreed-memory report: the registry of live objects and the report
// that the end of a process appends to the program log.
#include "lib/log/unfreed_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/core_unit.h"
#include "lib/lib_unit.h"
#include "lib/log/log_format.h"
#include "lib/log/log_print.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "tests/support/temp_dir.h"

namespace {

// The report prints this class's name beside the block, and the start of payload shows up in the
// text column of the dump.
class TLeft : public TObject {
  KALO_CLASS(TLeft, TObject)
 public:
  char payload[40] = "оставлено";
};

// Binary mode keeps the \r\n pairs that the tests match. The file holds UTF-8; after the
// conversion a Cyrillic letter is one byte, so the text compares with the literals here.
std::string ReadLog(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return os::Utf8ToCp1251(bytes.str());
}

// The log's markers as ReadLog gives the text.
std::string StartMarker() { return os::Utf8ToCp1251(LogStartMarker()); }
std::string FinishMarker() { return os::Utf8ToCp1251(LogFinishMarker()); }

// The result points into blocks, so the vector must outlive it. A temporary list will do only when
// the result is compared within the same expression.
const TLiveBlock* Find(const std::vector<TLiveBlock>& blocks, const void* address) {
  auto it = std::find_if(blocks.begin(), blocks.end(),
                         [&](const TLiveBlock& b) { return b.address == address; });
  return it == blocks.end() ? nullptr : &*it;
}

TEST(LiveObjectRegistryTest, HeapObjectsAreBlocksUntilFreed) {
  TLeft* left = new TLeft;
  const std::vector<TLiveBlock> live = LiveObjects();
  const TLiveBlock* block = Find(live, left);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->size, sizeof(TLeft));
  EXPECT_EQ(block->object, left);
  FreeObject(left);
  EXPECT_EQ(Find(LiveObjects(), left), nullptr);
  TLeft onStack;
  alignas(TLeft) unsigned char place[sizeof(TLeft)];
  // Placement new takes no heap block, so neither this object nor the one on the stack may appear
  // in the list.
  TLeft* inPlace = new (place) TLeft;
  const std::vector<TLiveBlock> after = LiveObjects();
  EXPECT_EQ(Find(after, &onStack), nullptr);
  EXPECT_EQ(Find(after, inPlace), nullptr);
  // The array owns the storage, so only the destructor is run.
  inPlace->~TLeft();
}

class UnfreedReportTest : public ::testing::Test {
 protected:
  // A run of the library on log_ that logs `lines` lines and ends.
  void Run(int lines) {
    // The core starts before the library and stops after it. The tests call WriteUnfreedReport
    // once both have stopped, and pass a block list of their own instead of LiveObjects().
    StartCore();
    StartLib(false);
    ChangeLogFileLocation(log_);
    for (int i = 0; i < lines; ++i) LogMessage("строка");
    StopLib();
    StopCore();
  }
  bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }

  TempDir dir_;
  // Must stay below dir_, since members are initialised in the order of declaration and this one
  // uses dir_.
  std::string log_ = dir_ / "prog.log";
};

TEST_F(UnfreedReportTest, RunWithLinesAndNoBlocksEndsWithTheFooterOnly) {
  Run(1);
  WriteUnfreedReport({});
  const std::string log = ReadLog(log_);
  EXPECT_TRUE(Has(log, "строка\r\n\r\nФиниш ")) << log;
  const size_t finish = log.find(FinishMarker());
  ASSERT_NE(finish, std::string::npos);
  EXPECT_EQ(log.find(FinishMarker(), finish + 1), std::string::npos);  // one footer
  EXPECT_EQ(finish + FinishMarker().size(), log.size());
  EXPECT_FALSE(Has(log, "Дамп"));
}

TEST_F(UnfreedReportTest, RunThatLoggedNothingWritesHeaderBlocksTotalAndFooter) {
  Run(0);
  unsigned char bytes[20];
  for (int i = 0; i < 20; ++i) bytes[i] = static_cast<unsigned char>('A' + i);
  // The bytes run from A to T, 41 to 54 in hex. The fourth, D, becomes a carriage return, which
  // the dump has to show as 0D on the left and as a dot on the right.
  bytes[3] = '\r';
  WriteUnfreedReport({TLiveBlock{bytes, sizeof bytes, nullptr}});
  const std::string log = ReadLog(log_);
  // Twenty bytes make one row of 16 and one of 4. The null object leaves the parentheses empty.
  const std::string block =
      "\r\nДамп неосвобожденной памяти:\r\n\r\n" +
      Format("$%llX ():\r\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(bytes))) +
      "41 42 43 0D 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50  ABC.EFGHIJKLMNOP\r\n"
      "51 52 53 54  QRST\r\n"
      "\r\nСуммарный размер неосвобожденной памяти 20 байт.\r\n";
  const size_t at = log.find(block);
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_EQ(log.rfind(StartMarker(), at), 0u);  // the start header comes first
  EXPECT_TRUE(Has(log.substr(at + block.size()), "\r\nФиниш ")) << log;
}

TEST_F(UnfreedReportTest, LargeBlocksAreCutAndObjectsNamed) {
  Run(1);
  // 1500 bytes are more than the 64 rows of 16 (1024 bytes) that get dumped, so dots and the full
  // size follow the rows.
  std::string big(1500, 'z');
  TLeft* left = new TLeft;
  WriteUnfreedReport(
      {TLiveBlock{big.data(), big.size(), nullptr}, TLiveBlock{left, sizeof(TLeft), left}});
  // The report reads the object's memory through its block, so the object is freed only
  // afterwards.
  FreeObject(left);
  const std::string log = ReadLog(log_);
  EXPECT_TRUE(Has(log, "...\r\nРазмер блока 1500\r\n")) << log;
  EXPECT_TRUE(Has(log, " (TLeft):\r\n")) << log;
  EXPECT_TRUE(Has(log, "оставлен")) << log;  // the first row holds the vptr and 8 bytes
  EXPECT_GT(std::count(log.begin(), log.end(), '\n'), 64);  // 64 rows of the big block
  // The total counts blocks at full size: 1500 for the big one, not the 1024 bytes shown.
  EXPECT_TRUE(Has(log, Format("памяти %d байт.", static_cast<int>(1500 + sizeof(TLeft)))));
}

// Setting the log's location creates no file, and a report without blocks adds no footer when no
// line was logged.
TEST_F(UnfreedReportTest, RunWithoutLinesAndBlocksLeavesNoLogFile) {
  Run(0);
  WriteUnfreedReport({});
  EXPECT_FALSE(std::filesystem::exists(log_));
}

}  // namespace
