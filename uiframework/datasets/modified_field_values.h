// The changes of a record remembered and put back: the fields whose value
// differs from the old one, with both values.
#pragma once

#include <string>
#include <vector>

#include "core/bus/sbase_class.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/variant.h"

struct TSavedFieldValues {
  std::string FieldName;
  Variant OldValue;
  Variant NewValue;
};

class TModifiedFieldValueStorage : public TSBaseClass {
  KALO_CLASS(TModifiedFieldValueStorage, TSBaseClass)
 public:
  // Replaces the list with every field of DataSet (not nil), in field
  // order, whose value differs from its old value (DB comparison). On an
  // error the list is left empty.
  void SaveModifiedFieldValues(TDataSet* DataSet);
  // Each saved field that still holds its saved old value takes the saved
  // new value; a field changed since the save is left alone.
  void RestoreModifiedFieldValues(TDataSet* DataSet);
  const std::vector<TSavedFieldValues>& Saved() const { return saved_; }

 private:
  std::vector<TSavedFieldValues> saved_;
};
