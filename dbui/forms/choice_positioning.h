// The choice window of an object-choice control over an engine table opens
// on the record the control already holds: a single choice gets a handler
// that, whenever the window's dataset has been opened, positions it on the
// record whose main key is the control's value. A multiple choice is left
// as it opens.
#pragma once

#include "core/bus/sbase_class.h"

class TDBObjectChoice;
class TMeridDB_Table;

class TDataSetPositionAfterOpenHandler : public TSBaseClass {
  KALO_CLASS(TDataSetPositionAfterOpenHandler, TSBaseClass)
 public:
  // Follows the dataset's openings; frees itself when the dataset is freed.
  TDataSetPositionAfterOpenHandler(TDBObjectChoice* Choice, TMeridDB_Table* DataSet);

 private:
  void hnd_AfterOpen(TComEvent& Event);

  TDBObjectChoice* choice_;
  TMeridDB_Table* dataSet_;
};

// Installs (true) or removes the handler of "BTPYXVESC" that attaches it.
void InstallChoicePositioning(bool Install);
