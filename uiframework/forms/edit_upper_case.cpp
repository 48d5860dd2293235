#include "uiframework/forms/edit_upper_case.h"

#include "core/bus/bus.h"
#include "core/bus/event.h"
#include "platform/os/codepage.h"
#include "platform/widgets/stdctrls.h"

TEditUpperCaseHandler::TEditUpperCaseHandler(TEdit* Edit) : edit_(Edit) {
  InstallEventHandler(edit_, kEvControlChange,
                      TComEventHandler::Bind<&TEditUpperCaseHandler::hnd_Change>(this));
  InstallEventHandler(edit_, kEvBeforeFree,
                      TComEventHandler::Bind<&TEditUpperCaseHandler::hnd_EditFree>(this));
}

TEditUpperCaseHandler::~TEditUpperCaseHandler() {
  RemoveEventHandler(edit_, kEvControlChange,
                     TComEventHandler::Bind<&TEditUpperCaseHandler::hnd_Change>(this));
  RemoveEventHandler(edit_, kEvBeforeFree,
                     TComEventHandler::Bind<&TEditUpperCaseHandler::hnd_EditFree>(this));
}

void TEditUpperCaseHandler::hnd_Change(TComEvent&) {
  const std::string text = edit_->Text();
  const std::string upper = os::UpperCase1251(text);
  if (upper == text) return;
  const int32_t caret = edit_->SelStart();
  edit_->SetText(upper);  // the change this raises finds nothing to do
  edit_->SetSelStart(caret);
}

void TEditUpperCaseHandler::hnd_EditFree(TComEvent&) { FreeObject(this); }
