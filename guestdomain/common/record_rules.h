// Rules bound to a dataset that the guest domain shares with the other
// record-keeping programs: the code of the record a new record was
// duplicated from, the "dead" state of a person with a death date, and
// fields kept disabled in a dataset and in the datasets its row commands
// open. Each rule object serves one dataset or record controller and is
// freed with it; its creator neither keeps nor frees it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/bus/sbase_class.h"
#include "platform/rtl/variant.h"

class TDataSet;
class TDataSetRecordController;

// The dataset attribute holding the key of the record that the dataset's
// new record was duplicated from.
inline constexpr std::string_view kAttrSourceObjectCode = "D9EPAU42J";
// The person's state of stay that means "dead".
inline constexpr int32_t kPersonStateDead = 9;
inline constexpr char SPersonStateSetToDead[] = "Внимание! Состояние лица установлено в \"умер\".";

// Sets the source object code of DataSet; it is removed again at the first
// cancel of the new record or scroll to another record.
void AccObjectDoubling_SetSourceObjectCode(TDataSet* DataSet, const Variant& Code);
// True and the code when DataSet (nil allowed) carries a non-null code;
// false and an empty Code otherwise.
bool AccObjectDoubling_TryGetSourceObjectCode(TDataSet* DataSet, Variant& Code);
// Installs (true) or removes the application handler of record duplication
// that marks copies of the accounted objects ("OBJECT_PERSON", ...) with
// their source's "КодОбъекта".
void InstallAccObjectDoubleHandler(bool Install);

// Removes the source object code of its dataset and frees itself at the
// dataset's first after-cancel or after-scroll; freed with the dataset.
class TDSHSourceObjectCodeClear : public TSBaseClass {
  KALO_CLASS(TDSHSourceObjectCodeClear, TSBaseClass)
 public:
  explicit TDSHSourceObjectCodeClear(TDataSet* DataSet);

 protected:
  ~TDSHSourceObjectCodeClear() override;

 private:
  void hnd_Clear(TComEvent& event);
  TDataSet* dataSet_;
};

// Before each post of the controller's dataset: a person with a death date
// ("ДатаСмерт") whose state ("ТекущПреб.") is not dead yet gets the dead
// state and the warning SPersonStateSetToDead (OK only). Freed with the
// controller.
class TDSHPersonDeathState : public TSBaseClass {
  KALO_CLASS(TDSHPersonDeathState, TSBaseClass)
 public:
  explicit TDSHPersonDeathState(TDataSetRecordController* Controller);

 protected:
  ~TDSHPersonDeathState() override;

 private:
  void hnd_BeforePost(TComEvent& event);
  TDataSetRecordController* controller_;
};

// Keeps the named fields disabled in the dataset's controller: at once when
// the dataset is open and after every record preparation; a row command
// that opens another dataset of the same table (letter case aside) gets the
// same rule. Fields the dataset lacks are skipped. Freed with the dataset.
class TDSHDisableFields : public TSBaseClass {
  KALO_CLASS(TDSHDisableFields, TSBaseClass)
 public:
  TDSHDisableFields(TDataSet* DataSet, std::vector<std::string> FieldNames);

 protected:
  ~TDSHDisableFields() override;

 private:
  void Disable();
  void hnd_AfterOpen(TComEvent& event);
  void hnd_PrepareRecord(TComEvent& event);
  void hnd_RowCommandDataSetMade(TComEvent& event);
  TDataSet* dataSet_;
  TDataSetRecordController* controller_;
  std::vector<std::string> fieldNames_;
};

// A TDSHDisableFields for DataSet when it exists and FieldNames is not empty.
void DisableFields(TDataSet* DataSet, const std::vector<std::string>& FieldNames);
