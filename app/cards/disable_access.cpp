#include "app/cards/disable_access.h"

#include "app/workspace/workspace_slots.h"
#include "platform/classes/dataset.h"
#include "uiframework/input/record_control.h"

namespace {

bool Carries(TDataSet* DataSet, const char* Attr) {
  const Variant value = GetDataSetAttrEx(DataSet, Attr);
  return !value.IsNull();
}

// The wiring's access checkers ("JB3TTUVCQ"): this checker for every
// dataset.
void AddChecker(TComEvent& Event) {
  static_cast<TEvent_CollectRowCommandCheckers*>(Event.Data)
      ->Checkers.emplace_back(new TRCACDisableAccess);
}

const bool kRegistered = (RegisterEventSlot("TRCACDisableAccess", &AddChecker), true);

}  // namespace

void TRCACDisableAccess::DisableAdding(TDataSet* DataSet) { DataSet->AddAttr(kAddingRefusedAttr); }

void TRCACDisableAccess::DisableModifying(TDataSet* DataSet) {
  DataSet->AddAttr(kModifyingRefusedAttr);
}

bool TRCACDisableAccess::CheckAccess(TDataSet* DataSet, TRowCommand Command, bool) {
  switch (Command) {
    case ROW_DOUBLE:
    case ROW_INSERT:
      return !Carries(DataSet, kAddingRefusedAttr);
    case ROW_MODIFY:
      return !Carries(DataSet, kModifyingRefusedAttr);
    default:
      return true;
  }
}
