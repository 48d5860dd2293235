// Tests of line buffers (block layout, resizing, stored form) and rectangles.
#include "lib/objects/line_buffer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/exceptions/exceptions.h"
#include "lib/objects/stream.h"
#include "tests/lib/objects/mem_stream.h"

using namespace objlib;
using objlib_test::Bytes;
using objlib_test::MemStream;

namespace {

// Indexes count from 1. The non-zero start value keeps a failed read from passing as a zeroed
// item.
uint32_t Item(PLine& line, int index) {
  uint32_t v = 0xDEADBEEF;
  EXPECT_TRUE(LineGetAt(line, index, &v));
  return v;
}

TEST(LineBufferTest, NewLineHeadAndCapacityGrowth) {
  PLine line = NewPLine(3, 4, 8);
  // 3 x 4 + 7 = 19, rounded up to 32: room for 6 items.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(line), 7), Bytes({3, 0, 4, 0, 8, 32, 0}));
  for (int i = 7; i < 32; ++i) EXPECT_EQ(line[i], 0) << i;

  PLine before = line;
  // Six items need 6 x 4 + 7 = 31 bytes, which fit the 32-byte block, so the pointer must not
  // change.
  ASSERT_TRUE(SetLineLimit(line, 6, false));
  EXPECT_EQ(line, before);
  EXPECT_EQ(LineBlockSize(line), 32);
  EXPECT_EQ(LineCount(line), 6);

  uint32_t v = 0x01020304;
  ASSERT_TRUE(LinePutAt(line, 2, &v));
  ASSERT_TRUE(SetLineLimit(line, 7, false));
  // Seven items need 35 bytes, and the block grows to the next multiple of 16. The line is passed
  // by reference because it may move, so older copies of the pointer become invalid.
  EXPECT_EQ(LineBlockSize(line), 48);
  EXPECT_EQ(LineCount(line), 7);
  EXPECT_EQ(Item(line, 2), 0x01020304u);
  EXPECT_EQ(Item(line, 7), 0u);
  DisposePLine(line);
  EXPECT_EQ(line, nullptr);
}

TEST(LineBufferTest, ShrinkZeroesOrReallocates) {
  PLine line = NewPLine(5, 4, 8);
  for (uint32_t i = 1; i <= 5; ++i) ASSERT_TRUE(LinePutAt(line, i, &i));
  // Without the last argument the block keeps its size and only the count drops.
  ASSERT_TRUE(SetLineLimit(line, 2, false));
  EXPECT_EQ(LineBlockSize(line), 32);
  EXPECT_FALSE(LineGetAt(line, 3, nullptr));
  ASSERT_TRUE(SetLineLimit(line, 5, false));  // the dropped items were zeroed
  EXPECT_EQ(Item(line, 3), 0u);
  EXPECT_EQ(Item(line, 2), 2u);

  // With the last argument set the block is cut to fit: 4 + 7 = 11 bytes round up to 16. A count
  // of 0 then frees the line and clears the pointer.
  ASSERT_TRUE(SetLineLimit(line, 1, true));
  EXPECT_EQ(LineBlockSize(line), 16);
  EXPECT_EQ(Item(line, 1), 1u);
  ASSERT_TRUE(SetLineLimit(line, 0, true));
  EXPECT_EQ(line, nullptr);
}

TEST(LineBufferTest, PutBeyondCountExtendsDelMovesDown) {
  PLine line = NewPLine(3, 4, 8);
  for (uint32_t i = 1; i <= 3; ++i) ASSERT_TRUE(LinePutAt(line, i, &i));
  uint32_t ten = 10;
  // Writing past the end raises the count to the index and leaves zeros in between.
  ASSERT_TRUE(LinePutAt(line, 10, &ten));
  EXPECT_EQ(LineCount(line), 10);
  for (int i = 4; i <= 9; ++i) EXPECT_EQ(Item(line, i), 0u) << i;
  EXPECT_EQ(Item(line, 10), 10u);

  ASSERT_TRUE(LineDelAt(line, 1));
  EXPECT_EQ(LineCount(line), 9);
  EXPECT_EQ(Item(line, 1), 2u);
  EXPECT_EQ(Item(line, 9), 10u);
  uint32_t slot;
  // The slot is read through LineItem because LineGetAt refuses index 10 once the count is 9.
  std::memcpy(&slot, LineItem(line, 10), 4);  // the freed slot
  EXPECT_EQ(slot, 0u);
  DisposePLine(line);
}

TEST(LineBufferTest, RefusedOperations) {
  PLine none = nullptr;
  uint32_t v = 0;
  EXPECT_FALSE(LineGetAt(none, 1, &v));
  EXPECT_FALSE(LinePutAt(none, 1, &v));
  EXPECT_FALSE(LineDelAt(none, 1));
  EXPECT_FALSE(SetLineLimit(none, 1, false));

  PLine fixed = NewPLine(2, 4, 0);  // step 0: cannot be resized
  EXPECT_FALSE(SetLineLimit(fixed, 3, false));
  EXPECT_FALSE(LinePutAt(fixed, 3, &v));
  EXPECT_FALSE(LineGetAt(fixed, 0, &v));
  EXPECT_FALSE(LineGetAt(fixed, 3, &v));
  EXPECT_FALSE(LineDelAt(fixed, 0));
  EXPECT_EQ(LineCount(fixed), 2);
  DisposePLine(fixed);

  PLine line = NewPLine(1, 4, 8);
  PLine before = line;
  EXPECT_FALSE(SetLineLimit(line, 16382, false));  // 65535 bytes and more
  EXPECT_FALSE(SetLineLimit(line, 16380, false));  // 65527 rounds up to 65536
  // A refused resize must leave the caller's line in place and usable.
  EXPECT_EQ(line, before);
  // 65520 is the largest multiple of 16 that the 16-bit block size in the head can hold.
  EXPECT_TRUE(SetLineLimit(line, 16378, false));  // 65519 rounds to 65520
  EXPECT_EQ(LineBlockSize(line), 65520);
  DisposePLine(line);
}

TEST(LineBufferTest, AllocationLimitRaisesLoggedError) {
  try {
    NewPLine(20000, 4, 8);  // 80007 bytes
    FAIL();
  } catch (const EError& e) {
    EXPECT_STREQ(e.what(), "Ошибка распределения \"линейки\"");
    EXPECT_TRUE(e.GetExceptionFlag(0));
  }
}

TEST(LineBufferTest, MakeCopiesAtMostCount) {
  const uint16_t source[4] = {1, 2, 3, 4};
  // The source offers four values but the line has three items, so the fourth is dropped; below,
  // one value is offered and the other two items stay zero. Adding 7 skips the head.
  PLine line = MakePLine(3, 2, 1, 4, source);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(line) + 7, 8), Bytes({1, 0, 2, 0, 3, 0, 0, 0}));
  DisposePLine(line);
  line = MakePLine(3, 2, 1, 1, source);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(line) + 7, 6), Bytes({1, 0, 0, 0, 0, 0}));
  DisposePLine(line);
}

TEST(LineBufferTest, StoredForm) {
  const uint16_t source[2] = {0x0201, 0x0403};
  PLine line = MakePLine(2, 2, 5, 2, source);
  PLine none = nullptr;
  MemStream s;
  WritePLine(s, line);
  WritePLine(s, none);
  // The stored head is six bytes, one shorter than in memory, as it keeps a single byte of the
  // block size. The nil line is written as six zero bytes.
  EXPECT_EQ(s.data, Bytes({2, 0, 2, 0, 5, 16, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0}));
  DisposePLine(line);

  s.Seek(0);
  PLine back = ReadPLine(s);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 11),
            Bytes({2, 0, 2, 0, 5, 16, 0, 1, 2, 3, 4}));
  DisposePLine(back);
  back = ReadPLine(s);  // the nil line reads as an empty one
  EXPECT_EQ(LineCount(back), 0);
  // An empty line still needs its seven head bytes, which round up to 16.
  EXPECT_EQ(LineBlockSize(back), 16);
  DisposePLine(back);
}

TEST(LineBufferTest, DamagedStoredForm) {
  // Items cut short: the stream's read error, nothing leaked.
  MemStream cut(Bytes({3, 0, 2, 0, 1, 16, 1, 2, 3}));
  // Three items of two bytes are promised and three bytes follow.
  EXPECT_THROW(ReadPLine(cut), EStreamException);
  // A count that no block can hold is refused before any item is read.
  MemStream huge(Bytes({0xFF, 0xFF, 0xFF, 0xFF, 1, 0}));
  EXPECT_THROW(ReadPLine(huge), EError);
  // The position right after the six head bytes proves that reading stopped there.
  EXPECT_EQ(huge.GetPos(), 6);
}

TEST(RectTest, Operations) {
  tRect r;
  r.AssignWH(1, 2, 10, 20);
  EXPECT_TRUE(r.Equals(tRect{{1, 2}, {11, 22}}));
  r.Move(-1, 3);
  EXPECT_TRUE(r.Equals(tRect{{0, 5}, {10, 25}}));
  // Both sides move outwards by the given amount: 2 widens the rectangle by 4, and -1 lowers its
  // height by 2.
  r.Grow(2, -1);
  EXPECT_TRUE(r.Equals(tRect{{-2, 6}, {12, 24}}));
  // The height is 24 - 6 = 18 and would lose 20, so the whole rectangle is reset instead of being
  // turned inside out.
  r.Grow(0, -10);  // height would be negative
  EXPECT_TRUE(r.Equals(tRect()));

  tRect a, b;
  a.Assign(0, 0, 10, 10);
  b.Assign(5, -5, 20, 8);
  tRect i = a;
  i.Intersect(b);
  // The intersection takes the larger of the near edges and the smaller of the far ones; the union
  // below does the opposite.
  EXPECT_TRUE(i.Equals(tRect{{5, 0}, {10, 8}}));
  tRect u = a;
  u.Union(b);
  EXPECT_TRUE(u.Equals(tRect{{0, -5}, {20, 10}}));
  b.Assign(10, 0, 20, 10);  // touches a's right edge only
  i = a;
  // The common part would run from x = 10 to x = 10; having no width, it becomes the zero
  // rectangle.
  i.Intersect(b);
  EXPECT_TRUE(i.Equals(tRect()));
  EXPECT_TRUE(i.Empty());
}

TEST(RectTest, ContainsIsHalfOpen) {
  tRect r;
  r.Assign(0, 0, 10, 5);
  const struct {
    tPoint p;
    bool in;
  } cases[] = {{{0, 0}, true}, {{9, 4}, true}, {{10, 0}, false}, {{0, 5}, false}, {{-1, 2}, false}};
  // Left and top edges belong to the rectangle, right and bottom do not, so rectangles that share
  // an edge never both contain a point.
  for (const auto& c : cases) EXPECT_EQ(r.Contains(c.p), c.in) << c.p.x << "," << c.p.y;
}

}  // namespace
