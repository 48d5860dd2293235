// The marks of a data grid's rows kept as the rows' keys (as text, sorted,
// case-sensitive), so that they outlive re-queries and stand for records
// the grid does not show. Answers the grid's row-mark events; dies with the
// grid or with its dataset. The grid itself tells of changed marks.
#pragma once

#include <string>

#include "core/bus/sbase_class.h"

class TMDBGrid;
class TDataSet;
class TStringList;
class TStrings;

inline constexpr char _SSetRowMarksError[] = "Ошибка установки списка отмеченных записей.";

class TMultiselectRowsHandler : public TSBaseClass {
  KALO_CLASS(TMultiselectRowsHandler, TSBaseClass)
 public:
  // The grid must have a dataset (contract); KeyField is loaded into it.
  TMultiselectRowsHandler(TMDBGrid* Grid, const std::string& KeyField);
  ~TMultiselectRowsHandler() override;

  // The current row's key as text.
  std::string GetKeyValue() const;
  // Marks the current row, or unmarks it when marked.
  virtual void ChangeMultiSelectRow();
  // The marks become Rows.
  virtual void SetMultiSelect(TStrings* Rows);
  TStringList* Marked() const { return marked_; }
  TMDBGrid* Grid() const { return grid_; }
  const std::string& KeyField() const { return keyField_; }

 protected:
  // After the grid removed every mark.
  virtual void MarksCleared() {}

 private:
  void hnd_Toggle(TComEvent& event);
  void hnd_RemoveAll(TComEvent& event);
  void hnd_IsMarked(TComEvent& event);
  void hnd_Count(TComEvent& event);
  void hnd_Set(TComEvent& event);
  void hnd_Get(TComEvent& event);

  TMDBGrid* grid_;
  TDataSet* dataSet_;
  std::string keyField_;
  TStringList* marked_;  // owned
};
