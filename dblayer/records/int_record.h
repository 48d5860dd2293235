// `tIARecord`: the record in memory that every layer of the system passes
// around. It numbers fields from 1 (16-bit; -1 means "no field"), answers
// each field's properties, checks field numbers and types in its public
// accessors, reads and writes typed values, walks the record image and
// names fields of merged records. Concrete records (the table record, the
// record built field by field in mem_record.h, the compound record in
// group_record.h) give the layout through the virtual operations whose
// names begin with `Int`; those take the field number unchecked.
//
// The record image is one buffer: every field whose attribute bits lack
// kSpecVirtual lies in it, in field order, taking its stored length
// (`IntFieldLen`). Values in it are little-endian:
//   Boolean, Char, ShortInt, Byte   1 byte
//   Date, Word, Integer, Period     2 bytes (Date: day number, sdate.h)
//   Time, LongInt, Single           4 bytes (Time: seconds of the day)
//   Real                            6 bytes, the 6-byte real (coding.h)
//   Comp, Double, LargeInt          8 bytes
//   Extended                        10 bytes, the 80-bit float
//   ASCII, Memo                     text and a terminating NUL
//   Str                             a length byte, then the characters
//   Bcd, FMTBcd                     34 bytes (descriptions/bcd.h)
//
// Errors are logged `EError`s (texts below, in the implementation); the
// record is left as it was. One thread uses a record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "descriptions/db_const.h"
#include "lib/objects/subjects.h"

// Attribute bits (`Specific`) of a record field.
inline constexpr int32_t kSpecInput = 0x1;
inline constexpr int32_t kSpecEdit = 0x2;
inline constexpr int32_t kSpecBrowse = 0x4;
inline constexpr int32_t kSpecPanel = 0x8;
inline constexpr int32_t kSpecMeaning = 0x10;
inline constexpr int32_t kSpecAutoInc = 0x20;
inline constexpr int32_t kSpecKeyHidden = 0x40;
inline constexpr int32_t kSpecVirtual = 0x80;  // no place in the record image
inline constexpr int32_t kSpecNotEmpty = 0x100;
inline constexpr int32_t kSpecData = 0x1000;
inline constexpr int32_t kSpecKey = 0x2000;
inline constexpr int32_t kSpecUnique = 0x4000;
inline constexpr int32_t kSpecMain = 0x8000;
inline constexpr int32_t kSpecReference = 0x80000;  // the link field of merged records
inline constexpr int32_t kDefaultSpecific = kSpecPanel;

// Visual flags (`Vis`) of a record field: the schema field's visual byte
// (db_const.h), under the names the record's text forms use.
inline constexpr uint8_t kVisShowZero = kVisShowNull;
inline constexpr uint8_t kVisLeadZeros = kVisShowLeadingNull;
inline constexpr uint8_t kVisGroup = kVisThousandSep;

// The data of the alias event: the new alias.
inline constexpr std::string_view kEvIntRecordSetAlias = "5CBH5Y0DZ";
struct tEvent_IntRecord_SetAlias {
  std::string Alias;
};

// Hashing and equality of field names with the ASCII letters folded, as
// SameText compares them.
struct FieldNameHash {
  size_t operator()(const std::string& name) const noexcept;
};
struct FieldNameEqual {
  bool operator()(const std::string& a, const std::string& b) const noexcept;
};

class tIARecord : public objlib::tMaster {
  KALO_CLASS(tIARecord, objlib::tMaster)
 public:
  tIARecord() : objlib::tMaster(0) {}

  // ---- Layout, given by the concrete record ----
  // A new record of the same kind and layout; the caller owns it.
  virtual Owned<tIARecord> CopyIRec() = 0;
  // The name of the record's data (table) file, up to 8 characters.
  virtual std::string DataFName() const = 0;
  virtual bool DataIsSet() const { return Data != nullptr; }
  virtual std::string DataName() const { return {}; }
  virtual int16_t FieldFromOwnRec(uint8_t component, const std::string& name) const;
  virtual int16_t FieldNum() const = 0;
  virtual uint8_t GetDataNumber() const { return static_cast<uint8_t>(FieldNum()); }
  virtual uint8_t GetKeyNumber() const { return 0; }
  virtual uint8_t GetMainNumber() const { return 0; }
  virtual tIARecord* GetOwnRec() { return this; }
  virtual uint8_t GetRefNumber() const { return 0; }
  virtual uint8_t GetUniqueNumber() const { return 0; }
  virtual std::string IntFieldAliasName(int16_t) const { return {}; }
  virtual uint16_t IntFieldLen(int16_t n) const;
  virtual std::string IntFieldSelfName(int16_t) const { return {}; }
  virtual uint16_t IntFieldSize(int16_t n) const;
  virtual int32_t IntFieldSpecific(int16_t) const { return kDefaultSpecific; }
  // The type byte (see BaseType).
  virtual uint8_t IntFieldType(int16_t n) const = 0;
  virtual uint8_t IntFieldVis(int16_t) const { return 0; }
  virtual std::string IntFullFieldAliasName(int16_t n) const { return IntFieldAliasName(n); }
  virtual std::string IntFullFieldSelfName(int16_t n) const { return IntFieldSelfName(n); }
  virtual uint16_t IntFullSize(int16_t n) const;
  virtual char* IntGetFieldAddr(int16_t) const { return nullptr; }
  virtual uint8_t IntGetFieldDecimals(int16_t) const { return 0; }
  virtual int16_t IntGetFieldOwnRecNum(int16_t) const { return 1; }
  virtual std::string IntGetFieldPicture(int16_t) const { return {}; }
  virtual tIARecord* IntGetOwnRecFromNum(int16_t) const { return const_cast<tIARecord*>(this); }
  virtual bool IsCompaund() const { return false; }
  // The sum of the stored lengths of the fields that have a place in the
  // image.
  virtual uint16_t RecordLen() const;
  // Writes the image into `buffer` (RecordLen bytes) field by field.
  virtual void GetData(char* buffer) const;
  virtual void IntFieldInfo(int16_t n, FieldInfoType& info) const = 0;
  // Copies the stored value (IntFieldLen bytes) into / out of `buffer`.
  virtual void IntGetField(int16_t n, void* buffer) const = 0;
  virtual void IntGetFieldHigh(int16_t n, void* buffer) const = 0;
  virtual void IntGetFieldLow(int16_t n, void* buffer) const = 0;
  virtual void IntSetField(int16_t n, const void* buffer) = 0;
  virtual void IntSetFullSize(int16_t n, uint8_t size) = 0;
  virtual void IntSetSpecific(int16_t n, int32_t bits) = 0;
  virtual void IntSetVis(int16_t n, uint8_t flags) = 0;
  // Attaches an image (not copied, not owned here); nil detaches.
  virtual void SetData(char* data) { Data = data; }
  virtual void SetFormat(bool flag) { Format = flag; }
  // Reads the image from `buffer` (RecordLen bytes) field by field.
  virtual void SetToData(const char* buffer);

  // ---- Checked accessors: n must lie in 1 .. FieldNum, else the
  // wrong-number error ----
  void CheckFNum(int16_t n) const;
  DataType FieldType(int16_t n) const;
  uint16_t FieldLen(int16_t n) const;
  uint16_t FieldSize(int16_t n) const;
  uint16_t FullSize(int16_t n) const;
  void SetFullSize(int16_t n, uint8_t size);
  uint8_t FieldVis(int16_t n) const;
  void SetVis(int16_t n, uint8_t flags);
  int32_t FieldSpecific(int16_t n) const;
  void SetSpecific(int16_t n, int32_t bits);
  void FieldInfo(int16_t n, FieldInfoType& info) const;
  // Size byte low, characteristic byte high.
  uint16_t FieldInfo(int16_t n) const;
  void GetField(int16_t n, void* buffer) const;
  void SetField(int16_t n, const void* buffer);
  char* GetFieldAddr(int16_t n) const;
  void GetFieldLow(int16_t n, void* buffer) const;
  void GetFieldHigh(int16_t n, void* buffer) const;
  uint8_t GetFieldDecimals(int16_t n) const;
  std::string GetFieldPicture(int16_t n) const;
  // The alias when set, else the own name (the same for full names).
  std::string FieldName(int16_t n) const;
  std::string FullFieldName(int16_t n) const;
  std::string FieldSelfName(int16_t n) const;
  std::string FullFieldSelfName(int16_t n) const;
  std::string FieldAliasName(int16_t n) const;
  std::string FullFieldAliasName(int16_t n) const;
  // 2 integer-like, 1 WordFlag and Code, 3 floating, 0 the others.
  int FieldCType(int16_t n) const;
  bool DataExist(int16_t n) const;
  tIARecord* GetOwnRecFromNum(int16_t n);
  int16_t GetFieldOwnRecNum(int16_t n) const;
  // One character per field whose alias name equals field n's own name: the
  // character with that field's number as its code.
  std::string FromFieldAliases(int16_t n) const;
  // Field values as text (field_text.cpp).
  std::string FieldToStr(int16_t n) const;
  std::string NumFieldToStr(int16_t n, uint8_t width, uint8_t decimals) const;
  void FieldStrAdd(int16_t n, std::string& text) const;
  void AddNumStr(int16_t n, uint8_t width, uint8_t decimals, std::string& text) const;

  // ---- Unchecked forms ----
  std::string IntFieldName(int16_t n) const;
  std::string IntFullFieldName(int16_t n) const;
  int IntFieldCType(int16_t n) const;
  bool IntDataExist(int16_t n) const;
  std::string IntFromFieldAliases(int16_t n) const;
  std::string IntFieldToStr(int16_t n) const;
  std::string IntNumFieldToStr(int16_t n, uint8_t width, uint8_t decimals) const;
  void IntFieldStrAdd(int16_t n, std::string& text) const;
  void IntAddNumStr(int16_t n, uint8_t width, uint8_t decimals, std::string& text) const;
  std::string WorkFieldToStr(int16_t n) const;
  std::string WorkNonFixedFieldToStr(int16_t n) const;
  std::string WorkFixedFieldToStr(int16_t n) const;

  // ---- Fields by name ----
  // Two passes, ASCII letters folded: effective names first, then own names;
  // -1 when neither matches.
  int16_t FieldFromName(const std::string& name) const;
  // The same; a missing name raises the not-found error.
  int16_t FieldFromNameE(const std::string& name) const;
  // A field of that name whose owning record has the given record name.
  int16_t CvalFieldFromName(const std::string& name, const std::string& recordName) const;
  // Nothing happens when the name is absent.
  void GetNField(const std::string& name, void* buffer) const;
  void SetNField(const std::string& name, const void* buffer);

  // ---- Typed values; each checks the number and the field's type first
  // (the wrong-type error) ----
  // Date, Time, ShortInt, Byte, Integer, Word, LongInt, LargeInt. The setter
  // raises the range error for a value outside the type's range.
  int64_t GetAsIntegerByNumber(int16_t n) const;
  void SetAsIntegerByNumber(int16_t n, int64_t value);
  // ASCII, Char, Str. A Char takes exactly one character (else the
  // one-character error); ASCII and Str texts are cut to the field.
  std::string GetAsStringByNumber(int16_t n) const;
  void SetAsStringByNumber(int16_t n, const std::string& value);
  // Single, Real, Double, Bcd, FMTBcd (BCD through its decimal record; a
  // value that has no BCD form raises EConvertError).
  double GetAsDoubleByNumber(int16_t n) const;
  void SetAsDoubleByNumber(int16_t n, double value);
  bool GetAsBooleanByNumber(int16_t n) const;
  void SetAsBooleanByNumber(int16_t n, bool value);
  uint16_t GetAsDateByNumber(int16_t n) const;
  void SetAsDateByNumber(int16_t n, uint16_t value);
  int32_t GetAsTimeByNumber(int16_t n) const;
  void SetAsTimeByNumber(int16_t n, int32_t value);
  int64_t GetAsInteger(const std::string& name) const;
  void SetAsInteger(const std::string& name, int64_t value);
  std::string GetAsString(const std::string& name) const;
  void SetAsString(const std::string& name, const std::string& value);
  double GetAsDouble(const std::string& name) const;
  void SetAsDouble(const std::string& name, double value);
  bool GetAsBoolean(const std::string& name) const;
  void SetAsBoolean(const std::string& name, bool value);
  uint16_t GetAsDate(const std::string& name) const;
  void SetAsDate(const std::string& name, uint16_t value);
  int32_t GetAsTime(const std::string& name) const;
  void SetAsTime(const std::string& name, int32_t value);
  // Checks n, then raises the wrong-type error unless the field's type is
  // one of `types` (bit i for DataType i).
  void CheckFieldType(int16_t n, uint32_t types) const;
  // The same, giving the field's type.
  DataType CheckedType(int16_t n, uint32_t types) const;

  // ---- The record as a whole ----
  bool GetFormat() const { return Format; }
  // The alias when set, else DataFName.
  std::string GetRecordName() const;
  // Sends kEvIntRecordSetAlias unless `name` equals DataFName or the present
  // alias; a handler may refuse by raising, and the alias stays.
  void SetAlias(const std::string& name);
  void default_SetAlias(TComEvent& event);
  const std::string& GetAlias() const { return Alias; }
  // The first reference field (kSpecReference), -1 when none.
  int16_t NumMixed() const;
  int16_t NumMixer() const { return NumMixed(); }
  char* GetDataPtr() const { return Data; }

 protected:
  // A record whose field names change only through its own routines keeps
  // an index of them for FieldFromName: it sets KeepsNameIndex in its
  // constructor and calls NamesChanged after every change of a field's name
  // or alias.
  bool KeepsNameIndex = false;
  void NamesChanged() { nameIndex_.clear(); }

  std::string Alias;
  bool Format = false;
  char* Data = nullptr;

  // A record whose fields keep the place in the image they were given and
  // whose Int reads and writes are plain copies of the stored length there
  // (tRecord) lists every field's type byte and offset here, in field order:
  // the typed accessors of integers, dates and times then read and write
  // the image directly instead of through three virtual calls per value.
  // Empty for every other record.
  struct FlatPlace {
    uint8_t type;
    uint16_t offset;
  };
  std::vector<FlatPlace> FlatPlaces;
  char* FlatValue(int16_t n, uint32_t types, DataType& type) const;

 private:
  // Name -> the field FieldFromName answers; empty until first needed.
  mutable std::unordered_map<std::string, int16_t, FieldNameHash, FieldNameEqual> nameIndex_;
};

// Bits of DataType sets for CheckFieldType.
constexpr uint32_t TypeBit(DataType t) { return uint32_t{1} << t; }

// Field name NUL data file name NUL component number: names a field of a
// merged record unambiguously.
std::string GetNameInMergedFromNum(tIARecord* record, int16_t n);
// The field that such a text names; -1 when none. A text without NULs is a
// plain field name.
int16_t GetNumFromNameInMerged(tIARecord* record, const std::string& text);
