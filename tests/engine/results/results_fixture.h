// Helpers of the result and reader tests: a table's snapshot, kind-1
// results of a table's live records, and a permanent part with an index.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/io_manager.h"
#include "engine/results/photo_results.h"
#include "engine/results/req_result.h"
#include "engine/results/table_photo.h"
#include "engine/tables/table.h"
#include "engine/varray/varray.h"
#include "lib/streams/memory_stream.h"
#include "tests/engine/api/api_fixture.h"
#include "tests/engine/tables/index_files.h"
#include "tests/engine/tables/journal_fixture.h"

// The table's snapshot of its committed state as of now.
inline tPhotoRef PhotoOf(tTabHandle h) {
  tPhotoRef photo;
  EXPECT_EQ(tTablePhoto::Make(**h, photo), 0);
  return photo;
}

// An array of `items` (each `size` bytes) in memory, or in a temporary file.
inline Owned<tVArray> ArrayOf(const std::string& items, int32_t size, tDataIOManager& io,
                              bool inFile = false) {
  Owned<tVArray> a = inFile ? tVArray::CreateVA(size, io) : tVArray::CreateVA(0, size, io);
  a->StartScan(kScanWrite, 0);
  for (size_t i = 0; i < items.size(); i += static_cast<size_t>(size)) a->PutNext(items.data() + i);
  return a;
}

// A kind-1 result of the live records of table `h`, as of now.
inline Owned<tReqResult> LiveRecords(tTabHandle h) { return LiveRecordSet(h, tPhotoRef()); }

// Gives table `h` at `path` (open; closed here, as by WritePermanentPart) a
// permanent part of `records` and an index of each of `elements` over them,
// built by hand from the associator's layout (data password "DK").
inline void WriteIndexedPermanentPart(const std::string& path, tTabHandle& h,
                                      const std::vector<std::string>& records,
                                      const std::vector<int16_t>& elements) {
  EXPECT_EQ(PutIndexedPermanentPart(path, h, records, elements), 0);
}

// A started context and the sample table "T" (open shared), with record
// writes through the journal's steps.
class SampleTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ks_.status(), 0);
    ASSERT_EQ(CreateSample(Path("T"), t_), 0);
  }
  void TearDown() override {
    if (t_ != nullptr) {
      EXPECT_EQ(amTableClose(t_), 0);
    }
  }
  std::string Path(const std::string& name) const { return dir_ / name; }
  // Writes record `number` (0 for an add) with `name` and `sum`.
  void Write(int32_t number, const std::string& name, int32_t sum, tChangeKind kind) {
    std::string r = SampleRecord(name, sum);
    PosToRecNum(r.data(), number);
    ASSERT_EQ(WriteRecord(*t_, r, kind), 0);
  }

  TempDir dir_;
  ApiContext ks_{dir_.path()};
  tTabHandle t_ = nullptr;
};

inline void WriteIndexedPermanentPart(const std::string& path, tTabHandle& h,
                                      const std::vector<std::string>& records, int16_t element) {
  WriteIndexedPermanentPart(path, h, records, std::vector<int16_t>{element});
}
