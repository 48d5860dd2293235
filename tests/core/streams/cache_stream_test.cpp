// Tests of the page cache: its slot table, page geometry, the slow-stream
// traffic it causes (checked call by call with a counting base stream),
// eviction with dirty runs, shrinking, write failures and cache removal.
#include "core/streams/cache_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/streams/cache_routines.h"
#include "core/streams/lru.h"
#include "core/streams/stream_routines.h"
#include "core/streams/temp_file_stream.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/fault_fs.h"
#include "platform/os/file.h"

namespace {

// A memory stream that records every read and write made on it.
struct Access {
  char kind;  // 'r' or 'w'
  int64_t offset;
  int32_t count;
  bool operator==(const Access&) const = default;
};

class TCountingStream : public TMemoryStream {
 public:
  explicit TCountingStream(std::vector<Access>* log) : log_(log) {}
  int32_t Read(void* Buffer, int32_t Count) override {
    log_->push_back({'r', Position(), Count});
    return TMemoryStream::Read(Buffer, Count);
  }
  int32_t Write(const void* Buffer, int32_t Count) override {
    log_->push_back({'w', Position(), Count});
    return TMemoryStream::Write(Buffer, Count);
  }

 private:
  std::vector<Access>* log_;
};

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('A' + i % 23);
  return s;
}

// A counting base of `size` pattern bytes under a cache of 16 x 2048 that
// owns it.
struct Fixture {
  std::vector<Access> log;
  TCountingStream* base;
  Owned<TVAStream> cache;

  explicit Fixture(size_t size, int32_t count = 16) {
    base = new TCountingStream(&log);
    std::string bytes = Pattern(size);
    base->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    cache.reset(static_cast<TVAStream*>(CreateCache(base, count, 2048, false, false)));
    log.clear();
  }
  std::string BaseBytes() const { return std::string(base->Memory(), base->Size()); }
};

TEST(LRUTest, CountLimit) {
  TLRU lru(8190, false);
  EXPECT_EQ(lru.Count(), 8190);
  try {
    lru.SetCount(8191);
    FAIL();
  } catch (const EError& e) {
    EXPECT_EQ(e.Message(), "Недоступное количество ресурсов - 8191");
    EXPECT_TRUE(e.GetExceptionFlag(0));  // marked for the log
  }
}

TEST(LRUTest, ReplacementPicksLowestIndexAmongLeastUsed) {
  TLRU lru(6, false);
  for (int32_t slot = 0; slot < 6; ++slot) lru.Touch(slot, 100 + slot);
  for (int32_t slot : {0, 1, 3, 4}) lru.Touch(slot, 100 + slot);  // 2 and 5 stay at 1 use
  int32_t index;
  EXPECT_TRUE(lru.FindSlot(7, index));
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(lru.FindSlot(104, index));
  EXPECT_EQ(index, 4);
  lru.Touch(4, -1);  // frees without counting a use
  EXPECT_EQ(lru.Key(4), -1);
  EXPECT_EQ(lru.Counter(4), 2u);
}

TEST(LRUTest, RecencyModeTakesTheClock) {
  TLRU lru(3, true);
  lru.Touch(0, 10);
  lru.Touch(1, 11);
  lru.Touch(2, 12);
  lru.Touch(0, 10);
  int32_t index;
  EXPECT_TRUE(lru.FindSlot(99, index));
  EXPECT_EQ(index, 1);
}

TEST(PagedStreamTest, Geometry) {
  struct Case {
    int64_t size, pages;
    int32_t last;
  };
  for (const Case& c : {Case{0, 1, 0}, Case{2048, 1, 2048}, Case{2049, 2, 1}, Case{5000, 3, 904}}) {
    TMemoryStream* base = new TMemoryStream();
    base->SetSize(c.size);
    Owned<TVAStream> cache(static_cast<TVAStream*>(CreateCache(base, 4, 2048, false, false)));
    EXPECT_EQ(cache->PageCount(), c.pages) << c.size;
    EXPECT_EQ(cache->LastPageBytes(), c.last) << c.size;
    EXPECT_EQ(cache->Size(), c.size);
  }
}

// The reference case: a 5000-byte file, 10 bytes read at 4100, 1 byte
// written at 5000, then the stream freed.
TEST(CacheStreamTest, PageTrafficOfAFiveThousandByteStream) {
  Fixture f(5000);
  char buf[10];
  f.cache->SetPosition(4100);
  ASSERT_EQ(f.cache->Read(buf, 10), 10);
  EXPECT_EQ(std::string(buf, 10), Pattern(5000).substr(4100, 10));
  EXPECT_EQ(f.log, (std::vector<Access>{{'r', 4096, 904}}));

  f.cache->SetPosition(5000);
  ASSERT_EQ(f.cache->Write("z", 1), 1);
  EXPECT_EQ(f.cache->Size(), 5001);
  EXPECT_EQ(f.base->Size(), 5000);
  EXPECT_EQ(f.log.size(), 1u);  // the file was not touched

  std::string expected = Pattern(5000) + "z";
  std::vector<Access>& log = f.log;
  TCountingStream* base = f.base;
  f.cache->SetKeepBase(true);  // look at the base after the cache is gone
  f.cache.reset();
  Owned<TStream> keep(base);
  EXPECT_EQ(log, (std::vector<Access>{{'r', 4096, 904}, {'w', 4096, 905}}));
  EXPECT_EQ(std::string(base->Memory(), base->Size()), expected);
}

TEST(CacheStreamTest, ReadAtOrBeyondTheEndMovesNothing) {
  Fixture f(100);
  char buf[4];
  for (int64_t pos : {100, 5000}) {
    f.cache->SetPosition(pos);
    EXPECT_EQ(f.cache->Read(buf, 4), 0);
  }
  EXPECT_TRUE(f.log.empty());
  f.cache->SetPosition(-1);
  EXPECT_THROW(f.cache->Read(buf, 4), EStreamError);
  EXPECT_THROW(f.cache->Write(buf, 4), EStreamError);
  EXPECT_EQ(f.cache->Size(), 100);
}

// Sixteen dirty pages, one of them used more; the seventeenth page evicts
// page 0 (least used, lowest slot) alone, since no page lies before it. A
// later eviction of a page with dirty cached pages below it writes the run
// in ascending order.
TEST(CacheStreamTest, EvictionWritesTheLeastUsedPageAndTheDirtyRunBelowIt) {
  Fixture f(16 * 2048);
  for (int64_t page = 0; page < 16; ++page) {
    f.cache->SetPosition(page * 2048);
    f.cache->Write("x", 1);
  }
  for (int64_t page = 0; page < 16; ++page) {
    if (page == 0 || page == 5) continue;
    char c;
    f.cache->SetPosition(page * 2048 + 1);
    f.cache->Read(&c, 1);  // pages other than 0 and 5 get a second use
  }
  f.log.clear();
  f.cache->SetPosition(16 * 2048);
  f.cache->Write("y", 1);  // page 16 evicts page 0 (slot 0, one use)
  EXPECT_EQ(f.log, (std::vector<Access>{{'w', 0, 2048}}));

  f.log.clear();
  f.cache->SetPosition(17 * 2048);
  f.cache->Write("y", 1);  // evicts page 5: dirty pages 1..4 are written first
  std::vector<Access> expected;
  for (int64_t page = 1; page <= 5; ++page) expected.push_back({'w', page * 2048, 2048});
  EXPECT_EQ(f.log, expected);
}

// One read over eleven pages (the last of 500 bytes) with page 3 dirty in a
// slot: the slow stream is read once per run of pages that no slot holds,
// page 3 comes from its slot, and the slots end as a page-by-page read leaves
// them.
TEST(CacheStreamTest, RunsOfUncachedPagesAreReadAtOnce) {
  const int32_t size = 10 * 2048 + 500;
  const auto dirtyPageThree = [](Fixture& f) {
    f.cache->SetPosition(3 * 2048 + 7);
    f.cache->Write("D", 1);
    f.log.clear();
  };
  Fixture f(size, 4);
  dirtyPageThree(f);
  std::string got(size, '\0');
  f.cache->SetPosition(100);
  ASSERT_EQ(f.cache->Read(got.data(), size), size - 100);
  std::string expected = Pattern(size);
  expected[3 * 2048 + 7] = 'D';
  EXPECT_EQ(got.substr(0, size - 100), expected.substr(100));
  // Page 3 is written back when its slot is given up, as page by page.
  EXPECT_EQ(f.log, (std::vector<Access>{{'r', 0, 2048},
                                        {'r', 2048, 4096},
                                        {'r', 4 * 2048, 6 * 2048 + 500},
                                        {'w', 3 * 2048, 2048}}));

  Fixture byPage(size, 4);
  dirtyPageThree(byPage);
  byPage.cache->SetPosition(100);
  for (int64_t pos = 100; pos < size; pos = byPage.cache->Position()) {
    char chunk[2048];
    byPage.cache->Read(chunk,
                       static_cast<int32_t>(std::min<int64_t>(2048 - pos % 2048, size - pos)));
  }
  for (int32_t slot = 0; slot < 4; ++slot) {
    EXPECT_EQ(f.cache->Slots().Key(slot), byPage.cache->Slots().Key(slot)) << slot;
    EXPECT_EQ(f.cache->Slots().Data(slot), byPage.cache->Slots().Data(slot)) << slot;
  }
  f.cache->SetPosition(0);
  ASSERT_EQ(f.cache->Read(got.data(), size), size);
  EXPECT_EQ(got, expected);
}

TEST(CacheStreamTest, ShrinkingDropsDirtyPagesBeyondTheEnd) {
  Fixture f(3 * 2048);
  f.cache->SetPosition(2 * 2048 + 10);
  f.cache->Write("dirty", 5);
  f.cache->SetPosition(100);
  f.cache->Write("kept", 4);
  f.cache->SetSize(2048);
  EXPECT_EQ(f.base->Size(), 2048);
  f.log.clear();
  Flush(f.cache.get());
  EXPECT_EQ(f.log, (std::vector<Access>{{'w', 0, 2048}}));
  EXPECT_EQ(f.BaseBytes().substr(100, 4), "kept");
}

// Bytes that were never written read as zeros, also where a slot held
// another page before or where the size was cut and grown again.
TEST(CacheStreamTest, UnwrittenBytesReadAsZeros) {
  Fixture f(1000, 1);
  f.cache->SetPosition(300);
  f.cache->Write("a", 1);
  f.cache->SetSize(200);  // the cached page loses bytes 200..999
  f.cache->SetPosition(5000);
  f.cache->Write("b", 1);  // page 2 takes the only slot; pages 0 and 1 go back
  std::string all(5001, '\0');
  f.cache->SetPosition(0);
  f.cache->ReadBuffer(all.data(), 5001);
  EXPECT_EQ(all.substr(0, 200), Pattern(200));
  EXPECT_EQ(all.substr(200, 4800), std::string(4800, '\0'));
  EXPECT_EQ(all[5000], 'b');
}

TEST(CacheStreamTest, WriteThroughWritesAtOnceAndRefreshesCachedPages) {
  Fixture f(4096);
  f.cache->SetWriteThrough(true);
  char c;
  f.cache->SetPosition(10);
  f.cache->Read(&c, 1);  // page 0 cached
  f.log.clear();
  f.cache->SetPosition(10);
  f.cache->Write("QR", 2);
  f.cache->SetPosition(3000);
  f.cache->Write("S", 1);  // page 1 is not cached and stays so
  EXPECT_EQ(f.log, (std::vector<Access>{{'w', 10, 2}, {'w', 3000, 1}}));
  char two[2];
  f.cache->SetPosition(10);
  f.cache->ReadBuffer(two, 2);
  EXPECT_EQ(std::string(two, 2), "QR");
  f.log.clear();
  Flush(f.cache.get());
  EXPECT_TRUE(f.log.empty());
}

TEST(CacheStreamTest, DestroyCache) {
  TMemoryStream* plain = new TMemoryStream();
  EXPECT_EQ(DestroyCache(plain), plain);
  EXPECT_FALSE(IsCachePresent(plain));
  FreeObject(plain);

  Fixture f(100);
  f.cache->SetPosition(0);
  f.cache->Write("new", 3);
  EXPECT_TRUE(IsCachePresent(f.cache.get()));
  TStream* rest = DestroyCache(f.cache.release());
  EXPECT_EQ(rest, f.base);
  EXPECT_EQ(f.BaseBytes().substr(0, 3), "new");
  FreeObject(rest);

  // A wrapper above the cache is joined to the cache's base.
  Fixture g(100);
  auto* top = new TStreamWrapper(g.cache.release());
  EXPECT_TRUE(IsCachePresent(top));
  EXPECT_EQ(DestroyCache(top), top);
  EXPECT_EQ(top->BaseStream(), g.base);
  FreeObject(top);
}

class CachedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/kalo-cache-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    name_ = dir_ + "/data.bin";
  }
  void TearDown() override {
    os::DefaultFileSystem()->Unlink(name_);
    os::DefaultFileSystem()->RemoveDir(dir_);
  }
  std::string FileBytes() {
    std::unique_ptr<os::File> file;
    EXPECT_EQ(os::DefaultFileSystem()->Open(name_, os::kOpenRead, 0, &file), 0);
    uint64_t size = 0;
    file->Size(&size);
    std::string bytes(size, '\0');
    os::ReadAll(*file, 0, bytes.data(), size);
    return bytes;
  }
  std::string dir_, name_;
};

// A write-back that fails keeps its pages dirty: Flush raises, and a later
// Flush writes them.
TEST_F(CachedFileTest, FailedWriteBackIsReportedAndKept) {
  os::FaultFileSystem faults;
  os::ScopedFileSystem scoped(&faults);
  Owned<TStream> stream(CreateFileStream(name_, fmOpenReadWrite, true));
  std::string data = Pattern(3000);
  stream->WriteBuffer(data.data(), 3000);
  faults.FailWrite(1, ENOSPC);
  EXPECT_ANY_THROW(Flush(stream.get()));
  Flush(stream.get());
  stream.reset();
  EXPECT_EQ(FileBytes(), data);
}

TEST_F(CachedFileTest, CreateIfMissingAndReopen) {
  EXPECT_THROW(CreateFileStream(name_, fmOpenRead, false), EFOpenError);
  {
    Owned<TStream> stream(CreateFileStream(name_, fmOpenReadWrite, true));
    WriteLine(stream.get(), "first");
  }
  Owned<TStream> stream(CreateFileStream(name_, fmOpenRead | fmShareDenyNone, true));
  EXPECT_EQ(ReadLine(stream.get()), "first");
  EXPECT_EQ(FileBytes(), "first\r\n");
}

// Each page comes from the file with one positioned read: the file's own
// position never moves, whatever is read.
TEST_F(CachedFileTest, PagesAreReadAtTheirPlaceWithoutMovingTheFile) {
  const std::string data = Pattern(5000);
  {
    Owned<TStream> stream(CreateFileStream(name_, fmOpenReadWrite, true));
    stream->WriteBuffer(data.data(), 5000);
  }
  Owned<TStream> stream(CreateFileStream(name_, fmOpenRead | fmShareDenyNone, false));
  auto* file = As<THandleStream>(static_cast<TStreamWrapper*>(stream.get())->BaseStream());
  ASSERT_NE(file, nullptr);
  char buf[1000];
  for (const int64_t pos : {4100, 0, 2000, 4999}) {
    stream->SetPosition(pos);
    const int32_t n = stream->Read(buf, 1000);
    ASSERT_EQ(n, std::min<int64_t>(1000, 5000 - pos));
    EXPECT_EQ(std::string(buf, n), data.substr(pos, n));
    EXPECT_EQ(file->Position(), 0);
  }
  EXPECT_EQ(file->ReadAt(5000, buf, 10), 0);
  EXPECT_THROW(file->ReadAt(-1, buf, 10), EStreamError);
}

TEST(TempCacheTest, NothingIsWrittenBackAndNoFileStays) {
  os::FaultFileSystem counting;
  os::ScopedFileSystem scoped(&counting);
  Owned<TVAStream> stream(static_cast<TVAStream*>(CreateTempFileStream(16, 2048)));
  std::string data = Pattern(20 * 2048);  // more than the cache holds: the file is made
  stream->WriteBuffer(data.data(), static_cast<int32_t>(data.size()));
  std::string name = static_cast<TTempFileStream*>(stream->BaseStream())->FileName();
  os::FileStat stat;
  ASSERT_EQ(counting.Stat(name, &stat), 0);
  const uint64_t writes = counting.WriteCount();
  EXPECT_GT(writes, 0u);
  stream.reset();
  EXPECT_EQ(counting.WriteCount(), writes);
  EXPECT_EQ(counting.Stat(name, &stat), ENOENT);
}

}  // namespace
