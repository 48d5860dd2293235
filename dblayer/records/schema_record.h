// `tSRecord`: the record laid out by one table description. Each field takes
// its place in the record image after the one before it (virtual fields take
// none); its type, flags, stored length, display byte, field information and
// text width come from the table field and its schema field once, when the
// record is made. The description is not owned and must outlive the record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dblayer/records/int_record.h"

class TSubSchema;
class tpSubSchemaField;
class tpSchemaField;

// The n-th field (1-based) of a table description and its schema field; nil
// when there is none.
tpSubSchemaField* SubSchemaFieldAt(const TSubSchema* table, int n);
tpSchemaField* SchemaFieldAt(const TSubSchema* table, int n);

class tSRecord : public tIARecord {
  KALO_CLASS(tSRecord, tIARecord)
 public:
  // A nil description raises a logged EError; a code field whose text is
  // wider than 255 characters too (CodeTextWidth).
  explicit tSRecord(TSubSchema* table);

  TSubSchema* SubSchema() const { return table_; }
  // The n-th table field and its schema field (1-based); nil when none.
  tpSubSchemaField* GetPSubF(int16_t n) const;
  tpSchemaField* GetPSF(int16_t n) const;

  Owned<tIARecord> CopyIRec() override;
  std::string DataFName() const override;
  std::string DataName() const override;
  int16_t FieldNum() const override { return static_cast<int16_t>(items_.size()); }
  uint8_t GetDataNumber() const override;
  uint8_t GetKeyNumber() const override;
  uint8_t GetMainNumber() const override;
  uint8_t GetRefNumber() const override;
  uint8_t GetUniqueNumber() const override;
  std::string IntFieldAliasName(int16_t n) const override;
  uint16_t IntFieldLen(int16_t n) const override;
  std::string IntFieldSelfName(int16_t n) const override;
  uint16_t IntFieldSize(int16_t n) const override;
  int32_t IntFieldSpecific(int16_t n) const override { return Item(n).flags; }
  uint8_t IntFieldType(int16_t n) const override { return Item(n).type; }
  uint8_t IntFieldVis(int16_t n) const override { return Item(n).vis; }
  std::string IntFullFieldAliasName(int16_t n) const override;
  std::string IntFullFieldSelfName(int16_t n) const override;
  uint16_t IntFullSize(int16_t n) const override { return Item(n).fullSize; }
  char* IntGetFieldAddr(int16_t n) const override;
  uint8_t IntGetFieldDecimals(int16_t n) const override;
  std::string IntGetFieldPicture(int16_t n) const override;
  void GetData(char* buffer) const override;
  void SetToData(const char* buffer) override;
  void IntFieldInfo(int16_t n, FieldInfoType& info) const override { info = Item(n).info; }
  // ASCII, Memo and Binary: the last byte copied or written is 0. Setting a
  // text stops after its first zero byte when one lies inside the field.
  void IntGetField(int16_t n, void* buffer) const override;
  void IntSetField(int16_t n, const void* buffer) override;
  // The schema field's bounds, for range, real and memo fields only.
  void IntGetFieldHigh(int16_t n, void* buffer) const override;
  void IntGetFieldLow(int16_t n, void* buffer) const override;
  void IntSetFullSize(int16_t n, uint8_t size) override { ItemRef(n).fullSize = size; }
  void IntSetSpecific(int16_t n, int32_t bits) override { ItemRef(n).flags = bits; }
  void IntSetVis(int16_t n, uint8_t flags) override { ItemRef(n).vis = flags; }

 private:
  struct FieldItem {
    uint8_t type = 0;
    int32_t flags = 0;
    uint16_t offset = 0;
    uint16_t length = 0;
    uint8_t vis = 0;
    FieldInfoType info;
    // Binary fields reach 2 x 255 - 2; the other widths fit a byte.
    uint16_t fullSize = 0;
  };
  const FieldItem& Item(int16_t n) const { return items_[static_cast<size_t>(n - 1)]; }
  FieldItem& ItemRef(int16_t n) { return items_[static_cast<size_t>(n - 1)]; }
  void Bounds(int16_t n, void* buffer, bool high) const;

  TSubSchema* table_;
  std::vector<FieldItem> items_;
};
