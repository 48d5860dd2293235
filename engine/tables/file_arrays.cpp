// Packed-record arrays and the arrays over a table's files.
#include "engine/tables/file_arrays.h"

#include <algorithm>
#include <cstring>

#include "core/exceptions/exceptions.h"
#include "engine/base/ks_types.h"
#include "engine/io/am_files.h"
#include "engine/io/db_file.h"
#include "engine/io/db_file_stream.h"
#include "engine/tables/assoc_format.h"
#include "engine/tables/table.h"

namespace {

constexpr int32_t kJournalBase = 32;

int32_t LengthOf(tDBFile* f) {
  const int32_t length = amFileLength(f);
  if (length < 0) f->RaiseIO();
  return length;
}

}  // namespace

tPVArray::tPVArray(tStream* stream, bool ownsStream, int32_t base, int32_t count, int32_t dataSize,
                   Owned<tRecUnPacker> packer)
    : tAVArray(stream, ownsStream, base, count, packer->Spec().RecLength),
      packer_(std::move(packer)),
      record_(static_cast<size_t>(itemSize_), '\0') {
  dataSize_ = dataSize;
  // Two of the largest records fit in every window.
  SetBufLen(std::max(kVArrayMinWindow, 2 * packer_->MaxRecSize()));
}

int32_t tPVArray::StartScanPos(int16_t mode, int32_t pos, int32_t endPos) {
  tAVArray::StartScanPos(mode, pos, endPos);
  if (mode == kScanWrite) {
    cur_ = record_.data();
    return pos;
  }
  scanEnd_ = endPos < 0 ? dataSize_ : std::min(endPos, dataSize_);
  cur_ = pos < scanEnd_ && UnPackHere() > 0 ? record_.data() : nullptr;
  return pos;
}

int32_t tPVArray::UnPackHere() {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (winLoaded_ && mode_ != kScanWrite && pos_ >= winStart_ && pos_ < winStart_ + winValid_) {
      const char* src = winMem_ + (pos_ - winStart_);
      const char* end = winMem_ + std::min(winValid_, scanEnd_ - winStart_);
      const int32_t used = packer_->UnPack(src, end, record_.data());
      if (used > 0) {
        pos_ += used;
        return used;
      }
      if (winStart_ == pos_) return 0;  // a whole window cannot hold it
    }
    LoadWindow(kScanRead, pos_);
  }
  return 0;
}

void* tPVArray::GetNext() {
  if (pos_ >= scanEnd_ || UnPackHere() == 0) {
    cur_ = nullptr;
    return nullptr;
  }
  cur_ = record_.data();
  return cur_;
}

void* tPVArray::PutNext(const void* record) {
  const int32_t room = packer_->MaxRecSize();
  if (!winLoaded_ || mode_ != kScanWrite || pos_ < winStart_ || pos_ - winStart_ + room > winLen_) {
    LoadWindow(kScanWrite, pos_);
  }
  const int32_t n = packer_->Pack(static_cast<const char*>(record), winMem_ + (pos_ - winStart_));
  pos_ += n;
  winValid_ = std::max(winValid_, pos_ - winStart_);
  dirty_ = true;
  ++count_;
  cur_ = record_.data();
  return cur_;
}

void tPVArray::DoFlushBuf() {
  const int32_t records = count_;
  tAVArray::DoFlushBuf();
  count_ = records;
}

void* tPVArray::PutPacket(int32_t) { throw EError("Упакованные записи пишутся по одной"); }

Owned<tPVArray> BuildKdtAr(tTab& t) {
  tDBFile* f = t.File(kKindData);
  const tDataHead& h = t.DataHead();
  const tPSWD* key = h.Format > 0 && amPswdAddr(&t.DataKey()) != nullptr ? &t.DataKey() : nullptr;
  auto* stream = new tDBFileStream(f, false, t.HeaderSize(kKindData), key);
  return Owned<tPVArray>(
      new tPVArray(stream, true, 0, h.Count, h.DataSize, t.CreateRecUnPacker(false)));
}

Owned<tVArray> BuildAssoAr(tTab& t) {
  const int32_t n = t.AssocHead().Count;
  auto* stream = new tDBFileStream(t.File(kKindAssoc), false, kAssocHeadSize);
  return Owned<tVArray>(new tVArray(stream, true, 0, n > 0 ? n + 1 : 0, 4));
}

Owned<tPVArray> BuildKdrAr(tTab& t, tDBFile* file) {
  tDBFile* f = file != nullptr ? file : t.File(kKindRecords);
  const int32_t len = t.RecordLength();
  const int32_t count = std::max(LengthOf(f) - kJournalBase, 0) / len;
  auto* stream = new tDBFileStream(f, false, kJournalBase);
  return Owned<tPVArray>(
      new tPVArray(stream, true, 0, count, count * len, t.CreateRecUnPacker(true)));
}

Owned<tVArray> BuildKdnAr(tTab& t, tDBFile* file) {
  tDBFile* f = file != nullptr ? file : t.File(kKindNumbers);
  const int32_t count = std::max(LengthOf(f) - kJournalBase, 0) / static_cast<int32_t>(kDifferSize);
  auto* stream = new tDBFileStream(f, false, kJournalBase);
  return Owned<tVArray>(new tVArray(stream, true, 0, count, kDifferSize));
}
