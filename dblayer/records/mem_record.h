// `tRecord`: a record whose fields its user declares one by one (field lists
// of requests and results, configuration and parameter records), and
// `tMemRecord`, the same record owning its image.
//
// Each field has a fixed offset in the image, taken when it is added: the
// previous field's offset plus its stored length. Stored lengths: ASCII,
// Memo, Str and Binary the declared length + 1 (the NUL, or Str's length
// byte); Code and RecordId the declared length; every other type the
// engine's length by type (LenArray).
//
// A field may carry a range block: for integer-like fields (class 2) the
// low and then the high bound, each of the stored length; for the others a
// decimals byte first, then the two bounds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dblayer/records/int_record.h"

class tRecord : public tIARecord {
  KALO_CLASS(tRecord, tIARecord)
 public:
  // `count` is a capacity hint; the data file name keeps its first 8
  // characters. The record starts with no fields and no image.
  tRecord(int16_t count, const std::string& dataName, const std::string& dataFileName);

  // Appends a field. The declared length is `length` for ASCII, Memo, Str,
  // Code, Binary and RecordId, the type's text width otherwise; the full
  // display size is the low byte of `length`; attribute bits 8. Raises the
  // add-field error when the field would not fit in the 16-bit field
  // numbers or image offsets.
  void AddField(uint8_t type, uint16_t length, const std::string& name, const std::string& fullName,
                const std::string& picture);
  // Appends a field defined like field n of `source`: type, length, names,
  // picture, attribute bits, full size, alias names, decimals of floating
  // fields (not Comp), the information word of Code and RecordId fields.
  void CopyFieldDef(tIARecord* source, int16_t n);
  // Bounds from two buffers of the field's stored length; nothing for class
  // 0 fields.
  void SetRange(int16_t n, const void* low, const void* high);
  // Decimals of a class 3 field; nothing for others.
  void SetDecimal(int16_t n, uint8_t decimals);
  void SetAlias(int16_t n, const std::string& aliasName, const std::string& aliasFullName);
  // The field's own name (its alias, when it has one, still answers first).
  void SetFieldSelfName(int16_t n, const std::string& name);
  // The field's own long name (at most 255 characters).
  void SetFieldFullName(int16_t n, const std::string& name);
  void IntSetAlias(int16_t n, const std::string& aliasName, const std::string& aliasFullName);
  void SetInfo(int16_t n, FieldInfoType info);
  void IntSetInfo(int16_t n, FieldInfoType info);
  uint16_t FormLen(int16_t n) const;
  // The range block, made zero-filled when absent.
  char* GetMemForm(int16_t n);
  void FreeMemForm(int16_t n);
  // The bytes the fields' fixed offsets span: at least RecordLen, more when
  // a field was marked kSpecVirtual after later fields were placed.
  uint16_t ImageExtent() const;

  using tIARecord::SetAlias;

  Owned<tIARecord> CopyIRec() override;
  std::string DataFName() const override { return dataFileName_; }
  std::string DataName() const override { return dataTitle_; }
  int16_t FieldNum() const final { return static_cast<int16_t>(fields_.size()); }
  // Kept up to date as fields are added and their attribute bits change.
  uint16_t RecordLen() const override { return recordLen_; }
  std::string IntFieldAliasName(int16_t n) const override { return Desc(n).aliasName; }
  uint16_t IntFieldLen(int16_t n) const override { return Desc(n).storedLen; }
  std::string IntFieldSelfName(int16_t n) const override { return Desc(n).name; }
  uint16_t IntFieldSize(int16_t n) const override;
  int32_t IntFieldSpecific(int16_t n) const override { return Desc(n).specific; }
  uint8_t IntFieldType(int16_t n) const final { return Desc(n).type; }
  uint8_t IntFieldVis(int16_t n) const override { return Desc(n).vis; }
  std::string IntFullFieldAliasName(int16_t n) const override;
  std::string IntFullFieldSelfName(int16_t n) const override;
  uint16_t IntFullSize(int16_t n) const override { return Desc(n).fullSize; }
  char* IntGetFieldAddr(int16_t n) const override { return Data + Desc(n).offset; }
  uint8_t IntGetFieldDecimals(int16_t n) const override;
  std::string IntGetFieldPicture(int16_t n) const override { return Desc(n).picture; }
  // One block copy of RecordLen bytes.
  void GetData(char* buffer) const override;
  void SetToData(const char* buffer) override;
  void IntFieldInfo(int16_t n, FieldInfoType& info) const override { info = Desc(n).info; }
  // ASCII, Memo and Binary copies always end in a NUL.
  // Final: the typed accessors read fixed-size values at the places listed
  // in FlatPlaces as this does.
  void IntGetField(int16_t n, void* buffer) const final;
  void IntGetFieldHigh(int16_t n, void* buffer) const override;
  void IntGetFieldLow(int16_t n, void* buffer) const override;
  // ASCII and Memo copy only up to their first NUL.
  void IntSetField(int16_t n, const void* buffer) final;
  void IntSetFullSize(int16_t n, uint8_t size) override { Desc(n).fullSize = size; }
  void IntSetSpecific(int16_t n, int32_t bits) override;
  void IntSetVis(int16_t n, uint8_t flags) override { Desc(n).vis = flags; }

 protected:
  struct Descriptor {
    uint8_t type = indNone;
    int32_t specific = kDefaultSpecific;
    uint16_t offset = 0;
    uint16_t declaredLen = 0;
    uint16_t storedLen = 0;
    uint8_t vis = 0;
    FieldInfoType info;
    uint8_t fullSize = 0;
    std::string name, fullName, aliasName, aliasFullName, picture;  // at most 255 characters
    std::vector<char> range;                                        // empty: no range block
  };
  const Descriptor& Desc(int16_t n) const { return fields_[n - 1]; }
  Descriptor& Desc(int16_t n) { return fields_[n - 1]; }
  // The low or high bound of field n into `buffer`.
  void ReadBound(int16_t n, void* buffer, bool high) const;
  // A record of the same names and field definitions, without image.
  void CopyDefinitionsTo(tRecord& target) const;

 private:
  std::string dataTitle_;
  std::string dataFileName_;
  std::vector<Descriptor> fields_;
  uint16_t recordLen_ = 0;
};

class tMemRecord : public tRecord {
  KALO_CLASS(tMemRecord, tRecord)
 public:
  using tRecord::tRecord;

  // (Re)sizes the owned image to the record's fields, keeping the bytes
  // that were there and zero-filling the new ones, and attaches it.
  void AllocateRecord();
  // Another pointer than the owned image frees the owned image first.
  void SetData(char* data) override;
  // A copy holding the same values in an image of its own; the source must
  // have an image attached.
  Owned<tIARecord> CopyIRec() override;

 private:
  std::vector<char> owned_;
};
