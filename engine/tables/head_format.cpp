// Encoding, decoding and checking the table head file.
#include "engine/tables/head_format.h"

#include <algorithm>
#include <cstring>

#include "engine/base/field_keys.h"
#include "engine/base/file_header.h"
#include "engine/io/am_files.h"
#include "engine/tables/table_status.h"
#include "platform/rtl/coding.h"

namespace {

bool IsKey(const tHeadElement& e) { return e.Kind != kElemField; }

// Index mode, group and substring rules of one key element.
tKsStatus CheckKey(const tTableHead& head, const tHeadElement& e, int32_t fieldCount) {
  if (e.IndexMode == kIndexNone) return kKsBadElement;
  if (e.Kind == kElemGroup) {
    if (e.Count < 2 || e.Count > kMaxGroupFields || e.First + e.Count > fieldCount) {
      return kKsBadElement;
    }
    int32_t sum = 0;
    for (int32_t i = e.First; i < e.First + e.Count; ++i) {
      if (head.Elements[static_cast<size_t>(i)].Length > kMaxKeyLength) return kKsKeyTooLong;
      sum += head.Elements[static_cast<size_t>(i)].Length;
    }
    return sum > kMaxKeyLength ? kKsKeyTooLong : kKsOk;
  }
  if (e.Kind != kElemSubstring || e.First >= fieldCount) return kKsBadElement;
  const tHeadElement& field = head.Elements[e.First];
  if (field.FieldType != 0 || e.SubLength < 1 || e.Start + e.SubLength > field.Length) {
    return kKsBadElement;
  }
  return kKsOk;
}

tKsStatus CheckField(const tHeadElement& e, bool& surrogateSeen) {
  if (e.FieldType >= kFieldTypeCount) return kKsBadFieldType;
  const uint32_t fixed = _acFieldLength[e.FieldType];
  if (fixed != 0 ? e.Length != fixed : e.Length < 1) return kKsBadElement;
  if (e.IndexMode != kIndexNone && e.Length > kMaxKeyLength) return kKsKeyTooLong;
  if (e.IndexMode == kIndexSurrogate) {
    if (e.FieldType != kSurrogateType || surrogateSeen) return kKsBadElement;
    surrogateSeen = true;
  }
  return kKsOk;
}

}  // namespace

int32_t tTableHead::FieldCount() const {
  return static_cast<int32_t>(std::count_if(Elements.begin(), Elements.end(),
                                            [](const tHeadElement& e) { return !IsKey(e); }));
}

int32_t tTableHead::IndexedCount() const {
  return static_cast<int32_t>(
      std::count_if(Elements.begin(), Elements.end(),
                    [](const tHeadElement& e) { return e.IndexMode != kIndexNone; }));
}

int32_t tTableHead::DataLength() const {
  int32_t sum = 0;
  for (const tHeadElement& e : Elements) sum += IsKey(e) ? 0 : e.Length;
  return sum;
}

int32_t tTableHead::KeyLength(size_t e) const {
  const tHeadElement& el = Elements[e];
  if (el.Kind == kElemSubstring) return el.SubLength;
  if (el.Kind == kElemField) return el.Length;
  int32_t sum = 0;
  for (size_t i = el.First; i < static_cast<size_t>(el.First) + el.Count && i < Elements.size();
       ++i) {
    sum += Elements[i].Length;
  }
  return sum;
}

tKsStatus CheckTableHead(const tTableHead& head) {
  const size_t count = head.Elements.size();
  if (count < 1 || count > static_cast<size_t>(kMaxElements)) return kKsTooManyFields;
  const int32_t fieldCount = head.FieldCount();
  bool surrogateSeen = false;
  for (size_t i = 0; i < count; ++i) {
    const tHeadElement& e = head.Elements[i];
    if (e.Name.size() > kElementNameSize) return kKsBadElement;
    // Fields come first: element i is a field exactly when i < F.
    if (IsKey(e) != (static_cast<int32_t>(i) >= fieldCount)) return kKsBadElement;
    tKsStatus st = IsKey(e) ? CheckKey(head, e, fieldCount) : CheckField(e, surrogateSeen);
    if (st != kKsOk) return st;
  }
  return head.DataLength() >= kDataLengthLimit ? kKsRecordTooLong : kKsOk;
}

tTableHead StoredHead(const tTableHead& head) {
  tTableHead stored = head;
  for (tHeadElement& e : stored.Elements) {
    if (e.Kind != kElemField) continue;
    if (e.Length > kMaxKeyLength) {
      e.IndexMode = kIndexNone;
      e.Flags &= ~kFieldFlagA;
    }
    if (e.IndexMode != kIndexUnique || e.FieldType < 2 || e.FieldType > 8) {
      e.Flags &= ~kFieldFlagB;
    }
  }
  return stored;
}

tKsStatus EncodeTableHead(const tTableHead& given, std::string& out) {
  out.clear();
  const tTableHead head = StoredHead(given);
  tKsStatus st = CheckTableHead(head);
  if (st != kKsOk) return st;
  out.assign(kTableHeadSize + kElementDescSize * head.Elements.size(), '\0');
  char* p = out.data();
  KSHEAD h;
  amFormKestarHeader(h, 0);
  std::memcpy(p, h.bytes, kKsHeadSize);
  EncodeFixed16(p + kHeadElemCountOffset, static_cast<uint16_t>(head.Elements.size()));
  EncodeFixed16(p + kHeadFieldCountOffset, static_cast<uint16_t>(head.FieldCount()));
  EncodeFixed16(p + kHeadIndexedCountOffset, static_cast<uint16_t>(head.IndexedCount()));
  EncodeFixed16(p + kHeadDataLengthOffset, static_cast<uint16_t>(head.DataLength()));
  std::memcpy(p + HeadPswdOffset(0), head.DataPswd.bytes, sizeof(tPSWD));
  std::memcpy(p + HeadPswdOffset(1), head.ReadPswd.bytes, sizeof(tPSWD));
  std::memcpy(p + HeadPswdOffset(2), head.WritePswd.bytes, sizeof(tPSWD));
  p[kHeadCodePageOffset] = static_cast<char>(head.CodePage);
  for (size_t i = 0; i < head.Elements.size(); ++i) {
    const tHeadElement& e = head.Elements[i];
    char* d = p + kTableHeadSize + kElementDescSize * i;
    std::memcpy(d, e.Name.data(), e.Name.size());
    const uint8_t mode = e.IndexMode;
    if (e.Kind == kElemField) {
      d[kDescBitsOffset] = static_cast<char>((mode << kDescModeShift) | e.FieldType);
      d[kDescFlagsOffset] = static_cast<char>(e.Flags);
      EncodeFixed16(d + kDescSizeOffset, e.Length);
    } else {
      d[kDescBitsOffset] = static_cast<char>((e.Kind << kDescKindShift) | (mode << kDescModeShift));
      d[kDescSubLengthOffset] = static_cast<char>(e.Kind == kElemSubstring ? e.SubLength : 0);
      EncodeFixed16(d + kDescFirstOffset, e.First);
      EncodeFixed16(d + kDescSizeOffset, e.Kind == kElemGroup ? e.Count : e.Start);
    }
  }
  return kKsOk;
}

tHeadElement DecodeElement(const char* d) {
  tHeadElement e;
  e.Name.assign(d, strnlen(d, kElementNameSize));
  const auto b = static_cast<uint8_t>(d[kDescBitsOffset]);
  e.Kind = b >> kDescKindShift;
  e.IndexMode = (b & kDescModeBits) >> kDescModeShift;
  if (e.Kind == kElemField) {
    e.FieldType = b & kDescTypeBits;
    e.Flags = static_cast<uint8_t>(d[kDescFlagsOffset]) & (kFieldFlagA | kFieldFlagB);
    e.Length = DecodeFixed16(d + kDescSizeOffset);
    const bool unique = e.IndexMode == kIndexUnique;
    if (!unique && (e.FieldType < 2 || e.FieldType > 8)) e.Flags &= ~kFieldFlagA;
    if (e.IndexMode == kIndexSurrogate) e.Flags &= ~kFieldFlagB;
  } else if (e.Kind <= kElemSubstring) {
    // A surrogate mode on a key means a unique key.
    if (e.IndexMode == kIndexSurrogate) e.IndexMode = kIndexUnique;
    e.First = DecodeFixed16(d + kDescFirstOffset);
    if (e.Kind == kElemGroup) {
      e.Count = DecodeFixed16(d + kDescSizeOffset);
    } else {
      e.SubLength = static_cast<uint8_t>(d[kDescSubLengthOffset]);
      e.Start = DecodeFixed16(d + kDescSizeOffset);
    }
  }
  return e;
}

tKsStatus DecodeTableHead(const char* data, size_t size, tTableHead& head) {
  head = tTableHead();
  if (size < kTableHeadSize) return kKsHeadDamaged;
  KSHEAD h;
  std::memcpy(h.bytes, data, kKsHeadSize);
  tKsStatus st = amTestKsHeader(h, 0);
  if (st != kKsOk) return st;
  const int32_t count = DecodeFixed16(data + kHeadElemCountOffset);
  if (count < 1 || count > kMaxElements) return kKsTooManyFields;
  if (size < kTableHeadSize + kElementDescSize * static_cast<size_t>(count)) {
    return kKsHeadDamaged;
  }
  std::memcpy(head.DataPswd.bytes, data + HeadPswdOffset(0), sizeof(tPSWD));
  std::memcpy(head.ReadPswd.bytes, data + HeadPswdOffset(1), sizeof(tPSWD));
  std::memcpy(head.WritePswd.bytes, data + HeadPswdOffset(2), sizeof(tPSWD));
  head.CodePage = static_cast<uint8_t>(data[kHeadCodePageOffset]);
  head.Elements.resize(static_cast<size_t>(count));
  for (size_t i = 0; i < head.Elements.size(); ++i) {
    head.Elements[i] = DecodeElement(data + kTableHeadSize + kElementDescSize * i);
    if (head.Elements[i].Kind > kElemSubstring) return kKsBadElement;
  }
  // Element order first: an indexed field longer than 384 bytes is reported
  // as such, not as disagreeing counts.
  st = CheckTableHead(head);
  if (st != kKsOk) return st;
  if (DecodeFixed16(data + kHeadFieldCountOffset) != head.FieldCount() ||
      DecodeFixed16(data + kHeadIndexedCountOffset) != head.IndexedCount() ||
      DecodeFixed16(data + kHeadDataLengthOffset) != head.DataLength()) {
    return kKsHeadDamaged;
  }
  return kKsOk;
}

tKsStatus ReadTableHead(tDBFile* f, tTableHead& head) {
  const int32_t length = amFileLength(f);
  if (length < 0) return kKsIOError;
  // Never more than the largest head, whatever the file's size.
  const auto size = std::min<size_t>(static_cast<size_t>(length),
                                     kTableHeadSize + kElementDescSize * kMaxElements);
  std::string data(size, '\0');
  if (amReadFile(f, 0, data.data(), static_cast<int32_t>(size)) != kKsOk) return kKsIOError;
  return DecodeTableHead(data.data(), size, head);
}

tKsStatus WriteTableHead(tDBFile* f, const tTableHead& head) {
  std::string data;
  tKsStatus st = EncodeTableHead(head, data);
  if (st != kKsOk) return st;
  const auto size = static_cast<int32_t>(data.size());
  if (amWriteFile(f, 0, data.data(), true, size) != kKsOk) return kKsIOError;
  return amSetSize(f, size) == kKsOk ? kKsOk : kKsIOError;
}
