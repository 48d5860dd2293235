// How a linked record's dataset changes with the card's: jointly in a tab,
// preset from the card's record in a window. Kept apart from the section's
// other code because the joint-change header and the row commands' header
// both declare the row-command preparation event.
#include "core/bus/bus.h"
#include "uiframework/datasets/joint_change.h"
#include "uiframework/datasets/master_detail.h"
#include "uiframework/forms/sections/request_sections.h"
#include "uiframework/input/request_presets.h"

namespace {

constexpr TMasterDetailChangeModeSet kInTabChangeMode =
    mdcmPresetOnPost | mdcmJointChange | mdcmIgnoreEmpty;
constexpr TMasterDetailChangeModeSet kInWindowChangeMode = mdcmPresetOnInsert;

}  // namespace

TDataSet* TSection_LinkedRecord::OpenDataSet(TDataSet* DataSet, bool Open) {
  TDataSet* result = TSection_RequestLimited::OpenDataSet(DataSet, Open);
  new TDataSetRequestPresets(result);
  auto* handler = new TMasterDetailDataChangeHandler(result, true);
  handler->SetChangeMode(DeferredBuild() ? kInTabChangeMode : kInWindowChangeMode);
  return result;
}

void TSection_LinkedRecord::SetShowInTab(bool Value) {
  TSection_RequestLimited::SetShowInTab(Value);
  if (DataSet() == nullptr) return;
  if (TMasterDetailDataChangeHandler* handler = GetMasterDetailDataChangeHandler(DataSet()))
    handler->SetChangeMode(ShowInTab() ? kInTabChangeMode : kInWindowChangeMode);
}

void TSection_LinkedRecord::BeforeCloseSheet(bool ToWindow) {
  TMasterDetailDataChangeHandler* handler =
      ToWindow && DataSet() != nullptr ? GetMasterDetailDataChangeHandler(DataSet()) : nullptr;
  if (handler == nullptr) return;
  const TMasterDetailChangeModeSet saved = handler->ChangeMode();
  handler->SetChangeMode(0);
  struct Restore {
    TMasterDetailDataChangeHandler* handler;
    TMasterDetailChangeModeSet mode;
    ~Restore() { handler->SetChangeMode(mode); }
  } restore{handler, saved};
  PrepostMasters(DataSet());
}
