// Spill files: storage choice, windowed reads and writes, resizing, copying,
// the merge of sorted parts, and the array view.
#include "engine/spill/vile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "engine/io/am_files.h"
#include "engine/io/db_file.h"
#include "engine/varray/varray.h"
#include "lib/streams/stream_errors.h"
#include "platform/os/fault_fs.h"
#include "tests/engine/varray/varray_fixture.h"

namespace {

using VileTest = VArrayTest;

// A fixed seed makes the sequence repeatable, so a failure can be replayed. Values run from 0 to
// 99,999, and longer sequences can hold duplicates, which the merge tests then meet as equal keys.
std::vector<int32_t> Random(size_t n, uint32_t seed) {
  std::vector<int32_t> v(n);
  std::mt19937 rng(seed);
  for (auto& x : v) x = static_cast<int32_t>(rng() % 100000);
  return v;
}

// Seeks to the start before reading, so the result does not depend on where the last call left the
// position; afterwards the position stands at the end. The set must be open, since a read from a
// closed set returns 0 bytes.
std::vector<int32_t> ReadBack(VILE& v) {
  std::vector<int32_t> out(static_cast<size_t>(v.Size / 4));
  amSeekVile(v, 0, 0, nullptr);
  EXPECT_EQ(amReadVile(v, out.data(), v.Size, nullptr), v.Size);
  return out;
}

// A set of zero items is valid: it opens, has no window, and reads give 0 bytes rather than an
// error. An item size of zero is refused even with a count of 10. Deleting clears the record, seen
// here in ItemSize.
TEST_F(VileTest, EmptyAndInvalidSets) {
  VILE v{};
  EXPECT_EQ(amCreateVile(v, 0, 4, 1, 0), 0);
  EXPECT_EQ(v.Flags & kVileOpen, kVileOpen);
  EXPECT_EQ(v.Win, nullptr);
  char buf[8];
  EXPECT_EQ(amReadVile(v, buf, 8, nullptr), 0);
  EXPECT_EQ(amReadVile(v, nullptr, 0, nullptr), 0);
  amDeleteVile(v);
  EXPECT_EQ(v.ItemSize, 0);
  EXPECT_EQ(amCreateVile(v, 10, 0, 1, 0), kKsEmptyDataArray);
}

TEST_F(VileTest, SmallSetsLiveInMemoryLargeOnesInATempFile) {
  VILE small{};
  // On success the result is the window size in bytes. Here 1,000 items of 4 bytes fit in memory,
  // so the window is the data itself and covers all 4,000 bytes.
  EXPECT_EQ(amCreateVile(small, 1000, 4, 1, 0), 4000);
  EXPECT_EQ(small.Flags, kVileOpen | kVileDirect);
  EXPECT_EQ(small.Win, small.Data);

  VILE large{};  // 10 MB against a memory share of 170 KB
  EXPECT_EQ(amCreateVile(large, 2500000, 4, 1, 0), 65536);
  EXPECT_EQ(large.Flags, kVileOpen | kVileInFile);
  const std::string path = Manager().TempFolder() + large.Name;
  EXPECT_TRUE(std::filesystem::exists(path));
  VILE forced{};
  // A window size of -1 asks for no window, so the successful result is 0. The force flag puts
  // even these 40 bytes in a file, which is why two temporary files exist below: this one and the
  // large set's.
  EXPECT_EQ(amCreateVile(forced, 10, 4, kVileForceFile | 1, -1), 0);
  EXPECT_EQ(forced.Flags, kVileOpen | kVileInFile | kVileNoWindow);
  EXPECT_EQ(TempFiles(), 2);

  amDeleteVile(large);
  amDeleteVile(forced);
  amDeleteVile(small);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(TempFiles(), 0);
}

TEST_F(VileTest, WriteSeekAndReadInBothStorages) {
  const std::vector<int32_t> data = Random(30000, 1);
  // The same steps run against memory and against a file, with equal results expected. The
  // 4,096-byte window is far smaller than the 120,000 bytes of data, so it has to move in both
  // storages.
  for (int16_t mode : {int16_t{1}, static_cast<int16_t>(kVileForceFile | 1)}) {
    SCOPED_TRACE(mode);
    VILE v{};
    ASSERT_GT(amCreateVile(v, 30000, 4, mode, 4096), 0);
    EXPECT_EQ(v.WinSize, 4096);
    int32_t written = 0;
    // The request exceeds both the set and the source vector, which holds 120,000 bytes. The write
    // has to stop at the set's end, report the shorter count and still return 0.
    EXPECT_EQ(amWriteVile(v, data.data(), 200000, nullptr, &written), 0);  // no room left
    EXPECT_EQ(written, 120000);

    struct Seek {
      int32_t offset;
      int16_t origin;
      int32_t pos;
    };
    amSeekVile(v, 400, 0, nullptr);
    // Origin 0 counts from the start, 1 from the current position and 2 back from the end, where
    // the sign of the offset is ignored. The rows depend on their order, because relative seeks
    // start from the row before: 400 + 100 = 500, later 119,992 - 1,000 = 118,992. Targets outside
    // the set are clamped to 0 or 120,000.
    for (const Seek& s : {Seek{100, 1, 500}, Seek{-8, 2, 119992}, Seek{8, 2, 119992},
                          Seek{-1000, 1, 118992}, Seek{-200000, 1, 0}, Seek{500000, 0, 120000}}) {
      int32_t room = -1;
      amSeekVile(v, s.offset, s.origin, &room);
      EXPECT_EQ(v.Pos, s.pos);
      // The room is what the window can show from the new position: 4,096 bytes at 500, 1,008 at
      // 118,992, 8 at 119,992 and 0 at the end.
      EXPECT_EQ(room, std::min(4096, 120000 - s.pos));
    }

    void* win = nullptr;
    // The position is in bytes, so item 1,000 starts at 4,000. The window holds 1,024 items, the
    // last at byte 4,092, which is item 1,000 + 1,023 = 2,023. The read moves the position past
    // the whole window, to 8,096.
    EXPECT_EQ(amReadPosVile(v, 4 * 1000, &win), 4096);
    EXPECT_EQ(ItemValue(win), data[1000]);
    EXPECT_EQ(ItemValue(static_cast<char*>(win) + 4092), data[2023]);
    EXPECT_EQ(v.Pos, 4 * 1000 + 4096);

    // Through the window: the last items only fill part of it.
    amSeekVile(v, 119992, 0, nullptr);
    // With no buffer and a length of 0, the read hands out a pointer into the window and returns
    // the bytes valid there: 8, for items 29,998 and 29,999.
    EXPECT_EQ(amReadVile(v, nullptr, 0, &win), 8);
    EXPECT_EQ(ItemValue(win), data[29998]);

    // Closing keeps the contents in either storage. Reads give 0 bytes until the set is opened
    // again, and then the same items come back.
    amCloseVile(v);
    EXPECT_EQ(v.Flags & kVileOpen, 0);
    EXPECT_EQ(amReadVile(v, nullptr, 0, &win), 0);
    EXPECT_GT(amOpenVile(v, 0, 1), 0);
    EXPECT_EQ(ReadBack(v), data);
    amDeleteVile(v);
  }
  EXPECT_EQ(TempFiles(), 0);
}

TEST_F(VileTest, WritingPastTheLargestPositionFails) {
  VILE v{};  // a sparse file set of 2 GiB - 4 bytes: nothing is written
  // 0x1FFFFFFF items of 4 bytes make 0x7FFFFFFC bytes, the largest multiple of four an int32_t
  // position can hold.
  ASSERT_GE(amCreateVile(v, 0x1FFFFFFF, 4, kVileForceFile | 1, 4096), 0);
  amSeekVile(v, 0, 2, nullptr);
  EXPECT_EQ(v.Pos, 0x7FFFFFFC);
  const char bytes[8] = {};
  // Eight more bytes would end at 0x80000004, which no int32_t can hold, so this is an error. A
  // write that merely passes the set's end, with positions still in range, is cut short and
  // returns 0 instead.
  EXPECT_EQ(amWriteVile(v, bytes, 8, nullptr, nullptr), kKsVileOverflow);
  amDeleteVile(v);
}

TEST_F(VileTest, SizeCutsToWholeItemsAndEmptiesBelowOne) {
  for (int16_t mode : {int16_t{1}, static_cast<int16_t>(kVileForceFile | 1)}) {
    SCOPED_TRACE(mode);
    VILE v{};
    ASSERT_GE(amCreateVile(v, 4, 4, mode, 0), 0);
    const int32_t items[4] = {1, 2, 3, 4};
    amWriteVile(v, items, 16, nullptr, nullptr);
    EXPECT_EQ(amSizeVile(v, 100), 0);  // never grows
    EXPECT_EQ(v.Size, 16);
    // Seven bytes hold one whole item, so the size becomes 4. The position stood at 16 after the
    // write and is pulled back to the new end.
    EXPECT_EQ(amSizeVile(v, 7), 0);
    EXPECT_EQ(v.Size, 4);
    EXPECT_EQ(v.Pos, 4);
    EXPECT_EQ(ReadBack(v), std::vector<int32_t>{1});
    // A forced file must shrink on disk too, not just in the record. The memory set has no file to
    // measure.
    if (mode != 1) {
      int32_t length = 0;
      EXPECT_EQ(amFileParm(Manager().TempFolder() + v.Name, length), 0);
      EXPECT_EQ(length, 4);
    }
    // Three bytes hold no whole item, so the set becomes empty and gives up its storage, the file
    // included. The item size survives, unlike after a delete.
    EXPECT_EQ(amSizeVile(v, 3), 0);
    EXPECT_EQ(v.Size, 0);
    EXPECT_EQ(v.ItemSize, 4);
    EXPECT_EQ(v.Flags & kVileStorageMask, 0);
    amDeleteVile(v);
  }
  EXPECT_EQ(TempFiles(), 0);
}

TEST_F(VileTest, CopyAndZero) {
  const std::vector<int32_t> data = Random(50000, 2);
  VILE src{};
  ASSERT_GT(amCreateVile(src, 50000, 4, kVileForceFile | 1, 0), 0);
  amWriteVile(src, data.data(), 200000, nullptr, nullptr);
  VILE dest{};
  // The copy closes its source but leaves the destination open, so ReadBack works on it at once.
  EXPECT_EQ(amCopyVile(dest, src, 2), 0);
  EXPECT_EQ(src.Flags & kVileOpen, 0);
  EXPECT_EQ(dest.Flags & kVileInFile, kVileInFile);
  EXPECT_EQ(ReadBack(dest), data);
  EXPECT_EQ(amZeroVile(dest), 0);
  EXPECT_EQ(ReadBack(dest), std::vector<int32_t>(50000, 0));
  amDeleteVile(dest);
  amDeleteVile(src);
  EXPECT_EQ(TempFiles(), 0);
}

// Sorted parts of `partItems` items, and what merging groups of `group`
// parts at a time gives.
struct PartsFixture {
  // Ascending inside each part but not across parts, which is the input form the merge expects.
  std::vector<int32_t> data;
  // Merging sorted parts gives the same sequence as sorting their items together, so each group is
  // simply sorted as a whole. The last group may hold fewer items, hence the clamp to the data's
  // end.
  std::vector<int32_t> Merged(int32_t partItems, int32_t group) const {
    std::vector<int32_t> out;
    const size_t step = static_cast<size_t>(partItems) * group;
    for (size_t at = 0; at < data.size(); at += step) {
      std::vector<int32_t> g(data.begin() + at, data.begin() + std::min(data.size(), at + step));
      std::stable_sort(g.begin(), g.end());
      out.insert(out.end(), g.begin(), g.end());
    }
    return out;
  }
  // The random data is made first and then sorted part by part. The end of a part is clamped so
  // that a count that is no multiple of partItems stays in range.
  PartsFixture(size_t n, int32_t partItems, uint32_t seed) : data(Random(n, seed)) {
    for (size_t at = 0; at < n; at += partItems)
      std::sort(data.begin() + at, data.begin() + std::min(n, at + partItems));
  }
};

// The group size is trunc(sqrt(40)) + 1 = 7 parts, or 14,336 bytes. Five calls cover 35 parts and
// a sixth takes the remaining five, 10,240 bytes.
TEST_F(VileTest, MergeOfFortyPartsTakesSevenAtATime) {
  IntOrder order;
  const PartsFixture parts(40 * 512, 512, 3);  // 40 parts of 2,048 bytes
  VILE src{};
  ASSERT_EQ(amCreateVile(src, 40 * 512, 4, 1, 65536), 65536);  // 8 slice units
  amWriteVile(src, parts.data.data(), 40 * 2048, nullptr, nullptr);
  VILE dest{};
  ASSERT_GE(amCreateVile(dest, 40 * 512, 4, 1, 0), 0);
  std::vector<char> buf(4096);
  int32_t start = 0;
  // Each call merges one group beginning at `start` and returns the source bytes it covered. The
  // destination is not repositioned between calls, so the groups land one after another.
  while (start < src.Size) {
    const int32_t covered = ammergevileparts(buf.data(), src, start, order.Method(), 2048,
                                             static_cast<int32_t>(buf.size()), dest);
    // Stops the test on an error status, and also on 0, with which `start` would never advance and
    // the loop would not end.
    ASSERT_GT(covered, 0);
    EXPECT_EQ(covered, std::min(7 * 2048, src.Size - start));
    start += covered;
  }
  EXPECT_EQ(ReadBack(dest), parts.Merged(512, 7));
  amDeleteVile(dest);
  amDeleteVile(src);
}

TEST_F(VileTest, MergeOfAFileSetReadsThroughSlices) {
  IntOrder order;
  const PartsFixture parts(9000, 1000, 4);  // 9 parts, the last one short
  VILE src{};
  ASSERT_GT(amCreateVile(src, 9000, 4, kVileForceFile | 1, 16384), 0);  // 2 units: 4 parts
  amWriteVile(src, parts.data.data(), 36000, nullptr, nullptr);
  VILE dest{};
  ASSERT_GE(amCreateVile(dest, 9000, 4, kVileForceFile | 1, 0), 0);
  std::vector<char> buf(1000);  // slices of 332 bytes: many refills
  int32_t start = 0;
  // The calls cover 4, 4 and 1 parts: 16,000, 16,000 and 4,000 bytes. A group of one part passes
  // through unchanged.
  while (start < src.Size) {
    const int32_t covered = ammergevileparts(buf.data(), src, start, order.Method(), 4000,
                                             static_cast<int32_t>(buf.size()), dest);
    ASSERT_GT(covered, 0);
    start += covered;
  }
  // 9 parts: trunc(sqrt(9)) + 1 = 4 at a time.
  EXPECT_EQ(ReadBack(dest), parts.Merged(1000, 4));
  std::vector<char> tiny(8);
  // ReadBack left the destination at its end, where a write has no room. After the rewind, the
  // 8-byte work buffer is what makes the merge fail.
  amSeekVile(dest, 0, 0, nullptr);
  EXPECT_EQ(ammergevileparts(tiny.data(), src, 0, order.Method(), 4000, 8, dest), kKsNoWorkMemory);
  amDeleteVile(dest);
  amDeleteVile(src);
}

TEST_F(VileTest, ArrayViewOverMemoryOpenFileAndClosedFile) {
  const std::vector<int32_t> data = Random(20000, 5);
  for (int16_t mode : {int16_t{1}, static_cast<int16_t>(kVileForceFile | 1)}) {
    for (bool closed : {false, true}) {
      // The closed case is run for files alone, which leaves three combinations: memory, open file
      // and closed file.
      if (closed && mode == 1) continue;
      SCOPED_TRACE(mode * 2 + closed);
      VILE v{};
      ASSERT_GE(amCreateVile(v, 20000, 4, mode, 0), 0);
      amWriteVile(v, data.data(), 80000, nullptr, nullptr);
      if (closed) amCloseVile(v);
      {
        // The view lives in its own block so that it is gone before amDeleteVile releases the
        // storage it reads from.
        auto va = VileToVA(v);
        EXPECT_EQ(va->Count(), 20000);
        std::vector<int32_t> got;
        va->StartScan(kScanRead, 0);
        while (const void* p = va->GetNext()) got.push_back(ItemValue(p));
        EXPECT_EQ(got, data);
      }
      amDeleteVile(v);
    }
  }
}

// Temporary files named with a long prefix, too long for the record's
// 13-byte name field.
class LongTempNames : public os::FaultFileSystem {
 public:
  // The addition alone is 13 characters, so with its terminating zero the name cannot fit the
  // field whatever prefix comes in. Creation itself still goes to the base class, so the failure
  // arises when the name is to be stored, after the file was made.
  int CreateTemp(const std::string& dir, const std::string& prefix, std::string* path,
                 std::unique_ptr<os::File>* file) override {
    return os::FaultFileSystem::CreateTemp(dir, prefix + "_long_prefix_", path, file);
  }
};

TEST_F(VileTest, CreationFailuresLeaveNothingBehind) {
  LongTempNames longNames;
  struct Case {
    const char* what;
    int32_t count;
    int32_t itemSize;
    int16_t mode;
    os::FileSystem* fs;
    int32_t status;
  };
  // The sizes are chosen to go wrong in 32-bit arithmetic: 0x20000000 * 4 is 2^31, one more than
  // an int32_t holds, and 0x7FFFFFFF * 2 would wrap to -2. The product therefore has to be checked
  // in a wider type or before multiplying.
  const Case cases[] = {
      {"2^31 bytes", 0x20000000, 4, 1, nullptr, kKsVileOverflow},
      {"2^32 - 2 bytes", 0x7FFFFFFF, 2, 1, nullptr, kKsVileOverflow},
      {"negative count", -1, 4, 1, nullptr, kKsVileOverflow},
      {"name beyond its field", 10, 4, kVileForceFile | 1, &longNames, kKsIOError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Filled just for the case that brings its own file system, and destroyed at the end of the
    // iteration, so it does not reach into the next case.
    std::optional<os::ScopedFileSystem> fs;
    if (c.fs != nullptr) fs.emplace(c.fs);
    VILE v{};
    v.Size = 1;  // the record is zeroed on failure
    EXPECT_EQ(amCreateVile(v, c.count, c.itemSize, c.mode, 0), c.status);
    EXPECT_EQ(v.Size, 0);
    EXPECT_EQ(v.Flags, 0);
    EXPECT_EQ(v.File, nullptr);
    EXPECT_EQ(TempFiles(), 0);
  }
}

TEST_F(VileTest, ArrayViewByNameStaysInTheTempFolder) {
  // A file beside the temp folder that a crafted name could reach.
  const std::string outside = Manager().TempFolder() + "../outside";
  { std::ofstream(outside) << "12345678"; }
  struct Case {
    const char* what;
    std::string name;
  };
  const Case cases[] = {
      {"empty", ""},
      {"parent", ".."},
      {"self", "."},
      {"path", "../outside"},
      {"unterminated", std::string(13, 'A')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VILE v{};
    // A hand-made record of a closed file set: two items of 4 bytes. The 8 bytes match the length
    // of the outside file, so a wrong size cannot be what refuses it; the name has to be.
    v.ItemSize = 4;
    v.Size = 8;
    v.Flags = kVileInFile;
    // The record was zeroed, so shorter names end in a zero. The 13-character one fills the field
    // and leaves no terminator, so reading it as a plain C string would run on past the field.
    std::memcpy(v.Name, c.name.data(), std::min<size_t>(c.name.size(), sizeof v.Name));
    EXPECT_THROW(VileToVA(v), EFOpenError);
  }
}

TEST_F(VileTest, CopyOfAShortSourceFailsAndDeletesTheCopy) {
  VILE src{};
  ASSERT_GT(amCreateVile(src, 1000, 4, kVileForceFile | 1, 0), 0);
  const std::vector<int32_t> data = Random(1000, 6);
  amWriteVile(src, data.data(), 4000, nullptr, nullptr);
  // Only the file is cut. The record still claims 4,000 bytes, so the copy runs out of data after
  // 3,000.
  ASSERT_EQ(amSetSize(src.File, 3000), 0);  // the file lost its last 250 items
  VILE dest{};
  EXPECT_EQ(amCopyVile(dest, src, 2), kKsIOError);
  EXPECT_EQ(dest.Size, 0);
  EXPECT_EQ(dest.Flags, 0);
  // The source is closed even when the copy fails, so a caller must reopen it before further
  // reads.
  EXPECT_EQ(src.Flags & kVileOpen, 0);
  EXPECT_EQ(TempFiles(), 1);  // the source's file alone
  amDeleteVile(src);
  EXPECT_EQ(TempFiles(), 0);
}

TEST_F(VileTest, MergeDrawsTheItemsWrittenAsProgress) {
  IntOrder order;
  const PartsFixture parts(4 * 1000, 1000, 7);
  VILE src{}, dest{};
  // Four parts would allow trunc(sqrt(4)) + 1 = 3 at a time; the 16,000-byte window brings that
  // down to two.
  ASSERT_GT(amCreateVile(src, 4000, 4, 1, 0), 0);
  amWriteVile(src, parts.data.data(), 16000, nullptr, nullptr);
  ASSERT_GE(amCreateVile(dest, 4000, 4, 1, 0), 0);
  std::vector<char> buf(4000);  // 1,000 items per output flush
  // Drops draws recorded during the setup, so that just the merge's own remain.
  context_->draws.clear();
  // Two parts at a time (the window holds one slice unit), drawn after each
  // full output buffer.
  EXPECT_EQ(ammergevileparts(buf.data(), src, 0, order.Method(), 4000, 4000, dest), 8000);
  EXPECT_EQ(context_->draws, (std::vector<int32_t>{1000, 2000}));
  std::vector<int32_t> got = ReadBack(dest);
  // One call merged the first two parts, 8,000 bytes or 2,000 items. ReadBack returns the full
  // 4,000, and the rest of the destination has not been written, so both sides are cut before
  // comparing.
  got.resize(2000);
  std::vector<int32_t> want = parts.Merged(1000, 2);
  want.resize(2000);
  EXPECT_EQ(got, want);
  amDeleteVile(dest);
  amDeleteVile(src);
}

}  // namespace
