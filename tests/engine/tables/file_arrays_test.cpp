// Packed-record arrays over streams, and the journal read as arrays.
#include "engine/tables/file_arrays.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/ks_types.h"
#include "engine/io/am_files.h"
#include "engine/io/db_file.h"
#include "engine/io/db_file_stream.h"
#include "engine/tables/assoc_format.h"
#include "engine/tables/data_format.h"
#include "lib/streams/memory_stream.h"
#include "tests/engine/tables/journal_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// Format 2: the number; NAME text 20 (compressed); SUM int32.
tPackSpec Format2() {
  tPackSpec s;
  s.Details = {{6, 3, false}, {0, 20, true}, {7, 4, false}};
  s.RecLength = 27;
  s.Format = 2;
  s.Defaults = U24(0) + "Guest" + std::string(15, ' ') + U32(0);
  return s;
}

std::string Record(int i) {
  std::string name = i % 3 == 0 ? "Guest" : "Guest number " + std::to_string(i);
  name.resize(20, ' ');
  return U24(static_cast<uint32_t>(i + 1)) + name + U32(static_cast<uint32_t>(i));
}

// Many more records than one window holds: written in one scan, read back
// in another, the window refilled where a record crosses its end.
TEST(PackedArrayTest, RecordsRoundTripAcrossWindows) {
  constexpr int kCount = 12000;
  auto* stream = new tMemoryStream;
  auto packer = MakeOwned<tKDTNewRecUnPacker>();
  packer->SetSpec(Format2());
  tPVArray array(stream, true, 0, 0, 0, std::move(packer));
  array.StartScan(kScanWrite, 0);
  size_t bytes = 0;
  for (int i = 0; i < kCount; ++i) {
    const std::string r = Record(i);
    array.PutNext(r.data());
    // Bitmap, number, the name unless it is the default (with its zero), sum.
    bytes += 1 + 3 + (i % 3 == 0 ? 0 : ("Guest number " + std::to_string(i)).size() + 1) + 4;
  }
  array.FlushBuf();
  ASSERT_EQ(array.Count(), kCount);
  ASSERT_EQ(static_cast<size_t>(array.DataSize()), bytes);
  ASSERT_GT(bytes, 3u * kVArrayMinWindow);
  array.StartScan(kScanRead, 0);
  int n = 0;
  for (void* r = array.Cur(); r != nullptr; r = array.GetNext(), ++n) {
    ASSERT_EQ(std::string(static_cast<char*>(r), 27), Record(n)) << n;
  }
  EXPECT_EQ(n, kCount);
  // Data that ends inside a record ends the scan before it.
  auto again = MakeOwned<tKDTNewRecUnPacker>();
  again->SetSpec(Format2());
  tPVArray cut(stream, false, 0, kCount, static_cast<int32_t>(bytes) - 2, std::move(again));
  n = 0;
  cut.StartScan(kScanRead, 0);
  for (void* r = cut.Cur(); r != nullptr; r = cut.GetNext()) ++n;
  EXPECT_EQ(n, kCount - 1);
}

TEST(PackedArrayTest, JournalFilesReadAsArrays) {
  TempDir dir;
  TransContext tm(dir.path());
  ASSERT_EQ(tm.Start(), 0);
  tTabHandle h = nullptr;
  ASSERT_EQ(CreateSample(dir / "T", h), 0);
  std::vector<std::string> written;
  for (int i = 0; i < 300; ++i) {
    std::string r = SampleRecord("Guest " + std::to_string(i), i);
    ASSERT_EQ(WriteRecord(*h, r), 0);
    written.push_back(r);
  }
  std::string change = written[4];
  change.replace(27, 4, U32(1000));
  ASSERT_EQ(WriteRecord(*h, change, tChangeKind::kChange), 0);
  written.push_back(change);

  Owned<tVArray> entries = BuildKdnAr(**h);
  ASSERT_EQ(entries->Count(), 301);
  entries->StartScan(kScanRead, 0);
  for (int i = 0; i < 301; ++i) {
    auto* e = static_cast<char*>(entries->GetNext());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(DifferToNum(e), i < 300 ? i + 1 : 5);
    EXPECT_EQ(DifferToPos(e), i + 1);
  }
  EXPECT_EQ(entries->GetNext(), nullptr);

  Owned<tPVArray> images = BuildKdrAr(**h);
  ASSERT_EQ(images->Count(), 301);
  images->StartScan(kScanRead, 0);
  int n = 0;
  for (void* r = images->Cur(); r != nullptr; r = images->GetNext(), ++n) {
    ASSERT_EQ(std::string(static_cast<char*>(r), 31), written[static_cast<size_t>(n)]) << n;
  }
  EXPECT_EQ(n, 301);
  entries.reset();
  images.reset();
  EXPECT_EQ(amTableClose(h), 0);
}

// A permanent part written through its own array (the records enciphered
// by the stream) reads back through BuildKdtAr, and the associator's
// directory through BuildAssoAr.
TEST(PackedArrayTest, PermanentPartAndDirectoryReadAsArrays) {
  TempDir dir;
  TransContext tm(dir.path());
  ASSERT_EQ(tm.Start(), 0);
  tTabHandle h = nullptr;
  ASSERT_EQ(CreateSample(dir / "T", h), 0);
  std::vector<std::string> records;
  for (uint32_t i = 0; i < 3; ++i) {
    std::string r = SampleRecord(i == 1 ? "A" : "Guest number " + std::to_string(i), 7, i);
    PosToRecNum(r.data(), static_cast<int32_t>(i + 1));
    records.push_back(r);
  }
  // Number, ID, the name up to its zero byte, SUM.
  EXPECT_EQ(WritePermanentPart(dir / "T", h, records),
            (std::vector<uint32_t>{0, 3 + 4 + 15 + 4, 26 + 3 + 4 + 2 + 4, 39 + 3 + 4 + 15 + 4}));
  EXPECT_EQ(FileBytes(dir / "T.KDT").size(), 52u + 65 + 52 + 18);
  ASSERT_EQ(amTableOpen(dir / "T", "RK", "WK", h, kOpenShared | kOpenWriteWanted), 0);
  Owned<tPVArray> kdtAr = BuildKdtAr(**h);
  EXPECT_EQ(kdtAr->Count(), 3);
  kdtAr->StartScan(kScanRead, 0);
  size_t n = 0;
  for (void* r = kdtAr->Cur(); r != nullptr; r = kdtAr->GetNext(), ++n) {
    ASSERT_LT(n, records.size());
    EXPECT_EQ(std::string(static_cast<char*>(r), 31), records[n]);
  }
  EXPECT_EQ(n, 3u);
  Owned<tVArray> dirAr = BuildAssoAr(**h);
  ASSERT_EQ(dirAr->Count(), 4);
  dirAr->StartScan(kScanRead, 0);
  for (const uint32_t offset : {0u, 26u, 39u, 65u}) {
    EXPECT_EQ(DecodeFixed32(static_cast<char*>(dirAr->GetNext())), offset);
  }
  kdtAr.reset();
  dirAr.reset();
  EXPECT_EQ(amTableClose(h), 0);
}

}  // namespace
