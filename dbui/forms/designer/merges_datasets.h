// The datasets a report's merges tree shows: each with its display name
// and the tree node that shows it. A dataset leaves the list when it is
// destroyed; one whose selection is replaced is taken in again.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/bus/sbase_class.h"

class TMeridDB_Table;

// The list changed (on the list, no data); raised outside updates only.
inline constexpr std::string_view kEvDataSetsChanged = "PSRJCJ6W";
// A dataset's own display name in the tree.
inline constexpr std::string_view kAttrDataSetDisplayName = "BE0TY3ZZC";
inline constexpr char _SNoDataSetToAdd[] = "tDataSets.Add: Не задан набор данных.";

class tDataSetItem : public TSBaseClass {
  KALO_CLASS(tDataSetItem, TSBaseClass)
 public:
  explicit tDataSetItem(TMeridDB_Table* DataSet) : DataSet(DataSet) {}
  TMeridDB_Table* DataSet;
  // The tree node; nil until the tree shows the dataset.
  TObject* Node = nullptr;
};

class tDataSets : public TSBaseClass {
  KALO_CLASS(tDataSets, TSBaseClass)
 public:
  tDataSets() = default;
  ~tDataSets() override;

  // Nil raises a logged EError; an empty name leaves the dataset's own.
  void Add(TMeridDB_Table* DataSet, const std::string& DisplayName = std::string());
  void Delete(TMeridDB_Table* DataSet);
  void Clear();
  void BeginUpdate() { ++updateCount_; }
  // Never below 0; notifies.
  void EndUpdate();
  void Changed();

  int GetCount() const { return static_cast<int>(items_.size()); }
  TMeridDB_Table* GetDataSet(int Index) const { return items_.at(Index)->DataSet; }
  // At least one dataset and all of them open.
  bool GetActiveAll() const;
  // The name set on the dataset, else its table description's title, else
  // its table's title.
  std::string GetDisplayName(int Index) const;
  // An empty name changes nothing.
  void SetDisplayName(int Index, const std::string& Name);
  TObject* GetNode(int Index) const { return items_.at(Index)->Node; }
  // A tree node that shows a field, not a table, raises a logged EError.
  void SetNode(int Index, TObject* Node);
  TMeridDB_Table* FindByNode(TObject* Node) const;
  int IndexOf(TMeridDB_Table* DataSet) const;

 private:
  void hnd_TableSet(TComEvent& Event);
  void hnd_Destroying(TComEvent& Event);
  void Unhook(TMeridDB_Table* DataSet);

  std::vector<tDataSetItem*> items_;
  int updateCount_ = 0;
};
