// Doubling of records: a new record made as a copy of the current one,
// without its key, its technical fields, the dates the user types and the
// fields that presets fix. The handler that carries the saved values stays
// on the new record's dataset until its next post or cancel, so that a
// one-to-one detail can copy its own record from the old master.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/bus/sbase_class.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/text_compare.h"

class TRecordDoublingHandler;

// A record is being doubled (application; data: TEvent_RecordDoubling;
// default: the source's values saved, a new record inserted into the
// target, the saved values copied into the fields still to be copied).
// Handlers exclude fields before passing the event on, or make the copy
// themselves and set Handled.
inline constexpr std::string_view kEvRecordDoubling = "G2LP038KB";
struct TEvent_RecordDoubling {
  TDataSet* Source = nullptr;
  TDataSet* Target = nullptr;
  TRecordDoublingHandler* Handler = nullptr;
};

// Schema names of the fields that record who and when made or changed a
// record; a copy never takes them over.
inline constexpr const char* kDoublingTechFields[] = {
    "ДатаИзмен.", "ВремяИзмен", "Ответств.", "ДатаПост.", "ВремяПост.", "КтоВвел", "КатгДоступ"};

class TRecordDoublingHandler : public TSBaseClass {
  KALO_CLASS(TRecordDoublingHandler, TSBaseClass)
 public:
  // Every field of DataSet is to be copied. The handler stays on DataSet
  // (TryGetDoublingHandler) until its next post or cancel, or its end.
  explicit TRecordDoublingHandler(TDataSet* DataSet);

  TDataSet* DataSet() const { return FDataSet; }
  // The value of every field of Source, by field index and by name.
  void SaveFieldValues(TDataSet* Source);
  // Each target field still to be copied gets the saved value of the same
  // index.
  void RestoreFieldValues();
  // The target fields of these names (without regard to case) are not
  // copied.
  void ExcludeFields(const std::vector<std::string>& FieldNames);
  void ExcludeField(int Index) { FCopyMask.at(static_cast<size_t>(Index)) = false; }
  bool IsCopied(int Index) const { return FCopyMask.at(static_cast<size_t>(Index)); }
  // The saved value of the source field of that name (without regard to
  // case); Empty when none was saved.
  Variant GetFieldValue(const std::string& FieldName) const;

 private:
  std::vector<bool> FCopyMask;  // by target field index
  std::vector<Variant> FValues;  // by source field index
  struct NameLess {
    bool operator()(const std::string& a, const std::string& b) const {
      return AnsiCompareText(a, b) < 0;
    }
  };
  std::map<std::string, size_t, NameLess> FIndexByName;
  TDataSet* FDataSet;
};

bool TryGetDoublingHandler(TDataSet* DataSet, TRecordDoublingHandler*& Handler);
// Contract: the dataset has a handler.
TRecordDoublingHandler* GetDoublingHandler(TDataSet* DataSet);

// Source's current record copied into a new record of Target (the same
// dataset for a row command): the target's controller enters doubling,
// a handler is made, the fields that must not be copied are excluded and
// kEvRecordDoubling does the copy.
void PrepareDoubleRecord(TDataSet* Source, TDataSet* Target);
// For a one-to-one detail whose master is being doubled: the detail's
// records of the old master are read through a second dataset of the same
// table with copies of the detail's requests, and its record, when there is
// one, is copied into a new record of DataSet.
void PrepareRecordDoubling(TRecordDoublingHandler* Handler, TDataSet* DataSet);
