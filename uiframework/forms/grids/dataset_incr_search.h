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
  // A field's typed text as the filter tests it: the mask (lower case,
  // "*" added), whether it is a plain prefix (no wildcard in the text),
  // and what is known of the field it was last tested on (looked at again
  // when the field object, its class or its size differ).
  struct TCondition {
    int FieldNo = 0;
    std::string Mask;
    bool Prefix = false;
    TField* Field = nullptr;
    TClass Class = nullptr;
    int Size = 0;
    bool Plain = false;  // a plain text field: its native bytes are its text
    size_t DataSize = 0;
  };
  static void Describe(TCondition& Condition, TField* Field);
  // The text of the condition's field in the record being tested: for a
  // plain text field its native bytes (the text ends at the first zero),
  // else its text. Valid until the next call.
  std::string_view FieldText(const TCondition& Condition, TField* Field);

  TDBGrid* grid_;
  // At field number - 1: the text typed.
  std::vector<std::string> texts_;
  // The fields with a text, in field order.
  std::vector<TCondition> conditions_;
  // The field's text and its padded value for the record being tested,
  // kept between records.
  std::string text_;
  std::string value_;
};
