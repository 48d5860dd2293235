// `tGRecord`: a record made of several component records, one per table of
// a merged selection. Its fields are those of the first component, then
// those of the second, and so on; its image is the components' images one
// after another. A map gives, for each compound field, the component (from
// 1) and the field number within it; every field operation is passed to
// that component.
//
// Components other than the first get distinct record names through their
// aliases ("GUESTS", "GUESTS:1", ...), so that a field can be named by
// component. The compound record owns its components. A component other
// than the first that is freed elsewhere leaves the compound record (its
// fields go, the later components move down).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dblayer/records/int_record.h"

class tGRecord;

class tGRecordEnumerator : public TObject {
  KALO_CLASS(tGRecordEnumerator, TObject)
 public:
  explicit tGRecordEnumerator(tGRecord* record) : record_(record) {}
  // Advances while there is a next component; false at the end.
  bool MoveNext();
  tIARecord* GetCurrent() const;

 private:
  tGRecord* record_;
  int index_ = -1;
};

class tGRecord : public tIARecord {
  KALO_CLASS(tGRecord, tIARecord)
 public:
  // `fieldCount` is a capacity hint for the map.
  explicit tGRecord(int16_t fieldCount);
  // Frees every component.
  ~tGRecord() override;

  // Appends a component with an alias (empty: its data file name, or
  // "<name>:<k>" when another component already has that record name).
  // From then on the compound record owns it. Raises the merge error for
  // nil or when the fields or components would not fit (16-bit field
  // numbers, at most 255 components), and the alias error when another
  // component already has the alias as record name; after an error the
  // compound record is as it was and the record stays the caller's.
  void AddItem(tIARecord* record, const std::string& alias);
  int GetItemCount() const { return static_cast<int>(items_.size()); }
  // Index from 0; nil outside.
  tIARecord* GetItem(int index) const;
  uint8_t GetNumObj() const { return static_cast<uint8_t>(items_.size()); }
  // Index from 1; nil for 0 or above the count.
  tIARecord* GetSubRec(uint8_t index) const;
  // Index from 1 of a component; 0 for nil or a record that is none.
  uint8_t GetSubRecIndex(const tIARecord* record) const;
  // The first component whose record name equals `name` exactly.
  tIARecord* GetItemByName(const std::string& name) const;
  Owned<tGRecordEnumerator> GetEnumerator() { return MakeOwned<tGRecordEnumerator>(this); }
  // The compound number of a component's field; -1 when none.
  int16_t FieldFromSubRecField(uint8_t component, int16_t field) const;
  // The field number within its component of compound field n.
  int16_t FieldInSubRec(int16_t n) const { return Entry(n).field; }
  // The compound number of the reference field that links the component of
  // field n: the first component's reference field with the same effective
  // name as the owning component's; -1 when none.
  int16_t GetMixerField(int16_t n) const;
  // Reorders the components after their data file names. True when every
  // name was found; otherwise the old order stays.
  bool ResrtuctRec(const std::vector<std::string>& names);

  void hnd_Item_SetAlias(TComEvent& event);
  void hnd_Item_Terminate(TComEvent& event);

  Owned<tIARecord> CopyIRec() override;
  std::string DataFName() const override;
  bool DataIsSet() const override;
  std::string DataName() const override;
  int16_t FieldFromOwnRec(uint8_t component, const std::string& name) const override;
  int16_t FieldNum() const override { return static_cast<int16_t>(map_.size()); }
  uint8_t GetDataNumber() const override;
  uint8_t GetKeyNumber() const override;
  uint8_t GetMainNumber() const override;
  tIARecord* GetOwnRec() override;
  uint8_t GetRefNumber() const override;
  uint8_t GetUniqueNumber() const override;
  std::string IntFieldAliasName(int16_t n) const override;
  uint16_t IntFieldLen(int16_t n) const override;
  std::string IntFieldSelfName(int16_t n) const override;
  uint16_t IntFieldSize(int16_t n) const override;
  int32_t IntFieldSpecific(int16_t n) const override;
  uint8_t IntFieldType(int16_t n) const override;
  uint8_t IntFieldVis(int16_t n) const override;
  std::string IntFullFieldAliasName(int16_t n) const override;
  std::string IntFullFieldSelfName(int16_t n) const override;
  uint16_t IntFullSize(int16_t n) const override;
  char* IntGetFieldAddr(int16_t n) const override;
  uint8_t IntGetFieldDecimals(int16_t n) const override;
  int16_t IntGetFieldOwnRecNum(int16_t n) const override;
  std::string IntGetFieldPicture(int16_t n) const override;
  tIARecord* IntGetOwnRecFromNum(int16_t n) const override;
  bool IsCompaund() const override { return items_.size() > 1; }
  void GetData(char* buffer) const override;
  void IntFieldInfo(int16_t n, FieldInfoType& info) const override;
  void IntGetField(int16_t n, void* buffer) const override;
  void IntGetFieldHigh(int16_t n, void* buffer) const override;
  void IntGetFieldLow(int16_t n, void* buffer) const override;
  void IntSetField(int16_t n, const void* buffer) override;
  void IntSetFullSize(int16_t n, uint8_t size) override;
  void IntSetSpecific(int16_t n, int32_t bits) override;
  void IntSetVis(int16_t n, uint8_t flags) override;
  void SetData(char* data) override;
  void SetFormat(bool flag) override;
  void SetToData(const char* buffer) override;

 private:
  struct MapEntry {
    uint8_t component;  // from 1
    int16_t field;
  };
  const MapEntry& Entry(int16_t n) const { return map_[n - 1]; }
  tIARecord* Owner(int16_t n) const { return items_[Entry(n).component - 1]; }
  // Writes the map after the present order of the components.
  void RebuildMap();
  TComEventHandler AliasHandler() {
    return TComEventHandler::Bind<&tGRecord::hnd_Item_SetAlias>(this);
  }
  TComEventHandler TerminateHandler() {
    return TComEventHandler::Bind<&tGRecord::hnd_Item_Terminate>(this);
  }

  std::vector<tIARecord*> items_;
  std::vector<MapEntry> map_;
};
