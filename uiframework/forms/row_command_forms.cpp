#include "uiframework/forms/row_command_forms.h"

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "platform/os/codepage.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/number_text.h"
#include "uiframework/forms/form_utils.h"

TForm* CreateForm(TDataSet* DataSet, TDataSet* NewDataSet, TRowCommand Command) {
  TEvent_RowCommandForm data{NewDataSet, DataSet, nullptr, Command};
  SendEvent(GetAppEventList(), kEvCreateRowCommandForm, &data);
  Owned<TForm> form(data.Form);
  if (!form) return nullptr;
  SendEvent(GetAppEventList(), kEvPrepareRowCommandForm, &data);
  if (TrimmedText(form->Caption()).empty())
    form->SetCaption(GetCommonFormCaption(NewDataSet, Command));
  PrepareFormWindow(form.get());
  return form.release();
}

namespace {

void Perform(TDataSet* DataSet, TDataSet* NewDataSet, TRowCommand Command) {
  if (Command == ROW_DELETE) {
    const std::string question = GetDeletionQuestionText(NewDataSet);
    if (MessageBox(os::AnsiToOem(question), kMbKindWarning | kMbYesNo) != kMbResultYes)
      throw EAbort("");
    NewDataSet->Delete();
    return;
  }
  Owned<TForm> form(CreateForm(DataSet, NewDataSet, Command));
  if (!form) return;
  if (Command == ROW_INSERT) ValidatePresets(NewDataSet);
  form->ShowModal();
}

}  // namespace

void PerformRowCommand(TDataSet* DataSet, TRowCommand Command) {
  TDataSet* created = PrepareRowCommand(DataSet, Command, false);
  if (created == nullptr) return;
  Owned<TDataSet> own(created != DataSet ? created : nullptr);
  try {
    Perform(DataSet, created, Command);
  } catch (...) {
    if (created->Active()) created->Cancel();
    throw;
  }
}
