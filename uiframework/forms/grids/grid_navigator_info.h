// The status line of a grid: "Запись <number> из <count>" for the grid's
// dataset, "*" in place of the number while a record is inserted, "+"
// after a count that is still being calculated, and the number of marked
// rows after it. It follows the dataset's moves through its master
// controller and the grid's row marks, and follows the grid's data source
// from dataset to dataset.
#pragma once

#include <string>

#include "core/bus/sbase_class.h"
#include "platform/classes/dataset.h"

class TMDBGrid;
class TSafeRef;
class TStatusBar;

class TDBGridNavigatorInfo : public TSBaseClass {
  KALO_CLASS(TDBGridNavigatorInfo, TSBaseClass)
 public:
  // Dies with the grid or the status bar; the caller does not own it.
  // Contract: the grid has a data source.
  TDBGridNavigatorInfo(TMDBGrid* Grid, TStatusBar* StatusBar);

  // Follows the dataset's moves (Install) or stops following them. A
  // dataset that gets its master controller here and is open is shown at
  // once.
  void SetupDataSetHandlers(TDataSet* DataSet, bool Install);
  // The line for the dataset as it stands; empty without one.
  std::string GetNavigatorInfo();
  // Puts the line into the status bar.
  void UpdateNavigatorInfo();

 protected:
  ~TDBGridNavigatorInfo() override;

 private:
  // The dataset moved or the grid's marks changed.
  void hnd_Update(TComEvent& event);
  void DataSetAppears(TDataSet* DataSet, bool Appears);
  TDataSet* DataSet() const;

  TMDBGrid* grid_;
  TStatusBar* statusBar_;
  TSafeRef* dataSet_;  // owned; the dataset followed
};
