// The slot table and the page cache over a slow stream.
#include "lib/streams/paged_slow_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "lib/streams/memory_stream.h"
#include "tests/support/log_capture.h"

namespace {

// Tests the slot table tLRU by itself and then the page cache that BuildStream puts over a slow
// stream. LoggingStream plays the slow stream and logs its transfers; Paged fills it, clears the
// log and reads or writes through the cache. Comparing the log and the slow bytes shows when a
// page is loaded, written back or served from memory. Pages of four bytes keep the sums short:
// position 5 is page 1, offset 1.
constexpr int32_t kPage = 4;

// A slow stream that records every transfer as (offset, count); writes are
// negative counts so that one log shows the order of both.
class LoggingStream : public tMemoryStream {
 public:
  int32_t Read(void* buffer, int32_t count) override {
    // Logged before the base call, which moves position_ on.
    log.emplace_back(position_, count);
    return tMemoryStream::Read(buffer, count);
  }
  int32_t Write(const void* buffer, int32_t count) override {
    // Thrown before anything is logged or stored, so a failed write leaves the slow bytes as they
    // were.
    if (failWrites) throw EStreamError("disk gone");
    log.emplace_back(position_, -count);
    return tMemoryStream::Write(buffer, count);
  }
  std::string Bytes() {
    return Size() == 0 ? std::string() : std::string(static_cast<char*>(Memory()), Size());
  }

  std::vector<std::pair<int32_t, int32_t>> log;
  bool failWrites = false;
};

// A slow stream holding `bytes` and a cache of `slots` pages over it; the
// slow stream stays with the fixture.
struct Paged {
  Paged(const std::string& bytes, int32_t slots, bool writeThrough = false) {
    slow.WriteString(bytes);
    slow.SetPosition(0);
    // Filling the stream was logged too; without this the logs would start with that write.
    slow.log.clear();
    tStream* s = &slow;
    // BuildStream takes the pointer by reference and replaces it with the cache stream, which is
    // what makes the cast below valid. On failure the pointer would still be the slow stream.
    EXPECT_TRUE(BuildStream(s, slots, kPage, false, writeThrough));
    stream.reset(static_cast<tVAStream*>(s));
  }
  std::string ReadAt(int32_t pos, int32_t n) {
    std::string out(n, '\0');
    stream->SetPosition(pos);
    stream->ReadBuffer(out.data(), n);
    return out;
  }
  void WriteAt(int32_t pos, const std::string& s) {
    stream->SetPosition(pos);
    stream->WriteBuffer(s.data(), static_cast<int32_t>(s.size()));
  }

  // Declared before the cache so that it is destroyed after it: the cache's destructor still
  // writes changed pages into this stream.
  LoggingStream slow;
  Owned<tVAStream> stream;
};

TEST(LRU, CountModeEvictsLeastUsedAndTimeModeLeastRecent) {
  tLRU byCount(3, false);
  int32_t slot;
  for (int32_t key : {10, 10, 11, 12, 12}) {
    // Wanted returns false when the key already has a slot, and true when the slot it names must
    // be filled. AccessAccepted then books the use. Keys 10, 11 and 12 end in slots 0, 1 and 2
    // with 2, 1 and 2 uses.
    byCount.Wanted(key, slot);
    byCount.AccessAccepted(slot, key);
  }
  EXPECT_FALSE(byCount.Wanted(10, slot));
  EXPECT_EQ(slot, 0);
  EXPECT_TRUE(byCount.Wanted(99, slot));
  EXPECT_EQ(slot, 1);  // key 11, used once
  EXPECT_EQ(byCount.Clock(), 5u);

  tLRU byTime(3, true);
  // Slots are booked directly here. Slot 2 has its last use third, slots 0 and 1 fourth and fifth,
  // so slot 2 is the oldest although its key came in last.
  for (int32_t i : {0, 1, 2, 0, 1}) byTime.AccessAccepted(i, 10 + i);
  EXPECT_TRUE(byTime.Wanted(99, slot));
  EXPECT_EQ(slot, 2);  // key 12, used longest ago

  // Emptying zeroes the weight, so the emptied slot goes first.
  byTime.AccessAccepted(1, -1);
  EXPECT_EQ(byTime.GetResID(1), -1);
  EXPECT_EQ(byTime.GetWeight(1), 0);
  // Slot 1 was the most recently used before it was emptied, so only its zero weight can put it
  // first.
  EXPECT_TRUE(byTime.Wanted(99, slot));
  EXPECT_EQ(slot, 1);
}

TEST(LRU, OutOfRangeSlotsAndFreeze) {
  tLRU lru(2, false);
  lru.SetResID(5, 7);
  lru.SetResFlag(-1, 7);
  EXPECT_EQ(lru.GetResID(5), -1);
  EXPECT_EQ(lru.GetResFlag(-1), -1);
  lru.AccessAccepted(0, 3);
  lru.SetFrozen(true);
  // While frozen the new count is ignored and the entries stay. The same call after unfreezing
  // resizes the table and clears entries and clock.
  lru.SetCount(5);
  EXPECT_EQ(lru.Count(), 2);
  EXPECT_EQ(lru.GetResID(0), 3);
  lru.SetFrozen(false);
  lru.SetCount(5);
  EXPECT_EQ(lru.Count(), 5);
  EXPECT_EQ(lru.GetResID(0), -1);
  EXPECT_EQ(lru.Clock(), 0u);
  int32_t slot;
  // A table without slots still answers true but names slot -1, so the result alone doesn't prove
  // there is a slot to fill.
  EXPECT_TRUE(tLRU(0, false).Wanted(1, slot));
  EXPECT_EQ(slot, -1);
}

TEST(PagedSlowStream, GeometryFromSlowSize) {
  // An empty stream counts as one page of 0 bytes. A size that is an exact multiple, such as 8,
  // has a full last page of 4 and no empty page behind it; 9 bytes make three pages with 1 byte in
  // the last.
  struct Case {
    int32_t size, pages, last;
  } cases[] = {
      {0, 1, 0}, {1, 1, 1}, {kPage, 1, kPage}, {2 * kPage, 2, kPage}, {2 * kPage + 1, 3, 1}};
  for (const Case& c : cases) {
    Paged p(std::string(c.size, 'x'), 1);
    EXPECT_EQ(p.stream->PageCount(), c.pages) << c.size;
    EXPECT_EQ(p.stream->LastPageBytes(), c.last) << c.size;
    EXPECT_EQ(p.stream->Size(), c.size) << c.size;
  }
}

TEST(PagedSlowStream, ReadsAcrossPagesAndRaisesAtTheEnd) {
  Paged p("abcdefghij", 2);
  // Bytes 2 to 8 touch pages 0, 1 and 2, one more than there are slots, so a page is replaced in
  // the middle of the read.
  EXPECT_EQ(p.ReadAt(2, 7), "cdefghi");
  EXPECT_EQ(p.stream->Position(), 9);
  char c;
  EXPECT_EQ(p.stream->Read(&c, 1), 1);
  try {
    // The last byte, at 9, has just been read. Beyond it this stream raises an error, where a
    // memory stream returns 0.
    p.stream->Read(&c, 1);
    ADD_FAILURE() << "no error at the end";
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Message(), _SPageAbsent);
  }
  p.stream->SetPosition(-1);
  EXPECT_THROW(p.stream->Read(&c, 1), EStreamError);
}

TEST(PagedSlowStream, OneSlotReloadsAndWritesDirtyPageBackFirst) {
  Paged p("abcdefgh", 1);
  p.ReadAt(0, 1);
  p.ReadAt(4, 1);
  p.ReadAt(0, 1);
  using Log = std::vector<std::pair<int32_t, int32_t>>;
  EXPECT_EQ(p.slow.log, (Log{{0, 4}, {4, 4}, {0, 4}}));

  p.slow.log.clear();
  p.WriteAt(1, "XY");
  EXPECT_EQ(p.slow.Bytes(), "abcdefgh");  // still only in the cache
  EXPECT_EQ(p.ReadAt(5, 2), "fg");
  // The changed page goes out before the slot is loaded anew, and as a whole page, though two
  // bytes changed. Were the order reversed, the load would overwrite them.
  EXPECT_EQ(p.slow.log, (Log{{0, -4}, {4, 4}}));
  EXPECT_EQ(p.slow.Bytes(), "aXYdefgh");
}

TEST(PagedSlowStream, GrowingReachesSlowStreamAtFlushOrAtOnce) {
  for (bool writeThrough : {false, true}) {
    Paged p("abc", 2, writeThrough);
    // The write covers bytes 2 to 5: it changes the last byte, grows the stream from 3 to 6 and
    // crosses into page 1.
    p.WriteAt(2, "XYZW");
    EXPECT_EQ(p.stream->Size(), 6);
    EXPECT_EQ(p.slow.Bytes(), writeThrough ? "abXYZW" : "abc") << writeThrough;
    EXPECT_EQ(p.ReadAt(0, 6), "abXYZW");
    p.stream->Flush();
    EXPECT_EQ(p.slow.Bytes(), "abXYZW");
  }
}

TEST(PagedSlowStream, WriteThroughKeepsCachedCopyCurrent) {
  Paged p("abcdefgh", 2, true);
  EXPECT_EQ(p.ReadAt(0, 4), "abcd");
  p.WriteAt(1, "Q");
  EXPECT_EQ(p.slow.Bytes(), "aQcdefgh");
  p.slow.log.clear();
  EXPECT_EQ(p.ReadAt(0, 4), "aQcd");
  EXPECT_TRUE(p.slow.log.empty());  // served from the cache
}

TEST(PagedSlowStream, DirtyRunIsWrittenInAscendingOrder) {
  Paged p(std::string(3 * kPage, '.'), 3);
  p.WriteAt(2 * kPage, "C");
  p.WriteAt(kPage, "B");
  p.WriteAt(0, "A");
  p.slow.log.clear();
  int32_t slot;
  // Wanted serves as a lookup here: false says page 2 is cached and gives its slot.
  ASSERT_FALSE(p.stream->LRU().Wanted(2, slot));
  // Flushing page 2 takes the changed pages 0 and 1 before it along, lowest first, the reverse of
  // the order in which they were written.
  p.stream->FlushPage(slot);
  using Log = std::vector<std::pair<int32_t, int32_t>>;
  EXPECT_EQ(p.slow.log, (Log{{0, -4}, {4, -4}, {8, -4}}));
  EXPECT_EQ(p.slow.Bytes(), "A...B...C...");
  p.slow.log.clear();
  p.stream->Flush();
  EXPECT_TRUE(p.slow.log.empty());  // nothing dirty is left
}

TEST(PagedSlowStream, InvalidateCacheDropsUnwrittenChanges) {
  Paged p("abcdefgh", 2);
  p.WriteAt(0, "XXXXXX");  // two dirty pages, nothing evicted
  // The slow stream is moved so that the next check can tell that invalidating takes over its
  // position.
  p.slow.SetPosition(3);
  p.stream->InvalidateCache();
  EXPECT_EQ(p.stream->Position(), 3);
  EXPECT_EQ(p.stream->Size(), 8);
  EXPECT_EQ(p.ReadAt(0, 8), "abcdefgh");
  // The destructor writes changed pages back, so this shows that the dropped ones no longer count
  // as changed.
  p.stream.reset();
  EXPECT_EQ(p.slow.Bytes(), "abcdefgh");
}

TEST(PagedSlowStream, TruncateCutsBothAndRegrowsWithZeros) {
  Paged p("abcdefghij", 3);
  p.WriteAt(0, "ABCDEFGHIJ");  // three dirty pages
  p.stream->SetPosition(6);
  p.stream->Truncate();
  EXPECT_EQ(p.stream->Size(), 6);
  EXPECT_EQ(p.slow.Bytes(), "ABCDEF");
  // Position 8 lies two bytes past the new end at 6. Those two must read as zeros, not as the "GH"
  // that page 1 held before the cut.
  p.WriteAt(8, "Z");
  EXPECT_EQ(p.ReadAt(0, 9), std::string("ABCDEF\0\0Z", 9));
  p.stream.reset();  // the destructor writes back
  EXPECT_EQ(p.slow.Bytes(), std::string("ABCDEF\0\0Z", 9));
}

TEST(PagedSlowStream, FailedWriteBackAtTheEndIsLogged) {
  Paged p("abcdefgh", 2);
  p.WriteAt(1, "X");
  p.slow.failWrites = true;
  LogCapture log;
  // An exception can't leave a destructor without ending the program, so the failure has to show
  // up in the log, which is captured from before this call.
  p.stream.reset();
  EXPECT_EQ(log.Count("disk gone"), 1);
  EXPECT_EQ(p.slow.Bytes(), "abcdefgh");
}

TEST(PagedSlowStream, WriteFarPastTheEndLeavesAZeroGap) {
  Paged p("", 1);
  p.WriteAt(3 * kPage, "Z");
  EXPECT_EQ(p.stream->Size(), 3 * kPage + 1);
  // With a single slot, loading page 1 forces page 3 out, and the slow stream must fill the 12
  // bytes before the "Z" with zeros.
  EXPECT_EQ(p.ReadAt(kPage, 4), std::string(4, '\0'));  // evicts and writes page 3 back
  EXPECT_EQ(p.slow.Bytes(), std::string(3 * kPage, '\0') + "Z");
}

TEST(PagedSlowStream, BadGeometryRaisesAndLeavesStreamAlone) {
  LoggingStream slow;
  tStream* s = &slow;
  EXPECT_THROW(BuildStream(s, 0, kPage, false, false), EStreamError);
  EXPECT_THROW(BuildStream(s, 2, 0, false, false), EStreamError);
  // 65536 times 65536 is 2 to the power of 32, which no 32-bit size can hold, although each factor
  // alone is fine.
  EXPECT_THROW(BuildStream(s, 65536, 65536, false, false), EStreamError);
  EXPECT_EQ(s, &slow);
}

}  // namespace
