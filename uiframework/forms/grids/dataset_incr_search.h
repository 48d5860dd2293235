// The filter row of a grid over a memory dataset: such a dataset has no
// request to narrow, so the texts typed per field filter its records through
// the dataset's own record filter. Every text is a prefix mask (a "*" is
// added at its end), matched without regard to case against the field's
// value padded with blanks to the field's size; all fields' texts must hold.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/bus/sbase_class.h"
#include "platform/classes/dataset.h"

class TDBGrid;

// Case-insensitive wildcard match (1251 letters): "?" is one character,
// "*" any run of characters, also none. One back-tracking point: a mismatch
// after a "*" goes on one character further in the text from where the "*"
// last took up.
bool Compare_by_Mask(std::string_view Text, std::string_view Mask);

class TDatasetIncrSearch : public TSBaseClass {
  KALO_CLASS(TDatasetIncrSearch, TSBaseClass)
 public:
  // Listens to the grid's filter row and dies with the grid; the caller
  // does not own it.
  explicit TDatasetIncrSearch(TDBGrid* Grid);

  // The record filter it puts on the grid's dataset.
  void FilterRecord(TDataSet* DataSet, bool& Accept);
  // The text of field number FieldNo (from 1); empty when none.
  std::string Text(int FieldNo) const;

 private:
  void hnd_TextChanged(TComEvent& event);
  void hnd_FullIncrement(TComEvent& event);
  void hnd_RemoveFilter(TComEvent& event);
  void hnd_GridGoing(TComEvent& event);
  TFilterRecordEvent Filter();
  TDataSet* DataSet() const;
  void RemoveDataSetFilter();

  TDBGrid* grid_;
  // At field number - 1: the text typed, and the mask matched (lower case,
  // "*" added; empty for no condition).
  std::vector<std::string> texts_;
  std::vector<std::string> masks_;
  // The padded value of the record being tested, kept between records.
  std::string value_;
};
