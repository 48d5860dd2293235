// What the user typed into a grid's filter row becomes the initial value of
// a new record's fields: a list narrowed to the guests named "Иванов" makes
// its new guest an "Иванов". Each text is converted by its field's type; a
// text that does not convert (letters in a date column) gives no preset.
#pragma once

#include "core/bus/sbase_class.h"

class TMDBGrid;
class TDataSet;

class TIncrementSearchPresets : public TSBaseClass {
  KALO_CLASS(TIncrementSearchPresets, TSBaseClass)
 public:
  // Answers the presets of the grid's dataset and dies with that dataset;
  // nobody frees it. Contract: the grid has a dataset.
  explicit TIncrementSearchPresets(TMDBGrid* Grid);

 private:
  void hnd_CollectPresets(TComEvent& event);

  TMDBGrid* FGrid;
  TDataSet* FDataSet;
};
