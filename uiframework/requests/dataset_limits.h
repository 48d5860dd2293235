// Limits whose value comes from another window: the value of a field in
// the current record of a master data source (tDataSetValueLimit), or the
// set of the master's records (tDataSetLimit). Both are fetched on call
// (lfOnCall) and tie the detail dataset that the request filters to the
// master through a master-detail link, so that the detail is re-read when
// the master moves.
//
// The master data source and the detail dataset are weak references
// (they clear when their object is freed); the limit owns its link and,
// for a set limit, its value object.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dblayer/requests/req_limit.h"
#include "descriptions/schema/schema_intf.h"
#include "uiframework/datasets/master_detail.h"

class TDataSource;
class TDataSet;
class TSubSchema;

inline constexpr char _SNoMasterField[] = "Поле \"%s\" отсутствует в ведущей таблице";
inline constexpr char _SNoWindow[] = "окно отсутствует";

// Sent to a data source: the name it is shown under in request texts
// (data: tEvent_DataSource_GetNameInRequests). When nobody handles it, the
// application is asked with kEvGetDataSourceNameInRequests.
inline constexpr std::string_view kEvDataSourceGetNameInRequests = "85RXUOCXY";
struct tEvent_DataSource_GetNameInRequests {
  std::string Name;
};
inline constexpr std::string_view kEvGetDataSourceNameInRequests = "G4W0ICTSO";
struct tEvent_GetDataSourceNameInRequests {
  TDataSource* DataSource = nullptr;
  std::string Name;
};
// Application: the record set of a dataset (data: tEvent_GetListValue);
// the answer is the caller's.
inline constexpr std::string_view kEvGetListValue = "D4XVI1FQU";
struct tEvent_GetListValue {
  TDataSet* DataSet = nullptr;
  TObject* Result = nullptr;
};

class tADataSetLimit : public tLimit, public IMasterFields {
  KALO_CLASS(tADataSetLimit, tLimit)
 public:
  ~tADataSetLimit() override;
  HRESULT QueryInterface(const TGUID& iid, void** out) override;

  // Nothing for nil or the present one; otherwise the reference changes and
  // the link is rebuilt when both ends are known.
  void SetMasterDataSource(TDataSource* source);
  void SetDetailDataSet(TDataSet* dataSet);
  TDataSource* MasterDataSource() const { return master_; }
  TDataSet* DetailDataSet() const { return detail_; }
  const std::string& MasterFieldName() const { return masterField_; }
  void SetMasterFieldName(const std::string& name) { masterField_ = name; }
  TMasterDetailLink* Link() const { return link_; }

  // The master field name alone.
  std::vector<std::string> GetMasterFields() override;

  // Sets lfError. A closed master with a known detail: the link is made and
  // the answer is false (the link refreshes the detail once the master
  // opens). A master field of the master's table: the base set-up, then the
  // link. Otherwise the record's root hears _SNoMasterField (when the
  // master has a table spec), the link goes and the answer is false.
  bool SetUp(tSetUpRec& rec) override;
  // ReCalc, then the value buffer.
  void* GetValueAddr() override;
  // With lfError clear (or after a set-up without record succeeds):
  // lfAbsent cleared exactly when the master's value was taken.
  void ReCalc() override;
  // 3, 8, 6, 7; with lfHigh 3, $18, $16, $17.
  void GetEditParam(std::string& codes) override;
  tLimit* CopyInstance() override;
  // The base properties with ParamName carrying the master field name.
  void GetLimitProperty(tLimProperty& property) override;
  void SetLimitProperty(const tLimProperty& property) override;

 protected:
  // The subclass sets master and detail once it can answer
  // GetDataLinkType.
  tADataSetLimit(uint16_t flags, const std::string& fieldName, bool isSet);
  virtual TDetailLinkMode GetDataLinkType() const = 0;
  // Takes the master's current value; false when there is none.
  virtual bool ConvertFieldToValue() = 0;
  // Frees a link whose ends are no longer the limit's and makes one when
  // none remains.
  void CreateDataLink();
  // The master's dataset when it has a table spec with the master field:
  // type and spec taken from that field and a fresh value buffer.
  virtual bool SetupField();
  TDataSet* MasterDataSet() const;
  // Appends " поля", #1 field #3, `from`, #2 `source` #3.
  void Describe(std::string& text, const char* from, const std::string& source);
  // A new limit of the same class, flags, master, detail and field.
  virtual tADataSetLimit* NewSame() const = 0;

 private:
  void FreeLink();
  // SetUp with or without a record (nobody is notified without one).
  bool SetUpWith(tSetUpRec* rec);
  bool MasterValid(ComPtr<IFieldSpec>* field) const;
  void hnd_DatasetFields(TComEvent& event);

  std::string masterField_;
  TDataSource* master_ = nullptr;
  TDataSet* detail_ = nullptr;
  TMasterDetailLink* link_ = nullptr;  // owned, self-clearing
  // The ends the link was made for.
  TDataSource* linkMaster_ = nullptr;
  TDataSet* linkDetail_ = nullptr;
};

class tDataSetValueLimit : public tADataSetLimit {
  KALO_CLASS(tDataSetValueLimit, tADataSetLimit)
 public:
  tDataSetValueLimit(uint16_t flags, const std::string& fieldName, TDataSource* master,
                     TDataSet* detail);
  // " поля", #1 field #3, "текущей записи из источника данных", #2 source
  // name #3.
  void GetStrRepresentation(std::string& text) override;

 protected:
  TDetailLinkMode GetDataLinkType() const override { return dlmByRecord; }
  // Fails without buffer, on an empty master that is not inserting, or
  // without the field; else the field's stored form (a text ends after
  // its last non-blank character, within the buffer).
  bool ConvertFieldToValue() override;
  tADataSetLimit* NewSame() const override;
};

class tDataSetLimit : public tADataSetLimit {
  KALO_CLASS(tDataSetLimit, tADataSetLimit)
 public:
  tDataSetLimit(uint16_t flags, const std::string& fieldName, TDataSource* master,
                TDataSet* detail);
  ~tDataSetLimit() override;
  // " поля", #1 field #3, "из окна", #2 source name or _SNoWindow #3.
  void GetStrRepresentation(std::string& text) override;
  // The master's record set (owned), nil when nobody answered.
  TObject* ValueObject() const { return valueObject_; }
  TSubSchema* MasterTable() const { return masterTable_; }
  const std::string& MasterFieldPart() const { return fieldPart_; }

 protected:
  TDetailLinkMode GetDataLinkType() const override { return dlmByDataSet; }
  // The previous record set goes; the new one is GetListValue's. Always true.
  bool ConvertFieldToValue() override;
  // The base check, then the master's table and the field part of the
  // master field name; a field of a joined table fails.
  bool SetupField() override;
  void FreeValue() override;
  tADataSetLimit* NewSame() const override;

 private:
  void DropValueObject();
  void hnd_ValueFree(TComEvent& event);

  TObject* valueObject_ = nullptr;
  TSubSchema* masterTable_ = nullptr;
  std::string fieldPart_;
};

// "" for nil; else the title of its dataset's table, replaced by a
// non-empty name that the source (or, for it, the application) gives.
std::string GetDataSourceNameInRequests(TDataSource* source);
// The record set of the dataset answered to kEvGetListValue (the caller's),
// nil when nobody answers.
TObject* GetListValue(TDataSet* dataSet);
