// Helpers of the result and reader tests: a snapshot of a table's journal
// read straight from its files (what the table held at the moment it was
// taken), and kind-1 results of a table's live records.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/io/io_manager.h"
#include "engine/results/req_result.h"
#include "engine/varray/varray.h"
#include "lib/streams/memory_stream.h"
#include "tests/engine/tables/journal_fixture.h"

// The committed journal of table `path` at the moment of construction: the
// record count and, per record the journal holds, its latest image or 0 for
// a deletion.
class JournalPhoto : public tResultPhoto {
 public:
  explicit JournalPhoto(const std::string& path) {
    const std::string dn = FileBytes(path + ".KDN");
    DNUMHEAD head;
    if (dn.size() < 32 || DecodeJournalHead(dn.data(), head) != kKsOk) {
      ADD_FAILURE() << "no journal head in " << path;
      return;
    }
    total_ = head.Total;
    for (int32_t i = 0; i < head.EntryCount(); ++i) {
      const char* e = dn.data() + DifferOffset(i);
      const int32_t pos = DifferToPos(e);
      versions_[DifferToNum(e)] = pos == 0 ? 0 : pos | kJournalHandle;
    }
  }
  int32_t TotalRecords() const override { return total_; }
  int32_t Locate(int32_t recNo) override {
    auto it = versions_.find(recNo);
    return it == versions_.end() ? recNo : it->second;
  }
  // The live records 1..T.
  std::string LiveBits() const {
    std::string bits(static_cast<size_t>(total_ / 8 + 1), '\0');
    for (int32_t n = 1; n <= total_; ++n) {
      auto it = versions_.find(n);
      if (it == versions_.end() || it->second != 0) bits[n / 8] |= static_cast<char>(1 << (n % 8));
    }
    return bits;
  }

 private:
  int32_t total_ = 0;
  std::map<int32_t, int32_t> versions_;
};

// An array of `items` (each `size` bytes) in memory, or in a temporary file.
inline Owned<tVArray> ArrayOf(const std::string& items, int32_t size, tDataIOManager& io,
                              bool inFile = false) {
  Owned<tVArray> a = inFile ? tVArray::CreateVA(size, io) : tVArray::CreateVA(0, size, io);
  a->StartScan(kScanWrite, 0);
  for (size_t i = 0; i < items.size(); i += static_cast<size_t>(size)) a->PutNext(items.data() + i);
  return a;
}

// A kind-1 result of the live records of table `h` at `path`, as of now.
inline Owned<tReqResult> LiveRecords(tTabHandle h, const std::string& path) {
  auto photo = std::make_shared<JournalPhoto>(path);
  auto r = MakeOwned<tReqResult>();
  r->SetKind(kResRecordSet);
  r->AddTable(h, true, "T");
  r->SetPhoto(photo);
  const std::string bits = photo->LiveBits();
  auto memory = MakeOwned<tMemoryStream>();
  memory->WriteBuffer(bits.data(), static_cast<int32_t>(bits.size()));
  int32_t count = 0;
  for (char b : bits) count += __builtin_popcount(static_cast<uint8_t>(b));
  r->SetRecCount(count);
  r->AssignStream(std::move(memory), static_cast<int32_t>(bits.size()), kResInMemory);
  return r;
}
