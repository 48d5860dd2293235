// One-shot deflate and inflate (compress_buf.h).
#include "lib/compress/compress_buf.h"

#include <zlib.h>

#include <algorithm>

#include "core/exceptions/exceptions.h"
#include "lib/compress/component_zlib_stream.h"

namespace {

constexpr int64_t kStep = 256;

int64_t RoundUp256(int64_t n) { return (n + kStep - 1) / kStep * kStep; }

// Keeps zlib's output window on the string as it grows.
void Aim(z_stream& zs, std::string& out) {
  zs.next_out = reinterpret_cast<Bytef*>(out.data()) + zs.total_out;
  zs.avail_out = static_cast<uInt>(out.size() - zs.total_out);
}

}  // namespace

void CompressBuf(const void* InBuf, int32_t InBytes, std::string& OutBuf) {
  Contract(InBytes >= 0, "CompressBuf: отрицательный размер");
  z_stream zs{};
  zs.next_in = static_cast<Bytef*>(const_cast<void*>(InBuf));
  zs.avail_in = static_cast<uInt>(InBytes);
  OutBuf.assign(static_cast<size_t>(RoundUp256(int64_t{InBytes} + InBytes / 10 + 12)), '\0');
  int rc = deflateInit(&zs, Z_BEST_COMPRESSION);
  if (rc != Z_OK) throw szlib::ECompressionError(Format(_SCompressError, rc));
  try {
    for (;;) {
      Aim(zs, OutBuf);
      rc = deflate(&zs, Z_FINISH);
      if (rc == Z_STREAM_END) break;
      if (rc < 0 && rc != Z_BUF_ERROR) throw szlib::ECompressionError(Format(_SCompressError, rc));
      OutBuf.resize(OutBuf.size() + kStep);
    }
  } catch (...) {
    deflateEnd(&zs);
    throw;
  }
  OutBuf.resize(zs.total_out);
  deflateEnd(&zs);
}

void DecompressBuf(const void* InBuf, int32_t InBytes, int32_t OutEstimate, std::string& OutBuf) {
  Contract(InBytes >= 0 && OutEstimate >= 0, "DecompressBuf: отрицательный размер");
  const int64_t growth = std::max<int64_t>(RoundUp256(InBytes), kStep);
  z_stream zs{};
  zs.next_in = static_cast<Bytef*>(const_cast<void*>(InBuf));
  zs.avail_in = static_cast<uInt>(InBytes);
  OutBuf.assign(static_cast<size_t>(OutEstimate > 0 ? OutEstimate : growth), '\0');
  int rc = inflateInit(&zs);
  if (rc != Z_OK) throw szlib::EDecompressionError(Format(_SDecompressError, rc));
  try {
    for (;;) {
      Aim(zs, OutBuf);
      rc = inflate(&zs, Z_FINISH);
      if (rc == Z_STREAM_END) break;
      // Only a full output may be grown; input that ends early, or a demand
      // for a preset dictionary, would otherwise grow the buffer for ever.
      if (rc == Z_NEED_DICT) rc = Z_DATA_ERROR;
      if ((rc < 0 && rc != Z_BUF_ERROR) || zs.avail_out != 0) {
        throw szlib::EDecompressionError(Format(_SDecompressError, rc == Z_OK ? Z_BUF_ERROR : rc));
      }
      OutBuf.resize(OutBuf.size() + static_cast<size_t>(growth));
    }
  } catch (...) {
    inflateEnd(&zs);
    throw;
  }
  OutBuf.resize(zs.total_out);
  inflateEnd(&zs);
}
