#include "app/cards/reg_rf_presets.h"

#include <vector>

#include "app/cards/registry_presets.h"
#include "platform/classes/dataset.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/controls/mdb_edit.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/input/meaning_edit.h"

namespace {

// An object choice takes the focus in its first focusable edit.
void FocusInput(TWinControl* Input) {
  std::vector<TWinControl*> candidates = {Input};
  if (auto* choice = As<TDBObjectChoice>(Input)) {
    candidates = {static_cast<TWinControl*>(choice->MeaningEdit()),
                  static_cast<TWinControl*>(choice->ValueEdit()),
                  static_cast<TWinControl*>(choice->Description())};
  }
  for (TWinControl* c : candidates) {
    if (c != nullptr && c->CanFocus()) {
      c->SetFocus();
      return;
    }
  }
}

}  // namespace

TFHRFRegAddressPreset::TFHRFRegAddressPreset(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form) {
  TDataSet* data = GetDataSet();
  InstallEventHandler(data, kEvNewRecord,
                      TComEventHandler::Bind<&TFHRFRegAddressPreset::hnd_NewRecord>(this));
  if (data->State() == dsInsert) PresetRegistrationAddress(data);
}

void TFHRFRegAddressPreset::hnd_NewRecord(TComEvent& Event) {
  PassEvent(Event);
  PresetRegistrationAddress(GetDataSet());
}

TFHFocusFields::TFHFocusFields(tCommonViewEditForm* Form) : TCommonViewEditFormHandler(Form) {
  InstallEventHandler(Form, kEvFormShow, TComEventHandler::Bind<&TFHFocusFields::hnd_Show>(this));
}

void TFHFocusFields::hnd_Show(TComEvent& Event) {
  PassEvent(Event);
  int32_t address = 0;
  const int count = ActualHotelAddressCount(GetConnection(), address);
  if (count > 0) {
    FocusInput(FindEditFrameByFieldName(Form, count == 1 ? "Комната" : "АдрРегистр", GetDataSet())
                   ->GetControl());
  }
  FreeObject(this);
}
