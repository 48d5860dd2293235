// Stored lengths, NULL values, key domains and compares of the field types.
#include "engine/base/field_keys.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "platform/rtl/coding.h"

namespace {

// Turns a field type code into the compare function, stored length, NULL test and key check that
// belong to it. The builders pick a function from one table by type and pair it with a data word:
// a length for single fields, the component array for groups. Index-entry compares run the
// matching key compare first and turn to the record numbers only on a tie. Group compares call the
// methods that amBuildGroupRank has put into the components.
const char* Bytes(const void* p) { return static_cast<const char*>(p); }

// Reduces a 64-bit difference to -1, 0 or 1. A plain cast to int could lose the sign: 2147483647 -
// (-2147483648) is 4294967295, which truncates to -1.
int Sign(int64_t d) { return (d > 0) - (d < 0); }

// Floats in a total order: numbers by value (-0.0 equal to +0.0), then every
// NaN, all NaNs equal.
template <class F>
int CompareFloat(F a, F b) {
  const bool nanA = std::isnan(a);
  const bool nanB = std::isnan(b);
  // One NaN gives 1 or -1, two give 0. Without this step both tests below are false for a NaN, so
  // it would equal every number and the order would not be transitive.
  if (nanA || nanB) return nanA - nanB;
  return (a > b) - (a < b);
}

// Readers of one stored value, widened so that a subtraction cannot overflow.
int64_t LoadU8(const char* p) { return static_cast<uint8_t>(*p); }
int64_t LoadS16(const char* p) { return static_cast<int16_t>(DecodeFixed16(p)); }
int64_t LoadU16(const char* p) { return DecodeFixed16(p); }
int64_t LoadU24(const char* p) { return DecodeFixed24(p); }
int64_t LoadS32(const char* p) { return static_cast<int32_t>(DecodeFixed32(p)); }
int64_t LoadU32(const char* p) { return DecodeFixed32(p); }
float LoadF32(const char* p) { return std::bit_cast<float>(DecodeFixed32(p)); }
double LoadF64(const char* p) { return std::bit_cast<double>(DecodeFixed64(p)); }

int CompareRecNums(const char* a, const char* b) { return Sign(LoadU24(a) - LoadU24(b)); }

// Key compares. The data word carries the length for the byte types
// (CmpKeyBytes, compare_method.h).
template <int64_t (*Load)(const char*)>
int CmpInt(void*, const void* a, const void* b) {
  return Sign(Load(Bytes(a)) - Load(Bytes(b)));
}
template <class F, F (*Load)(const char*)>
int CmpFloat(void*, const void* a, const void* b) {
  return CompareFloat(Load(Bytes(a)), Load(Bytes(b)));
}

// Index-entry compares: the key, then the record numbers right after it.
template <tCmpCode Key, uint32_t Size>
int CmpEntry(void* data, const void* a, const void* b) {
  const int r = Key(data, a, b);
  if (r != 0) return r;
  const uint32_t len = Size != 0 ? Size : CmpDataLength(data);
  return CompareRecNums(Bytes(a) + len, Bytes(b) + len);
}

struct TypeCompares {
  tCmpCode key;
  tCmpCode entry;
};

// Indexed by type code, so the rows must keep the order of the codes. Each nonzero Size must equal
// the type's entry in _acFieldLength, or the record numbers are read from the wrong offset.
constexpr TypeCompares kCompares[kFieldTypeCount] = {
    {CmpKeyBytes, CmpEntry<CmpKeyBytes, 0>},
    {CmpKeyBytes, CmpEntry<CmpKeyBytes, 0>},
    {CmpInt<LoadU8>, CmpEntry<CmpInt<LoadU8>, 1>},
    {CmpInt<LoadS16>, CmpEntry<CmpInt<LoadS16>, 2>},
    {CmpInt<LoadU16>, CmpEntry<CmpInt<LoadU16>, 2>},
    {CmpInt<LoadU16>, CmpEntry<CmpInt<LoadU16>, 2>},
    {CmpInt<LoadU24>, CmpEntry<CmpInt<LoadU24>, 3>},
    {CmpInt<LoadS32>, CmpEntry<CmpInt<LoadS32>, 4>},
    {CmpInt<LoadU32>, CmpEntry<CmpInt<LoadU32>, 4>},
    {CmpFloat<float, LoadF32>, CmpEntry<CmpFloat<float, LoadF32>, 4>},
    {CmpFloat<double, LoadF64>, CmpEntry<CmpFloat<double, LoadF64>, 8>},
    {CmpFloat<double, LoadF64>, CmpEntry<CmpFloat<double, LoadF64>, 8>},
};

// Group compares: the data word is the component array.
int CmpGroupParts(const tGKey* keys, const char*& a, const char*& b) {
  // a and b are references: when the components all tie, they end just past the last one, which is
  // where CmpGroupEntry reads the record numbers.
  for (const tGKey* k = keys; k->length != 0; ++k) {
    const int r = k->method(a, b);
    if (r != 0) return r;
    a += k->length;
    b += k->length;
  }
  return 0;
}
int CmpGroup(void* data, const void* a, const void* b) {
  const char* pa = Bytes(a);
  const char* pb = Bytes(b);
  return CmpGroupParts(static_cast<const tGKey*>(data), pa, pb);
}
int CmpGroupEntry(void* data, const void* a, const void* b) {
  const char* pa = Bytes(a);
  const char* pb = Bytes(b);
  const int r = CmpGroupParts(static_cast<const tGKey*>(data), pa, pb);
  return r != 0 ? r : CompareRecNums(pa, pb);
}

int16_t KnownType(int16_t fieldType) {
  return fieldType >= 0 && fieldType < kFieldTypeCount ? fieldType : 0;
}

bool AllOnes(const char* p, uint32_t len) {
  for (uint32_t i = 0; i < len; ++i) {
    if (static_cast<uint8_t>(p[i]) != 0xFF) return false;
  }
  return true;
}

}  // namespace

uint32_t FieldStoredLength(int16_t fieldType, uint32_t len) {
  if (fieldType < 0 || fieldType >= kFieldTypeCount || _acFieldLength[fieldType] == 0) return len;
  return _acFieldLength[fieldType];
}

void amBuildKeyRank(int16_t fieldType, uint32_t len, tCmpMethod& method) {
  const int16_t t = KnownType(fieldType);
  SetCmpMethod(method, kCompares[t].key, CmpLengthData(FieldStoredLength(t, len)));
}

void amBuildIndexRank(int16_t fieldType, uint32_t len, tCmpMethod& method) {
  const int16_t t = KnownType(fieldType);
  SetCmpMethod(method, kCompares[t].entry, CmpLengthData(FieldStoredLength(t, len)));
}

void amBuildGroupRank(tGKeys keys, int16_t count, int16_t isIndex, tCmpMethod& method) {
  for (int16_t i = 0; i < count; ++i) {
    // The group walk steps by this length while a fixed type compares its own size, so a type 7
    // component needs length 4. A length of 0 ends the walk early and hides the components behind
    // it.
    amBuildKeyRank(keys[i].fieldType, static_cast<uint32_t>(keys[i].length), keys[i].method);
  }
  // A count of 0 or less makes component 0 the end: all keys then tie, and record numbers alone
  // order the index entries.
  keys[count < 0 ? 0 : count].length = 0;
  SetCmpMethod(method, isIndex != 0 ? CmpGroupEntry : CmpGroup, keys);
}

tKsStatus amIsFieldNull(int16_t fieldType, uint32_t len, uint8_t nullChar, const void* data) {
  if (fieldType >= kFieldTypeCount) return kKsBadFieldType;
  if (fieldType < 0) return 0;
  const char* p = Bytes(data);
  switch (fieldType) {
    case 0:
    case 2:
      return len != 0 || fieldType == 2 ? static_cast<uint8_t>(p[0]) == nullChar : 0;
    case 1:
      return len != 0 && static_cast<uint8_t>(p[len - 1]) == nullChar;
    default:
      return AllOnes(p, _acFieldLength[fieldType]);
  }
}

void amNullField(int16_t fieldType, int16_t setNull, uint32_t len, uint8_t nullChar, void* out) {
  char* p = static_cast<char*>(out);
  const uint32_t size = FieldStoredLength(fieldType, len);
  // The fill comes first because NULL replaces only one byte of it in types 0 and 1: with length 4
  // and NULL character 255, type 0 becomes FF 20 20 20 and type 1 becomes 00 00 00 FF.
  std::memset(p, fieldType == 0 ? ' ' : 0, size);
  // Size 0 must leave here, since size - 1 would wrap around for type 1.
  if (setNull == 0 || fieldType < 0 || fieldType >= kFieldTypeCount || size == 0) return;
  switch (fieldType) {
    case 0:
    case 2:
      p[0] = static_cast<char>(nullChar);
      break;
    case 1:
      p[size - 1] = static_cast<char>(nullChar);
      break;
    default:
      std::memset(p, 0xFF, size);
  }
}

int32_t amDomainKey(const void* data, int16_t typeCode, uint32_t len, uint8_t nullChar) {
  const char* p = Bytes(data);
  bool bad = false;
  switch (typeCode) {
    case 0:
    case 1:
    case 2:
      bad = amIsFieldNull(typeCode, len, nullChar, data) == 1;
      break;
    case 3:
      bad = DecodeFixed16(p) == 0x8000;
      break;
    case 4:
    case 5:
      bad = DecodeFixed16(p) == 0xFFFF;
      break;
    case 6:
      bad = DecodeFixed24(p) == 0xFFFFFF;
      break;
    case 7:
      bad = DecodeFixed32(p) == 0x80000000u;
      break;
    case 8:
      bad = DecodeFixed32(p) == 0xFFFFFFFFu;
      break;
    case 9:
      // The all-ones NULL is itself a NaN, so isnan covers it. Negative zero is a number that
      // compares equal to +0.0, so only its bit pattern tells it apart.
      bad = std::isnan(LoadF32(p)) || DecodeFixed32(p) == 0x80000000u;
      break;
    case 10:
    case 11:
      bad = std::isnan(LoadF64(p)) || DecodeFixed64(p) == 0x8000000000000000ull;
      break;
    case 21:
      bad = std::isnan(LoadF32(p));
      break;
    case 22:
    case 23:
      bad = !std::isfinite(LoadF64(p));
      break;
    // Codes 12 to 20 land here too and pass without the data being read.
    default:
      break;
  }
  return bad ? -1 : 0;
}
