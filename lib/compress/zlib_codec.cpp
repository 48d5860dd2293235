// The deflate and inflate engines of the compression streams (zlib_codec.h).
#include "lib/compress/zlib_codec.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kSkipPiece = 4096;

size_t Blocks(int64_t bytes) { return static_cast<size_t>(bytes / kCipherBlockSize); }

}  // namespace

TDeflater::TDeflater(TZlibHost& host, tCompressionLevel level, int32_t bufferSize,
                     tCryptograph* cipher)
    : host_(host), cipher_(cipher), buffer_(static_cast<size_t>(bufferSize)) {
  const int rc = deflateInit(&zs_, ZlibLevel(level));
  if (rc != Z_OK) host_.DeflateFailed(rc);
  zs_.next_out = buffer_.data();
  zs_.avail_out = static_cast<uInt>(buffer_.size());
  try {
    base_ = host_.InnerPosition();
    if (host_.InnerSize() - base_ < kCompressedHeaderSize) {
      const char zeros[kCompressedHeaderSize] = {};
      host_.InnerWrite(zeros, kCompressedHeaderSize);
    } else {
      host_.InnerSeek(base_ + kCompressedHeaderSize);
    }
  } catch (...) {
    deflateEnd(&zs_);
    throw;
  }
  innerPos_ = base_ + kCompressedHeaderSize;
}

TDeflater::~TDeflater() { deflateEnd(&zs_); }

void TDeflater::ReturnToData() {
  if (host_.InnerPosition() != innerPos_) host_.InnerSeek(innerPos_);
}

void TDeflater::WriteOut(int32_t n) {
  packedCRC_ = CrcOfBytes(buffer_.data(), static_cast<size_t>(n), packedCRC_);
  int32_t length = n;
  if (cipher_ != nullptr) {
    // Whole blocks only: the padding is enciphered and stored but not counted
    // in the packed size.
    length = static_cast<int32_t>(RoundToCipherBlocks(n));
    std::memset(buffer_.data() + n, 0, static_cast<size_t>(length - n));
    cipher_->EncryptData(buffer_.data(), Blocks(length));
  }
  host_.InnerWrite(buffer_.data(), length);
  innerPos_ += length;
  zs_.next_out = buffer_.data();
  zs_.avail_out = static_cast<uInt>(buffer_.size());
  host_.BufferDone();
}

void TDeflater::Write(const void* buffer, int32_t count) {
  if (count <= 0 || finished_) return;
  plainCRC_ = CrcOfBytes(buffer, static_cast<size_t>(count), plainCRC_);
  ReturnToData();
  zs_.next_in = static_cast<Bytef*>(const_cast<void*>(buffer));
  zs_.avail_in = static_cast<uInt>(count);
  while (zs_.avail_in > 0) {
    const int rc = deflate(&zs_, Z_NO_FLUSH);
    if (rc < 0) host_.DeflateFailed(rc);
    if (zs_.avail_out == 0) WriteOut(static_cast<int32_t>(buffer_.size()));
  }
  zs_.next_in = nullptr;
}

void TDeflater::Finish(uint32_t version, bool headerCRC) {
  if (finished_) return;
  finished_ = true;
  ReturnToData();
  for (;;) {
    const int rc = deflate(&zs_, Z_FINISH);
    if (rc < 0) host_.DeflateFailed(rc);
    if (zs_.avail_out == 0) WriteOut(static_cast<int32_t>(buffer_.size()));
    if (rc == Z_STREAM_END) break;
  }
  const auto rest = static_cast<int32_t>(buffer_.size() - zs_.avail_out);
  if (rest > 0) WriteOut(rest);

  header_.version = version;
  header_.plainSize = static_cast<uint32_t>(zs_.total_in);
  header_.plainCRC = plainCRC_;
  header_.packedSize = static_cast<uint32_t>(zs_.total_out);
  header_.packedCRC = packedCRC_;
  char bytes[kCompressedHeaderSize];
  EncodeCompressedHeader(header_, bytes);
  if (headerCRC) {
    header_.headerCRC = CompressedHeaderCRC(bytes);
    EncodeCompressedHeader(header_, bytes);
  }
  host_.InnerSeek(base_);
  if (cipher_ != nullptr) {
    cipher_->ResetSynchroData();
    cipher_->EncryptData(bytes, Blocks(kCompressedHeaderSize));
  }
  host_.InnerWrite(bytes, kCompressedHeaderSize);
  host_.InnerSeek(innerPos_);
}

TInflater::TInflater(TZlibHost& host, int32_t bufferSize, tCryptograph* cipher, bool headerAtBase)
    : host_(host),
      cipher_(cipher),
      buffer_(static_cast<size_t>(bufferSize)),
      headerAtBase_(headerAtBase) {
  const int rc = inflateInit(&zs_);
  if (rc != Z_OK) host_.InflateFailed(rc);
  try {
    base_ = host_.InnerPosition();
  } catch (...) {
    inflateEnd(&zs_);
    throw;
  }
  innerPos_ = base_ + kCompressedHeaderSize;
}

TInflater::~TInflater() { inflateEnd(&zs_); }

bool TInflater::LoadHeader() {
  if (headerLoaded_) return false;
  if (headerAtBase_) {
    host_.InnerSeek(base_);
  } else {
    base_ = host_.InnerPosition();
  }
  if (host_.InnerRead(rawHeader_, kCompressedHeaderSize) != kCompressedHeaderSize) {
    host_.HeaderMissing();
  }
  if (cipher_ != nullptr) {
    cipher_->DecryptData(rawHeader_, Blocks(kCompressedHeaderSize));
    cipher_->ResetSynchroData();
  }
  header_ = DecodeCompressedHeader(rawHeader_);
  headerLoaded_ = true;
  innerPos_ = base_ + kCompressedHeaderSize;
  return true;
}

int64_t TInflater::PackedLeft() const {
  // Unsigned: a damaged header cannot make the count negative, and a size
  // beyond the inner stream's end shows as a short read below.
  const int64_t left = base_ + kCompressedHeaderSize + int64_t{header_.packedSize} - innerPos_;
  return std::max<int64_t>(left, 0);
}

int32_t TInflater::Read(void* buffer, int32_t count) {
  if (count <= 0) return 0;
  LoadHeader();
  if (restartPending_) ReturnToPlainPosition();
  if (host_.InnerPosition() != innerPos_) host_.InnerSeek(innerPos_);
  zs_.next_out = static_cast<Bytef*>(buffer);
  zs_.avail_out = static_cast<uInt>(count);
  while (zs_.avail_out > 0 && !ended_) {
    // With no packed bytes left inflate still runs: it may hold output back
    // for a later call, and only it can tell whether the deflate data ended.
    // Data cut short then gives Z_BUF_ERROR, whatever the caller's read size.
    if (zs_.avail_in == 0) FillInput();
    const int rc = inflate(&zs_, Z_NO_FLUSH);
    if (rc == Z_STREAM_END) {
      ended_ = true;
    } else if (rc != Z_OK) {
      // Z_NEED_DICT too: this format never uses a preset dictionary, and
      // waiting for one would loop for ever.
      host_.InflateFailed(rc == Z_NEED_DICT ? Z_DATA_ERROR : rc);
    }
    CheckPlainSize();
  }
  const auto delivered = static_cast<int32_t>(count - static_cast<int32_t>(zs_.avail_out));
  zs_.next_out = nullptr;
  zs_.avail_out = 0;
  return delivered;
}

void TInflater::FillInput() {
  const auto k = static_cast<int32_t>(std::min<int64_t>(PackedLeft(), buffer_.size()));
  if (k == 0) return;
  const int32_t length = cipher_ != nullptr ? static_cast<int32_t>(RoundToCipherBlocks(k)) : k;
  const int32_t got = host_.InnerRead(buffer_.data(), length);
  if (got > 0) innerPos_ += got;
  if (got != length) host_.InflateFailed(Z_BUF_ERROR);
  if (cipher_ != nullptr) cipher_->DecryptData(buffer_.data(), Blocks(length));
  zs_.next_in = buffer_.data();
  zs_.avail_in = static_cast<uInt>(k);
  host_.BufferDone();
}

void TInflater::CheckPlainSize() {
  // The header keeps the low 32 bits of the plain size: past 4 GiB only the
  // end can be checked, and only modulo 2^32.
  const uint64_t delivered = zs_.total_out;
  const bool beyond = delivered <= UINT32_MAX && delivered > header_.plainSize;
  const bool endsElsewhere = ended_ && static_cast<uint32_t>(delivered) != header_.plainSize;
  if (beyond || endsElsewhere) host_.InflateFailed(Z_DATA_ERROR);
}

void TInflater::Restart() {
  LoadHeader();
  if (cipher_ != nullptr) cipher_->ResetSynchroData();
  const int rc = inflateReset(&zs_);
  if (rc != Z_OK) host_.InflateFailed(rc);
  zs_.next_in = nullptr;
  zs_.avail_in = 0;
  ended_ = false;
  restartPending_ = false;
  innerPos_ = base_ + kCompressedHeaderSize;
  host_.InnerSeek(innerPos_);
}

void TInflater::ReturnToPlainPosition() {
  const int64_t position = PlainPosition();
  Restart();
  Skip(position);
}

void TInflater::Skip(int64_t count) {
  char scratch[kSkipPiece];
  while (count > 0) {
    const auto piece = static_cast<int32_t>(std::min<int64_t>(count, kSkipPiece));
    const int32_t got = Read(scratch, piece);
    if (got <= 0) break;
    count -= got;
  }
}

bool TInflater::Seek(int64_t offset, int origin, int64_t& position) {
  LoadHeader();
  if (origin == 1 && offset == 0) {
    position = PlainPosition();
    return true;
  }
  if (origin == 0 && offset == 0) {
    Restart();
  } else if (restartPending_ && (origin == 0 || origin == 1)) {
    ReturnToPlainPosition();
  }
  const int64_t current = PlainPosition();
  int64_t forward;
  if (origin == 1 && offset >= 0) {
    forward = offset;
  } else if (origin == 0 && offset >= current) {
    forward = offset - current;
  } else {
    return false;
  }
  Skip(forward);
  position = PlainPosition();
  return true;
}

bool TInflater::CheckPackedCRC() {
  LoadHeader();
  host_.InnerSeek(base_ + kCompressedHeaderSize);
  if (cipher_ != nullptr) cipher_->ResetSynchroData();
  restartPending_ = true;
  unsigned char piece[kSkipPiece];
  uint32_t crc = 0;
  bool whole = true;
  for (int64_t left = header_.packedSize; left > 0;) {
    const auto k = static_cast<int32_t>(std::min<int64_t>(left, kSkipPiece));
    const int32_t length = cipher_ != nullptr ? static_cast<int32_t>(RoundToCipherBlocks(k)) : k;
    if (host_.InnerRead(piece, length) != length) {
      whole = false;
      break;
    }
    if (cipher_ != nullptr) cipher_->DecryptData(piece, Blocks(length));
    crc = CrcOfBytes(piece, static_cast<size_t>(k), crc);
    left -= k;
  }
  innerPos_ = host_.InnerPosition();
  return whole && crc == header_.packedCRC;
}
