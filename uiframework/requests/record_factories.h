// The record factories: the storable form of an in-memory record
// (dblayer/records/mem_record.h), above all the parameter record of a
// stored request (the ParamsRec of req_factories.h). One field factory a
// field, in the child FieldsList; a memory record stores its values too.
// Field values and range bounds use the value encoding of limit_value.h.
//
// The attribute word and the display byte are stored as sets of named
// members; the attribute members are not the bits themselves (tfMixer and
// tfMixed share $80000, $400 and $800 have no member), so the word goes
// through kFieldFlagBits.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "dblayer/records/mem_record.h"
#include "platform/rtl/variant.h"
#include "uiframework/requests/req_factories.h"

inline constexpr char _SUnknownFieldFlags[] = "Неизвестная комбинация опций поля инт. записи %d";
inline constexpr char _SUnknownFieldVisFlags[] =
    "Неизвестная комбинация опций визуализации поля инт. записи %d";

// The bit of each member of tFieldFlags, in declaration order.
inline constexpr std::array<uint32_t, 28> kFieldFlagBits = {
    0x1,     0x2,      0x4,       0x8,       0x10,      0x20,      0x40,
    0x80,    0x100,    0x200,     0x1000,    0x2000,    0x4000,    0x8000,
    0x10000, 0x20000,  0x40000,   0x80000,   0x100000,  0x200000,  0x400000,
    0x80000, 0x800000, 0x1000000, 0x2000000, 0x4000000, 0x8000000, 0x10000000};
extern const TTypeInfo kFieldFlagsType;     // tfInput .. tfOSK
extern const TTypeInfo kFieldVisFlagsType;  // fvLeftTrim .. fvPoint

// Word to set (members in declaration order take their bits, so $80000 is
// tfMixed alone) and back. Bits left over raise a logged EError.
uint64_t FieldFlagsToSet(uint32_t word);
uint32_t FieldSetToFlags(uint64_t set);
uint64_t FieldVisToSet(uint8_t vis);

class TRecordField_common : public TReqOwnerComponent {
  KALO_CLASS(TRecordField_common, TReqOwnerComponent)
 public:
  DataType FieldType() const { return type_; }
  void SetFieldType(DataType v) { type_ = v; }
  uint16_t MaxLen() const { return maxLen_; }
  void SetMaxLen(uint16_t v) { maxLen_ = v; }
  const std::string& FldName() const { return fldName_; }
  void SetFldName(const std::string& v) { fldName_ = v; }
  const std::string& FullName() const { return fullName_; }
  void SetFullName(const std::string& v) { fullName_ = v; }
  const std::string& Picture() const { return picture_; }
  void SetPicture(const std::string& v) { picture_ = v; }
  uint8_t Decimal() const { return decimal_; }
  void SetDecimal(uint8_t v) { decimal_ = v; }
  const std::string& AliasName() const { return aliasName_; }
  void SetAliasName(const std::string& v) { aliasName_ = v; }
  const std::string& AliasFName() const { return aliasFName_; }
  void SetAliasFName(const std::string& v) { aliasFName_ = v; }
  uint8_t BytesForCode() const { return codeInfo_.Size; }
  void SetBytesForCode(uint8_t v) { codeInfo_.Size = v; }
  uint8_t PosPerPart() const { return codeInfo_.Characteristic; }
  void SetPosPerPart(uint8_t v) { codeInfo_.Characteristic = v; }
  uint8_t BytesForIdentifier() const { return idInfo_.Size; }
  void SetBytesForIdentifier(uint8_t v) { idInfo_.Size = v; }
  uint8_t BitsForNetAddr() const { return idInfo_.Characteristic; }
  void SetBitsForNetAddr(uint8_t v) { idInfo_.Characteristic = v; }
  // The information pair of the field's type (code or record identifier).
  FieldInfoType Info() const { return FieldType() == indRecordId ? idInfo_ : codeInfo_; }
  void SetInfo(FieldInfoType v) { (FieldType() == indRecordId ? idInfo_ : codeInfo_) = v; }
  // The member sets (bit i: member i of kFieldFlagsType / kFieldVisFlagsType).
  uint64_t Flag() const { return flag_; }
  void SetFlag(uint64_t v) { flag_ = v; }
  uint64_t VisFlag() const { return visFlag_; }
  void SetVisFlag(uint64_t v) { visFlag_ = v; }
  // Unassigned: no bound; Data: the value of a memory record's field.
  const Variant& MinVal() const { return minVal_; }
  void SetMinVal(const Variant& v) { minVal_ = v; }
  const Variant& MaxVal() const { return maxVal_; }
  void SetMaxVal(const Variant& v) { maxVal_ = v; }
  const Variant& Data() const { return data_; }
  void SetData(const Variant& v) { data_ = v; }

  void DefineProperties(TFiler* Filer) override;
  // Whether the 16-bit dates of this field come in the older numbering.
  virtual bool OldDates() const { return false; }

 private:
  void ReadMinVal(TReader* Reader);
  void WriteMinVal(TWriter* Writer);
  void ReadMaxVal(TReader* Reader);
  void WriteMaxVal(TWriter* Writer);
  void ReadData(TReader* Reader);
  void WriteData(TWriter* Writer);

  DataType type_ = indNone;
  uint16_t maxLen_ = 0;
  std::string fldName_, fullName_, picture_, aliasName_, aliasFName_;
  uint8_t decimal_ = 0;
  FieldInfoType codeInfo_, idInfo_;
  uint64_t flag_ = 0;
  uint64_t visFlag_ = 0;
  Variant minVal_, maxVal_, data_;
};

// The class written for every field.
class TRecordField_1v : public TRecordField_common {
  KALO_CLASS(TRecordField_1v, TRecordField_common)
};

// The class of older streams: its dates (bounds and value) are in the
// older day numbering (core/dates/old_sdate.h).
class TRecordField : public TRecordField_common {
  KALO_CLASS(TRecordField, TRecordField_common)
 public:
  bool OldDates() const override { return true; }
};

class TRecordFactory : public TReqOwnerComponent {
  KALO_CLASS(TRecordFactory, TReqOwnerComponent)
 public:
  ~TRecordFactory() override;

  const std::string& RecName() const { return recName_; }
  void SetRecName(const std::string& v) { recName_ = v; }
  const std::string& SubName() const { return subName_; }
  void SetSubName(const std::string& v) { subName_ = v; }

  // Fills the factory from a record, which it keeps (not owned) until
  // RecoverRecord hands it on. Flags without a member raise (see above).
  virtual void SetRecord(tRecord* Record);
  // The record built from the stored fields (once) or the one given to
  // SetRecord; the caller owns it and the factory forgets it: a second
  // call gives nil. A child of FieldsList that is no field factory raises
  // EInvalidCast; the record layer's errors pass on.
  tRecord* RecoverRecord();
  void AfterLoad();

 protected:
  // A new empty record of the factory's kind.
  virtual tRecord* CreateObject();
  virtual void DoLoaded();
  tRecord* record_ = nullptr;  // owned only when built here

 private:
  std::string recName_, subName_;
  bool loaded_ = false;
  bool ownsRecord_ = false;
};

class TMemRecordFactory : public TRecordFactory {
  KALO_CLASS(TMemRecordFactory, TRecordFactory)
 public:
  void SetRecord(tRecord* Record) override;

 protected:
  tRecord* CreateObject() override;
  void DoLoaded() override;
};

// The classes above, for streaming (req_factories.h registers them).
std::vector<TClass> RecordFactoryClasses();
// The answer to the factory request for a tRecord or tMemRecord (exact
// classes): a new record factory owned by Owner; nil for other objects.
TComponent* NewRecordFactory(TObject* Obj, TComponent* Owner);
