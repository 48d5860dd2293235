// Journal-difference streams.
#include "engine/results/diff_streams.h"

#include <algorithm>
#include <cstring>

#include "engine/base/exceptions.h"
#include "engine/base/ks_types.h"
#include "engine/results/req_result.h"
#include "engine/spill/async_ref_read.h"
#include "engine/tables/journal_format.h"
#include "engine/tables/rec_packer.h"
#include "engine/tables/table_files.h"
#include "engine/tables/table_status.h"
#include "engine/varray/varray.h"
#include "platform/rtl/coding.h"

namespace {
constexpr int32_t kBatchBytes = 65536;
}  // namespace

tMdfFilter::tMdfFilter(tVArray& entries, uint8_t* bits, int32_t bitBytes, bool keep, int32_t toFind)
    : entries_(entries), bits_(bits), bitBytes_(bitBytes), keep_(keep), toFind_(toFind) {}

void tMdfFilter::StartScan() {
  entries_.StartScan(kScanRead, 0);
  GetNext();
}

// Passes on only entries whose record number has its bit set: number 19 tests bit 3 of byte 2.
// Numbers beyond the bitmap are skipped before it is read.
const void* tMdfFilter::GetNext() {
  while (const void* e = entries_.GetNext()) {
    const int32_t n = DifferToNum(e);
    if (n / 8 >= bitBytes_) continue;
    const auto mask = static_cast<uint8_t>(1u << (n % 8));
    if ((bits_[n / 8] & mask) == 0) continue;
    // Without keep_ each set bit admits one entry: clearing it in the caller's bitmap drops later
    // entries with the same number.
    if (!keep_) {
      bits_[n / 8] &= static_cast<uint8_t>(~mask);
      --toFind_;
    }
    cur_ = e;
    return cur_;
  }
  cur_ = nullptr;
  return nullptr;
}

tRecDiffDS::tRecDiffDS(tTab& table, Owned<tADS> source, std::vector<int32_t> elements)
    : table_(table), source_(std::move(source)), elements_(std::move(elements)) {}

tRecDiffDS::~tRecDiffDS() = default;

void tRecDiffDS::StartScan() {
  // The column layout, reader and unpacker are set up on the first scan and reused by later ones.
  if (reader_ == nullptr) {
    const int32_t fields = static_cast<int32_t>(table_.Head().Elements.size());
    for (const int32_t e : elements_) {
      if (e == kDiffHandleElement) {
        // An offset of -1 marks the handle column, which has no place in the record; ReadBatch
        // makes its value from the journal position.
        offsets_.push_back(-1);
        lengths_.push_back(kHandleSize);
        continue;
      }
      if (e < 0 || e > fields) {
        throw EKSCException(kKsBadKeyNumber);
      }
      offsets_.push_back(table_.Detail(e).Offset);
      lengths_.push_back(table_.Detail(e).KeyLength);
    }
    for (const int32_t l : lengths_) rowLength_ += l;
    reader_ = MakeOwned<tAsyncRefRead>(kBatchBytes, table_.RecordLength());
    reader_->SetPosIsItemNum(true);
    packer_ = table_.CreateRecUnPacker(true);
    record_.resize(static_cast<size_t>(table_.RecordLength()));
  }
  const tKsStatus st = table_.Activate();
  if (st != kKsOk) throw EKSCException(st);
  reader_->SetFile(table_.File(kKindRecords), static_cast<int32_t>(kJournalHeadSize));
  source_->StartScan();
  // ReadBatch resumes from pending_, so this must hold the first entry before the call below.
  pending_ = source_->Cur();
  rowCount_ = 0;
  rowIndex_ = 0;
  cur_ = ReadBatch() ? rows_.data() : nullptr;
}

// The returned row lies in rows_ and is overwritten once a further batch is read. After the end,
// calls keep returning null.
const void* tRecDiffDS::GetNext() {
  if (cur_ == nullptr) return nullptr;
  if (++rowIndex_ >= rowCount_) {
    cur_ = ReadBatch() ? rows_.data() : nullptr;
    return cur_;
  }
  cur_ = rows_.data() + static_cast<ptrdiff_t>(rowIndex_) * rowLength_;
  return cur_;
}

// Works in two passes: queue the journal positions the reader accepts, then unpack each image and
// copy the chosen columns into packed rows, in source order. False means no entry with an image
// was left.
bool tRecDiffDS::ReadBatch() {
  batch_.clear();
  for (; pending_ != nullptr; pending_ = source_->GetNext()) {
    const int32_t pos = DifferToPos(pending_);
    if (pos == 0) continue;  // a deletion
    // Positions count from 1, as 0 means no image, while the reader counts items from 0. On
    // refusal pending_ is not advanced, so that entry opens the next batch.
    if (!reader_->AsyncRead(pos - 1)) break;
    batch_.push_back(pos);
  }
  // When the source runs out, no refused request has ended the batch, so the read is started
  // explicitly.
  if (pending_ == nullptr) reader_->DoRead();
  rowCount_ = static_cast<int32_t>(batch_.size());
  rowIndex_ = 0;
  if (rowCount_ == 0) return false;
  rows_.resize(static_cast<size_t>(rowCount_) * static_cast<size_t>(rowLength_));
  const int32_t len = table_.RecordLength();
  for (int32_t i = 0; i < rowCount_; ++i) {
    const char* image = static_cast<const char*>(reader_->GetReadedData(i));
    if (image == nullptr || packer_->UnPack(image, image + len, record_.data()) == 0) {
      throw EKSCException(kKsJournalDamaged);
    }
    char* row = rows_.data() + static_cast<ptrdiff_t>(i) * rowLength_;
    for (size_t e = 0; e < offsets_.size(); ++e) {
      if (offsets_[e] < 0) {
        // The flag bit marks the handle as a journal image, which keeps it apart from a permanent
        // record's number.
        EncodeFixed32(row, static_cast<uint32_t>(batch_[static_cast<size_t>(i)] | kJournalHandle));
      } else {
        std::memcpy(row, record_.data() + offsets_[e], static_cast<size_t>(lengths_[e]));
      }
      row += lengths_[e];
    }
  }
  return true;
}
