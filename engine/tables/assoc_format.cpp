// Encoding, decoding and reading the associator's head, directory and key
// heads.
#include "engine/tables/assoc_format.h"

#include <algorithm>
#include <cstring>

#include "engine/base/file_header.h"
#include "engine/base/ks_types.h"
#include "engine/base/utils.h"
#include "engine/io/am_files.h"
#include "engine/tables/table_files.h"
#include "engine/tables/table_status.h"
#include "platform/rtl/coding.h"

tIndexGeometry IndexGeometry(int32_t keyLength, int32_t count) {
  tIndexGeometry g;
  g.SegmentSize = std::max(1, amSqrt(count));
  g.SegmentCount = std::max(1, (g.SegmentSize + count - 1) / g.SegmentSize);
  const int64_t k = keyLength;
  g.KeysOffset = k * g.SegmentCount;
  g.NumbersOffset = g.KeysOffset + k * count;
  g.CrcOffset = g.NumbersOffset + 3 * static_cast<int64_t>(count);
  g.Length = g.CrcOffset + 12;
  return g;
}

void EncodeAssocHead(const tAssocHead& head, char out[kAssocHeadSize]) {
  std::memset(out, 0, kAssocHeadSize);
  KSHEAD h;
  amFormKestarHeader(h, kKindAssoc);
  h.bytes[7] = kAssocVersion;
  std::memcpy(out, h.bytes, kKsHeadSize);
  EncodeFixed32(out + 14, kAssocHeadSize);
  EncodeFixed32(out + 18, static_cast<uint32_t>(head.Count));
  EncodeFixed16(out + 22, head.ElemCount);
  EncodeFixed32(out + 24, static_cast<uint32_t>(head.Indexed));
  EncodeFixed32(out + 10, HeadCRC(out, kAssocHeadSize, 10));
}

tKsStatus DecodeAssocHead(const char in[kAssocHeadSize], tAssocHead& head) {
  KSHEAD h;
  std::memcpy(h.bytes, in, kKsHeadSize);
  tKsStatus st = amTestKsHeader(h, kKindAssoc);
  if (st != kKsOk) return st;
  if (DecodeFixed32(in + 10) != HeadCRC(in, kAssocHeadSize, 10) ||
      DecodeFixed32(in + 14) != kAssocHeadSize) {
    return kKsAssocDamaged;
  }
  head.Count = static_cast<int32_t>(DecodeFixed32(in + 18));
  head.ElemCount = DecodeFixed16(in + 22);
  head.Indexed = static_cast<int32_t>(DecodeFixed32(in + 24));
  if (head.Count < 0 || head.Count > kMaxRecFNum) return kKsAssocDamaged;
  return kKsOk;
}

void EncodeKeyHead(const tInxHead& head, char out[kInxHeadSize]) {
  EncodeFixed32(out, 0);
  EncodeFixed32(out + 4, static_cast<uint32_t>(head.Pos));
  EncodeFixed32(out + 8, static_cast<uint32_t>(head.Len));
}

tKsStatus DecodeKeyHeads(const char* in, uint16_t elemCount, int32_t count, int64_t fileSize,
                         std::vector<tInxHead>& heads) {
  heads.assign(elemCount, tInxHead());
  const int64_t listEnd = KeyHeadsOffset(count) + kInxHeadSize * int64_t{elemCount};
  for (size_t k = 0; k < heads.size(); ++k) {
    const char* p = in + kInxHeadSize * k;
    tInxHead& h = heads[k];
    h.Pos = static_cast<int32_t>(DecodeFixed32(p + 4));
    h.Len = static_cast<int32_t>(DecodeFixed32(p + 8));
    if (DecodeFixed32(p) != 0 || h.Pos < 0 || h.Len < 0) return kKsAssocDamaged;
    if (h.HasIndex() && (h.Pos < listEnd || int64_t{h.Pos} + h.Len > fileSize)) {
      return kKsAssocDamaged;
    }
  }
  return kKsOk;
}

tKsStatus ReadAssocHead(tDBFile* f, tAssocHead& head) {
  const int32_t length = amFileLength(f);
  if (length < 0) return kKsIOError;
  if (length < static_cast<int32_t>(kAssocHeadSize)) return kKsAssocDamaged;
  char buf[kAssocHeadSize];
  if (amReadFile(f, 0, buf, kAssocHeadSize) != kKsOk) return kKsIOError;
  tKsStatus st = DecodeAssocHead(buf, head);
  if (st != kKsOk) return st;
  return KeyHeadsOffset(head.Count) > length ? kKsAssocDamaged : kKsOk;
}

tKsStatus WriteAssocHead(tDBFile* f, const tAssocHead& head, bool cut) {
  char buf[kAssocHeadSize];
  EncodeAssocHead(head, buf);
  if (amWriteFile(f, 0, buf, true, kAssocHeadSize) != kKsOk) return kKsIOError;
  if (head.Indexed != kAssocUnindexed || !cut) return kKsOk;
  const auto end = static_cast<int32_t>(KeyHeadsOffset(head.Count));
  return amSetSize(f, end) == kKsOk ? kKsOk : kKsIOError;
}

tKsStatus ReadKeyHeads(tDBFile* f, const tAssocHead& head, std::vector<tInxHead>& heads) {
  heads.clear();
  const int32_t length = amFileLength(f);
  if (length < 0) return kKsIOError;
  const int64_t offset = KeyHeadsOffset(head.Count);
  const int64_t size = kInxHeadSize * int64_t{head.ElemCount};
  if (offset + size > length) return kKsAssocDamaged;
  std::vector<char> buf(static_cast<size_t>(size));
  if (amReadFile(f, static_cast<int32_t>(offset), buf.data(), static_cast<int32_t>(size)) !=
      kKsOk) {
    return kKsIOError;
  }
  return DecodeKeyHeads(buf.data(), head.ElemCount, head.Count, length, heads);
}

tKsStatus ReadRecordExtent(tDBFile* f, const tAssocHead& head, int32_t r, uint32_t& start,
                           uint32_t& end) {
  if (r < 1 || r > head.Count) return kKsBadOperand;
  char buf[8];
  if (amReadFile(f, static_cast<int32_t>(kAssocHeadSize) + 4 * (r - 1), buf, 8) != kKsOk) {
    return kKsIOError;
  }
  start = DecodeFixed32(buf);
  end = DecodeFixed32(buf + 4);
  return end < start ? kKsAssocDamaged : kKsOk;
}
