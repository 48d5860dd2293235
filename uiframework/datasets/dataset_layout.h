// The joins, sorts and options of a dataset kept apart from it, so that a
// table browser or a report designer can store them with its own layout and
// put them back on a dataset later. Stored as a component whose join and
// sort descriptions are the children "Joins" and "Sorts"; options are lines,
// a bare name or name=value, stored as comma text.
#pragma once

#include <string>

#include "descriptions/components/factory.h"
#include "descriptions/components/fields_layout.h"
#include "platform/classes/dataset.h"
#include "platform/classes/lists.h"
#include "uiframework/datasets/object_xml.h"

// The dataset is to use the first-rows hint of its DBMS.
inline constexpr char kOptionFirstRowsHint[] = "dbms.oracle.hints.enable_first_rows";

class TDataSetLayout : public factory::tSComponent {
  KALO_CLASS(TDataSetLayout, factory::tSComponent)
 public:
  explicit TDataSetLayout(TComponent* Owner = nullptr);
  // Copies of the dataset's join and sort descriptions and its first-rows
  // hint.
  TDataSetLayout(TComponent* Owner, TDataSet* DataSet);
  ~TDataSetLayout() override;

  // Hands the join and sort descriptions to the dataset (nil ones too) and
  // gives them up, sets the hint when the option is there, and rebuilds an
  // open dataset. Nothing for nil.
  void Apply(TDataSet* DataSet);
  // True when the dataset has no join or sort description and no first-rows
  // hint (also for a dataset without the interfaces).
  static bool IsEmpty(TDataSet* DataSet);

  TJoinInfo* JoinInfo() const { return joinInfo_; }
  TSortInfo* SortInfo() const { return sortInfo_; }
  // Free the held description and take the new one.
  void SetJoinInfo(TJoinInfo* Info);
  void SetSortInfo(TSortInfo* Info);

  // A line named Name (name=value) or equal to Name.
  bool IsOptionExist(const std::string& Name) const;
  // Value: the value part of the line named Name, empty for a bare name.
  bool IsOptionExist(const std::string& Name, std::string& Value) const;
  // Name alone for an empty Value, else name=value; an existing option is
  // replaced in place, a new one appended.
  void AddOption(const std::string& Name, const std::string& Value = std::string());
  std::string Options() const;
  void SetOptions(const std::string& Text);

  void Loaded() override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

 private:
  int OptionIndex(const std::string& Name) const;
  // Lets go of the description: the layout no longer owns it as a component.
  TComponent* Release(TComponent* Info);

  TSortInfo* sortInfo_ = nullptr;
  TJoinInfo* joinInfo_ = nullptr;
  TStringList* options_;
};

// The classes a stored layout may hold.
const TObjectXMLClasses& DataSetLayoutClasses();
