/*
 * Serves an engine result as a byte stream of whole rows and keeps two positions apart: the
 * caller's place in the stream and the place where the engine reader stands. Seek moves only the
 * first; the engine is moved when a read needs bytes that are not in memory. Read answers from the
 * block read ahead when it can and otherwise calls ReadEngine, either for just the request or for
 * a longer block.
 */
#include "dblayer/tables/ks_read_stream.h"

#include <algorithm>
#include <cstring>

#include "core/exceptions/exceptions.h"
#include "platform/rtl/format.h"

tksReadStream::tksReadStream(tKsResult* result, uint16_t rowLength)
    : objlib::tStream(1), result_(result), rowLength_(rowLength) {
  Reset();
}

int32_t tksReadStream::GetSize() { return rowCount_ * rowLength_; }

void tksReadStream::Reset() {
  int32_t count = *result_ != nullptr ? ksResultsRecCount(*result_) : 0;
  rowCount_ = count > 0 ? count : 0;
  position_ = 0;
  enginePos_ = -1;
  ahead_.clear();
  aheadResult_ = nullptr;
  lastEnd_ = -1;
  aheadBytes_ = 0;
}

void tksReadStream::Seek(int32_t position) {
  int32_t row = rowLength_ > 0 ? std::max(position, 0) / rowLength_ : 0;
  position_ = row * rowLength_;
}

void tksReadStream::ReadEngine(char* buffer, int32_t count) {
  if (enginePos_ != position_) {
    int32_t st = ksSeekResults(*result_, rowLength_ > 0 ? position_ / rowLength_ : 0, 0);
    if (st < 0) throw EKSException(st, "");
    enginePos_ = position_;
  }
  int32_t got = ksReadResults(*result_, buffer, count);
  if (got < 0) {
    enginePos_ = -1;
    throw EKSException(got, "");
  }
  if (got != count) {
    enginePos_ = -1;
    throw ELog(EError(Format("Ошибка чтения. Прочитано %d байт из %d.", got, count)), 1);
  }
  enginePos_ += count;
}

bool tksReadStream::Ahead(int32_t count) const {
  return aheadResult_ != nullptr && aheadResult_ == *result_ && position_ >= aheadStart_ &&
         position_ + count <= aheadStart_ + static_cast<int32_t>(ahead_.size());
}

void tksReadStream::Read(void* buffer, uint16_t count) {
  if (position_ >= GetSize()) RaiseException(objlib::kStReadError, position_);
  const bool follows = position_ == lastEnd_;
  if (!follows) aheadBytes_ = 0;
  if (!Ahead(count)) {
    // Rows ahead only for a read that follows the last one, a run that
    // doubles up to its limit, never past the last row.
    if (follows && rowLength_ > 0) {
      // With rows of 100 bytes the limit is 65500. The first read after Reset takes only its own
      // bytes; the next one in sequence fetches 800, and later fetches take 1600, 3200 and so on,
      // up to the limit or the last row.
      const int32_t limit = kMaxAheadBytes / rowLength_ * rowLength_;
      aheadBytes_ = std::min(limit, std::max<int32_t>(2 * aheadBytes_, 8 * rowLength_));
    }
    const int32_t run = std::min(std::max<int32_t>(aheadBytes_, count), GetSize() - position_);
    if (run <= count) {
      ReadEngine(static_cast<char*>(buffer), count);
      position_ += count;
      lastEnd_ = position_;
      return;
    }
    ahead_.resize(static_cast<size_t>(run));
    // The block belongs to no result until the read succeeds: ReadEngine may raise with ahead_
    // partly overwritten, and Ahead must not serve it then.
    aheadResult_ = nullptr;
    ReadEngine(ahead_.data(), run);
    aheadStart_ = position_;
    aheadResult_ = *result_;
  }
  std::memcpy(buffer, ahead_.data() + (position_ - aheadStart_), count);
  position_ += count;
  lastEnd_ = position_;
}

void tksReadStream::Truncate() { RaiseException(objlib::kStError, position_); }

void tksReadStream::Write(const void*, uint16_t) { RaiseException(objlib::kStWriteError, position_); }
