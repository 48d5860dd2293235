/*
 * Keeps a running CRC of a volume's data while passing each write on to the wrapped stream. The
 * sum follows the file strictly forward: end_ is the first offset not yet in it and moves only in
 * Sum, fed either by the caller's buffer or by bytes read from the file. The first
 * kArchiveVolumeHeadSize bytes stay outside the sum and are mirrored in head_, so they may be
 * rewritten at any time. DataCheck comes after the last write, closes the sum and puts it into
 * that mirror.
 */
#include "dbui/archive/volume_check_stream.h"

#include <algorithm>

#include "core/checksum/crc_step.h"
#include "dbui/archive/archive_format.h"
#include "platform/rtl/coding.h"

tVolumeCheckStream::tVolumeCheckStream(TStream* Volume, bool Existing)
    : TStreamWrapper(Volume),
      head_(size_t(kArchiveVolumeHeadSize), '\0'),
      end_(kArchiveVolumeHeadSize),
      existing_(Existing) {
  position_ = Volume->Position();
  if (Existing && Volume->ReadAt(0, head_.data(), kArchiveVolumeHeadSize) != kArchiveVolumeHeadSize)
    throw EReadError("Том архива обрывается до конца");
}

void tVolumeCheckStream::Sum(const char* bytes, int64_t count) {
  crc_ = UpDateCRC(crc_, bytes, size_t(count));
  end_ += count;
}

void tVolumeCheckStream::SumFileUpTo(int64_t to) {
  std::string piece(65536, '\0');
  while (end_ < to) {
    const int32_t want = int32_t(std::min<int64_t>(to - end_, int64_t(piece.size())));
    const int32_t n = BaseStream()->ReadAt(end_, piece.data(), want);
    if (n <= 0) throw EReadError("Том архива обрывается до конца");
    Sum(piece.data(), n);
  }
}

int32_t tVolumeCheckStream::Write(const void* Buffer, int32_t Count) {
  const char* p = static_cast<const char*>(Buffer);
  const int64_t at = position_;
  // Data already summed cannot be changed, and a new file has no bytes
  // between the summed end and a later write.
  const int64_t dataAt = std::max<int64_t>(at, kArchiveVolumeHeadSize);
  // A write lying wholly in the head passes whatever end_ is: at 0 with 40 bytes, at + Count is
  // 40, not above it.
  if (at + Count > kArchiveVolumeHeadSize && (dataAt < end_ || (dataAt > end_ && !existing_)))
    throw EStreamError(
        "Запись тома архива не по порядку: контрольная сумма не может быть вычислена");
  if (dataAt > end_) SumFileUpTo(dataAt);
  const int32_t n = TStreamWrapper::Write(Buffer, Count);
  position_ = at + n;
  if (at < kArchiveVolumeHeadSize) {
    const int64_t inHead = std::min<int64_t>(n, kArchiveVolumeHeadSize - at);
    head_.replace(size_t(at), size_t(inHead), p, size_t(inHead));
  }
  // A write can straddle the head's end: 20 bytes at 30 put 10 into head_, and the sum starts at p
  // + 10 with the other 10.
  if (position_ > dataAt) Sum(p + (dataAt - at), position_ - dataAt);
  return n;
}

int64_t tVolumeCheckStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  position_ = TStreamWrapper::Seek(Offset, Origin);
  return position_;
}

uint32_t tVolumeCheckStream::DataCheck() {
  const int64_t size = BaseStream()->Size();
  if (existing_) SumFileUpTo(size);
  if (end_ != size) throw EStreamError("Размер тома архива не совпадает с записанными данными");
  // crc_ itself stays uninverted, so the sum could still be continued. A result of 0 becomes 1, so
  // the returned check is never zero.
  const uint32_t crc = ~crc_;
  const uint32_t check = crc == 0 ? 1 : crc;
  EncodeFixed32(head_.data() + kVolumeDataCheckOffset, check);
  return check;
}
