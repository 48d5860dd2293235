// Presets of a dataset's new records taken from its requests: a list that
// shows only the rooms of one floor makes its new records on that floor.
#pragma once

#include <string>

#include "core/bus/sbase_class.h"
#include "platform/classes/dataset.h"

class TDataSetRequestPresets : public TSBaseClass {
  KALO_CLASS(TDataSetRequestPresets, TSBaseClass)
 public:
  // Gives the dataset a record controller when it has none and stays on
  // the dataset (GetDataSetRequestPresets) until either is freed.
  explicit TDataSetRequestPresets(TDataSet* DataSet);

  TDataSet* DataSet() const { return FDataSet; }

 private:
  // Every value that a request which is not temporary fixes by equality
  // becomes a constrained preset, unless the field is the table's primary
  // key.
  void hnd_CollectPresets(TComEvent& event);

  TDataSet* FDataSet;
};

// The presets attached to the dataset, or nil.
TDataSetRequestPresets* GetDataSetRequestPresets(TDataSet* DataSet);
// False only when the dataset's table description has the field and it is
// the primary key.
bool IsPresetNeeded(TDataSet* DataSet, const std::string& FieldName);
