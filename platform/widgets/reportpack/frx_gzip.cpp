// The gzip compressor of stored reports, over zlib.
#include "platform/widgets/reportpack/frx_gzip.h"

#include <zlib.h>

#include "platform/widgets/reportpack/frx_report.h"
#include "platform/widgets/widget_classes.h"

namespace {
TClass gCompressorClass = nullptr;
constexpr size_t kChunk = 64 * 1024;
}  // namespace

TClass frxCompressorClass() { return gCompressorClass; }

void SetfrxCompressorClass(TClass Value) {
  if (Value != nullptr && !Value->InheritsFrom(TfrxCustomCompressor::StaticClass())) {
    throw EfrxReadError("Класс сжатия отчетов должен происходить от TfrxCustomCompressor");
  }
  gCompressorClass = Value;
}

bool IsGZipData(std::string_view Data) {
  return Data.size() >= 2 && static_cast<unsigned char>(Data[0]) == 0x1F &&
         static_cast<unsigned char>(Data[1]) == 0x8B;
}

std::string TfrxGZipCompressor::Compress(std::string_view Data) {
  z_stream z{};
  // 15 window bits + 16: a gzip header and trailer instead of zlib's.
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::bad_alloc();
  std::string out;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.data()));
  z.avail_in = static_cast<uInt>(Data.size());
  int rc;
  do {
    size_t had = out.size();
    out.resize(had + kChunk);
    z.next_out = reinterpret_cast<Bytef*>(out.data() + had);
    z.avail_out = static_cast<uInt>(kChunk);
    rc = deflate(&z, Z_FINISH);
    out.resize(had + kChunk - z.avail_out);
  } while (rc == Z_OK || rc == Z_BUF_ERROR);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::bad_alloc();
  return out;
}

std::string TfrxGZipCompressor::Decompress(std::string_view Data) {
  if (Data.size() > UINT32_MAX) throw EfrxReadError("Сжатые данные отчета слишком велики");
  std::string out;
  size_t pos = 0;
  do {
    if (!IsGZipData(Data.substr(pos))) throw EfrxReadError("Повреждены сжатые данные отчета");
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK) throw std::bad_alloc();
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.data() + pos));
    z.avail_in = static_cast<uInt>(Data.size() - pos);
    int rc;
    do {
      if (out.size() >= kFrxMaxDecompressedBytes) {
        inflateEnd(&z);
        throw EfrxReadError("Сжатые данные отчета распаковываются в слишком большой объем");
      }
      size_t had = out.size();
      size_t room = std::min(kChunk, kFrxMaxDecompressedBytes - had);
      out.resize(had + room);
      z.next_out = reinterpret_cast<Bytef*>(out.data() + had);
      z.avail_out = static_cast<uInt>(room);
      rc = inflate(&z, Z_NO_FLUSH);
      out.resize(had + room - z.avail_out);
      // Z_BUF_ERROR with input left means no room; with none, a cut member.
      if (rc == Z_BUF_ERROR && z.avail_in == 0) break;
    } while (rc == Z_OK || (rc == Z_BUF_ERROR && z.avail_out == 0));
    size_t used = (Data.size() - pos) - z.avail_in;
    inflateEnd(&z);
    if (rc != Z_STREAM_END) throw EfrxReadError("Повреждены сжатые данные отчета");
    pos += used;
  } while (pos < Data.size());
  return out;
}

KALO_WIDGET_CLASS(TfrxGZipCompressor);
