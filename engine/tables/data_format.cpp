// Encoding, decoding, reading and writing the permanent part's head.
#include "engine/tables/data_format.h"

#include <algorithm>
#include <cstring>

#include "engine/base/exceptions.h"
#include "engine/base/file_header.h"
#include "engine/base/ks_types.h"
#include "engine/io/am_files.h"
#include "engine/tables/table_files.h"
#include "engine/tables/table_status.h"
#include "platform/rtl/coding.h"

namespace {

// The header test of the permanent part, which also accepts the older
// version bytes that it can read.
tKsStatus TestPrefix(const char* p) {
  if (std::memcmp(p, csHead, 6) != 0) return kKsNotKestarFile;
  if (static_cast<uint8_t>(p[9]) != kKindData) return kKsWrongFileKind;
  if (static_cast<uint8_t>(p[8]) < kKsMajorVersion || p[7] == 0) return kKsOutdatedVersion;
  return kKsOk;
}

// Enciphers or deciphers a defaults record in place.
void CryptDefaults(std::string& rec, const tPSWD& pswd) {
  if (amPswdAddr(&pswd) == nullptr || rec.empty()) return;
  PASS s;
  amInitPswd(pswd, 0, static_cast<int32_t>(rec.size()), s);
  amCryptData(rec.data(), 0, static_cast<uint32_t>(rec.size()), s);
}

// buf := `len` bytes at `pos`; -12 when they do not lie inside the file.
tKsStatus ReadAt(tDBFile* f, int64_t fileLen, int64_t pos, int64_t len, std::string& buf) {
  if (pos < 0 || len < 0 || pos + len > fileLen) return kKsDataDamaged;
  buf.assign(static_cast<size_t>(len), '\0');
  if (len == 0) return kKsOk;
  return amReadFile(f, static_cast<int32_t>(pos), buf.data(), static_cast<int32_t>(len)) == kKsOk
             ? kKsOk
             : kKsIOError;
}

// The version-1 head read as a full head of format 0. -12 for a record
// count that no table can hold (the old head has no check sum to catch it).
tKsStatus ConvertOldHead(const char* p, int64_t fileLen, tDataHead& head) {
  head = tDataHead();
  head.Version = 1;
  head.Format = kDataFormatOld;
  head.RecLength = DecodeFixed16(p + 10);
  head.Count = static_cast<int32_t>(DecodeFixed32(p + 12));
  std::memcpy(head.Pswd.bytes, p + 16, 8);
  head.Surrogate = DecodeFixed32(p + 24);
  head.DataSize = static_cast<int32_t>(fileLen - kDataOldHeadSize);
  head.AreaStart = kDataOldHeadSize;
  return head.Count < 0 || head.Count > kMaxRecFNum ? kKsDataDamaged : kKsOk;
}

// The head at offset `pos` whose length the prefix at `prefix` gives (the
// front prefix, or the trailer for the tail copy); raw := its bytes.
tKsStatus ReadHeadAt(tDBFile* f, int64_t fileLen, const char* prefix, bool tail, tDataHead& head,
                     std::string& raw) {
  const uint32_t h = DecodeFixed32(prefix + 14);
  if (h > static_cast<uint32_t>(kDataMaxHeadSize) || h > fileLen) return kKsDataDamaged;
  const int64_t pos = tail ? fileLen - static_cast<int64_t>(kDataPrefixSize) - h : 0;
  tKsStatus st = ReadAt(f, fileLen, pos, h, raw);
  if (st != kKsOk) return st;
  st = DecodeDataHead(raw.data(), static_cast<int32_t>(h), head);
  if (st != kKsOk) return st;
  return int64_t{head.AreaStart} + head.DataSize > fileLen ? kKsDataDamaged : kKsOk;
}

// Steps 1 and 2: the head at the front.
tKsStatus ReadFront(tDBFile* f, int64_t fileLen, tDataHead& head, std::string& raw) {
  std::string prefix;
  tKsStatus st = ReadAt(f, fileLen, 0, kDataPrefixSize, prefix);
  if (st != kKsOk) return st;
  if ((st = TestPrefix(prefix.data())) != kKsOk) return st;
  if (prefix[7] == 1) {
    if ((st = ReadAt(f, fileLen, 0, kDataOldHeadSize, raw)) != kKsOk) return st;
    return ConvertOldHead(raw.data(), fileLen, head);
  }
  return ReadHeadAt(f, fileLen, prefix.data(), false, head, raw);
}

// The trailer and the head copy before it.
tKsStatus ReadTail(tDBFile* f, int64_t fileLen, tDataHead& head, std::string& raw) {
  std::string trailer;
  tKsStatus st =
      ReadAt(f, fileLen, fileLen - static_cast<int64_t>(kDataPrefixSize), kDataPrefixSize, trailer);
  if (st != kKsOk) return st;
  if (DecodeFixed32(trailer.data() + 10) != HeadCRC(trailer.data(), kDataPrefixSize, 10)) {
    return kKsDataDamaged;
  }
  if ((st = TestPrefix(trailer.data())) != kKsOk) return st;
  if (static_cast<uint8_t>(trailer[7]) < 2) return kKsOutdatedVersion;
  return ReadHeadAt(f, fileLen, trailer.data(), true, head, raw);
}

tDataHead RebuiltHead(int64_t fileLen, int32_t minRecLength) {
  tDataHead head;
  head.Format = kDataFormatPlain;
  head.DataSize = static_cast<int32_t>(std::max<int64_t>(0, fileLen - kDataHeadSize));
  head.Count = std::min(kRepairMaxRecords, 2147483647 / std::max(1, minRecLength));
  head.Changes = kRepairChanges;
  return head;
}

}  // namespace

int32_t tDataHead::HeadLength() const {
  if (Format != kDataFormatDefaults) return kDataHeadSize;
  return kDataHeadSize + static_cast<int32_t>(Defaults.size() + Compressed.size());
}

tKsStatus EncodeDataHead(const tDataHead& head, std::string& out) {
  out.clear();
  if (head.Format != kDataFormatPlain && head.Format != kDataFormatDefaults &&
      head.Format != kDataFormatOld) {
    return kKsBadOperand;
  }
  if (head.Format == kDataFormatDefaults &&
      (head.Defaults.size() != head.RecLength || head.Compressed.empty())) {
    return kKsBadOperand;
  }
  const int32_t h = head.HeadLength();
  if (h > kDataMaxHeadSize) return kKsBadOperand;
  out.assign(static_cast<size_t>(h), '\0');
  char* p = out.data();
  KSHEAD kh;
  amFormKestarHeader(kh, kKindData);
  kh.bytes[7] = kDataVersion;
  std::memcpy(p, kh.bytes, kKsHeadSize);
  EncodeFixed32(p + 14, static_cast<uint32_t>(h));
  EncodeFixed32(p + 18, static_cast<uint32_t>(head.Format));
  EncodeFixed32(p + 22, static_cast<uint32_t>(head.DataSize));
  EncodeFixed16(p + 26, head.RecLength);
  EncodeFixed32(p + 28, static_cast<uint32_t>(head.Count));
  std::memcpy(p + 32, head.Pswd.bytes, 8);
  EncodeFixed32(p + 40, head.Surrogate);
  EncodeFixed32(p + 44, head.RecordsCrc);
  EncodeFixed32(p + 48, static_cast<uint32_t>(head.Changes));
  if (head.Format == kDataFormatDefaults) {
    std::string defaults = head.Defaults;
    CryptDefaults(defaults, head.Pswd);
    std::memcpy(p + kDataHeadSize, defaults.data(), defaults.size());
    std::memcpy(p + kDataHeadSize + defaults.size(), head.Compressed.data(),
                head.Compressed.size());
  }
  EncodeFixed32(p + 10, HeadCRC(p, out.size(), 10));
  return kKsOk;
}

void EncodeDataTrailer(const std::string& encodedHead, char out[kDataPrefixSize]) {
  std::memcpy(out, encodedHead.data(), kDataPrefixSize);
  EncodeFixed32(out + 10, HeadCRC(out, kDataPrefixSize, 10));
}

tKsStatus DecodeDataHead(const char* in, int32_t len, tDataHead& head) {
  head = tDataHead();
  if (len < kDataHeadV2Size || DecodeFixed32(in + 14) != static_cast<uint32_t>(len) ||
      DecodeFixed32(in + 10) != HeadCRC(in, static_cast<size_t>(len), 10)) {
    return kKsDataDamaged;
  }
  head.Version = static_cast<uint8_t>(in[7]);
  const bool v2 = head.Version == 2;
  if (v2 ? len != kDataHeadV2Size : len < kDataHeadSize) return kKsDataDamaged;
  head.Format = static_cast<int32_t>(DecodeFixed32(in + 18));
  head.DataSize = static_cast<int32_t>(DecodeFixed32(in + 22));
  head.RecLength = DecodeFixed16(in + 26);
  head.Count = static_cast<int32_t>(DecodeFixed32(in + 28));
  std::memcpy(head.Pswd.bytes, in + 32, 8);
  head.Surrogate = DecodeFixed32(in + 40);
  if (!v2) {
    head.RecordsCrc = DecodeFixed32(in + 44);
    head.Changes = static_cast<int32_t>(DecodeFixed32(in + 48));
  }
  if (head.Format < kDataFormatOld || head.Format > kDataFormatDefaults || head.DataSize < 0 ||
      head.Count < 0 || head.Count > kMaxRecFNum) {
    return kKsDataDamaged;
  }
  if (head.Format == kDataFormatDefaults) {
    // The defaults record and at least the detail flag of the number.
    if (v2 || len < kDataHeadSize + head.RecLength + 1) return kKsDataDamaged;
    head.Defaults.assign(in + kDataHeadSize, head.RecLength);
    if (head.Version > 3) CryptDefaults(head.Defaults, head.Pswd);
    head.Compressed.assign(in + kDataHeadSize + head.RecLength, in + len);
  } else if (!v2 && len != kDataHeadSize) {
    return kKsDataDamaged;
  }
  head.AreaStart = head.Format == kDataFormatOld ? kDataOldHeadSize : len;
  return kKsOk;
}

tKsStatus ReadDataHead(tDBFile* f, bool repair, int32_t minRecLength, tDataHead& head,
                       bool& damaged) {
  damaged = false;
  const int32_t fileLen = amFileLength(f);
  if (fileLen < 0) return kKsIOError;
  std::string raw;
  tKsStatus st = ReadFront(f, fileLen, head, raw);
  if (st == kKsOk && head.Format != kDataFormatOld) {
    tDataHead copy;
    std::string copyRaw;
    st = ReadTail(f, fileLen, copy, copyRaw);
    if (st == kKsOk && copyRaw != raw) st = kKsDataDamaged;
    if (st == kKsIOError || !repair) return st;
    // Repair: the front head is sound; a damaged tail is only noted.
    damaged = damaged || st != kKsOk;
    return kKsOk;
  }
  if (st == kKsOk || st == kKsIOError || !repair) return st;
  damaged = true;
  st = ReadTail(f, fileLen, head, raw);
  if (st == kKsIOError) return st;
  if (st != kKsOk) head = RebuiltHead(fileLen, minRecLength);
  return kKsOk;
}

void UpDateDataHead(tDBFile* f, const tDataHead& head) {
  std::string bytes;
  if (head.Format == kDataFormatOld || EncodeDataHead(head, bytes) != kKsOk || head.DataSize < 0) {
    throw EKSCException(kKsBadOperand);
  }
  const int64_t h = static_cast<int64_t>(bytes.size());
  const int64_t end = 2 * h + head.DataSize + static_cast<int64_t>(kDataPrefixSize);
  if (end > INT32_MAX) throw EKSCException(kKsBadOperand);
  char trailer[kDataPrefixSize];
  EncodeDataTrailer(bytes, trailer);
  const auto n = static_cast<int32_t>(h);
  const auto copyPos = static_cast<int32_t>(h + head.DataSize);
  if (amWriteFile(f, 0, bytes.data(), false, n) != kKsOk ||
      amWriteFile(f, copyPos, bytes.data(), false, n) != kKsOk ||
      amWriteFile(f, copyPos + n, trailer, true, kDataPrefixSize) != kKsOk) {
    throw EKSCException(kKsIOError);
  }
  // The trailer must be the last bytes, or the next open reads a stale one.
  const int32_t length = amFileLength(f);
  if (length < 0 || (length != end && amSetSize(f, static_cast<int32_t>(end)) != kKsOk)) {
    throw EKSCException(kKsIOError);
  }
}
