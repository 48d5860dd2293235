#include "app/cards/confirm_close.h"

#include "core/sys/message_box.h"
#include "platform/os/codepage.h"

TFHConfirmClose::TFHConfirmClose(tCommonViewEditForm* Form) : TCommonViewEditFormHandler(Form) {
  InstallEventHandler(Form, kEvFormClose,
                      TComEventHandler::Bind<&TFHConfirmClose::hnd_Close>(this));
}

void TFHConfirmClose::hnd_Close(TComEvent& Event) {
  const TDataSetState state = GetDataSet()->State();
  const bool typing = state == dsEdit || state == dsInsert || state == dsSetKey;
  if (Form->ModalResult() == mrCancel && typing &&
      MessageBox(os::AnsiToOem(_SConfirmCloseWithoutSaving), kMbKindConfirmation | kMbYesNo) !=
          kMbResultYes) {
    static_cast<TEvent_Form_Close*>(Event.Data)->Action = caNone;
    return;
  }
  PassEvent(Event);
}
