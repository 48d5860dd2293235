#include "engine/tables/table_images.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <vector>

#include "engine/tables/index_ds.h"
#include "engine/tables/open_checks.h"
#include "tests/engine/tables/index_fixture.h"
#include "tests/support/child_process.h"

namespace {

// The cache reads and table I/O a context reports.
struct TableEvents {
  std::vector<tEvent_CacheRead> reads;
  std::vector<int32_t> ioKinds;
  int32_t assocBytesRead = 0;
  void hnd_Event(tEventNotify& e) {
    if (e.Id == kEvCacheRead) reads.push_back(*static_cast<tEvent_CacheRead*>(e.Data));
    if (e.Id != kEvTableIO) return;
    const auto* io = static_cast<tEvent_TableIO*>(e.Data);
    ioKinds.push_back(io->FileKind);
    if (io->FileKind == kKindAssoc && io->Info->Operation == 2) assocBytesRead += io->Info->B;
  }
  int32_t Bytes(int32_t kind) const {
    int32_t n = 0;
    for (const tEvent_CacheRead& r : reads) n += r.Kind == kind ? r.Bytes : 0;
    return n;
  }
};

class TableImagesTest : public IndexTest {
 protected:
  void SetUp() override {
    IndexTest::SetUp();
    tm_.IO().Context().UserInfo().SetParam(tOnEventNotify::Bind<&TableEvents::hnd_Event>(&events_));
  }
  void TearDown() override {
    IndexTest::TearDown();
    tm_.IO().Context().UserInfo().SetParam(tOnEventNotify());
  }
  // Element 1 over keys 0, 2, 4, ... with numbers 1..n.
  void Build(int32_t n) {
    CreateTable({Elem("K", 0, 4, 0, 7, 1)});
    std::vector<IndexEntry> entries;
    for (int32_t i = 0; i < n; ++i)
      entries.push_back({Int32Key(2 * i), static_cast<uint32_t>(i + 1)});
    PutParts(n, {IndexBlock(entries, 4, PageByte(1))});
  }
  // The record number of key `key` in `table`, or 0.
  static uint32_t FindIn(tTab& table, int32_t key) {
    tIndexDS ds(*table.Index(1), kIdxNum32, false);
    const std::string k = Int32Key(key);
    if (!ds.LabelSeek(k.data())) return 0;
    ds.StartScan();
    return DecodeFixed32(static_cast<const char*>(ds.Cur()));
  }
  uint32_t Find(int32_t key) { return FindIn(Table(), key); }
  // Runs `body` on the table opened shared by another station (a process of
  // its own): 0 when it answers true.
  int InOtherStation(const std::function<bool(tTab&)>& body) {
    ChildProcess child([&] {
      SetKsThreadContext(nullptr);
      TmContext other(dir_.path());
      if (other.Activate() != 0) return 1;
      tTabHandle h = nullptr;
      if (amTableOpen(Path(), "", "", h, kOpenShared | kOpenNoWrite) != 0) return 2;
      const bool ok = body(**h);
      amTableClose(h);
      return ok ? 0 : 3;
    });
    return child.Join();
  }
  void SetLimits(int32_t perTableKB, int32_t totalKB) {
    tTableManagerParams p = tm_.Manager().Params();
    p.MaxCRSize = perTableKB;
    p.CRPoolSize = totalKB;
    tm_.Manager().SetParam(p);
  }

  TableEvents events_;
};

// A read-only table without journal goes into the cache whole when the
// limits allow: its handles close, reads come from the cache, and it stays
// active for good.
TEST_F(TableImagesTest, ConstantsImageFollowsTheLimits) {
  Build(300);  // 3,550 bytes: .KDT 122, .KAS 28 + 1,204 + 12 + 2,184
  struct Case {
    int32_t perTable;
    int32_t total;
    bool cached;
  };
  for (const Case& c : {Case{0, 0, false}, Case{2, 1000, false}, Case{4, 4, false},
                        Case{-1, 100000, false}, Case{4, 100000, true}}) {
    SCOPED_TRACE(testing::Message() << c.perTable << " KB, " << c.total << " KB");
    SetLimits(c.perTable, c.total);
    events_ = TableEvents();
    ASSERT_EQ(Open(kOpenDataOnly), 0);
    EXPECT_EQ(Table().ConstImage() != nullptr, c.cached);
    EXPECT_EQ(Table().File(kKindAssoc)->IsOpened(), !c.cached);
    EXPECT_EQ(Table().File(kKindData)->IsOpened(), !c.cached);
    EXPECT_EQ(Table().IsDeactivateable(), !c.cached);
    EXPECT_EQ(Find(2 * 137), 138u);
    EXPECT_EQ(Find(2 * 299), 300u);
    EXPECT_EQ(Find(3), 0u);
    // The reference array never gets an image of its own then.
    EXPECT_EQ(events_.Bytes(kImageIndexRef), c.cached ? 0 : 3 * 4 * 18);
    EXPECT_EQ(events_.Bytes(kImageConstants) > 0, c.cached);
    ASSERT_EQ(amTableClose(handle_), 0);
  }
}

// A search takes the reference array from the shared cache: another process
// finds it there even when the file's copy has changed since.
TEST_F(TableImagesTest, ReferenceArrayIsSharedBetweenProcesses) {
  Build(10000);  // s = S = 100
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(Find(2 * 5000), 5001u);
  EXPECT_EQ(events_.Bytes(kImageIndexRef), 400);
  const int32_t refPos = Table().Index(1)->RefPos();
  // Zero the file's reference array behind the cache's back.
  {
    std::fstream kas(Path() + ".KAS", std::ios::binary | std::ios::in | std::ios::out);
    kas.seekp(refPos);
    kas << std::string(400, '\0');
  }
  EXPECT_EQ(InOtherStation([](tTab& t) { return FindIn(t, 2 * 9876) == 9877; }), 0);
  EXPECT_EQ(Find(2 * 9876), 9877u);
}

// With the reference array in the cache, seeking the last key of 100 reads
// one segment of keys (10 x 4 bytes) and one number (3 bytes) of the file.
TEST_F(TableImagesTest, ASeekReadsOneSegment) {
  Build(100);
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(Find(2 * 50), 51u);  // puts the reference array into the cache
  events_ = TableEvents();
  EXPECT_EQ(Find(2 * 99), 100u);
  EXPECT_EQ(events_.Bytes(kImageIndexRef), 40);
  EXPECT_EQ(events_.assocBytesRead, 43);
}

// The journal-records image is attached unless the mode keeps it away, and
// the table's files report their I/O with their kind.
TEST_F(TableImagesTest, JournalImageAndTableIO) {
  Build(10);
  ASSERT_EQ(Open(kOpenShared), 0);
  EXPECT_NE(Table().JournalImage(), nullptr);
  // Nothing is committed in the journal: nothing may be cached.
  EXPECT_EQ(Table().CommittedRecordsEnd(), 32);
  EXPECT_EQ(Table().JournalImage()->CacheableBytes(0, 0, 4096), 32);
  EXPECT_EQ(Find(4), 3u);
  EXPECT_NE(std::find(events_.ioKinds.begin(), events_.ioKinds.end(), kKindAssoc),
            events_.ioKinds.end());
  Table().Deactivate();
  EXPECT_EQ(Table().JournalImage(), nullptr);
  ASSERT_EQ(Table().Activate(), 0);
  EXPECT_NE(Table().JournalImage(), nullptr);
  ASSERT_EQ(amTableClose(handle_), 0);
  for (uint32_t mode :
       std::vector<uint32_t>{kOpenMaintain, kOpenShared | kOpenNoJournal, kOpenRepair}) {
    ASSERT_EQ(Open(mode), 0) << mode;
    EXPECT_EQ(Table().JournalImage(), nullptr) << mode;
    ASSERT_EQ(amTableClose(handle_), 0);
  }
}

// A shared table holds no file between uses: an index written again
// meanwhile (same count, keys spread twice as far) is not served from the cached
// reference array, neither back here nor to a station that opens the table
// while this one still holds the old image. An index left as it was keeps
// its image; one written with fewer keys is read by its new definition.
TEST_F(TableImagesTest, AnIndexWrittenAgainBetweenUsesIsNotServedFromTheCache) {
  Build(10000);  // s = S = 100
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(Find(2 * 5000), 5001u);
  Table().Deactivate();
  ASSERT_EQ(Table().Activate(), 0);
  events_ = TableEvents();
  EXPECT_EQ(Find(2 * 9876), 9877u);
  EXPECT_EQ(events_.Bytes(kImageIndexRef), 400);
  // One segment of keys and one number: the array was not read again.
  EXPECT_EQ(events_.assocBytesRead, 100 * 4 + 3);

  Table().Deactivate();
  std::vector<IndexEntry> spread;
  for (int32_t i = 0; i < 10000; ++i)
    spread.push_back({Int32Key(4 * i), static_cast<uint32_t>(i + 1)});
  PutParts(10000, {IndexBlock(spread, 4, PageByte(1))});
  EXPECT_EQ(InOtherStation([](tTab& t) {
              return FindIn(t, 4 * 9876) == 9877 && FindIn(t, 4 * 9876 + 2) == 0;
            }),
            0);
  ASSERT_EQ(Table().Activate(), 0);
  events_ = TableEvents();
  EXPECT_EQ(Find(4 * 5000), 5001u);
  EXPECT_EQ(Find(4 * 5000 + 2), 0u);
  EXPECT_EQ(Find(4 * 9999), 10000u);
  EXPECT_GT(events_.Bytes(kImageIndexRef), 0);  // cached again, from the new array

  // Written again with fewer keys: the definition and the count follow.
  Table().Deactivate();
  spread.resize(5000);
  PutParts(5000, {IndexBlock(spread, 4, PageByte(1))});
  ASSERT_EQ(Table().Activate(), 0);
  EXPECT_EQ(Table().Index(1)->Count(), 5000);
  EXPECT_EQ(Find(4 * 4999), 5000u);
  EXPECT_EQ(Find(4 * 5000), 0u);
}

}  // namespace
