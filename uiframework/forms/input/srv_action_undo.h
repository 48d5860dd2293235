// The text view's undo command. Undoing every change of the text also
// ends the edit that typing began, so that a record whose text was typed
// and then undone is left as it was, not posted unchanged or asked about.
#pragma once

#include "uiframework/forms/controls/sactions.h"

class TMemo;

// Stored by class name in the text actions' module.
class TSrvActionUndo : public TSAction {
  KALO_CLASS(TSrvActionUndo, TSAction)
 public:
  TSrvActionUndo() : TSrvActionUndo(nullptr) {}
  explicit TSrvActionUndo(TComponent* AOwner) : TSAction(AOwner) {}

  // Undoes Editor's last change. When nothing is left to undo and Editor is
  // a data-aware memo whose dataset holds no changed field, the dataset
  // cancels its edit.
  void UndoIn(TMemo* Editor);
};
