// Batched reads by reference.
#include "engine/spill/async_ref_read.h"

#include <algorithm>

#include "engine/base/error_info.h"
#include "engine/io/db_file.h"
#include "engine/io/db_file_stream.h"
#include "platform/rtl/format.h"

namespace {
// Merges scattered requests into one span, reads that span with a single seek and read, and serves
// the items from the buffer. A caller sets the file, offers requests until one is refused or none
// are left, calls DoRead for the remainder, and walks the items with GetFirst and GetNext. The
// position list serves both the pending batch and the last one read, so items must be used before
// the next request is offered.
constexpr int32_t kDefaultBuffer = 65536;
constexpr int32_t kLeastSpan = 65536;
constexpr int32_t kLeastMostRequests = 16384;
constexpr char kBadReference[] = "Неверная ссылка на данные (Поз. %d, Дл. %d).";
}  // namespace

tAsyncRefRead::tAsyncRefRead(int32_t maxGap, int32_t itemSize)
    : itemSize_(std::max(itemSize, 1)), maxGap_(maxGap) {
  // Needs itemSize_ already set, since it divides by it.
  SetBufSize(kDefaultBuffer);
}

tAsyncRefRead::~tAsyncRefRead() { FreeObject(stream_); }

void tAsyncRefRead::SetFile(tDBFile* file, int32_t base, const tPSWD* key) {
  FreeObject(stream_);
  stream_ = file != nullptr ? new tDBFileStream(file, false, base, key) : nullptr;
  reqCount_ = 0;
  itemsRead_ = 0;
}

tDBFile* tAsyncRefRead::File() const { return stream_ != nullptr ? stream_->File() : nullptr; }

// With items of 100 bytes, 65,536 becomes 655 items or 65,500 bytes, and the span limit is 65,536
// bytes or 655 items.
void tAsyncRefRead::SetBufSize(int32_t n) {
  itemsPerBuf_ = n / itemSize_;
  bufSize_ = itemsPerBuf_ * itemSize_;
  mostRequests_ = std::max(itemsPerBuf_, kLeastMostRequests);
  spanLimit_ = std::max(bufSize_, kLeastSpan) / Unit();
}

void tAsyncRefRead::SetItemSize(int32_t s) {
  const int32_t n = bufSize_;
  itemSize_ = std::max(s, 1);
  SetBufSize(n);
}

// The span limit is in position units and is recomputed here; a pending span is not converted, so
// switch only between batches.
void tAsyncRefRead::SetPosIsItemNum(bool value) {
  posIsItemNum_ = value;
  SetBufSize(bufSize_);
}

void tAsyncRefRead::PrepareRef(int32_t n) {
  // Only grows: the positions of the batch pending or last read stay.
  const auto want = static_cast<size_t>(std::clamp(n, 0, mostRequests_));
  if (addrs_.size() < want) addrs_.resize(want);
}

const void* tAsyncRefRead::GetReadedData(int32_t i) {
  if (i < 0 || i >= itemsRead_) return nullptr;
  // A request at byte 1,200 in a buffer starting at byte 1,000 lies at offset 200.
  const int32_t at = contiguous_ ? i * itemSize_ : addrs_[static_cast<size_t>(i)] - bufStart_;
  return buffer_.data() + at;
}

const void* tAsyncRefRead::GetFirst() {
  iter_ = 0;
  return GetNext();
}

const void* tAsyncRefRead::GetNext() {
  if (iter_ >= itemsRead_) return nullptr;
  const int32_t i = reverse_ ? itemsRead_ - 1 - iter_ : iter_;
  ++iter_;
  return GetReadedData(i);
}

bool tAsyncRefRead::AsyncRead(int32_t pos) {
  return AsyncReadLen(pos, posIsItemNum_ ? 1 : itemSize_);
}

void tAsyncRefRead::AsyncReadBlock(int32_t from, int32_t to) {
  // A refusal ends the loop with the batch already read, so the block may be covered only in part;
  // SpanEnd() tells where to go on.
  int32_t pos = from;
  while (pos < to && AsyncRead(pos)) pos = spanEnd_;
  DoRead();
}

bool tAsyncRefRead::AsyncReadLen(int32_t pos, int32_t len) {
  // After a refusal the count is 0, so the same request offered again starts a new batch.
  if (reqCount_ >= mostRequests_) {
    DoRead();
    return false;
  }
  if (pos < 0 || len < 1 || static_cast<int64_t>(pos) + len > dataEnd_) {
    if (stream_ != nullptr) {
      stream_->File()->SaveIOError(kFileOpRead, 0);
      stream_->IOError(EReadError(Format(kBadReference, pos, len)));
    }
    throw EReadError(Format(kBadReference, pos, len));
  }
  if (reqCount_ == 0) {
    spanStart_ = pos;
    spanEnd_ = pos + len;
  } else {
    // Requests may come in any order, so the span grows at both ends. With a gap of 10 and a span
    // of 100 to 200, positions 90 to 210 pass the gap test.
    const int64_t start = std::min(spanStart_, pos);
    const int64_t end = std::max<int64_t>(spanEnd_, static_cast<int64_t>(pos) + len);
    if (end - start > spanLimit_ ||
        static_cast<int64_t>(pos) < static_cast<int64_t>(spanStart_) - maxGap_ ||
        static_cast<int64_t>(pos) > static_cast<int64_t>(spanEnd_) + maxGap_) {
      DoRead();
      return false;
    }
    spanStart_ = static_cast<int32_t>(start);
    spanEnd_ = static_cast<int32_t>(end);
  }
  if (!contiguous_) {
    if (addrs_.size() <= static_cast<size_t>(reqCount_)) addrs_.resize(addrs_.size() * 2 + 16);
    addrs_[static_cast<size_t>(reqCount_)] = pos * Unit();
  }
  ++reqCount_;
  return true;
}

void tAsyncRefRead::DoRead() {
  if (reqCount_ == 0) return;
  if (stream_ == nullptr) throw EReadError(_SReadError);
  // Gaps are read too: requests for 1,000-1,100 and 1,200-1,300 read 300 bytes.
  const int32_t bytes = (spanEnd_ - spanStart_) * Unit();
  bufStart_ = spanStart_ * Unit();
  // Growing can move the buffer, which invalidates pointers handed out earlier.
  if (buffer_.size() < static_cast<size_t>(bytes)) buffer_.resize(static_cast<size_t>(bytes));
  stream_->Seek(bufStart_, soFromBeginning);
  stream_->ReadBuffer(buffer_.data(), bytes);
  itemsRead_ = contiguous_ ? bytes / itemSize_ : reqCount_;
  bytesRead_ = bytes;
  reqCount_ = 0;
  iter_ = 0;
}
