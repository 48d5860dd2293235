// `TRecordConvertor`: carries one in-memory record of a table's old layout
// (the source) into a record of its new layout (the destination) field by
// field. Every destination field is matched with the source field of the
// same name, and the way its value is carried over (a plain copy, one of the
// conversions between data types, a generated unique value, or nothing) is
// decided once, when the converter is made. Every field whose value was not
// carried over whole is reported with an error code; a conversion never stops
// the record.
//
// Stream form (Store and the load constructor; little-endian): the plan,
// which a converter loaded from it carries over records given later with
// SetRecords:
//   0  2  int16 destination field count F
//   2  1  1 when some field has a source, else 0
//   3  ..  F items of 30 bytes, destination field 1 first:
//      0  2   int16 source field number (0: none)
//      2  1   source data type      3  1   destination data type
//      4  1   conversion code (0 .. 21)
//      5  1   flags (kConvUnique, kConvIdentic, kConvDisabled)
//      6  10  lower bound, an 80-bit extended number, 0
//      16 10  upper bound, an 80-bit extended number: the capacity
//      26 1   address-bit count of a record-identifier destination
//      27 3   zero
//
// Error codes (added up per field): 1 = a number, code or record identifier
// did not convert or does not fit; 2 = a text was cut or did not convert;
// 4 = a text is not a number or not hexadecimal; 64 = bytes or a record
// identifier did not fit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dblayer/records/int_record.h"
#include "lib/objects/sobject.h"
#include "platform/rtl/delegate.h"

// Conversion error codes of one field.
inline constexpr int kConvErrNumber = 1;
inline constexpr int kConvErrText = 2;
inline constexpr int kConvErrNotNumber = 4;
inline constexpr int kConvErrBytes = 64;

// Called with each error: code, record number, destination record, field
// number (0 for errors of a whole record).
using TConvErrorMethod =
    Delegate<void(int32_t code, int32_t recNo, tIARecord* record, int16_t field)>;
// The plain routine used when no method is set.
using TConvErrorProc = void (*)(int32_t code, int32_t recNo, int16_t field, tIARecord* record);

// Flags of a plan item.
inline constexpr uint8_t kConvUnique = 1;    // the destination field is a unique key
inline constexpr uint8_t kConvIdentic = 2;   // copied unchanged
inline constexpr uint8_t kConvDisabled = 4;  // changes of this field are switched off

// How one destination field is filled.
struct tFieldConvPlan {
  int16_t Source = 0;  // 0 = no source field
  uint8_t SourceType = 0;
  uint8_t DestType = 0;
  uint8_t Code = 0;  // the conversion (rec_convertor.cpp)
  uint8_t Flags = 0;
  uint16_t Capacity = 0;  // text, binary, code and identifier destinations
  uint8_t AddrBits = 0;   // of a record-identifier destination
};

// The date of a date text (dd/mm/yy or dd/mm/yyyy with "/", "-" or "."
// between the parts, damaged digits mended); 0 when it is empty, blank or no
// date.
uint16_t AscToDate(const std::string& text);

class TRecordConvertor : public objlib::tSObject {
  KALO_CLASS(TRecordConvertor, objlib::tSObject)
 public:
  // Builds the plan. Raises a logged EError when either record is missing.
  // Unless SharedRecords is set the converter frees both records.
  TRecordConvertor(tIARecord* source, tIARecord* dest, TConvErrorProc errorProc,
                   void* userData = nullptr);
  // Reads the plan that Store wrote; the converter has no records until
  // SetRecords. A plan that cannot be right (a count, code, flag or bound
  // out of range) raises EError "Ошибка чтения конвертора инт. записей:
  // ..."; a stream that ends early raises its EStreamException.
  explicit TRecordConvertor(objlib::tStream& stream);
  ~TRecordConvertor() override;
  // Writes the plan (the layout above).
  void Store(objlib::tStream& stream) override;
  // Gives a converter without records (a loaded one) the records it
  // converts (owned unless SharedRecords): `dest` must have the plan's
  // field count and `source` every field the plan reads, with the plan's
  // types; otherwise the constructor's logged EError, and the converter
  // keeps no record.
  void SetRecords(tIARecord* source, tIARecord* dest);
  TRecordConvertor(const TRecordConvertor&) = delete;
  TRecordConvertor& operator=(const TRecordConvertor&) = delete;

  // The source field for a destination field name: in a compound source the
  // name qualified with the destination's table name first; -1 when none.
  virtual int16_t FieldNumberFromName(tIARecord* source, tIARecord* dest, const std::string& name);
  // Converts destination fields 1 .. count; false when any failed (each
  // failing field is reported). Without records the constructor's EError.
  virtual bool ConvertRecord(int32_t recNo);
  // Converts one destination field; its error code (0 = success).
  virtual int ConvertField(int16_t field, int32_t recNo);
  // Writes a unique value made from `value` for `field` into `buffer`;
  // false when the field's type cannot hold it.
  virtual bool FormUnicalValue(int32_t value, int16_t field, char* buffer);

  bool MayConvert() const { return mayConvert_; }
  // Same fields in the same order, all copied unchanged, with equal field
  // flags in the bits 0x77000.
  bool FullIdentic() const;
  void DisableFieldChange(int16_t field) { SetChangeFlag(field, true); }
  void EnableFieldChange(int16_t field) { SetChangeFlag(field, false); }
  void EnableAllFieldsChange();
  // on: the field's changes are switched off (ConvertField leaves it).
  void SetChangeFlag(int16_t field, bool on);
  void InformAboutError(int32_t code, int32_t recNo, tIARecord* record, int16_t field);

  void SetErrorMethod(TConvErrorMethod method) { ErrorMethod = method; }
  tIARecord* SourceRecord() const { return source_; }
  tIARecord* DestRecord() const { return dest_; }
  // Detaches the records from the converter (they belong to their tables).
  void ReleaseRecords() { source_ = dest_ = nullptr; }
  // Another destination record of the same layout (not owned).
  void SetDestRecord(tIARecord* dest) { dest_ = dest; }
  int16_t FieldCount() const { return static_cast<int16_t>(plan_.size()); }
  const tFieldConvPlan& Plan(int16_t field) const {
    return plan_.at(static_cast<size_t>(field - 1));
  }

  TConvErrorMethod ErrorMethod;
  void* UserData = nullptr;
  bool SharedRecords = false;

 private:
  int RunConversion(const tFieldConvPlan& p, int16_t field);
  int TextToText(const tFieldConvPlan& p);
  int StrTextInto(std::string_view text, const tFieldConvPlan& p);
  int TextToNumber(const tFieldConvPlan& p);
  int NumberToNumber(const tFieldConvPlan& p);
  int HexToBytes(const tFieldConvPlan& p);
  int BytesToHex(const tFieldConvPlan& p);
  int BytesCopied(const tFieldConvPlan& p);
  int RecordIdReLaid(const tFieldConvPlan& p);
  int IntegerToRecordId(const tFieldConvPlan& p);
  std::string SourceText(const tFieldConvPlan& p) const;
  // Sizes the work buffers for the largest field of either record.
  void SizeBuffers();
  void RequireRecords() const;
  uint16_t SourceLength(const tFieldConvPlan& p) const;

  tIARecord* source_ = nullptr;
  tIARecord* dest_ = nullptr;
  std::vector<tFieldConvPlan> plan_;
  std::vector<char> work_;
  std::vector<char> src_;
  bool mayConvert_ = false;
  TConvErrorProc errorProc_ = nullptr;
};
