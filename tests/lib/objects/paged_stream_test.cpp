// Tests of paged streams: page geometry of the memory stream, the slot
// table's replacement, and the virtual stream's write-back, write-through,
// flush order and direct access.
#include "lib/objects/paged_stream.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "lib/objects/subjects.h"
#include "tests/lib/objects/mem_stream.h"

using namespace objlib;
using objlib_test::MemStream;

namespace {

// Records the position of every write.
class SlowStream : public MemStream {
 public:
  using MemStream::MemStream;
  void Write(const void* buffer, uint16_t count) override {
    at.push_back(position_);
    MemStream::Write(buffer, count);
  }
  std::vector<int32_t> at;
};

void Put(tStream& s, int32_t pos, const std::string& text) {
  s.Seek(pos);
  s.Write(text.data(), static_cast<uint16_t>(text.size()));
}

std::string Get(tStream& s, int32_t pos, uint16_t count) {
  std::string out(count, '\0');
  s.Seek(pos);
  s.Read(out.data(), count);
  return out;
}

int StatusOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EStreamException& e) {
    return e.Status;
  }
  return 0;
}

TEST(RamStreamTest, PageGeometry) {
  tRamStream s(1, 16);
  EXPECT_EQ(s.PageCount(), 1);
  EXPECT_EQ(s.LastFill(), 0);
  const std::string text = "0123456789abcdefX";
  Put(s, 0, text);
  EXPECT_EQ(s.GetSize(), 17);
  EXPECT_EQ(s.PageCount(), 2);
  EXPECT_EQ(s.LastFill(), 1);
  EXPECT_EQ(Get(s, 10, 7), "abcdefX");  // across the page boundary

  const struct { int32_t at, pages, fill; } cuts[] = {{16, 1, 16}, {0, 1, 0}};
  for (const auto& c : cuts) {
    s.Seek(c.at);
    s.Truncate();
    EXPECT_EQ(s.GetSize(), c.at);
    EXPECT_EQ(s.PageCount(), c.pages) << c.at;
    EXPECT_EQ(s.LastFill(), c.fill) << c.at;
    EXPECT_EQ(s.AllocatedPages(), 1) << c.at;
  }
  EXPECT_EQ(StatusOf([&] { Get(s, 0, 1); }), kStReadError);
}

TEST(RamStreamTest, WideElementsAndDirectAccess) {
  tRamStream s(2, 4, 2);  // pages of 4 two-byte elements
  trAddrParam p;
  s.GetAddrParam(5, p, 2);  // expands to 7 elements
  EXPECT_EQ(s.GetSize(), 7);
  EXPECT_EQ(p.Offset, 2);
  EXPECT_EQ(p.Count, 2);  // elements 5 and 6 of page 1 (fill 3)
  static_cast<char*>(p.Address)[0] = 'Z';
  char b[2];
  s.Seek(5);
  s.Read(b, 1);
  EXPECT_EQ(b[0], 'Z');
  EXPECT_EQ(StatusOf([] { tRamStream bad(1, 0); }), kStInitError);
}

TEST(LRUTest, CountingModeEvictsLeastUsed) {
  tLRU lru(2, 0);
  int slot;
  for (int32_t page : {0, 0, 1}) {
    lru.Wanted(page, slot);
    lru.AccessAccepted(slot, page);
  }
  EXPECT_EQ(lru.GetUsage(0), 2);
  EXPECT_EQ(lru.GetUsage(1), 1);
  EXPECT_TRUE(lru.Wanted(2, slot));
  EXPECT_EQ(slot, 1);  // page 1's slot; page 0 stays
  EXPECT_FALSE(lru.Wanted(0, slot));
  EXPECT_EQ(slot, 0);

  lru.AccessAccepted(0, -1);  // frees without touching the usage
  EXPECT_EQ(lru.GetResID(0), -1);
  EXPECT_EQ(lru.GetUsage(0), 2);
}

TEST(LRUTest, StampModeClockHalves) {
  tLRU lru(2, 1);
  lru.AccessAccepted(1, 7);
  for (int i = 1; i < 65535; ++i) lru.AccessAccepted(0, 5);
  EXPECT_EQ(lru.Clock(), 65535);
  EXPECT_EQ(lru.GetUsage(1), 1);
  lru.AccessAccepted(1, 7);
  EXPECT_EQ(lru.Clock(), 32768);
  EXPECT_EQ(lru.GetUsage(0), 32767);
  EXPECT_EQ(lru.GetUsage(1), 32768);

  lru.ExtraAccess(0, 40000);  // would pass 65535: halves, then saturates
  EXPECT_EQ(lru.Clock(), 65535);
  EXPECT_EQ(lru.GetUsage(0), 16383 + 40000);
  EXPECT_EQ(lru.GetUsage(1), 16384);
}

TEST(LRUTest, SlotLimit) {
  tLRU lru(8190, 0);
  try {
    lru.ReInit(8191);
    FAIL();
  } catch (const EError& e) {
    EXPECT_STREQ(e.what(), "Недоступное количество ресурсов - 8191");
  }
  lru.ReInit(3);
  EXPECT_EQ(lru.SlotCount(), 3);
  EXPECT_THROW(lru.GetResID(3), EError);
}

// A virtual stream over `slow` with a memory cache of `slots` pages of 4.
tVAStream* Virtual(tStream* slow, int slots, uint16_t mode = kSmNotOwned) {
  auto* v = new tVAStream(slow, new tRamStream(slots, 4), 4, slots);
  v->SetStreamMode(mode);
  return v;
}

TEST(VAStreamTest, WriteBackWritesOnEvictionFlushOrFree) {
  SlowStream slow("abcdefgh");
  Owned<tVAStream> v(Virtual(&slow, 2));
  EXPECT_EQ(v->GetSize(), 8);
  EXPECT_EQ(Get(*v, 2, 4), "cdef");
  Put(*v, 6, "GHIJ");  // dirties pages 1 and 2, grows to 10
  EXPECT_EQ(v->GetSize(), 10);
  EXPECT_TRUE(slow.at.empty());
  // Loading page 0 evicts page 2, written after the dirty page 1 before it.
  EXPECT_EQ(Get(*v, 0, 10), "abcdefGHIJ");
  EXPECT_EQ(slow.data, "abcdefGHIJ");
  EXPECT_EQ(slow.at, (std::vector<int32_t>{4, 8}));

  Put(*v, 0, "A");
  EXPECT_EQ(slow.data, "abcdefGHIJ");
  v->Flush();
  EXPECT_EQ(slow.data, "AbcdefGHIJ");
  Put(*v, 1, "B");
  v.reset();
  EXPECT_EQ(slow.data, "ABcdefGHIJ");
}

TEST(VAStreamTest, FlushWritesDirtyRunInAscendingOrder) {
  SlowStream slow;
  Owned<tVAStream> v(Virtual(&slow, 4));
  Put(*v, 0, "0123456789ab");  // pages 0, 1, 2, all dirty
  int slot;
  ASSERT_FALSE(v->Slots().Wanted(2, slot));
  v->FlushPage(slot);
  EXPECT_EQ(slow.at, (std::vector<int32_t>{0, 4, 8}));
  EXPECT_EQ(slow.data, "0123456789ab");
  slow.at.clear();
  v->Flush();  // nothing dirty any more
  EXPECT_TRUE(slow.at.empty());
}

TEST(VAStreamTest, WriteThroughReachesSlowAtOnce) {
  SlowStream slow("abcdefgh");
  Owned<tVAStream> v(Virtual(&slow, 2, kSmNotOwned | kSmWriteThrough));
  EXPECT_EQ(Get(*v, 4, 2), "ef");  // caches page 1
  Put(*v, 5, "XYZ");               // page 1 cached, page 2 not
  EXPECT_EQ(slow.data, "abcdeXYZ");
  EXPECT_EQ(Get(*v, 4, 4), "eXYZ");
  slow.at.clear();

  // A direct write announced by UpDateNotify is the one dirty page in this
  // mode; Reset writes it before dropping the slots.
  trAddrParam p;
  v->GetAddrParam(4, p, 1);
  static_cast<char*>(p.Address)[0] = 'E';
  v->UpDateNotify(4, 1);
  v->Reset();
  EXPECT_EQ(slow.data, "abcdEXYZ");
  slow.at.clear();
  v.reset();
  EXPECT_TRUE(slow.at.empty());
}

TEST(VAStreamTest, GapAfterEndReadsAsZeros) {
  SlowStream slow("ab");
  Owned<tVAStream> v(Virtual(&slow, 1));
  Put(*v, 0, "wxyz");  // the slot now holds "wxyz"
  Put(*v, 9, "Q");     // page 2 reuses it; elements 8 and 4..7 are a gap
  EXPECT_EQ(Get(*v, 4, 6), std::string("\0\0\0\0\0Q", 6));
}

TEST(VAStreamTest, DirectAccessAndTruncate) {
  SlowStream slow("abcdefghij");
  Owned<tVAStream> v(Virtual(&slow, 2));
  trAddrParam p;
  v->GetAddrParam(5, p, 2);
  ASSERT_NE(p.Address, nullptr);
  EXPECT_EQ(p.Count, 3);  // to the end of page 1
  static_cast<char*>(p.Address)[0] = 'F';
  v->UpDateNotify(5, 1);
  v->GetAddrParam(8, p, 2);  // reaches the size: the slow stream's answer
  EXPECT_EQ(p.Address, nullptr);
  v->Flush();
  EXPECT_EQ(slow.data, "abcdeFghij");

  Put(*v, 8, "IJ");  // page 2 dirty
  v->Seek(6);
  v->Truncate();
  EXPECT_EQ(v->GetSize(), 6);
  EXPECT_EQ(v->PageCount(), 2);
  int slot;
  EXPECT_TRUE(v->Slots().Wanted(2, slot));  // page 2 left its slot
  v->Flush();
  EXPECT_EQ(slow.data, "abcdeF");
}

TEST(VAStreamTest, Messages) {
  SlowStream slow("abcd");
  Owned<tVAStream> v(Virtual(&slow, 1));
  tSMessage m;
  SetSMessage(nullptr, m, tVAStream::kKindAsk, tVAStream::kMessage);
  v->Dispatch(&m);
  EXPECT_EQ(m.Command, 0);
  EXPECT_EQ(m.Answer, v.get());
  EXPECT_EQ(m.Data.Word, 1);

  Put(*v, 0, "X");
  SetSMessage(nullptr, m, tVAStream::kKindDropPages, tVAStream::kMessage);
  v->Dispatch(&m);
  EXPECT_EQ(m.Command, 0);
  EXPECT_EQ(Get(*v, 0, 1), "a");  // the dirty page was dropped unwritten
  v.reset();
  EXPECT_EQ(slow.data, "abcd");
}

TEST(VAStreamTest, ConstructionErrors) {
  MemStream slow;
  const struct {
    tStream* slow;
    tStream* fast;
    const char* text;
  } cases[] = {
      {&slow, nullptr, "При создании \"виртуального\" потока некорректный \"быстрый\" поток"},
      {nullptr, &slow, "При создании \"виртуального\" потока некорректный \"медленный\" поток"}};
  for (const auto& c : cases) {
    try {
      tVAStream v(c.slow, c.fast, 4, 1);
      ADD_FAILURE();
    } catch (const EError& e) {
      EXPECT_STREQ(e.what(), c.text);
    }
  }
  tRamStream fast(1, 4);
  EXPECT_EQ(StatusOf([&] { tVAStream v(&slow, &fast, 4, 0); }), kStInitError);
}

TEST(BuildStreamTest, BuildAndDevirtualize) {
  auto* slow = new SlowStream("hello");
  tStream* s = slow;
  DevirtualizeStream(s);  // not virtual: unchanged
  EXPECT_EQ(s, slow);

  BuildStream(s, 3, 8);
  ASSERT_TRUE(IsVirtualStream(s));
  EXPECT_FALSE(IsVirtualStream(slow));
  auto* v = static_cast<tVAStream*>(s);
  EXPECT_EQ(v->Fast()->GetSize(), 24);
  EXPECT_EQ(Get(*s, 0, 5), "hello");
  Put(*s, 5, " world");
  EXPECT_EQ(slow->data, "hello");

  DevirtualizeStream(s);
  EXPECT_EQ(s, slow);
  EXPECT_EQ(slow->data, "hello world");
  FreeObject(slow);

  // A failed build leaves the variable on the stream passed in.
  MemStream plain;
  tStream* p = &plain;
  EXPECT_THROW(BuildStream(p, 8191, 4), EStreamException);  // no page table that large
  EXPECT_EQ(p, &plain);
}

}  // namespace
