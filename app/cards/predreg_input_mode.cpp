/*
 * Shows either the hand-input page or the import pages of the card, depending on the input mode of
 * the current record. Showing the form and preparing a record both lead to the same switching
 * routine, which reads the mode afresh each time.
 */
#include "app/cards/predreg_input_mode.h"

#include "app/cards/predreg_validators.h"
#include "core/bus/bus.h"
#include "descriptions/components/component_utils.h"
#include "guestdomain/forms/document_card_handlers.h"
#include "platform/classes/dataset.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/forms.h"
#include "uiframework/input/record_control.h"

TFHKaloPredRegInputMode::TFHKaloPredRegInputMode(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form), resizer_(new TFHResizerByContent(Form)) {
  using S = TFHKaloPredRegInputMode;
  InstallEventHandler(Form, kEvFormShow, TComEventHandler::Bind<&S::hnd_Show>(this));
  // The form is shown once while its record may change, so the record controller's event is needed
  // as well.
  InstallEventHandler(GetRecordController(), kEvPrepareRecord,
                      TComEventHandler::Bind<&S::hnd_PrepareRecord>(this));
}

void TFHKaloPredRegInputMode::SwitchPages() {
  // Without an open dataset there is no mode to read, and the pages stay as they are.
  if (!GetDataSet()->Active()) return;
  const bool manual = IsManualPreRegistration(GetDataSet());
  for (auto [name, shown] : {std::pair{"ControlLoader_PredReg_Manual", manual},
                             {"ControlLoader_PredReg_Auto", !manual},
                             {"ControlLoader_PredReg_AutoPage2", !manual}}) {
    if (auto* page = As<TControl>(TryFindComponentByName(Form, name, true))) {
      page->SetVisible(shown);
    }
  }
  // Resizing comes last because the size of the content depends on which pages are visible.
  resizer_->ResizeFormByContent(false);
}

void TFHKaloPredRegInputMode::hnd_Show(TComEvent& Event) {
  PassEvent(Event);
  SwitchPages();
}

void TFHKaloPredRegInputMode::hnd_PrepareRecord(TComEvent& Event) {
  PassEvent(Event);
  SwitchPages();
}
