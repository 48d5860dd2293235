#include "dblayer/tables/ks_read_stream.h"

#include <algorithm>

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
  synced_ = false;
}

void tksReadStream::Seek(int32_t position) {
  int32_t row = rowLength_ > 0 ? std::max(position, 0) / rowLength_ : 0;
  if (row * rowLength_ != position_) synced_ = false;
  position_ = row * rowLength_;
}

void tksReadStream::SeekEngine() {
  int32_t st = ksSeekResults(*result_, rowLength_ > 0 ? position_ / rowLength_ : 0, 0);
  if (st < 0) throw EKSException(st, "");
  synced_ = true;
}

void tksReadStream::Read(void* buffer, uint16_t count) {
  if (position_ >= GetSize()) RaiseException(objlib::kStReadError, position_);
  if (!synced_) SeekEngine();
  int32_t got = ksReadResults(*result_, buffer, count);
  if (got < 0) {
    synced_ = false;
    throw EKSException(got, "");
  }
  if (got != count) {
    synced_ = false;
    throw ELog(EError(Format("Ошибка чтения. Прочитано %d байт из %d.", got, count)), 1);
  }
  position_ += count;
}

void tksReadStream::Truncate() { RaiseException(objlib::kStError, position_); }

void tksReadStream::Write(const void*, uint16_t) { RaiseException(objlib::kStWriteError, position_); }
