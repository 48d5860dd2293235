/*
 * Turns the raw bytes of record fields into integers, floats, texts, booleans and Variants and
 * back, and keeps a record's ordered list of named fields. A field owns no value memory: it asks
 * for its buffer by an event, then FieldGetAs or FieldSetAs raises a second event whose default
 * handler calls the class's _GetAs or _SetAs. Each override answers the conversion kinds it knows
 * and hands the others to its base; false means that no class converted. The type id, set once,
 * chooses both the class and the way the bytes are read. A record creates its field objects on
 * first access, again through an event, and owns them until they are removed.
 */
#include "dblayer/records/typed_record.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "core/bus/bus.h"
#include "core/dates/date_format.h"
#include "core/text/codes.h"
#include "core/text/short_str.h"
#include "core/text/strings.h"
#include "dblayer/records/field_text.h"
#include "lib/objects/string_collections.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"
#include "platform/rtl/number_text.h"

namespace Records {

namespace {

// Gives every field class the same plain function type, so that the type table can hold its maker.
// The caller owns the new object.
template <class T>
tField* Make() {
  return new T();
}

// Indexed directly by type id, so the order of the rows is part of the contract. Size 0 on a row
// with a maker marks a type whose length is set per field; None has no maker at all.
const std::array<tTypeDef, kTypeCount> kStandardFieldTypes = {{
    {"None", 0, nullptr},
    {"Boolean", 1, &Make<tBooleanField>},
    {"Char", 1, &Make<tStringField>},
    {"Byte", 1, &Make<tIntegerField>},
    {"SmallInt", 2, &Make<tIntegerField>},
    {"Word", 2, &Make<tIntegerField>},
    {"LongInt", 4, &Make<tIntegerField>},
    {"Int64", 8, &Make<tLargeIntField>},
    {"Single", 4, &Make<tFloatField>},
    {"Real", 6, &Make<tFloatField>},
    {"Double", 8, &Make<tFloatField>},
    {"Extended", 10, &Make<tExtendedField>},
    {"Comp", 8, &Make<tCompField>},
    {"ASCII", 0, &Make<tStringField>},
    {"Binary", 0, &Make<tBinaryField>},
    {"Code", 0, &Make<tBinaryField>},
    {"Date", 2, &Make<tDateField>},
    {"Time", 4, &Make<tTimeField>},
    {"ShortStr", 0, &Make<tStringField>},
    {"ShortInt", 1, &Make<tIntegerField>},
}};

// These numbers come back to AttrGet and AttrSet as `index`, so one pair of methods serves all the
// attributes of a field. Owner is answered by the record instead.
enum AttrIndex : int16_t {
  kAttrName = 1,
  kAttrFullName,
  kAttrFormat,
  kAttrFieldNo,
  kAttrTypeId,
  kAttrDataSize,
  kAttrTypeName,
  kAttrPrecision,
  kAttrOwner
};

constexpr const char* kMsgDate =
    "Ошибка преобразования строки в значение даты. Строковое значение: \"%s\".";
constexpr const char* kMsgTime =
    "Ошибка преобразования строки в значение времени. Шаблон: \"%s\", Строковое значение: "
    "\"%s\".";
// Time texts use this layout whatever the field's Format says; only dates look at Format.
constexpr const char* kLongTimeFormat = "hh:mm:ss";

// The nearest integer, halves to even; a value outside 64 bits (or NaN)
// raises as the run time's rounding does.
int64_t RoundEven(long double v) {
  // In the default rounding mode 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
  long double r = std::nearbyint(v);
  // The range test is written positively and then negated because every comparison with NaN is
  // false, so NaN also ends in the exception. The upper bound is exclusive: 2^63 itself does not
  // fit int64_t.
  if (!(r >= -9223372036854775808.0L && r < 9223372036854775808.0L)) {
    throw EConvertError(::Format("Значение %Lg нельзя округлить до целого.", v));
  }
  return static_cast<int64_t>(r);
}

// Keeps the low 32 bits without a range check: 4294967297 (2^32 + 1) becomes 1.
int32_t To32(int64_t v) { return static_cast<int32_t>(v); }

// The integer of an empty-or-decimal text (the empty text is 0).
int64_t IntegerText(const std::string& text) {
  std::string t = TrimmedText(text);
  return t.empty() ? 0 : StrToInt64(t);
}

std::string BooleanText(bool b) { return b ? "True" : "False"; }

// The cast is unchecked, so the caller's variable must have the type that belongs to the kind:
// int32_t for Integer, double for Float, std::string for String and Binary, bool for Boolean,
// Variant for Variant, int64_t for Int64 and Comp, long double for Extended.
template <class T>
T& As(void* value) {
  return *static_cast<T*>(value);
}
template <class T>
const T& As(const void* value) {
  return *static_cast<const T*>(value);
}

}  // namespace

// Id 0 (None) passes here, so a field can be described before it has a real type; CreateField is
// the one that refuses it for want of a maker.
const tTypeDef& GetTypeDef(int32_t id) {
  if (id < 0 || id >= kTypeCount) {
    throw EInvalidTypeId(::Format("GetTypeDef: Неверный идентификатор типа %d.", id));
  }
  return kStandardFieldTypes[id];
}

Owned<tField> CreateField(int32_t id) {
  const tTypeDef& def = GetTypeDef(id);
  if (def.Make == nullptr) {
    throw EInvalidTypeId(::Format("GetTypeDef: Неверный идентификатор типа %d.", id));
  }
  Owned<tField> field(def.Make());
  field->SetTypeId(id);
  // Must follow SetTypeId, because tStringField::SetDataSize looks at the type id. Char starts
  // with 1 byte; ASCII, Binary, Code and ShortStr start with 0 and need their length set before
  // they can hold anything.
  if (auto* varLen = dynamic_cast<tVarLenFields*>(field.get())) varLen->SetDataSize(def.DataSize);
  return field;
}

// Adds a heap copy of the name. The collection keeps the copy only when the name was not found and
// the insertion succeeded; in both other cases it is freed here.
void AddStr(objlib::tStringCollection* collection, const std::string& name) {
  if (collection == nullptr) return;
  PShortString copy = NewShortStr(name);
  int index = 0;
  if (collection->Search(copy, index) || !collection->Insert(copy)) DisposeShortStr(copy);
}

// ---- tField ----

tField::tField() {
  auto getter = TAttrGetter::Bind<&tField::AttrGet>(this);
  auto setter = TAttrSetter::Bind<&tField::AttrSet>(this);
  AddAttr("Name", kAttrName, getter, setter);
  AddAttr("FullName", kAttrFullName, getter, setter);
  AddAttr("Format", kAttrFormat, getter, setter);
  AddAttr("FieldNo", kAttrFieldNo, getter, setter);
  // The empty setters from here on make type, size and type name read-only as attributes; the type
  // changes through SetTypeId alone.
  AddAttr("TypeId", kAttrTypeId, getter, TAttrSetter());
  AddAttr("DataSize", kAttrDataSize, getter, TAttrSetter());
  AddAttr("TypeName", kAttrTypeName, getter, TAttrSetter());
}

Variant tField::AttrGet(int16_t index) {
  switch (index) {
    case kAttrName:
      return Name;
    case kAttrFullName:
      return FullName;
    case kAttrFormat:
      return Format;
    case kAttrFieldNo:
      return FieldNo;
    case kAttrTypeId:
      return typeId_;
    case kAttrDataSize:
      return _DataSize();
    case kAttrTypeName:
      return GetTypeDef(typeId_).Name;
    case kAttrPrecision:
      // The cast holds because only the tFloatFields constructor registers an attribute with this
      // index.
      return static_cast<tFloatFields*>(this)->Precision;
    default:
      return Null();
  }
}

void tField::AttrSet(int16_t index, const Variant& value) {
  // Assigning Null leaves the attribute as it was; it does not clear it.
  if (value.IsNull()) return;
  switch (index) {
    case kAttrName:
      Name = value.ToString();
      break;
    case kAttrFullName:
      FullName = value.ToString();
      break;
    case kAttrFormat:
      Format = value.ToString();
      break;
    case kAttrFieldNo:
      FieldNo = value.ToInteger();
      break;
    case kAttrPrecision:
      static_cast<tFloatFields*>(this)->Precision = value.ToInteger();
      break;
    default:
      break;
  }
}

// A second call throws even with the same id. GetTypeDef is called for its range check alone,
// before anything changes, so a bad id leaves the field still untyped.
void tField::SetTypeId(int32_t id) {
  if (typeSet_) throw ECanNotChangeFieldType("Изменение типа поля не допускается.");
  GetTypeDef(id);
  typeId_ = id;
  typeSet_ = true;
}

// Whoever handles the event writes the address through the pointer; when nobody does, the result
// stays null.
char* tField::GetValueBuffer() {
  char* buffer = nullptr;
  SendEvent(this, kEvFieldValueBuffer, &buffer);
  return buffer;
}

// Used where a missing buffer must stop the operation: IsNull and Clear pass the address on to
// code that reads or writes it unchecked.
char* tField::CheckValueBuffer() {
  char* buffer = GetValueBuffer();
  if (buffer == nullptr) {
    throw EFieldBufferNotAssigned(
        ::Format("Для поля не установлена область для хранения данных.\rИмя: %s, тип: %s",
                 Name.c_str(), GetTypeDef(typeId_).Name.c_str()));
  }
  return buffer;
}

// The struct carries the request to the handler and the answer back. Answered starts as false, so
// it stays false unless a handler sets it.
bool tField::FieldGetAs(int32_t kind, char* buffer, void* value) {
  tEvent_FieldConvert data{kind, buffer, value, false};
  SendEventEx(this, kEvFieldGetAs, &data, TComEventHandler::Bind<&tField::hnd_DefaultGetAs>(this));
  return data.Answered;
}

bool tField::FieldSetAs(int32_t kind, char* buffer, const void* value) {
  // One event struct serves both directions, so const is dropped here; hnd_DefaultSetAs hands the
  // pointer to _SetAs as const again.
  tEvent_FieldConvert data{kind, buffer, const_cast<void*>(value), false};
  SendEventEx(this, kEvFieldSetAs, &data, TComEventHandler::Bind<&tField::hnd_DefaultSetAs>(this));
  return data.Answered;
}

void tField::hnd_DefaultGetAs(TComEvent& event) {
  auto* d = static_cast<tEvent_FieldConvert*>(event.Data);
  d->Answered = _GetAs(d->Kind, d->Buffer, d->Value);
}

void tField::hnd_DefaultSetAs(TComEvent& event) {
  auto* d = static_cast<tEvent_FieldConvert*>(event.Data);
  d->Answered = _SetAs(d->Kind, d->Buffer, d->Value);
}

void tField::hnd_DefaultIsNull(TComEvent& event) {
  auto* d = static_cast<tEvent_FieldNull*>(event.Data);
  d->IsNull = _IsNull(d->Buffer);
}

void tField::hnd_DefaultClear(TComEvent& event) {
  _Clear(static_cast<tEvent_FieldNull*>(event.Data)->Buffer);
}

// In each of these wrappers the C++ type and the kind must match the cast made in _GetAs or
// _SetAs; a wrong pair would compile and misread memory.
int32_t tField::GetAsInteger() { return Get<int32_t>(kConvInteger); }
double tField::GetAsFloat() { return Get<double>(kConvFloat); }
std::string tField::GetAsString() { return Get<std::string>(kConvString); }
std::string tField::GetAsBinary() { return Get<std::string>(kConvBinary); }
bool tField::GetAsBoolean() { return Get<bool>(kConvBoolean); }
Variant tField::GetAsVariant() { return Get<Variant>(kConvVariant); }
void tField::SetAsInteger(int32_t v) { Set(kConvInteger, v); }
void tField::SetAsFloat(double v) { Set(kConvFloat, v); }
void tField::SetAsString(const std::string& v) { Set(kConvString, v); }
void tField::SetAsBinary(const std::string& v) { Set(kConvBinary, v); }
void tField::SetAsBoolean(bool v) { Set(kConvBoolean, v); }
void tField::SetAsVariant(const Variant& v) { Set(kConvVariant, v); }

bool tField::IsNull() {
  tEvent_FieldNull data{CheckValueBuffer(), false};
  SendEventEx(this, kEvFieldIsNull, &data,
              TComEventHandler::Bind<&tField::hnd_DefaultIsNull>(this));
  return data.IsNull;
}

void tField::Clear() {
  tEvent_FieldNull data{CheckValueBuffer(), false};
  SendEventEx(this, kEvFieldClear, &data, TComEventHandler::Bind<&tField::hnd_DefaultClear>(this));
}

int32_t tField::_DataSize() const { return GetTypeDef(typeId_).DataSize; }

// The end of the conversion chain: it answers the binary kind alone, with all the field's bytes
// unchanged, zeros included.
bool tField::_GetAs(int32_t kind, const char* buffer, void* value) {
  if (kind != kConvBinary) return false;
  As<std::string>(value).assign(buffer, std::max(_DataSize(), 0));
  return true;
}

bool tField::_SetAs(int32_t kind, char* buffer, const void* value) {
  if (kind != kConvBinary) return false;
  const auto& bytes = As<std::string>(value);
  size_t size = std::max(_DataSize(), 0);
  size_t count = std::min(bytes.size(), size);
  std::memcpy(buffer, bytes.data(), count);
  // A short value is filled up with zeros and a long one is cut, so no old bytes survive. Bytes 01
  // 02 put into a LongInt give 01 02 00 00, which reads as 513.
  std::memset(buffer + count, 0, size - count);
  return true;
}

// A field of size 0 counts as null, since the test over an empty range is true.
bool tField::_IsNull(const char* buffer) {
  return std::all_of(buffer, buffer + std::max(_DataSize(), 0), [](char c) { return c == 0; });
}

void tField::_Clear(char* buffer) { std::memset(buffer, 0, std::max(_DataSize(), 0)); }

// ---- Numbers ----

bool tNumericFields::_IsNull(const char* buffer) {
  bool value = false;
  _GetAs(kConvBoolean, buffer, &value);
  return !value;
}

// Stores False, which the number classes write as 0 in their own format, so that _IsNull holds
// afterwards.
void tNumericFields::_Clear(char* buffer) {
  bool value = false;
  _SetAs(kConvBoolean, buffer, &value);
}

namespace {

// The type decides the sign: byte FF is 255 for Byte and -1 for ShortInt. LongInt and Time take
// the default branch as signed 32-bit values.
int64_t ReadInteger(int32_t typeId, const char* p) {
  switch (typeId) {
    case kTypeByte:
      return static_cast<uint8_t>(p[0]);
    case kTypeShortInt:
      return static_cast<int8_t>(p[0]);
    case kTypeSmallInt:
      return static_cast<int16_t>(DecodeFixed16(p));
    case kTypeWord:
    case kTypeDate:
      return DecodeFixed16(p);
    default:
      return static_cast<int32_t>(DecodeFixed32(p));
  }
}

// Relies on EncodeFixed64 putting the low byte first: the first DataSize bytes are then the value
// cut to the type. Nothing is clamped here, so 70000 stored in a Word becomes 4464 (70000 -
// 65536).
void WriteInteger(int32_t typeId, char* p, int64_t v) {
  char bytes[8];
  EncodeFixed64(bytes, static_cast<uint64_t>(v));
  std::memcpy(p, bytes, GetTypeDef(typeId).DataSize);
}

// The answers every integer-like class gives for kinds 2, 4 and 5 from its
// value; kind 1 and 3 differ by class.
bool GetNumber(int32_t kind, int64_t v, void* value, bool variant64) {
  switch (kind) {
    case kConvFloat:
      As<double>(value) = static_cast<double>(v);
      return true;
    case kConvBoolean:
      As<bool>(value) = v != 0;
      return true;
    case kConvVariant:
      As<Variant>(value) = variant64 ? Variant(static_cast<long long>(v)) : Variant(To32(v));
      return true;
    default:
      return false;
  }
}

// The value that kinds 1, 2 and 4 give an integer-like field; false for
// other kinds.
bool SetNumber(int32_t kind, const void* value, int64_t& v) {
  switch (kind) {
    case kConvInteger:
      v = As<int32_t>(value);
      return true;
    case kConvFloat:
      // Fractions round half to even, and a value outside 64 bits throws before the caller has
      // written to the buffer.
      v = RoundEven(As<double>(value));
      return true;
    case kConvBoolean:
      v = As<bool>(value) ? 1 : 0;
      return true;
    default:
      return false;
  }
}

}  // namespace

bool tIntegerField::_GetAs(int32_t kind, const char* buffer, void* value) {
  int64_t v = ReadInteger(GetTypeId(), buffer);
  if (kind == kConvInteger) {
    As<int32_t>(value) = To32(v);
    return true;
  }
  if (kind == kConvString) {
    As<std::string>(value) = std::to_string(v);
    return true;
  }
  // Only kinds that GetNumber does not know reach the base, which is how the binary kind gets its
  // raw bytes.
  return GetNumber(kind, v, value, false) || tNumericFields::_GetAs(kind, buffer, value);
}

bool tIntegerField::_SetAs(int32_t kind, char* buffer, const void* value) {
  int64_t v = 0;
  if (kind == kConvString) {
    // The value is fully worked out before WriteInteger runs, so a text that cannot be parsed
    // throws and leaves the buffer as it was.
    v = IntegerText(As<std::string>(value));
  } else if (kind == kConvVariant) {
    v = As<Variant>(value).ToInteger();
  } else if (!SetNumber(kind, value, v)) {
    return tNumericFields::_SetAs(kind, buffer, value);
  }
  WriteInteger(GetTypeId(), buffer, v);
  return true;
}

// The stored value is a 16-bit day number. Only the text kind differs from a plain integer; the
// integer kind returns the day number itself.
bool tDateField::_GetAs(int32_t kind, const char* buffer, void* value) {
  if (kind != kConvString) return tIntegerField::_GetAs(kind, buffer, value);
  As<std::string>(value) =
      DateToDateString(Format.empty() ? LongDateFormat : Format, DecodeFixed16(buffer), false);
  return true;
}

bool tDateField::_SetAs(int32_t kind, char* buffer, const void* value) {
  if (kind != kConvString) return tIntegerField::_SetAs(kind, buffer, value);
  const std::string& text = As<std::string>(value);
  SDate date = 0;
  // A blank text stores day 0, which IsNull then reports as null. A failed parse is told apart by
  // kInvalidSDate.
  if (!TrimmedText(text).empty()) {
    date = DateStringToDate(Format.empty() ? LongDateFormat : Format, text);
    // Inside the field classes the member Format hides the function of that name, hence the `::`.
    if (date == kInvalidSDate) throw EConvertError(::Format(kMsgDate, text.c_str()));
  }
  EncodeFixed16(buffer, date);
  return true;
}

bool tTimeField::_GetAs(int32_t kind, const char* buffer, void* value) {
  if (kind != kConvString) return tIntegerField::_GetAs(kind, buffer, value);
  As<std::string>(value) =
      TimeToTimeString(kLongTimeFormat, static_cast<int32_t>(DecodeFixed32(buffer)));
  return true;
}

bool tTimeField::_SetAs(int32_t kind, char* buffer, const void* value) {
  if (kind != kConvString) return tIntegerField::_SetAs(kind, buffer, value);
  const std::string& text = As<std::string>(value);
  // Blank text has no special case here, unlike in tDateField; the parser decides what it means.
  STime time = TimeStringToTime(kLongTimeFormat, text);
  if (time == kNoTime) throw EConvertError(::Format(kMsgTime, kLongTimeFormat, text.c_str()));
  EncodeFixed32(buffer, static_cast<uint32_t>(time));
  return true;
}

namespace {

// The 64-bit classes (Int64 and Comp) differ only in their own kind and in
// how they give and take Variants and texts; `comp` selects Comp's ways.
bool Get64(int32_t kind, const char* buffer, void* value, bool comp) {
  int64_t v = static_cast<int64_t>(DecodeFixed64(buffer));
  if (kind == kConvInteger) {
    As<int32_t>(value) = To32(v);
  } else if (kind == kConvString) {
    // Comp goes through double, for texts here and for Variants below, so integers beyond 2^53
    // (9007199254740992) may lose their last digits. Int64 prints every digit.
    As<std::string>(value) = comp ? FloatToStr(static_cast<double>(v)) : std::to_string(v);
  } else if (kind == (comp ? kConvComp : kConvInt64)) {
    // Each class answers only its own 64-bit kind: Int64 asked for the Comp kind, or the reverse,
    // falls through to false.
    As<int64_t>(value) = v;
  } else if (comp && kind == kConvVariant) {
    As<Variant>(value) = Variant(static_cast<double>(v));
  } else {
    return GetNumber(kind, v, value, true);
  }
  return true;
}

bool Set64(int32_t kind, char* buffer, const void* value, bool comp) {
  int64_t v = 0;
  if (kind == kConvString) {
    v = IntegerText(As<std::string>(value));  // the whole 64-bit range
  } else if (kind == kConvVariant) {
    // A Comp takes a fractional Variant and rounds it half to even, so 2.5 is stored as 2.
    v = comp ? RoundEven(As<Variant>(value).ToDouble()) : As<Variant>(value).ToInt64();
  } else if (kind == (comp ? kConvComp : kConvInt64)) {
    v = As<int64_t>(value);
  } else if (!SetNumber(kind, value, v)) {
    return false;
  }
  EncodeFixed64(buffer, static_cast<uint64_t>(v));
  return true;
}

}  // namespace

bool tLargeIntField::_GetAs(int32_t kind, const char* buffer, void* value) {
  // Get64 comes first; what it refuses goes to the base, which can still give the raw bytes.
  return Get64(kind, buffer, value, false) || tNumericFields::_GetAs(kind, buffer, value);
}

bool tLargeIntField::_SetAs(int32_t kind, char* buffer, const void* value) {
  return Set64(kind, buffer, value, false) || tNumericFields::_SetAs(kind, buffer, value);
}

bool tCompField::_GetAs(int32_t kind, const char* buffer, void* value) {
  return Get64(kind, buffer, value, true) || tNumericFields::_GetAs(kind, buffer, value);
}

bool tCompField::_SetAs(int32_t kind, char* buffer, const void* value) {
  return Set64(kind, buffer, value, true) || tNumericFields::_SetAs(kind, buffer, value);
}

tFloatFields::tFloatFields() {
  AddAttr("Precision", kAttrPrecision, TAttrGetter::Bind<&tFloatFields::AttrGet>(this),
          TAttrSetter::Bind<&tFloatFields::AttrSet>(this));
}

bool tFloatFields::_GetAs(int32_t kind, const char* buffer, void* value) {
  // Read is the subclass's decoder. Everything below works on its long double, so a new storage
  // format needs only its own Read and Write.
  long double v = Read(buffer);
  switch (kind) {
    case kConvInteger:
      // Rounds first and then keeps 32 bits: 2.5 gives 2, and a value outside 64 bits throws.
      As<int32_t>(value) = To32(RoundEven(v));
      return true;
    case kConvFloat:
      As<double>(value) = static_cast<double>(v);
      return true;
    case kConvString:
      // Precision plays no part in this text; it is only kept as an attribute here.
      As<std::string>(value) = FloatToStr(static_cast<double>(v));
      return true;
    case kConvBoolean:
      As<bool>(value) = v != 0;
      return true;
    case kConvVariant:
      As<Variant>(value) = Variant(static_cast<double>(v));
      return true;
    default:
      return tNumericFields::_GetAs(kind, buffer, value);
  }
}

bool tFloatFields::_SetAs(int32_t kind, char* buffer, const void* value) {
  long double v = 0;
  switch (kind) {
    case kConvInteger:
      v = As<int32_t>(value);
      break;
    case kConvFloat:
      v = As<double>(value);
      break;
    case kConvString: {
      std::string t = TrimmedText(As<std::string>(value));
      // A blank text is 0; any other goes to StrToFloat before Write, so the buffer changes only
      // after a successful parse.
      v = t.empty() ? 0 : StrToFloat(t);
      break;
    }
    case kConvBoolean:
      v = As<bool>(value) ? 1 : 0;
      break;
    case kConvVariant:
      v = As<Variant>(value).ToDouble();
      break;
    default:
      return tNumericFields::_SetAs(kind, buffer, value);
  }
  Write(buffer, v);
  return true;
}

long double tFloatField::Read(const char* buffer) const {
  switch (GetTypeId()) {
    case kTypeSingle: {
      uint32_t bits = DecodeFixed32(buffer);
      float f;
      // Copying the bits reinterprets them as a float without breaking the aliasing rules.
      std::memcpy(&f, &bits, sizeof f);
      return f;
    }
    case kTypeReal:
      return DecodeReal48(buffer);
    default:
      return DecodeDouble(buffer);
  }
}

void tFloatField::Write(char* buffer, long double value) const {
  switch (GetTypeId()) {
    case kTypeSingle: {
      // Narrowing happens here, so a Single given 0.1 reads back as about 0.100000001490116.
      float f = static_cast<float>(value);
      uint32_t bits;
      std::memcpy(&bits, &f, sizeof bits);
      EncodeFixed32(buffer, bits);
      break;
    }
    case kTypeReal:
      EncodeReal48(buffer, static_cast<double>(value));
      break;
    default:
      EncodeDouble(buffer, static_cast<double>(value));
      break;
  }
}

// The Extended kind is the one way to get all 80 bits; the other number kinds pass through double
// in the base class.
bool tExtendedField::_GetAs(int32_t kind, const char* buffer, void* value) {
  if (kind != kConvExtended) return tFloatFields::_GetAs(kind, buffer, value);
  As<long double>(value) = Read(buffer);
  return true;
}

bool tExtendedField::_SetAs(int32_t kind, char* buffer, const void* value) {
  if (kind != kConvExtended) return tFloatFields::_SetAs(kind, buffer, value);
  Write(buffer, As<long double>(value));
  return true;
}

long double tExtendedField::Read(const char* buffer) const { return DecodeLongDouble80(buffer); }

void tExtendedField::Write(char* buffer, long double value) const {
  EncodeLongDouble80(buffer, value);
}

// ---- Boolean ----

bool tBooleanField::_IsNull(const char* buffer) { return buffer[0] == 0; }

bool tBooleanField::_GetAs(int32_t kind, const char* buffer, void* value) {
  // Any nonzero byte is true and reads as integer 1, though the binary kind still shows the byte
  // itself. _SetAs writes only 0 or 1.
  bool b = buffer[0] != 0;
  switch (kind) {
    case kConvInteger:
      As<int32_t>(value) = b ? 1 : 0;
      return true;
    case kConvFloat:
      As<double>(value) = b ? 1.0 : 0.0;
      return true;
    case kConvString:
      As<std::string>(value) = BooleanText(b);
      return true;
    case kConvBoolean:
      As<bool>(value) = b;
      return true;
    case kConvVariant:
      As<Variant>(value) = Variant(b);
      return true;
    default:
      return tField::_GetAs(kind, buffer, value);
  }
}

bool tBooleanField::_SetAs(int32_t kind, char* buffer, const void* value) {
  bool b = false;
  switch (kind) {
    case kConvInteger:
      b = As<int32_t>(value) != 0;
      break;
    case kConvFloat:
      b = As<double>(value) != 0.0;
      break;
    case kConvString: {
      std::string t = TrimmedText(As<std::string>(value));
      // Blank text is False and never reaches StrToBool.
      b = !t.empty() && StrToBool(t);
      break;
    }
    case kConvBoolean:
      b = As<bool>(value);
      break;
    case kConvVariant:
      b = As<Variant>(value).ToBoolean();
      break;
    default:
      return tField::_SetAs(kind, buffer, value);
  }
  buffer[0] = b ? 1 : 0;
  return true;
}

// ---- Binary and code ----

bool tBinaryField::_GetAs(int32_t kind, const char* buffer, void* value) {
  size_t size = std::max(DataSize, 0);
  if (kind == kConvString) {
    if (GetTypeId() == kTypeCode) {
      // When the field has no NullCount attribute the width is 0. Types other than Code return
      // their bytes unchanged, embedded zeros included.
      Variant nullCount = get_Attr("NullCount");
      int width = nullCount.IsClear() ? 0 : nullCount.ToInteger();
      As<std::string>(value) =
          CodeToStr(reinterpret_cast<const uint8_t*>(buffer), static_cast<int>(size), width);
    } else {
      As<std::string>(value).assign(buffer, size);
    }
    return true;
  }
  if (kind == kConvVariant) {
    As<Variant>(value) = Variant(std::string(buffer, size));
    return true;
  }
  return tVarLenFields::_GetAs(kind, buffer, value);
}

bool tBinaryField::_SetAs(int32_t kind, char* buffer, const void* value) {
  std::string text;
  if (kind == kConvString) {
    text = As<std::string>(value);
  } else if (kind == kConvVariant) {
    text = VarToStr(As<Variant>(value));
  } else {
    return tVarLenFields::_SetAs(kind, buffer, value);
  }
  if (GetTypeId() == kTypeCode) {
    std::string code = StrToCode(text, std::max(DataSize, 0));
    std::memcpy(buffer, code.data(), std::min<size_t>(code.size(), std::max(DataSize, 0)));
    return true;
  }
  // For types other than Code the text goes on as the binary kind, so cutting and zero filling are
  // left to the base class.
  return tVarLenFields::_SetAs(kConvBinary, buffer, &text);
}

// ---- Text ----

void tStringField::SetDataSize(int32_t size) {
  constexpr int32_t kMaxShortStrSize = 256;  // the length byte and 255 characters
  // For ShortStr 256 is accepted and 257 throws. The limit also guarantees that the text length
  // fits its single length byte.
  if (GetTypeId() == kTypeShortStr && size > kMaxShortStrSize) {
    throw EShortStringTooLarge(::Format("Попытка установить длину поля типа ShortStr более %d байт.",
                                        kMaxShortStrSize));
  }
  tVarLenFields::SetDataSize(size);
}

std::string tStringField::Text(const char* buffer) const {
  size_t size = std::max(DataSize, 0);
  if (GetTypeId() == kTypeShortStr) {
    // The length byte is not taken at its word: in an 11-byte field a length of 200 gives 10
    // characters. With size 0 the buffer is not read at all.
    size_t count = size == 0 ? 0 : std::min<size_t>(static_cast<uint8_t>(buffer[0]), size - 1);
    return std::string(buffer + 1, count);
  }
  // strnlen stops at the field's end, because a completely filled field has no NUL.
  return std::string(buffer, strnlen(buffer, size));
}

bool tStringField::_IsNull(const char* buffer) {
  // A Char holding a blank is a value, so only the zero byte is null; for the other text types a
  // text that trims to nothing is null.
  if (GetTypeId() == kTypeChar) return buffer[0] == 0;
  std::string text = Text(buffer);
  return TrimLen(text.data(), static_cast<int>(text.size())) == 0;
}

bool tStringField::_GetAs(int32_t kind, const char* buffer, void* value) {
  // Trimming comes before every conversion, so stored padding does not reach the number parsers.
  // An empty text is passed to them as it is, with no default of 0 such as the number fields use
  // when set from text.
  std::string text = TrimmedText(Text(buffer));
  switch (kind) {
    case kConvInteger:
      As<int32_t>(value) = StrToInt(text);
      return true;
    case kConvFloat:
      As<double>(value) = StrToFloat(text);
      return true;
    case kConvString:
      As<std::string>(value) = text;
      return true;
    case kConvBoolean:
      As<bool>(value) = StrToBool(text);
      return true;
    case kConvVariant:
      As<Variant>(value) = Variant(text);
      return true;
    default:
      return tVarLenFields::_GetAs(kind, buffer, value);
  }
}

bool tStringField::_SetAs(int32_t kind, char* buffer, const void* value) {
  std::string text;
  switch (kind) {
    case kConvInteger:
      text = std::to_string(As<int32_t>(value));
      break;
    case kConvFloat:
      text = FloatToStr(As<double>(value));
      break;
    case kConvString:
      text = As<std::string>(value);
      break;
    case kConvBoolean:
      text = BooleanText(As<bool>(value));
      break;
    case kConvVariant:
      text = VarToStr(As<Variant>(value));
      break;
    default:
      return tVarLenFields::_SetAs(kind, buffer, value);
  }
  size_t size = std::max(DataSize, 0);
  if (GetTypeId() == kTypeShortStr) {
    // Without this exit `size - 1` would wrap round to a huge count.
    if (size == 0) return true;
    size_t count = std::min(text.size(), size - 1);
    buffer[0] = static_cast<char>(count);
    std::memcpy(buffer + 1, text.data(), count);
  } else {
    // The text with its NUL, cut to the field: a full field has none.
    std::memcpy(buffer, text.c_str(), std::min(text.size() + 1, size));
  }
  return true;
}

// ---- The typed record ----

tRecord::~tRecord() { entries_.clear(); }

// Returns the field at `index`, creating it on first use. When no handler supplies one the result
// is null, nothing is remembered, and the next call asks again.
tField* tRecord::GetField(int32_t index) {
  if (index < 0 || index >= GetFieldsCount()) return nullptr;
  tFieldStorage& entry = entries_[index];
  if (entry.Field) return entry.Field.get();
  tEvent_CreateField data{this, entry.Name, nullptr};
  // `entry` is a reference into the list and is used again after the event, so a handler must not
  // insert or remove entries of this record.
  SendEvent(this, kEvCreateField, &data);
  if (data.Field == nullptr) return nullptr;
  // From here the record owns the object that the handler made.
  entry.Field.reset(data.Field);
  data.Field->AddAttr("Owner", kAttrOwner, TAttrGetter::Bind<&tRecord::OwnerAttr>(this),
                      TAttrSetter());
  return data.Field;
}

Variant tRecord::OwnerAttr(int16_t) {
  // The record's address as an integer; it is valid only while the record lives and still holds
  // the field.
  return Variant(static_cast<long long>(reinterpret_cast<intptr_t>(this)));
}

// Compares the entry's name exactly, case included, and takes the first of equal names. The
// comparison creates no fields; only the match is created if needed.
tField* tRecord::FieldByName(const std::string& name) {
  for (int32_t i = 0; i < GetFieldsCount(); ++i) {
    if (entries_[i].Name == name) return GetField(i);
  }
  return nullptr;
}

void tRecord::Insert(int32_t index, const std::string& name) {
  // An index out of range moves to the nearer end: with 3 fields, 10 becomes 3 and -1 becomes 0.
  // Equal names are not refused.
  index = std::clamp(index, 0, GetFieldsCount());
  entries_.insert(entries_.begin() + index, tFieldStorage{name, nullptr});
}

void tRecord::Append(const std::string& name) { Insert(GetFieldsCount(), name); }

// Hands the field over to the caller. The result is also null for a valid entry whose field was
// never created, although the entry is still removed.
Owned<tField> tRecord::Remove(int32_t index) {
  if (index < 0 || index >= GetFieldsCount()) return nullptr;
  // The field must be moved out before the erase, which would otherwise destroy it with its entry.
  Owned<tField> field = std::move(entries_[index].Field);
  entries_.erase(entries_.begin() + index);
  // The Owner getter is bound to this record, so it must not travel on with a field that may
  // outlive it.
  if (field) field->DeleteAttr("Owner");
  return field;
}

// Kind 1 is the full name and 2 the short one; another kind, or an attribute that is not set,
// gives an empty text.
std::string tRecord::GetName(int32_t kind) {
  if (kind != 1 && kind != 2) return {};
  Variant v = get_Attr(kind == 1 ? "FullName" : "Name");
  return v.IsClear() ? std::string() : v.ToString();
}

void tRecord::SetName(int32_t kind, const std::string& text) {
  if (kind != 1 && kind != 2) return;
  // An empty text is passed on as Null, not as an empty string.
  set_Attr(kind == 1 ? "FullName" : "Name", text.empty() ? Null() : Variant(text));
}

}  // namespace Records
