// Batched reads by reference: batching by gap and span, item order, and
// references outside the data.
#include "engine/spill/async_ref_read.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/io/am_files.h"
#include "engine/io/db_file.h"
#include "lib/streams/stream_errors.h"
#include "platform/rtl/format.h"
#include "tests/engine/varray/varray_fixture.h"

namespace {

// Runs the reader over a file in which every 4-byte item holds its own number, so a value read
// back tells where it came from: byte position 4000 holds 1000.
class AsyncRefReadTest : public VArrayTest {
 protected:
  void SetUp() override {
    VArrayTest::SetUp();
    std::vector<int32_t> items(kItems);
    for (int32_t i = 0; i < kItems; ++i) items[i] = i;
    std::string name;
    ASSERT_EQ(amCreateTmp(name, file_), 0);
    ASSERT_EQ(amWriteFile(file_, 0, items.data(), false, kItems * 4), 0);
  }
  void TearDown() override {
    amClose(file_);
    VArrayTest::TearDown();
  }
  static constexpr int32_t kItems = 2 * 1024 * 1024 / 4;  // 2 MB of item numbers
  tDBFile* file_ = nullptr;
};

TEST_F(AsyncRefReadTest, FarRequestsGoInSeparateBatches) {
  // The first argument is the largest gap bridged within a batch, the second the item size.
  // Positions count bytes unless SetPosIsItemNum is set.
  tAsyncRefRead reader(65536, 4);
  reader.SetFile(file_);
  EXPECT_TRUE(reader.AsyncRead(0));
  EXPECT_FALSE(reader.AsyncRead(1024 * 1024));  // 1 MB away: the first batch is read
  EXPECT_EQ(reader.ItemsRead(), 1);
  EXPECT_EQ(reader.BytesRead(), 4);
  EXPECT_EQ(ItemValue(reader.GetFirst()), 0);
  // The refused position was not queued, so it is asked for again and opens the next batch. DoRead
  // then reads that batch without waiting for a distant request to end it.
  EXPECT_TRUE(reader.AsyncRead(1024 * 1024));
  reader.DoRead();
  EXPECT_EQ(ItemValue(reader.GetFirst()), 1024 * 1024 / 4);
  EXPECT_EQ(reader.GetNext(), nullptr);
}

TEST_F(AsyncRefReadTest, NearRequestsAreOneReadInRequestOrder) {
  tAsyncRefRead reader(1000, 4);
  reader.SetFile(file_);
  reader.SetPosIsItemNum(true);
  EXPECT_EQ(reader.SpanLimit(), 16384);
  // Each position lies within 1000 items of the span so far: 900 to 1800 is the widest step. The
  // repeated 20 must be delivered twice.
  const std::vector<int32_t> positions = {500, 20, 900, 1800, 20};
  for (int32_t p : positions) EXPECT_TRUE(reader.AsyncRead(p));
  EXPECT_FALSE(reader.AsyncRead(5000));  // more than the gap past the span
  // One read covers items 20 to 1800 inclusive, 1781 items or 7124 bytes, gaps included.
  EXPECT_EQ(reader.BytesRead(), (1801 - 20) * 4);
  std::vector<int32_t> got;
  for (const void* p = reader.GetFirst(); p != nullptr; p = reader.GetNext())
    got.push_back(ItemValue(p));
  EXPECT_EQ(got, positions);
  // Reversing walks the batch already read from its last request backwards.
  reader.SetReverse(true);
  EXPECT_EQ(ItemValue(reader.GetFirst()), 20);
  EXPECT_EQ(ItemValue(reader.GetNext()), 1800);

  // The span limit ends a batch too.
  reader.SetReverse(false);
  EXPECT_TRUE(reader.AsyncRead(100000));
  // Steps of 500 stay below the gap, so only the span can end this batch. The last accepted
  // position is 116000; 116384 is just 384 further, but would stretch the span to 16385 items.
  for (int32_t p = 100500; p < 100000 + 16384; p += 500) ASSERT_TRUE(reader.AsyncRead(p));
  EXPECT_FALSE(reader.AsyncRead(100000 + 16384));
}

TEST_F(AsyncRefReadTest, PreparingRoomKeepsThePendingPositions) {
  tAsyncRefRead reader(1000, 4);
  reader.SetFile(file_);
  reader.SetPosIsItemNum(true);
  reader.PrepareRef(100);
  for (int32_t p : {30, 10, 20}) ASSERT_TRUE(reader.AsyncRead(p));
  // Must neither shrink the room nor drop the three waiting positions.
  reader.PrepareRef(1);  // asks for less room than the batch already holds
  ASSERT_TRUE(reader.AsyncRead(40));
  reader.DoRead();
  std::vector<int32_t> got;
  for (const void* p = reader.GetFirst(); p != nullptr; p = reader.GetNext())
    got.push_back(ItemValue(p));
  EXPECT_EQ(got, (std::vector<int32_t>{30, 10, 20, 40}));
}

TEST_F(AsyncRefReadTest, ContiguousBlockReadsConsecutiveItems) {
  tAsyncRefRead reader(0, 4);
  reader.SetFile(file_);
  reader.SetContiguous(true);
  // The end is exclusive: 400 bytes make 100 items, 1000 to 1099, available without a call to
  // DoRead.
  reader.AsyncReadBlock(4000, 4000 + 400);
  EXPECT_EQ(reader.ItemsRead(), 100);
  EXPECT_EQ(ItemValue(reader.GetReadedData(0)), 1000);
  EXPECT_EQ(ItemValue(reader.GetReadedData(99)), 1099);
}

TEST_F(AsyncRefReadTest, ReferencesOutsideTheDataRaise) {
  tAsyncRefRead reader(0, 4);
  reader.SetFile(file_);
  reader.SetDataEnd(kItems * 4);
  // One starts before the data, one has no length, and one starts two bytes before the end and
  // runs two past it.
  for (auto [pos, len] : {std::pair{-1, 4}, std::pair{0, 0}, std::pair{kItems * 4 - 2, 4}}) {
    try {
      reader.AsyncReadLen(pos, len);
      ADD_FAILURE() << pos;
    } catch (const EReadError& e) {
      EXPECT_NE(std::string(e.Message()).find(Format("(Поз. %d, Дл. %d).", pos, len)),
                std::string::npos);
    }
  }
  // The failure is also recorded in the context, as a read operation.
  EXPECT_EQ(context_->ErrorInfo().Info().Operation, kFileOpRead);
}

}  // namespace
