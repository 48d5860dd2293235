// Header coding of the compressed-stream format (compressed_format.h).
#include "lib/compress/compressed_format.h"

#include <algorithm>

#include "lib/checksum/crc.h"
#include "platform/rtl/coding.h"

void EncodeCompressedHeader(const TCompressedHeader& header, char* bytes) {
  EncodeFixed32(bytes + 0, header.version);
  EncodeFixed32(bytes + 4, header.plainSize);
  EncodeFixed32(bytes + 8, header.plainCRC);
  EncodeFixed32(bytes + 12, header.packedSize);
  EncodeFixed32(bytes + 16, header.packedCRC);
  EncodeFixed32(bytes + 20, header.headerCRC);
}

TCompressedHeader DecodeCompressedHeader(const char* bytes) {
  TCompressedHeader header;
  header.version = DecodeFixed32(bytes + 0);
  header.plainSize = DecodeFixed32(bytes + 4);
  header.plainCRC = DecodeFixed32(bytes + 8);
  header.packedSize = DecodeFixed32(bytes + 12);
  header.packedCRC = DecodeFixed32(bytes + 16);
  header.headerCRC = DecodeFixed32(bytes + 20);
  return header;
}

uint32_t CompressedHeaderCRC(const char* bytes) {
  uint32_t crc;
  crcAssign(crc);
  return crcOfArray(bytes, 20, crc);
}

uint32_t CrcOfBytes(const void* buffer, size_t length, uint32_t seed) {
  const auto* p = static_cast<const char*>(buffer);
  while (length > 0) {
    const size_t n = std::min<size_t>(length, 65535);
    seed = crcOfArray(p, static_cast<uint16_t>(n), seed);
    p += n;
    length -= n;
  }
  return seed;
}

int ZlibLevel(tCompressionLevel level) {
  switch (level) {
    case clNone:
      return 0;
    case clFastest:
      return 1;
    case clMax:
      return 9;
    case clDefault:
    default:
      return -1;
  }
}
