// Tests of the adapters between object-library streams and platform streams.
#include "lib/objects/stream_adapters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/classes/memory_stream.h"
#include "tests/lib/objects/mem_stream.h"

using namespace objlib;
using objlib_test::Bytes;
using objlib_test::MemStream;

namespace {

// Records the counts of the library stream's reads.
class CountingStream : public MemStream {
 public:
  using MemStream::MemStream;
  void Read(void* buffer, uint16_t count) override {
    counts.push_back(count);
    MemStream::Read(buffer, count);
  }
  std::vector<int> counts;
};

class WideStream : public MemStream {
 public:
  WideStream() { elementSize_ = 4; }
};

TEST(ObjectsByClassesStreamTest, ReadWriteSeekTruncate) {
  auto* mem = new TMemoryStream();
  {
    tObjectsByClassesStream s(mem, false);
    s.WriteAnsiStr("abc");
    EXPECT_EQ(s.GetSize(), 7);
    EXPECT_EQ(s.GetPos(), 7);
    s.Seek(0);
    EXPECT_EQ(s.ReadAnsiStr(), "abc");
    s.Seek(5);
    s.Truncate();
    EXPECT_EQ(mem->Size(), 5);
    // Reading past the end is the stream's read error, not stale bytes.
    char b[4];
    try {
      s.Read(b, 4);
      FAIL();
    } catch (const EStreamException& e) {
      EXPECT_EQ(e.Status, kStReadError);
    }
  }
  // Not owned: still usable after the adapter is gone.
  mem->SetPosition(0);
  char b[5];
  mem->ReadBuffer(b, 5);
  EXPECT_EQ(std::string(b, 5), Bytes({3, 0, 0, 0, 'a'}));
  FreeObject(mem);

  // Owned: freed with the adapter (the sanitizer reports a leak otherwise).
  auto* owned = new tObjectsByClassesStream(new TMemoryStream(), true);
  FreeObject(owned);
}

// A platform stream that takes at most `room` bytes in all and reads short
// by one byte.
class ShortStream : public TMemoryStream {
 public:
  int32_t Write(const void* buffer, int32_t count) override {
    const int32_t n = std::min(count, room);
    room -= n;
    return TMemoryStream::Write(buffer, n);
  }
  int32_t Read(void* buffer, int32_t count) override {
    return TMemoryStream::Read(buffer, count > 0 ? count - 1 : 0);
  }
  int32_t room = 3;
};

TEST(ObjectsByClassesStreamTest, ShortCountsAreStreamErrors) {
  ShortStream platform;
  tObjectsByClassesStream s(&platform, false);
  const struct {
    std::function<void()> step;
    int code;
  } cases[] = {
      {[&] { s.Write("abcd", 4); }, kStWriteError},  // 3 of 4 bytes taken
      {[&] {
         s.Seek(0);
         char b[2];
         s.Read(b, 2);
       },
       kStReadError},  // 1 of 2 bytes read although 3 are there
  };
  for (const auto& c : cases) {
    try {
      c.step();
      ADD_FAILURE() << c.code;
    } catch (const EStreamException& e) {
      EXPECT_EQ(e.Status, c.code);
    }
  }
}

TEST(ClassesByObjectsStreamTest, LargeTransfersGoInPieces) {
  auto* lib = new CountingStream(std::string(100000, 'x'));
  tClassesByObjectsStream s(lib, true);
  std::string buffer(100000, '\0');
  EXPECT_EQ(s.Read(buffer.data(), 100000), 100000);
  EXPECT_EQ(lib->counts, (std::vector<int>{65535, 34465}));
  EXPECT_EQ(buffer, lib->data);

  // At the end the platform contract asks for a short count, not an error.
  s.SetPosition(99990);
  EXPECT_EQ(s.Read(buffer.data(), 100), 10);
  EXPECT_EQ(s.Read(buffer.data(), 100), 0);

  s.SetPosition(0);
  const std::string big(70000, 'y');
  EXPECT_EQ(s.Write(big.data(), 70000), 70000);
  EXPECT_EQ(lib->lastWrite, 70000 - 65535);
  EXPECT_EQ(s.Size(), 100000);
}

TEST(ClassesByObjectsStreamTest, Seek) {
  tClassesByObjectsStream s(new MemStream(std::string(100, 'x')), true);
  EXPECT_EQ(s.Seek(10, soBeginning), 10);
  EXPECT_EQ(s.Seek(5, soCurrent), 15);
  EXPECT_EQ(s.Seek(0, soEnd), 100);
  for (int64_t bad : {int64_t{2147483648}, int64_t{-1}, int64_t{-2147483649}}) {
    EXPECT_THROW(s.Seek(bad, soBeginning), EClassesByObjectsStream_InvalidPosition) << bad;
  }
  s.Seek(10, soBeginning);
  EXPECT_THROW(s.Seek(2147483640, soCurrent), EClassesByObjectsStream_InvalidPosition);
  EXPECT_THROW(s.Seek(0, static_cast<TSeekOrigin>(7)), EClassesByObjectsStream);
  EXPECT_EQ(s.Position(), 10);
}

TEST(ClassesByObjectsStreamTest, RefusesWideElements) {
  // A 4-byte element would fill four times the caller's buffer.
  EXPECT_THROW(tClassesByObjectsStream(new WideStream(), true), EClassesByObjectsStream);
}

TEST(ObjectsByClassesPartStreamTest, Window) {
  TMemoryStream mem;
  mem.WriteBuffer("0123456789", 10);
  tObjectsByClassesPartStream s(&mem, 3, 4);
  EXPECT_EQ(s.GetSize(), 4);
  s.Seek(1);
  EXPECT_EQ(mem.Position(), 4);
  EXPECT_EQ(s.GetPos(), 1);
  char b[3];
  s.Read(b, 3);
  EXPECT_EQ(std::string(b, 3), "456");
  s.Seek(2);
  const struct {
    int code;
    std::function<void()> op;
  } refused[] = {{kStReadError, [&] { s.Read(b, 3); }},  // past the window
                 {kStWriteError, [&] { s.Write(b, 1); }},
                 {kStError, [&] { s.Truncate(); }}};
  for (const auto& c : refused) {
    try {
      c.op();
      ADD_FAILURE() << c.code;
    } catch (const EStreamException& e) {
      EXPECT_EQ(e.Status, c.code);
    }
  }
}

}  // namespace
