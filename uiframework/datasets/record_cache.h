// TRecordCache: a snapshot of one record's values, to tell whether the
// current record of a dataset changed since.
#pragma once

#include <map>
#include <string>

#include "core/bus/sbase_class.h"
#include "platform/classes/dataset.h"

class TRecordCache : public TSBaseClass {
  KALO_CLASS(TRecordCache, TSBaseClass)
 public:
  // The key of the record identifier.
  static constexpr char name_RecId[] = "5VLFYJP71";

  // Every field's value under its name (other entries stay), then the
  // record identifier when the dataset gives one.
  void SaveRecord(TDataSet* DataSet);
  // True when empty; when the dataset gives a record identifier, true when
  // none or another is kept; then true at the first field whose name has no
  // entry or whose value differs (DB comparison).
  bool IsRecordChanged(TDataSet* DataSet) const;
  void Clear() { values_.clear(); }

 private:
  std::map<std::string, Variant> values_;
};
