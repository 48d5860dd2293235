// The index builder: indexes byte for byte as the associator's layout has
// them, unique-key breakers in the duplicate set (NULL values never), the
// record numbering check, the external sort against the in-memory one,
// packing statistics and the space estimates.
#include "engine/tables/index_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/bitset/bits.h"
#include "engine/tables/table_status.h"
#include "platform/os/volume.h"
#include "tests/engine/tables/index_files.h"
#include "tests/engine/tables/journal_fixture.h"

namespace {

// Records of SampleElements numbered 1.. with ID = number.
std::vector<std::string> Numbered(const std::vector<std::pair<std::string, int32_t>>& rows) {
  std::vector<std::string> out;
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto n = static_cast<uint32_t>(i + 1);
    std::string r = SampleRecord(rows[i].first, rows[i].second, n);
    PosToRecNum(r.data(), static_cast<int32_t>(n));
    out.push_back(r);
  }
  return out;
}

// The index block of the values `key(record)` of `records`, sorted as the
// index has them (key bytes unsigned, then number).
template <class Key>
std::string BlockOf(const std::vector<std::string>& records, size_t keyLength, int16_t element,
                    Key key) {
  std::vector<IndexEntry> entries;
  for (const std::string& r : records) entries.push_back({key(r), DecodeFixed24(r.data())});
  std::sort(entries.begin(), entries.end(), [](const IndexEntry& a, const IndexEntry& b) {
    return a.key != b.key ? a.key < b.key : a.number < b.number;
  });
  return IndexBlock(entries, keyLength, PageByteOf("DK", element));
}

// The set bits of a map.
std::vector<int32_t> SetBits(VILE& v) {
  std::vector<uint8_t> bytes(static_cast<size_t>(v.Size));
  amOpenVile(v, 0, 1);
  amSeekVile(v, 0, 0, nullptr);
  amReadVile(v, bytes.data(), v.Size, nullptr);
  std::vector<int32_t> out;
  for (size_t i = 0; i < bytes.size() * 8; ++i) {
    if ((bytes[i / 8] >> (i % 8)) & 1) out.push_back(static_cast<int32_t>(i));
  }
  return out;
}

// A context of this thread whose memory figures are `memory`, started on
// `root` beside the fixture's own (which it replaces while it lives).
class BudgetContext {
 public:
  BudgetContext(const std::string& root, const os::MemoryStatus& memory)
      : context_(new tContextTM(memory)) {
    context_->IOManager().SetParam(800, 1, 1, 32, root + "/temp2", "ST2");
    tTableManagerParams p;
    p.StationName = "ST2";
    p.TransPath = root + "/trans";
    context_->TableManager().SetParam(p);
    SetKsThreadContext(context_.get());
  }
  ~BudgetContext() { SetKsThreadContext(nullptr); }
  BudgetContext(const BudgetContext&) = delete;
  BudgetContext& operator=(const BudgetContext&) = delete;
  tKsStatus Start() {
    const tKsStatus st = context_->IOManager().Activate();
    return st != kKsOk ? st : context_->TableManager().Activate();
  }

 private:
  Owned<tContextTM> context_;
};

class IndexBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(tm_.Start(), 0); }
  std::string Path() const { return dir_ / "T"; }
  // Table T of SampleElements with `records` in its permanent part, open
  // for maintenance.
  void Make(const std::vector<std::string>& records) {
    tTabHandle h = nullptr;
    ASSERT_EQ(CreateSample(Path(), h), 0);
    WritePermanentPart(Path(), h, records);
    ASSERT_EQ(amTableOpen(Path(), "RK", "WK", handle_, kOpenMaintain), 0);
  }
  void TearDown() override {
    if (handle_ != nullptr) {
      EXPECT_EQ(amTableClose(handle_), 0);
    }
  }
  tTab& Table() { return **handle_; }

  TempDir dir_;
  TransContext tm_{dir_.path()};
  tTabHandle handle_ = nullptr;
};

}  // namespace

TEST_F(IndexBuilderTest, IndexesFollowTheLayoutAndUniqueBreakersAreFound) {
  const auto records = Numbered(
      {{"Carol", 3}, {"Alice", 7}, {"Bob", 1}, {"Alice", 7}, {"Alice", 9}, {"Alice", 7}});
  Make(records);
  VILE v{};
  auto dups = CreateBitsWriter(6, v);
  ASSERT_EQ(BuildTableIndexes(Table(), 0, dups.get()), 0);
  // The first of the three (Alice, 7) stays.
  EXPECT_EQ(SetBits(v), (std::vector<int32_t>{4, 6}));
  dups.reset();
  amDeleteVile(v);
  EXPECT_NE(Table().State() & kTabIndexed, 0u);
  ASSERT_EQ(amTableClose(handle_), 0);

  // ID, NAME, no index for SUM, the group NAME + SUM, NAME's characters 3..7.
  const std::vector<std::string> blocks = {
      BlockOf(records, 4, 1, [](const std::string& r) { return r.substr(3, 4); }),
      BlockOf(records, 20, 2, [](const std::string& r) { return r.substr(7, 20); }),
      "",
      BlockOf(records, 24, 4, [](const std::string& r) { return r.substr(7, 24); }),
      BlockOf(records, 5, 5, [](const std::string& r) { return r.substr(9, 5); })};
  const std::string kas = FileBytes(Path() + ".KAS");
  const size_t heads = static_cast<size_t>(KeyHeadsOffset(6));
  EXPECT_EQ(kas.substr(heads), AssociatorBytes(6, 5, blocks).substr(heads));
  tAssocHead head;
  ASSERT_EQ(DecodeAssocHead(kas.data(), head), 0);
  EXPECT_EQ(head.Indexed, kAssocIndexed);

  // A shared open takes the indexes and finds through them.
  ASSERT_EQ(amTableOpen(Path(), "RK", "WK", handle_, kOpenShared | kOpenNoWrite), 0);
  for (int16_t e : {1, 2, 4, 5}) EXPECT_NO_THROW(Table().Index(e)->CheckCRC()) << e;
}

TEST_F(IndexBuilderTest, NullValuesOfAUniqueKeyAreNoDuplicates) {
  // U: unique 32-bit that may hold NULL (flag A); T: text of 8.
  std::vector<ELEMENT> elems = {Elem("U", 0, 4, 0, 7, 0x82), Elem("T", 0, 8, 0, 0, 0)};
  tTabHandle h = nullptr;
  ASSERT_EQ(amTableCreate(Path(), "DK", "", h, elems.data(), 2, kOpenShared, ""), 0);
  std::vector<std::string> records;
  for (uint32_t u : {0xFFFFFFFFu, 5u, 0xFFFFFFFFu, 5u, 0xFFFFFFFFu}) {
    std::string r = U24(static_cast<uint32_t>(records.size() + 1)) + U32(u) + "text    ";
    records.push_back(r);
  }
  WritePermanentPart(Path(), h, records);
  ASSERT_EQ(amTableOpen(Path(), "", "", handle_, kOpenMaintain), 0);
  VILE v{};
  auto dups = CreateBitsWriter(5, v);
  ASSERT_EQ(BuildTableIndexes(Table(), 0, dups.get()), 0);
  EXPECT_EQ(SetBits(v), (std::vector<int32_t>{4}));
  dups.reset();
  amDeleteVile(v);
}

TEST_F(IndexBuilderTest, RecordsOutOfSequenceAreADamagedPart) {
  auto records = Numbered({{"A", 1}, {"B", 2}, {"C", 3}});
  PosToRecNum(records[2].data(), 4);
  Make(records);
  EXPECT_EQ(BuildTableIndexes(Table(), 0, nullptr), kKsDataDamaged);
}

// A memory budget too small for the entries sends them to temporary files
// and sorts them there; the associator comes out the same.
TEST_F(IndexBuilderTest, AnExternalSortBuildsWhatTheMemorySortBuilds) {
  constexpr int32_t kCount = 60000;
  std::vector<std::pair<std::string, int32_t>> rows;
  uint32_t x = 12345;
  for (int32_t i = 0; i < kCount; ++i) {
    x = x * 1103515245u + 12345u;
    rows.emplace_back("N" + std::to_string(x % 20000), static_cast<int32_t>(x % 7));
  }
  const auto records = Numbered(rows);
  Make(records);
  const auto build = [&](bool small) {
    tIndexBuilder builder(Table());
    builder.Prepare(0, false, kCount);
    // The small budget keeps at most the shortest entries in memory.
    const auto onDisk = std::count_if(builder.Items().begin(), builder.Items().end(),
                                      [](const tIndexItem& item) { return item.OnDisk; });
    EXPECT_EQ(onDisk, small ? 3 : 0);
    EXPECT_EQ(builder.IndexesPrepare(), 1);
    VILE v{};
    auto dups = CreateBitsWriter(kCount, v);
    EXPECT_EQ(builder.BuildKeysPartition(dups.get()), 0);
    std::vector<int32_t> out = SetBits(v);
    dups.reset();
    amDeleteVile(v);
    return out;
  };
  const std::vector<int32_t> dupsInMemory = build(false);
  const std::string inMemory = FileBytes(Path() + ".KAS");
  EXPECT_FALSE(dupsInMemory.empty());
  ASSERT_EQ(amTableClose(handle_), 0);
  {
    os::MemoryStatus tiny;
    tiny.totalPhysical = 1024 * 1024;
    tiny.totalVirtual = 1ull << 40;
    BudgetContext small(dir_.path(), tiny);
    ASSERT_EQ(small.Start(), 0);
    ASSERT_EQ(amTableOpen(Path(), "RK", "WK", handle_, kOpenMaintain), 0);
    EXPECT_EQ(build(true), dupsInMemory);
    ASSERT_EQ(amTableClose(handle_), 0);
  }
  EXPECT_EQ(FileBytes(Path() + ".KAS"), inMemory);
}

TEST_F(IndexBuilderTest, StatisticsWeighTheHeaviestRun) {
  // "Jo" (two letters and blanks: 3 bytes packed) four times outweighs
  // "Anna" (5 bytes) twice.
  const auto records =
      Numbered({{"Jo", 1}, {"Anna", 1}, {"Jo", 2}, {"Jo", 3}, {"Anna", 4}, {"Jo", 1}});
  Make(records);
  tIndexBuilder builder(Table());
  builder.Prepare(0, true, 6);
  ASSERT_EQ(builder.IndexesPrepare(), 1);
  ASSERT_EQ(builder.BuildKeysPartition(nullptr), 0);
  const auto& items = builder.Items();
  const auto name = std::find_if(items.begin(), items.end(),
                                 [](const tIndexItem& i) { return i.Element == 2; });
  ASSERT_NE(name, items.end());
  EXPECT_EQ(name->BestSaving, 4 * 3);
  // SUM: 1 three times, 4 bytes each.
  const auto sum = std::find_if(items.begin(), items.end(),
                                [](const tIndexItem& i) { return i.Element == 3; });
  EXPECT_EQ(sum->BestSaving, 3 * 4);
  for (size_t i = 1; i < items.size(); ++i) EXPECT_GE(items[i - 1].BestSaving, items[i].BestSaving);
  EXPECT_EQ(builder.Prototype().substr(7, 24), "Jo" + std::string(18, ' ') + U32(1));
}

TEST_F(IndexBuilderTest, SpaceNeeds) {
  Make(Numbered({{"A", 1}}));
  // Keys of 4, 20, 24 and 5 bytes; n = 100: isqrt 10.
  const tSpaceNeed keys = KeySpaceNeed(Table(), 100);
  EXPECT_EQ(keys.Temp, 4 * 12 + 111 * (7 + 23 + 27 + 8));
  EXPECT_EQ(keys.Index, 100 * (4 + 20 + 24 + 5) + 100 * (24 + 6));
  // No records still asks for 2 MiB of temporary space.
  const tSpaceNeed none = UpdateSpaceNeed(Table(), 0);
  EXPECT_EQ(none.Temp, 2 * 1024 * 1024);
  EXPECT_EQ(none.Index, 0);
  EXPECT_EQ(CheckUpdateSpace(0, Table()), 0);
  EXPECT_EQ(CheckKeySpace(Table()), 0);
  // Room for the most records a table may hold is missing here, and the
  // error record says what is needed.
  const tSpaceNeed most = UpdateSpaceNeed(Table(), INT32_MAX);
  os::VolumeInfo volume;
  ASSERT_EQ(os::QueryVolume(dir_.path(), &volume), 0);
  if (volume.freeBytes > static_cast<uint64_t>(most.Temp + most.Index)) GTEST_SKIP();
  EXPECT_EQ(CheckUpdateSpace(INT32_MAX, Table()), kKsNoDiskSpace);
  EXPECT_FALSE(tm_.Error().InfoText.empty());
}

// Every byte of a permanent part's record area damaged in turn: the build
// reads what it can and fails cleanly; a broken record number is -12.
TEST_F(IndexBuilderTest, ADamagedRecordAreaFailsCleanly) {
  const auto records = Numbered({{"Carol", 3}, {"Alice", 7}, {"Bob", 1}});
  Make(records);
  ASSERT_EQ(amTableClose(handle_), 0);
  const std::string good = FileBytes(Path() + ".KDT");
  tDataHead head;
  ASSERT_EQ(DecodeDataHead(good.data(), kDataHeadSize, head), 0);
  for (int32_t at = head.AreaStart; at < head.AreaStart + head.DataSize; ++at) {
    std::string bad = good;
    bad[static_cast<size_t>(at)] = static_cast<char>(bad[static_cast<size_t>(at)] ^ 0x5A);
    std::ofstream(Path() + ".KDT", std::ios::binary | std::ios::trunc) << bad;
    ASSERT_EQ(amTableOpen(Path(), "RK", "WK", handle_, kOpenMaintain), 0);
    const tKsStatus st = BuildTableIndexes(Table(), 0, nullptr);
    EXPECT_LE(st, 0) << at;
    // The first record's number.
    if (at == head.AreaStart) {
      EXPECT_EQ(st, kKsDataDamaged);
    }
    ASSERT_EQ(amTableClose(handle_), 0);
  }
}
