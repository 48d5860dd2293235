// What makes a scan section count again: the master record of a dataset
// changing (the card's identity document, say) or one field of a dataset
// taking another value (the kind of the confirming document).
#pragma once

#include <string>

#include "core/bus/sbase_class.h"

class TDataSet;
class TField;
class TFHScanSection;
class Variant;
enum TChangeType : uint8_t;

class TScanSectionRefresher : public TSBaseClass {
  KALO_CLASS(TScanSectionRefresher, TSBaseClass)
 public:
  // Freed with Section.
  explicit TScanSectionRefresher(TFHScanSection* Section);

 protected:
  TFHScanSection* Section() const { return section_; }

 private:
  TFHScanSection* section_;
};

class TScanSectionRefresher_MasterDetail : public TScanSectionRefresher {
  KALO_CLASS(TScanSectionRefresher_MasterDetail, TScanSectionRefresher)
 public:
  // Counts again whenever DataSet's master controller reports a change.
  // DataSet must outlive Section.
  TScanSectionRefresher_MasterDetail(TFHScanSection* Section, TDataSet* DataSet);

 private:
  void hnd_MasterChanged(TComEvent& Event);
};

class TScanSectionRefresher_FieldChange : public TScanSectionRefresher {
  KALO_CLASS(TScanSectionRefresher_FieldChange, TScanSectionRefresher)
 public:
  // Counts again when FieldName of DataSet changes value.
  TScanSectionRefresher_FieldChange(TFHScanSection* Section, TDataSet* DataSet,
                                    const std::string& FieldName);

 private:
  void FieldChanged(TField* Field, const Variant& PrevValue, TChangeType ChangeType);
};
