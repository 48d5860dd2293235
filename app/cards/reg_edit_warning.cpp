#include "app/cards/reg_edit_warning.h"

#include "descriptions/components/component_utils.h"
#include "platform/widgets/controls.h"
#include "uiframework/input/record_control.h"

TFHRegEditWarning::TFHRegEditWarning(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form),
      panel_(FindComponentOfClass<TControl>(Form, kRegEditWarningPanel)) {
  InstallEventHandler(GetRecordController(), kEvPrepareRecord,
                      TComEventHandler::Bind<&TFHRegEditWarning::hnd_PrepareRecord>(this));
}

void TFHRegEditWarning::UpdateWarning() {
  TDataSet* ds = GetDataSet();
  if (!ds->Active() || ds->IsEmpty()) return;
  const std::string text = GetWarningText();
  panel_->SetCaption(text.empty() ? _SRegEditableUntilSent : text);
}

std::string TFHRegEditWarning::GetWarningText() {
  if (IsLockedByUser()) return _SRegLockedByUser;
  if (IsPassedToMinistry()) return _SRegPassedToMinistry;
  return {};
}

void TFHRegEditWarning::hnd_PrepareRecord(TComEvent& Event) {
  PassEvent(Event);
  UpdateWarning();
}
