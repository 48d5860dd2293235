// Helpers of the result and reader tests: a table's snapshot and kind-1
// results of a table's live records.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/io/io_manager.h"
#include "engine/results/req_result.h"
#include "engine/results/table_photo.h"
#include "engine/tables/table.h"
#include "engine/varray/varray.h"
#include "lib/streams/memory_stream.h"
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
inline Owned<tReqResult> LiveRecords(tTabHandle h) {
  tPhotoRef photo = PhotoOf(h);
  auto r = MakeOwned<tReqResult>();
  r->SetKind(kResRecordSet);
  r->AddTable(h, true, "T");
  r->SetPhoto(photo);
  const int32_t total = photo->TotalRecords();
  std::string bits(static_cast<size_t>(total / 8 + 1), '\0');
  for (int32_t n = 1; n <= total; ++n) {
    if (photo->Locate(n) != 0) bits[n / 8] |= static_cast<char>(1 << (n % 8));
  }
  auto memory = MakeOwned<tMemoryStream>();
  memory->WriteBuffer(bits.data(), static_cast<int32_t>(bits.size()));
  int32_t count = 0;
  for (char b : bits) count += __builtin_popcount(static_cast<uint8_t>(b));
  r->SetRecCount(count);
  r->AssignStream(std::move(memory), static_cast<int32_t>(bits.size()), kResInMemory);
  return r;
}
