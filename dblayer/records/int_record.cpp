/*
 * Implements the part of a record that does not depend on how its fields are laid out: lengths,
 * images, names and typed values are worked out from Int... virtuals that take an unchecked field
 * number. The checked accessors test the number first and then call them. Typed access by name
 * looks up the number and continues by number. Integers, dates and times are read and written
 * directly in the image when FlatPlaces lists the field, and otherwise go through IntGetField and
 * IntSetField like the remaining types. Failed checks raise through RaiseLogged.
 */
#include "dblayer/records/int_record.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/bus/bus.h"
#include "core/text/char_set.h"
#include "core/text/strings.h"
#include "descriptions/bcd.h"
#include "descriptions/keys_with_id.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"

using BcdUtils::BcdToExtended;
using BcdUtils::ExtendedToBcd;
using BcdUtils::TBcd;

namespace {

constexpr const char* kMsgWrongNumber =
    "Ошибка доступа по неверному номеру поля инт. записи %s: %d";
// Takes the field name first and the record second, the reverse of the two type and value messages
// below it.
constexpr const char* kMsgNotFound = "Поле \"%s\" в инт. записи \"%s\" не найдено.";
constexpr const char* kMsgWrongType =
    "Ошибка доступа к полю инт. записи: неверный тип поля. Запись \"%s\", поле \"%s\".";
constexpr const char* kMsgRange =
    "Ошибка установки поля инт. записи: некорректное значение. Запись \"%s\", поле \"%s\", "
    "значение %lld, должно быть от %lld до %lld.";
constexpr const char* kMsgOneChar =
    "Ошибка установки поля инт. записи: некорректное значение. Запись \"%s\", поле \"%s\", "
    "значение \"%s\", должен быть 1 символ.";

// Sets of types as bit masks, one bit per DataType, that decide which typed accessor accepts a
// field. indComp is in none of them, although IntFieldCType groups it with the integers, so the
// typed accessors refuse it.
constexpr uint32_t kIntegerTypes = TypeBit(indDate) | TypeBit(indTime) | TypeBit(indShortInt) |
                                   TypeBit(indByte) | TypeBit(indInteger) | TypeBit(indWord) |
                                   TypeBit(indLongInt) | TypeBit(indLargeInt);
constexpr uint32_t kStringTypes = TypeBit(indASCII) | TypeBit(indChar) | TypeBit(indStr);
constexpr uint32_t kDoubleTypes = TypeBit(indSingle) | TypeBit(indReal) | TypeBit(indDouble) |
                                  TypeBit(indBcd) | TypeBit(indFMTBcd);

// Fixed-size values are read through a buffer on the stack: the widest is
// the 34-byte BCD record.
constexpr size_t kFixedBuffer = 34;

struct IntRange {
  int64_t low;
  int64_t high;
};

// Gives the values a stored type can hold. Dates and words are unsigned 16-bit, times signed
// 32-bit. The default is the full 64-bit range, which among the integer types applies to
// indLargeInt.
constexpr IntRange RangeOf(DataType t) {
  switch (t) {
    case indDate:
    case indWord:
      return {0, 65535};
    case indTime:
    case indLongInt:
      return {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    case indShortInt:
      return {-128, 127};
    case indByte:
      return {0, 255};
    case indInteger:
      return {-32768, 32767};
    default:
      return {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()};
  }
}

[[noreturn]] void RaiseLogged(const std::string& message) {
  RaiseAnnounced(ELog(EError(message), 1));
}

// The cast matters where char is signed: without it bytes from 128 up would be negative and count
// as blank, and text made of such bytes would look empty.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

// ---- Defaults of the layout ----

int16_t tIARecord::FieldFromOwnRec(uint8_t, const std::string& name) const {
  // The plain version ignores the component number and searches all fields; tGRecord narrows the
  // search to one component.
  return FieldFromName(name);
}

uint16_t tIARecord::IntFieldLen(int16_t n) const { return LenArray[BaseType(IntFieldType(n))]; }

uint16_t tIARecord::IntFullSize(int16_t n) const {
  switch (BaseType(IntFieldType(n))) {
    case indMemo:
      return 0;
    case indCode: {
      FieldInfoType info;
      IntFieldInfo(n, info);
      // One extra place is added per Characteristic: Size 6 with Characteristic 2 gives 6 + 3 = 9.
      // A Characteristic of 0 is taken as 1, which avoids a division by zero and gives 12.
      return static_cast<uint16_t>(info.Size + info.Size / std::max<int>(1, info.Characteristic));
    }
    case indRecordId: {
      FieldInfoType info;
      IntFieldInfo(n, info);
      // Characteristic has to stay below the number of bits in Size bytes: for Size 4, 31 is
      // accepted and 32 gives 0. MaxStrWidth is not asked about such a combination.
      if (info.Size == 0 || info.Characteristic >= 8 * info.Size) return 0;
      return static_cast<uint16_t>(TKeyWithID::MaxStrWidth(info.Size, info.Characteristic));
    }
    default:
      return LenStrArray[BaseType(IntFieldType(n))];
  }
}

// For ASCII and Str the answer depends on the present contents, so the field is read; for the
// other types it follows from the type, its length or its field info.
uint16_t tIARecord::IntFieldSize(int16_t n) const {
  DataType t = BaseType(IntFieldType(n));
  uint16_t len = IntFieldLen(n);
  switch (t) {
    case indASCII: {
      std::string bytes(len, '\0');
      IntGetField(n, bytes.data());
      // strnlen stops at the field's end, so a text that fills the field without a NUL gives the
      // full length.
      return static_cast<uint16_t>(strnlen(bytes.data(), len));
    }
    case indStr: {
      if (len == 0) return 0;
      std::string bytes(len, '\0');
      IntGetField(n, bytes.data());
      // The first byte of a Str is its length. The cast keeps lengths above 127 from turning
      // negative.
      return static_cast<uint8_t>(bytes[0]);
    }
    case indMemo:
      return 0;
    case indCode:
    case indRecordId:
      return IntFullSize(n);
    case indBinary:
      // A length of 10 gives 18, lengths 0 and 1 give 0, and 65 gives 128, which is cut to 127.
      // The arithmetic is done in int so that a length of 0 does not wrap around.
      return static_cast<uint16_t>(std::clamp(2 * static_cast<int>(len) - 2, 0, 127));
    default:
      return LenStrArray[t];
  }
}

uint16_t tIARecord::RecordLen() const {
  uint16_t offset = 0;
  for (int16_t n = 1; n <= FieldNum(); ++n) {
    // Virtual fields have no place in the image. GetData and SetToData skip them by the same test,
    // and the three must agree or offsets and total length drift apart: lengths 4, 8 (virtual) and
    // 2 make a record of 6 bytes.
    if ((IntFieldSpecific(n) & kSpecVirtual) == 0) offset += IntFieldLen(n);
  }
  return offset;
}

void tIARecord::GetData(char* buffer) const {
  uint16_t offset = 0;
  for (int16_t n = 1; n <= FieldNum(); ++n) {
    if (IntFieldSpecific(n) & kSpecVirtual) continue;
    // Relies on IntGetField writing IntFieldLen(n) bytes, because the next value starts right
    // behind. The buffer must hold RecordLen() bytes.
    IntGetField(n, buffer + offset);
    offset += IntFieldLen(n);
  }
}

void tIARecord::SetToData(const char* buffer) {
  uint16_t offset = 0;
  for (int16_t n = 1; n <= FieldNum(); ++n) {
    if (IntFieldSpecific(n) & kSpecVirtual) continue;
    // The values go in one at a time through IntSetField, so a layout that overrides it sees each
    // of them. Virtual fields keep what they had.
    IntSetField(n, buffer + offset);
    offset += IntFieldLen(n);
  }
}

// ---- Checked accessors ----

void tIARecord::CheckFNum(int16_t n) const {
  // Fields count from 1. A record without fields refuses every number, and the -1 of a failed name
  // lookup ends here as well.
  if (n < 1 || n > FieldNum()) RaiseLogged(::Format(kMsgWrongNumber, DataFName().c_str(), n));
}

// This and the following accessors share one pattern: check the number, then call the Int...
// method of the same purpose. Code that has already checked the number calls the Int... method
// directly.
DataType tIARecord::FieldType(int16_t n) const {
  CheckFNum(n);
  return BaseType(IntFieldType(n));
}
uint16_t tIARecord::FieldLen(int16_t n) const {
  CheckFNum(n);
  return IntFieldLen(n);
}
uint16_t tIARecord::FieldSize(int16_t n) const {
  CheckFNum(n);
  return IntFieldSize(n);
}
uint16_t tIARecord::FullSize(int16_t n) const {
  CheckFNum(n);
  return IntFullSize(n);
}
void tIARecord::SetFullSize(int16_t n, uint8_t size) {
  CheckFNum(n);
  IntSetFullSize(n, size);
}
uint8_t tIARecord::FieldVis(int16_t n) const {
  CheckFNum(n);
  return IntFieldVis(n);
}
void tIARecord::SetVis(int16_t n, uint8_t flags) {
  CheckFNum(n);
  IntSetVis(n, flags);
}
int32_t tIARecord::FieldSpecific(int16_t n) const {
  CheckFNum(n);
  return IntFieldSpecific(n);
}
void tIARecord::SetSpecific(int16_t n, int32_t bits) {
  CheckFNum(n);
  IntSetSpecific(n, bits);
}
void tIARecord::FieldInfo(int16_t n, FieldInfoType& info) const {
  CheckFNum(n);
  IntFieldInfo(n, info);
}
uint16_t tIARecord::FieldInfo(int16_t n) const {
  FieldInfoType info;
  FieldInfo(n, info);
  // Packs both values into one word, Size at the bottom and Characteristic from bit 8 up: 8 and 3
  // give 8 + 768 = 776.
  return static_cast<uint16_t>(info.Size | (info.Characteristic << 8));
}
void tIARecord::GetField(int16_t n, void* buffer) const {
  CheckFNum(n);
  IntGetField(n, buffer);
}
void tIARecord::SetField(int16_t n, const void* buffer) {
  CheckFNum(n);
  IntSetField(n, buffer);
}
char* tIARecord::GetFieldAddr(int16_t n) const {
  CheckFNum(n);
  return IntGetFieldAddr(n);
}
void tIARecord::GetFieldLow(int16_t n, void* buffer) const {
  CheckFNum(n);
  IntGetFieldLow(n, buffer);
}
void tIARecord::GetFieldHigh(int16_t n, void* buffer) const {
  CheckFNum(n);
  IntGetFieldHigh(n, buffer);
}
uint8_t tIARecord::GetFieldDecimals(int16_t n) const {
  CheckFNum(n);
  return IntGetFieldDecimals(n);
}
std::string tIARecord::GetFieldPicture(int16_t n) const {
  CheckFNum(n);
  return IntGetFieldPicture(n);
}
std::string tIARecord::FieldName(int16_t n) const {
  CheckFNum(n);
  return IntFieldName(n);
}
std::string tIARecord::FullFieldName(int16_t n) const {
  CheckFNum(n);
  return IntFullFieldName(n);
}
std::string tIARecord::FieldSelfName(int16_t n) const {
  CheckFNum(n);
  return IntFieldSelfName(n);
}
std::string tIARecord::FullFieldSelfName(int16_t n) const {
  CheckFNum(n);
  return IntFullFieldSelfName(n);
}
std::string tIARecord::FieldAliasName(int16_t n) const {
  CheckFNum(n);
  return IntFieldAliasName(n);
}
std::string tIARecord::FullFieldAliasName(int16_t n) const {
  CheckFNum(n);
  return IntFullFieldAliasName(n);
}
int tIARecord::FieldCType(int16_t n) const {
  CheckFNum(n);
  return IntFieldCType(n);
}
bool tIARecord::DataExist(int16_t n) const {
  CheckFNum(n);
  return IntDataExist(n);
}
tIARecord* tIARecord::GetOwnRecFromNum(int16_t n) {
  CheckFNum(n);
  return IntGetOwnRecFromNum(n);
}
int16_t tIARecord::GetFieldOwnRecNum(int16_t n) const {
  CheckFNum(n);
  return IntGetFieldOwnRecNum(n);
}
std::string tIARecord::FromFieldAliases(int16_t n) const {
  CheckFNum(n);
  return IntFromFieldAliases(n);
}
std::string tIARecord::FieldToStr(int16_t n) const {
  CheckFNum(n);
  return IntFieldToStr(n);
}
std::string tIARecord::NumFieldToStr(int16_t n, uint8_t width, uint8_t decimals) const {
  CheckFNum(n);
  return IntNumFieldToStr(n, width, decimals);
}
void tIARecord::FieldStrAdd(int16_t n, std::string& text) const {
  CheckFNum(n);
  IntFieldStrAdd(n, text);
}
void tIARecord::AddNumStr(int16_t n, uint8_t width, uint8_t decimals, std::string& text) const {
  CheckFNum(n);
  IntAddNumStr(n, width, decimals, text);
}

// ---- Unchecked helpers ----

std::string tIARecord::IntFieldName(int16_t n) const {
  std::string alias = IntFieldAliasName(n);
  // The effective name is the alias when there is one, otherwise the field's own name.
  return alias.empty() ? IntFieldSelfName(n) : alias;
}

std::string tIARecord::IntFullFieldName(int16_t n) const {
  // The choice is made by the short alias, as in IntFieldName, so the short and full names of a
  // field come from the same source.
  return IntFieldAliasName(n).empty() ? IntFullFieldSelfName(n) : IntFullFieldAliasName(n);
}

// Sorts the types into four classes: 2 for whole numbers, including dates and times, 3 for
// fractional numbers, 1 for indWordFlag and indCode, and 0 for the rest, among them texts and
// booleans.
int tIARecord::IntFieldCType(int16_t n) const {
  switch (BaseType(IntFieldType(n))) {
    case indDate:
    case indTime:
    case indShortInt:
    case indByte:
    case indInteger:
    case indWord:
    case indLongInt:
    case indComp:
    case indLargeInt:
      return 2;
    case indWordFlag:
    case indCode:
      return 1;
    case indSingle:
    case indReal:
    case indDouble:
    case indExtended:
    case indBcd:
    case indFMTBcd:
      return 3;
    default:
      return 0;
  }
}

bool tIARecord::IntDataExist(int16_t n) const {
  DataType t = BaseType(IntFieldType(n));
  if (t == indASCII || t == indStr) {
    std::string text = IntFieldToStr(n);
    // A text of nothing but spaces and control characters counts as no data.
    return std::any_of(text.begin(), text.end(), [](char c) { return !IsBlankOrControl(c); });
  }
  uint16_t len = IntFieldLen(n);
  std::string bytes(len, '\0');
  IntGetField(n, bytes.data());
  if (t == indMemo) {
    // Only the part before the first NUL is looked at. Tabs, line ends, spaces and 0xFF bytes do
    // not count as content.
    for (char c : bytes) {
      if (c == '\0') break;
      if (c != '\t' && c != '\n' && c != '\r' && c != ' ' && c != '\xFF') return true;
    }
    return false;
  }
  // For the other types a single non-zero byte is enough. A stored integer 0 therefore counts as
  // no data, as does a field of length 0.
  return bytes.find_first_not_of('\0') != std::string::npos;
}

std::string tIARecord::IntFromFieldAliases(int16_t n) const {
  std::string own = IntFieldSelfName(n);
  std::string result;
  for (int16_t b = 1; b <= FieldNum(); ++b) {
    // Collects the numbers of the fields whose alias equals this field's own name, one byte per
    // number. If fields 3 and 5 match, the result is the two bytes 3 and 5, not the digits.
    if (IntFieldAliasName(b) == own) result.push_back(static_cast<char>(b));
  }
  return result;
}

// ---- Fields by name ----

namespace {

// Folds a to z and leaves other bytes alone, so the result does not depend on the locale.
inline unsigned char FoldAscii(char c) {
  return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

}  // namespace

// Names that FieldNameEqual holds equal must hash alike, or a lookup would search the wrong
// bucket. Both therefore fold through FoldAscii and have to be changed together.
size_t FieldNameHash::operator()(const std::string& name) const noexcept {
  size_t h = 14695981039346656037ull;  // FNV-1a over the folded bytes
  for (char c : name) h = (h ^ FoldAscii(c)) * 1099511628211ull;
  return h;
}

bool FieldNameEqual::operator()(const std::string& a, const std::string& b) const noexcept {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

int16_t tIARecord::FieldFromName(const std::string& name) const {
  if (KeepsNameIndex) {
    // The index is filled at the first lookup and reused afterwards, so a name that changes later
    // is not seen until nameIndex_ is emptied. With field 1 called A with alias B, and field 2
    // called B, both "A" and "B" give 1: the effective name of field 1 overwrites the own name of
    // field 2.
    if (nameIndex_.empty()) {
      // Own names first, effective names over them, each from the last field
      // to the first: the answer of the two passes below.
      for (int16_t n = FieldNum(); n >= 1; --n) nameIndex_[IntFieldSelfName(n)] = n;
      for (int16_t n = FieldNum(); n >= 1; --n) nameIndex_[IntFieldName(n)] = n;
    }
    auto it = nameIndex_.find(name);
    return it != nameIndex_.end() ? it->second : int16_t{-1};
  }
  // Without an index the effective names of all fields are tried before any own name, so an alias
  // wins over another field's own name even when that field comes earlier.
  int16_t count = FieldNum();
  for (int16_t n = 1; n <= count; ++n) {
    if (SameText(IntFieldName(n), name)) return n;
  }
  for (int16_t n = 1; n <= count; ++n) {
    if (SameText(IntFieldSelfName(n), name)) return n;
  }
  return -1;
}

int16_t tIARecord::FieldFromNameE(const std::string& name) const {
  int16_t n = FieldFromName(name);
  // FieldFromName signals a missing name with -1; here that becomes an error, so callers get a
  // number they can use.
  if (n < 1) RaiseLogged(::Format(kMsgNotFound, name.c_str(), DataFName().c_str()));
  return n;
}

int16_t tIARecord::CvalFieldFromName(const std::string& name, const std::string& recordName) const {
  int16_t count = FieldNum();
  // Compares with the owner's record name, which is its alias when it has one. Two components over
  // the same table can thus be told apart.
  auto ownerMatches = [&](int16_t n) {
    return SameText(IntGetOwnRecFromNum(n)->GetRecordName(), recordName);
  };
  for (int16_t n = 1; n <= count; ++n) {
    if (SameText(IntFieldName(n), name) && ownerMatches(n)) return n;
  }
  for (int16_t n = 1; n <= count; ++n) {
    if (SameText(IntFieldSelfName(n), name) && ownerMatches(n)) return n;
  }
  return -1;
}

void tIARecord::GetNField(const std::string& name, void* buffer) const {
  int16_t n = FieldFromName(name);
  // An unknown name is passed over silently and the buffer stays as it was. Callers that need an
  // error use FieldFromNameE.
  if (n > 0) IntGetField(n, buffer);
}

void tIARecord::SetNField(const std::string& name, const void* buffer) {
  int16_t n = FieldFromName(name);
  // An unknown name writes nothing and raises nothing.
  if (n > 0) IntSetField(n, buffer);
}

// ---- Typed values ----

void tIARecord::CheckFieldType(int16_t n, uint32_t types) const { CheckedType(n, types); }

DataType tIARecord::CheckedType(int16_t n, uint32_t types) const {
  // The number is checked first because IntFieldType does not check it.
  CheckFNum(n);
  DataType t = BaseType(IntFieldType(n));
  if ((types & TypeBit(t)) == 0) {
    RaiseLogged(::Format(kMsgWrongType, DataFName().c_str(), IntFieldName(n).c_str()));
  }
  return t;
}

// The field's value in the image when FlatPlaces lists it with one of the
// types in `types`; nullptr sends the caller the general way (which also
// raises every error).
inline char* tIARecord::FlatValue(int16_t n, uint32_t types, DataType& type) const {
  // FlatPlaces is indexed from 0 and fields from 1. Without an attached image there is nothing to
  // point into, so the general way is taken.
  if (n < 1 || static_cast<size_t>(n) > FlatPlaces.size() || Data == nullptr) return nullptr;
  const FlatPlace& place = FlatPlaces[static_cast<size_t>(n - 1)];
  type = BaseType(place.type);
  // The bound on `type` is tested before the mask. Passing it also makes the type fit as an index
  // into kIntKinds.
  if (type >= kDataTypeCount || (types & TypeBit(type)) == 0) return nullptr;
  return Data + place.offset;
}

namespace {

// An integer type's stored width, signedness and range, for the accessors
// that read and write the image in place.
struct IntKind {
  // The defaults describe a signed 64-bit value. They also stand in the slots of non-integer
  // types, so kIntKinds may be used only after a check against kIntegerTypes.
  uint8_t width = 8;
  bool isSigned = true;
  IntRange range{std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()};
};

constexpr std::array<IntKind, kDataTypeCount> MakeIntKinds() {
  std::array<IntKind, kDataTypeCount> kinds{};
  for (DataType t : {indDate, indWord, indInteger}) kinds[t].width = 2;
  for (DataType t : {indTime, indLongInt}) kinds[t].width = 4;
  for (DataType t : {indByte, indShortInt}) kinds[t].width = 1;
  for (DataType t : {indDate, indWord, indByte}) kinds[t].isSigned = false;
  // indLargeInt is absent because the defaults already fit it. Ranges come from RangeOf, so the
  // direct and the general way of setting share the same limits.
  for (DataType t : {indDate, indWord, indTime, indLongInt, indShortInt, indByte, indInteger}) {
    kinds[t].range = RangeOf(t);
  }
  return kinds;
}
constexpr std::array<IntKind, kDataTypeCount> kIntKinds = MakeIntKinds();

// Reads the stored width and widens it by the type's sign: the byte 0xFF is -1 as indShortInt and
// 255 as indByte.
inline int64_t DecodeInteger(DataType t, const char* p) {
  const IntKind& k = kIntKinds[t];
  switch (k.width) {
    case 1:
      return k.isSigned ? int64_t{static_cast<int8_t>(p[0])} : int64_t{static_cast<uint8_t>(p[0])};
    case 2: {
      uint16_t v = DecodeFixed16(p);
      return k.isSigned ? int64_t{static_cast<int16_t>(v)} : int64_t{v};
    }
    case 4:
      return static_cast<int32_t>(DecodeFixed32(p));
    default:
      if constexpr (std::endian::native == std::endian::little) {
        int64_t v;  // the stored order already: one load instead of eight
        std::memcpy(&v, p, 8);
        return v;
      }
      return static_cast<int64_t>(DecodeFixed64(p));
  }
}

// The casts drop the high bytes without notice, so the caller must have checked the value against
// the type's range.
inline void EncodeInteger(DataType t, char* p, int64_t value) {
  switch (kIntKinds[t].width) {
    case 1:
      p[0] = static_cast<char>(value);
      break;
    case 2:
      EncodeFixed16(p, static_cast<uint16_t>(value));
      break;
    case 4:
      EncodeFixed32(p, static_cast<uint32_t>(value));
      break;
    default:
      if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &value, 8);
      } else {
        EncodeFixed64(p, static_cast<uint64_t>(value));
      }
  }
}

}  // namespace

namespace {

// The general ways, through the layout's virtuals, apart from the in-place
// ones so that those stay a few instructions.
[[gnu::noinline]] int64_t GetIntegerThroughLayout(const tIARecord& r, int16_t n) {
  DataType t = r.CheckedType(n, kIntegerTypes);
  std::array<char, kFixedBuffer> buf;
  r.IntGetField(n, buf.data());
  return DecodeInteger(t, buf.data());
}

[[gnu::noinline]] void SetIntegerThroughLayout(tIARecord& r, int16_t n, int64_t value) {
  // CheckedType runs before the range test, so a wrong number or type is reported first and a
  // value out of range afterwards. In each case the field is left as it was.
  IntRange range = RangeOf(r.CheckedType(n, kIntegerTypes));
  if (value < range.low || value > range.high) {
    RaiseLogged(::Format(kMsgRange, r.DataFName().c_str(), r.IntFieldName(n).c_str(),
                         static_cast<long long>(value), static_cast<long long>(range.low),
                         static_cast<long long>(range.high)));
  }
  std::array<char, kFixedBuffer> buf;
  // All eight bytes are encoded lowest first, so a narrower field finds its value at the start of
  // the buffer: 300 is 2C 01 00 ..., and a two-byte field takes 2C 01.
  EncodeFixed64(buf.data(), static_cast<uint64_t>(value));
  r.IntSetField(n, buf.data());
}

}  // namespace

int64_t tIARecord::GetAsIntegerByNumber(int16_t n) const {
  DataType t;
  // FlatValue checks number, type and image, so a pointer can be decoded at once. Null means
  // either a field without a flat place or an error, and the general way sorts that out.
  if (const char* p = FlatValue(n, kIntegerTypes, t)) return DecodeInteger(t, p);
  return GetIntegerThroughLayout(*this, n);
}

void tIARecord::SetAsIntegerByNumber(int16_t n, int64_t value) {
  DataType t;
  if (char* p = FlatValue(n, kIntegerTypes, t)) {
    const IntRange& range = kIntKinds[t].range;
    // A value out of range is not reported here. It falls through to SetIntegerThroughLayout,
    // which repeats the test and raises; 256 for an indByte field takes that path.
    if (value >= range.low && value <= range.high) {
      EncodeInteger(t, p, value);
      return;
    }
  }
  SetIntegerThroughLayout(*this, n, value);
}

std::string tIARecord::GetAsStringByNumber(int16_t n) const {
  CheckFieldType(n, kStringTypes);
  uint16_t len = IntFieldLen(n);
  // At least one byte is kept, so that bytes[0] and substr(1, ...) below stay valid for a field of
  // length 0.
  std::string bytes(std::max<uint16_t>(len, 1), '\0');
  IntGetField(n, bytes.data());
  switch (BaseType(IntFieldType(n))) {
    case indChar:
      return bytes.substr(0, 1);
    case indStr: {
      // A damaged length byte never reads past the field.
      size_t count = std::min<size_t>(static_cast<uint8_t>(bytes[0]), len > 0 ? len - 1 : 0);
      // An 11-byte field whose length byte says 200 gives 10 characters.
      return bytes.substr(1, count);
    }
    default:
      return std::string(bytes.data(), strnlen(bytes.data(), len));
  }
}

void tIARecord::SetAsStringByNumber(int16_t n, const std::string& value) {
  CheckFieldType(n, kStringTypes);
  DataType t = BaseType(IntFieldType(n));
  uint16_t len = IntFieldLen(n);
  if (t == indChar) {
    // A character field takes exactly one byte. Empty and longer values raise instead of being
    // padded or cut.
    if (value.size() != 1) {
      RaiseLogged(
          ::Format(kMsgOneChar, DataFName().c_str(), IntFieldName(n).c_str(), value.c_str()));
    }
    IntSetField(n, value.data());
    return;
  }
  // The text is cut to what the field holds: ASCII keeps room for its NUL,
  // Str for its length byte, which counts only the characters kept.
  std::string bytes(std::max<uint16_t>(len, 1), '\0');
  // One byte is set aside for the NUL or the length byte. In a field of 4 bytes "HELLO" becomes
  // "HEL" plus NUL as ASCII, and 03 followed by "HEL" as Str. The rest of the buffer is zero, so
  // nothing of an older, longer text remains.
  size_t room = len > 0 ? len - 1 : 0;
  if (t == indStr) {
    // The cap of 255 is what a one-byte length can express, whatever the size of the field.
    size_t count = std::min({value.size(), room, size_t{255}});
    bytes[0] = static_cast<char>(count);
    std::memcpy(bytes.data() + 1, value.data(), count);
  } else {
    // An ASCII value ends at its first NUL, so characters behind an embedded NUL are not stored.
    size_t count = std::min(strnlen(value.c_str(), value.size()), room);
    std::memcpy(bytes.data(), value.data(), count);
  }
  IntSetField(n, bytes.data());
}

double tIARecord::GetAsDoubleByNumber(int16_t n) const {
  CheckFieldType(n, kDoubleTypes);
  std::array<char, kFixedBuffer> buf{};
  IntGetField(n, buf.data());
  switch (BaseType(IntFieldType(n))) {
    case indSingle: {
      uint32_t bits = DecodeFixed32(buf.data());
      // The bits are copied, not converted: DecodeFixed32 has already settled the byte order, and
      // memcpy reinterprets them without breaking the aliasing rules.
      float f;
      std::memcpy(&f, &bits, sizeof f);
      return f;
    }
    case indReal:
      return DecodeReal48(buf.data());
    case indDouble:
      return DecodeDouble(buf.data());
    // The type mask leaves only the two BCD types for this branch, and both are read as a TBcd
    // record. A type added to kDoubleTypes needs its own case.
    default: {
      TBcd bcd;
      std::memcpy(&bcd, buf.data(), sizeof bcd);
      return BcdToExtended(bcd);
    }
  }
}

void tIARecord::SetAsDoubleByNumber(int16_t n, double value) {
  CheckFieldType(n, kDoubleTypes);
  std::array<char, kFixedBuffer> buf{};
  switch (BaseType(IntFieldType(n))) {
    case indSingle: {
      // Narrowing to float rounds, so a value such as 0.1 does not read back exactly equal.
      float f = static_cast<float>(value);
      uint32_t bits;
      std::memcpy(&bits, &f, sizeof bits);
      EncodeFixed32(buf.data(), bits);
      break;
    }
    case indReal:
      EncodeReal48(buf.data(), value);
      break;
    case indDouble:
      EncodeDouble(buf.data(), value);
      break;
    // Both BCD types end here, as in GetAsDoubleByNumber, and are stored as a TBcd record.
    default: {
      TBcd bcd = ExtendedToBcd(value);
      std::memcpy(buf.data(), &bcd, sizeof bcd);
      break;
    }
  }
  IntSetField(n, buf.data());
}

bool tIARecord::GetAsBooleanByNumber(int16_t n) const {
  CheckFieldType(n, TypeBit(indBoolean));
  char b = 0;
  IntGetField(n, &b);
  // Any non-zero byte reads as true, while SetAsBooleanByNumber writes 1.
  return b != 0;
}

void tIARecord::SetAsBooleanByNumber(int16_t n, bool value) {
  CheckFieldType(n, TypeBit(indBoolean));
  char b = value ? 1 : 0;
  IntSetField(n, &b);
}

uint16_t tIARecord::GetAsDateByNumber(int16_t n) const {
  DataType t;
  // The direct way needs no further check. CheckFieldType below is reached when there is no flat
  // place, and raises if the number or the type is wrong.
  if (const char* p = FlatValue(n, TypeBit(indDate), t)) return DecodeFixed16(p);
  CheckFieldType(n, TypeBit(indDate));
  char buf[2];
  IntGetField(n, buf);
  return DecodeFixed16(buf);
}

void tIARecord::SetAsDateByNumber(int16_t n, uint16_t value) {
  DataType t;
  if (char* p = FlatValue(n, TypeBit(indDate), t)) {
    // No range test is needed, since a date field holds every uint16_t.
    EncodeFixed16(p, value);
    return;
  }
  CheckFieldType(n, TypeBit(indDate));
  char buf[2];
  EncodeFixed16(buf, value);
  IntSetField(n, buf);
}

int32_t tIARecord::GetAsTimeByNumber(int16_t n) const {
  DataType t;
  // Same two ways as for dates, with four bytes and a signed result.
  if (const char* p = FlatValue(n, TypeBit(indTime), t)) {
    return static_cast<int32_t>(DecodeFixed32(p));
  }
  CheckFieldType(n, TypeBit(indTime));
  char buf[4];
  IntGetField(n, buf);
  return static_cast<int32_t>(DecodeFixed32(buf));
}

void tIARecord::SetAsTimeByNumber(int16_t n, int32_t value) {
  DataType t;
  if (char* p = FlatValue(n, TypeBit(indTime), t)) {
    EncodeFixed32(p, static_cast<uint32_t>(value));
    return;
  }
  CheckFieldType(n, TypeBit(indTime));
  char buf[4];
  EncodeFixed32(buf, static_cast<uint32_t>(value));
  IntSetField(n, buf);
}

// The accessors by name turn the name into a number and leave the type check to the accessor by
// number. FieldFromNameE makes an unknown name raise before that; SetAsDate and SetAsTime use
// FieldFromName instead.
int64_t tIARecord::GetAsInteger(const std::string& name) const {
  return GetAsIntegerByNumber(FieldFromNameE(name));
}
void tIARecord::SetAsInteger(const std::string& name, int64_t value) {
  SetAsIntegerByNumber(FieldFromNameE(name), value);
}
std::string tIARecord::GetAsString(const std::string& name) const {
  return GetAsStringByNumber(FieldFromNameE(name));
}
void tIARecord::SetAsString(const std::string& name, const std::string& value) {
  SetAsStringByNumber(FieldFromNameE(name), value);
}
double tIARecord::GetAsDouble(const std::string& name) const {
  return GetAsDoubleByNumber(FieldFromNameE(name));
}
void tIARecord::SetAsDouble(const std::string& name, double value) {
  SetAsDoubleByNumber(FieldFromNameE(name), value);
}
bool tIARecord::GetAsBoolean(const std::string& name) const {
  return GetAsBooleanByNumber(FieldFromNameE(name));
}
void tIARecord::SetAsBoolean(const std::string& name, bool value) {
  SetAsBooleanByNumber(FieldFromNameE(name), value);
}
uint16_t tIARecord::GetAsDate(const std::string& name) const {
  return GetAsDateByNumber(FieldFromNameE(name));
}
// A missing name ends in the wrong-number error with -1.
void tIARecord::SetAsDate(const std::string& name, uint16_t value) {
  SetAsDateByNumber(FieldFromName(name), value);
}
int32_t tIARecord::GetAsTime(const std::string& name) const {
  return GetAsTimeByNumber(FieldFromNameE(name));
}
void tIARecord::SetAsTime(const std::string& name, int32_t value) {
  // For an unknown name the number is -1: FlatValue refuses it and CheckFieldType raises the
  // wrong-number error, so nothing is written.
  SetAsTimeByNumber(FieldFromName(name), value);
}

// ---- The record as a whole ----

std::string tIARecord::GetRecordName() const { return Alias.empty() ? DataFName() : Alias; }

void tIARecord::SetAlias(const std::string& name) {
  // No event is sent when the name is the data file name or the present alias, so handlers are not
  // asked and Alias stays as it is.
  if (name == DataFName() || name == Alias) return;
  tEvent_IntRecord_SetAlias data{name};
  // The alias is stored by default_SetAlias, passed along as the event's default, and not here.
  // That lets a handler such as tGRecord::hnd_Item_SetAlias refuse the name by raising.
  SendEventEx(this, kEvIntRecordSetAlias, &data,
              TComEventHandler::Bind<&tIARecord::default_SetAlias>(this));
}

void tIARecord::default_SetAlias(TComEvent& event) {
  Alias = static_cast<tEvent_IntRecord_SetAlias*>(event.Data)->Alias;
}

// Finds the first field marked as a reference. The -1 of a record without one is what
// tGRecord::GetOwnRec looks for.
int16_t tIARecord::NumMixed() const {
  for (int16_t n = 1; n <= FieldNum(); ++n) {
    if (IntFieldSpecific(n) & kSpecReference) return n;
  }
  return -1;
}

// ---- Names in merged records ----

std::string GetNameInMergedFromNum(tIARecord* record, int16_t n) {
  // Builds three parts separated by NUL: field name, data file name and component number, for
  // example NAME, GUESTS and 2. GetNumFromNameInMerged takes them apart in the same order, so the
  // two must change together.
  std::string text = record->FieldName(n);
  text.push_back('\0');
  text += record->GetOwnRecFromNum(n)->DataFName();
  text.push_back('\0');
  text += std::to_string(record->GetFieldOwnRecNum(n));
  return text;
}

int16_t GetNumFromNameInMerged(tIARecord* record, const std::string& text) {
  const TCharSet nul = TCharSet().Add('\0');
  std::string fieldName = ExtractWord(1, text, nul);
  std::string fileName = ExtractWord(2, text, nul);
  std::string number = ExtractWord(3, text, nul);
  // Without a component number the file name, if present, is matched against record names, aliases
  // included. With a number it is compared with the data file name further down.
  if (number.empty()) {
    return fileName.empty() ? record->FieldFromName(fieldName)
                            : record->CvalFieldFromName(fieldName, fileName);
  }
  // Digits alone are accepted, at most nine of them, so std::stoi can neither throw nor overflow a
  // 32-bit int.
  if (number.find_first_not_of("0123456789") != std::string::npos || number.size() > 9) {
    return -1;
  }
  int16_t n = record->FieldFromOwnRec(static_cast<uint8_t>(std::stoi(number)), fieldName);
  if (n < 1) return n;
  // The component number alone is not enough: if the components have changed places since the text
  // was made, it may now mean another table. A different data file name then gives -1 instead of a
  // wrong field.
  if (AnsiCompareText(record->GetOwnRecFromNum(n)->DataFName(), fileName) != 0) return -1;
  return n;
}
