// Several related records chosen at once for one owner: a link table holds
// one record per chosen record (its field FieldName refers to the chosen
// table), and the owner's link records are those whose fixed fields hold
// the fixed values. The adapter reads which records are linked before the
// choice and brings the link table in line with the marks after it, in one
// transaction.
#pragma once

#include <map>
#include <string>

#include "core/bus/sbase_class.h"
#include "platform/rtl/variant.h"

class TDataSet;
class TStringList;
class TStrings;

// Link-table field name -> the value that identifies the owner's links.
using TFixedFields = std::map<std::string, Variant>;

class TMultiChoiceAdapter : public TSBaseClass {
  KALO_CLASS(TMultiChoiceAdapter, TSBaseClass)
 public:
  // DataSet: the link table's dataset (the caller's); TargetTable and
  // TargetField: the chosen table and its primary key.
  TMultiChoiceAdapter(TDataSet* DataSet, const std::string& TargetTable,
                      const std::string& TargetField, const TFixedFields& FixedFields,
                      const std::string& FieldName);
  ~TMultiChoiceAdapter() override;

  // The keys (as text) of the records linked before the choice, built on
  // first use from the owner's link records, each once, in their order.
  TStringList* InitiallyMarked();
  // Deletes the owner's links to keys no longer in Chosen and adds links to
  // the new ones, all in one transaction (rolled back and passed on when
  // anything fails); true when anything changed.
  bool ApplyChoiceResults(TStrings* Chosen);

  const std::string& FieldName() const { return fieldName_; }
  const std::string& TargetTable() const { return targetTable_; }
  const std::string& TargetField() const { return targetField_; }

 private:
  // The owner's link records as request limits, and the same limited to
  // the links to Keys.
  std::string FixedLimits() const;
  std::string KeyLimits(const std::vector<std::string>& Keys) const;

  TStringList* initiallyMarked_ = nullptr;  // owned
  TDataSet* dataSet_;
  TFixedFields fixedFields_;
  std::string fieldName_, targetTable_, targetField_;
};

// Nil unless FieldName is a reference of the dataset's table to another
// table (a primary key or a plain field gets none). The caller owns it.
TMultiChoiceAdapter* GetMultiChoiceAdapter(TDataSet* DataSet, const std::string& FieldName,
                                           const TFixedFields& FixedFields);
