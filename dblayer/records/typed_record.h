// Typed records and field objects: an object view of a record in which each
// field converts its value to and from integer, floating, text, Boolean,
// Variant and raw-byte forms. A field holds no value: it asks its owner,
// through kEvFieldValueBuffer, for the bytes it works on, so the same
// classes serve over any storage (the field adapters bind them to records).
//
// The names live in namespace Records: tRecord there is a list of named
// field objects, unrelated to the record built field by field of
// mem_record.h.
//
// Stored forms of the type ids (little-endian): 1 Boolean and 2 Char one
// byte; 3 Byte, 4 SmallInt, 5 Word, 6 LongInt, 7 Int64 integers of 1, 2, 2,
// 4, 8 bytes; 8 Single, 9 the 6-byte real, 10 Double, 11 the 80-bit
// Extended, 12 Comp (a 64-bit integer); 13 ASCII text up to a NUL within
// DataSize bytes; 14 Binary and 15 Code DataSize raw bytes; 16 Date (the
// day number, as Word); 17 Time (seconds, as LongInt); 18 ShortStr a length
// byte and at most DataSize - 1 characters (DataSize up to 256, so a
// 255-character text has its field); 19 ShortInt a signed byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/bus/sbase_class.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/variant.h"

namespace objlib {
class tStringCollection;
}

namespace Records {

// Conversion kinds: what the value pointer of a conversion points to.
enum : int32_t {
  kConvInteger = 1,   // int32_t
  kConvFloat = 2,     // double
  kConvString = 3,    // std::string
  kConvBoolean = 4,   // bool
  kConvVariant = 5,   // Variant
  kConvInt64 = 6,     // int64_t
  kConvComp = 7,      // int64_t
  kConvExtended = 8,  // long double (the 80-bit value)
  kConvBinary = 9,    // std::string holding the value's bytes
};

enum : int32_t {
  kTypeNone,
  kTypeBoolean,
  kTypeChar,
  kTypeByte,
  kTypeSmallInt,
  kTypeWord,
  kTypeLongInt,
  kTypeInt64,
  kTypeSingle,
  kTypeReal,
  kTypeDouble,
  kTypeExtended,
  kTypeComp,
  kTypeASCII,
  kTypeBinary,
  kTypeCode,
  kTypeDate,
  kTypeTime,
  kTypeShortStr,
  kTypeShortInt,
  kTypeCount
};

class tField;
using tFieldMaker = tField* (*)();

struct tTypeDef {
  std::string Name;
  uint16_t DataSize;  // 0: variable length, the field carries its own
  tFieldMaker Make;   // nullptr for "None"
};

#define KALO_RECORDS_ERROR(Name)    \
  class Name : public Exception {   \
    KALO_EXCEPTION(Name, Exception) \
   public:                          \
    using Exception::Exception;     \
  };
KALO_RECORDS_ERROR(EInvalidTypeId)
KALO_RECORDS_ERROR(ECanNotChangeFieldType)
KALO_RECORDS_ERROR(EFieldBufferNotAssigned)
KALO_RECORDS_ERROR(EShortStringTooLarge)
#undef KALO_RECORDS_ERROR

// Raises EInvalidTypeId for an id outside 0 .. kTypeCount - 1.
const tTypeDef& GetTypeDef(int32_t id);
// A new field of the type's class with its type id (and, for variable
// lengths, its DataSize) set. Raises EInvalidTypeId for 0 ("None" has no
// class) and ids outside the registry.
Owned<tField> CreateField(int32_t id);

// Adds a heap copy of `name` to the sorted collection unless it is nil or
// already holds the name.
void AddStr(objlib::tStringCollection* collection, const std::string& name);

// Events of a field. Get and set carry tEvent_FieldConvert and end in the
// field's own conversion; the value buffer event carries a `char*` that a
// handler sets; null test and clear carry tEvent_FieldNull.
inline constexpr std::string_view kEvFieldGetAs = "3KIQLC2J7";
inline constexpr std::string_view kEvFieldSetAs = "3XA4RIKSZ";
inline constexpr std::string_view kEvFieldValueBuffer = "4ZKBA23MB";
inline constexpr std::string_view kEvFieldIsNull = "EXMWDKJIR";
inline constexpr std::string_view kEvFieldClear = "FAEAJR1SJ";
// Sent on a typed record for a field object it has not made yet.
inline constexpr std::string_view kEvCreateField = "7W7EB0FJQ";

struct tEvent_FieldConvert {
  int32_t Kind = 0;
  char* Buffer = nullptr;
  void* Value = nullptr;  // see the conversion kinds
  bool Answered = false;  // whether the kind was handled
};
struct tEvent_FieldNull {
  char* Buffer = nullptr;
  bool IsNull = false;
};
class tRecord;
struct tEvent_CreateField {
  tRecord* Record = nullptr;
  std::string FieldName;
  tField* Field = nullptr;  // the handler's answer; the record owns it
};

class tField : public TSBaseClass {
  KALO_CLASS(tField, TSBaseClass)
 public:
  // Declares the attributes "Name", "FullName", "Format", "FieldNo",
  // "TypeId", "DataSize", "TypeName".
  tField();

  int32_t FieldNo = 0;
  std::string Name, FullName;
  // The date pattern of date fields (the system's long date form when
  // empty).
  std::string Format;

  int32_t GetTypeId() const { return typeId_; }
  // Once: a second call raises ECanNotChangeFieldType.
  void SetTypeId(int32_t id);
  int32_t GetDataSize() const { return _DataSize(); }

  // The value buffer the owner gives through kEvFieldValueBuffer; nil when
  // none. CheckValueBuffer raises EFieldBufferNotAssigned instead.
  char* GetValueBuffer();
  char* CheckValueBuffer();
  // Sends the conversion event; answers whether the kind was handled.
  bool FieldGetAs(int32_t kind, char* buffer, void* value);
  bool FieldSetAs(int32_t kind, char* buffer, const void* value);

  // Conversions; a kind the field does not handle leaves the value as it
  // was (0, empty) and the storage untouched. Text that does not convert
  // raises EConvertError.
  int32_t GetAsInteger();
  double GetAsFloat();
  std::string GetAsString();
  std::string GetAsBinary();
  bool GetAsBoolean();
  Variant GetAsVariant();
  void SetAsInteger(int32_t v);
  void SetAsFloat(double v);
  void SetAsString(const std::string& v);
  void SetAsBinary(const std::string& v);
  void SetAsBoolean(bool v);
  void SetAsVariant(const Variant& v);
  bool IsNull();
  void Clear();

  void hnd_DefaultGetAs(TComEvent& event);
  void hnd_DefaultSetAs(TComEvent& event);
  void hnd_DefaultIsNull(TComEvent& event);
  void hnd_DefaultClear(TComEvent& event);

 protected:
  virtual int32_t _DataSize() const;
  virtual bool _GetAs(int32_t kind, const char* buffer, void* value);
  virtual bool _IsNull(const char* buffer);
  virtual bool _SetAs(int32_t kind, char* buffer, const void* value);
  virtual void _Clear(char* buffer);

  // Helpers of the subclasses: the conversion through the event, by kind.
  template <class T>
  T Get(int32_t kind) {
    T value{};
    FieldGetAs(kind, CheckValueBuffer(), &value);
    return value;
  }
  template <class T>
  void Set(int32_t kind, const T& value) {
    FieldSetAs(kind, CheckValueBuffer(), &value);
  }

 protected:
  Variant AttrGet(int16_t index);
  void AttrSet(int16_t index, const Variant& value);

 private:
  int32_t typeId_ = kTypeNone;
  bool typeSet_ = false;
};

class tNumericFields : public tField {
  KALO_CLASS(tNumericFields, tField)
 protected:
  bool _IsNull(const char* buffer) override;
  void _Clear(char* buffer) override;
};

class tIntegerField : public tNumericFields {
  KALO_CLASS(tIntegerField, tNumericFields)
 protected:
  bool _GetAs(int32_t kind, const char* buffer, void* value) override;
  bool _SetAs(int32_t kind, char* buffer, const void* value) override;
};

class tDateField : public tIntegerField {
  KALO_CLASS(tDateField, tIntegerField)
 protected:
  bool _GetAs(int32_t kind, const char* buffer, void* value) override;
  bool _SetAs(int32_t kind, char* buffer, const void* value) override;
};

class tTimeField : public tIntegerField {
  KALO_CLASS(tTimeField, tIntegerField)
 protected:
  bool _GetAs(int32_t kind, const char* buffer, void* value) override;
  bool _SetAs(int32_t kind, char* buffer, const void* value) override;
};

class tLargeIntField : public tNumericFields {
  KALO_CLASS(tLargeIntField, tNumericFields)
 public:
  int64_t GetAsLargeInt() { return Get<int64_t>(kConvInt64); }
  void SetAsLargeInt(int64_t v) { Set(kConvInt64, v); }

 protected:
  bool _GetAs(int32_t kind, const char* buffer, void* value) override;
  bool _SetAs(int32_t kind, char* buffer, const void* value) override;
};

class tCompField : public tNumericFields {
  KALO_CLASS(tCompField, tNumericFields)
 public:
  int64_t GetAsComp() { return Get<int64_t>(kConvComp); }
  void SetAsComp(int64_t v) { Set(kConvComp, v); }

 protected:
  bool _GetAs(int32_t kind, const char* buffer, void* value) override;
  bool _SetAs(int32_t kind, char* buffer, const void* value) override;
};

class tFloatFields : public tNumericFields {
  KALO_CLASS(tFloatFields, tNumericFields)
 public:
  // Declares the attribute "Precision".
  tFloatFields();
  int32_t Precision = 0;

 protected:
  bool _GetAs(int32_t kind, const char* buffer, void* value) override;
  bool _SetAs(int32_t kind, char* buffer, const void* value) override;
  // The stored value as the widest float, and back in the type's format.
  virtual long double Read(const char* buffer) const = 0;
  virtual void Write(char* buffer, long double value) const = 0;
};

class tFloatField : public tFloatFields {
  KALO_CLASS(tFloatField, tFloatFields)
 protected:
  long double Read(const char* buffer) const override;
  void Write(char* buffer, long double value) const override;
};

class tExtendedField : public tFloatFields {
  KALO_CLASS(tExtendedField, tFloatFields)
 public:
  long double GetAsExtended() { return Get<long double>(kConvExtended); }
  void SetAsExtended(long double v) { Set(kConvExtended, v); }

 protected:
  bool _GetAs(int32_t kind, const char* buffer, void* value) override;
  bool _SetAs(int32_t kind, char* buffer, const void* value) override;
  long double Read(const char* buffer) const override;
  void Write(char* buffer, long double value) const override;
};

class tBooleanField : public tField {
  KALO_CLASS(tBooleanField, tField)
 protected:
  // A zero byte is the empty value, as in every other class.
  bool _IsNull(const char* buffer) override;
  bool _GetAs(int32_t kind, const char* buffer, void* value) override;
  bool _SetAs(int32_t kind, char* buffer, const void* value) override;
};

class tVarLenFields : public tField {
  KALO_CLASS(tVarLenFields, tField)
 public:
  virtual void SetDataSize(int32_t size) { DataSize = size; }
  int32_t DataSize = 0;

 protected:
  int32_t _DataSize() const override { return DataSize; }
};

class tBinaryField : public tVarLenFields {
  KALO_CLASS(tBinaryField, tVarLenFields)
 protected:
  bool _GetAs(int32_t kind, const char* buffer, void* value) override;
  bool _SetAs(int32_t kind, char* buffer, const void* value) override;
};

class tStringField : public tVarLenFields {
  KALO_CLASS(tStringField, tVarLenFields)
 public:
  // ShortStr: above 256 (a length byte and 255 characters) raises
  // EShortStringTooLarge.
  void SetDataSize(int32_t size) override;

 protected:
  bool _IsNull(const char* buffer) override;
  bool _GetAs(int32_t kind, const char* buffer, void* value) override;
  bool _SetAs(int32_t kind, char* buffer, const void* value) override;

 private:
  std::string Text(const char* buffer) const;
};

// A named list of field objects, made on first request through
// kEvCreateField.
class tRecord : public TSBaseClass {
  KALO_CLASS(tRecord, TSBaseClass)
 public:
  ~tRecord() override;

  int32_t GetFieldsCount() const { return static_cast<int32_t>(entries_.size()); }
  // The field object of the entry, made on first request; nil when no
  // handler made one (asked again next time) or the index is outside.
  tField* GetField(int32_t index);
  // The first entry whose name equals `name` exactly; nil when none.
  tField* FieldByName(const std::string& name);
  void Insert(int32_t index, const std::string& name);
  void Append(const std::string& name);
  // The entry goes; its field object, if made, loses its "Owner" attribute
  // and is given to the caller.
  Owned<tField> Remove(int32_t index);
  // Kind 1 the attribute "FullName", kind 2 "Name"; other kinds read empty
  // and write nothing.
  std::string GetName(int32_t kind);
  void SetName(int32_t kind, const std::string& text);

 private:
  // The read-only attribute "Owner" of the fields made here: this record
  // as an integer.
  Variant OwnerAttr(int16_t index);
  struct tFieldStorage {
    std::string Name;
    Owned<tField> Field;
  };
  std::vector<tFieldStorage> entries_;
};

}  // namespace Records
