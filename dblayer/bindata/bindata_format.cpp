// Check sums and head coding of the binary-data store (layout in
// bindata_format.h).
#include "dblayer/bindata/bindata_format.h"

#include <cstdlib>
#include <cstring>

#include "core/checksum/crc_step.h"
#include "platform/rtl/coding.h"

std::string BinDataCommonHead() {
  std::string head(kBinDataSignature, 6);
  PutFixed32(&head, kBinDataVersion);
  return head;
}

uint32_t BinDataCrc(uint32_t crc, const void* data, size_t length) {
  return UpDateCRC(crc, data, length);
}

int32_t ResourceCrc(uint32_t crc) {
  return crc == 0x80000000u ? static_cast<int32_t>(0x80000001u) : static_cast<int32_t>(crc);
}

uint8_t ResourceCheckByte(const char* head15) {
  const auto crc = static_cast<int32_t>(BinDataCrc(kCrcStart, head15, 15));
  return static_cast<uint8_t>(std::abs(crc % 255));
}

void EncodeResourceHeader(const tBinDataHeader& head, char* out16) {
  out16[0] = head.Sign[0];
  out16[1] = head.Sign[1];
  EncodeFixed32(out16 + kResourceStartOffset, head.Start);
  EncodeFixed32(out16 + kResourceLengthOffset, head.Length);
  EncodeFixed32(out16 + kResourceCrcOffset, static_cast<uint32_t>(head.CRC));
  out16[kResourceFlagsOffset] = static_cast<char>(head.Flags);
  out16[kResourceCheckOffset] = static_cast<char>(head.Check);
}

void DecodeResourceHeader(const char* in16, tBinDataHeader& head) {
  head.Sign[0] = in16[0];
  head.Sign[1] = in16[1];
  head.Start = DecodeFixed32(in16 + kResourceStartOffset);
  head.Length = DecodeFixed32(in16 + kResourceLengthOffset);
  head.CRC = static_cast<int32_t>(DecodeFixed32(in16 + kResourceCrcOffset));
  head.Flags = static_cast<uint8_t>(in16[kResourceFlagsOffset]);
  head.Check = static_cast<uint8_t>(in16[kResourceCheckOffset]);
}

void SealResourceHeader(tBinDataHeader& head) {
  head.Sign[0] = 'b';
  head.Sign[1] = 'd';
  char bytes[kResourceHeadSize];
  EncodeResourceHeader(head, bytes);
  head.Check = ResourceCheckByte(bytes);
}
