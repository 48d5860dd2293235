/*
 * Wraps bus events whose handlers may supply or change a result. The dialog slot asks for a dialog
 * once, keeps it between executions and watches for its release; the SQL functions send a record
 * to the application's handlers and return what they leave in it.
 */
#include "platform/widgets/pack_hooks.h"

#include "platform/widgets/dialogs.h"

TRichDialogSlot::~TRichDialogSlot() { Forget(); }

// The dialog may outlive the slot, so the handler bound to the slot is taken off it.
void TRichDialogSlot::Forget() {
  if (dialog_ == nullptr) return;
  RemoveEventHandler(dialog_, kEvBeforeFree,
                     TComEventHandler::Bind<&TRichDialogSlot::hnd_DialogFree>(this));
  dialog_ = nullptr;
}

// Installed on the current dialog only.
void TRichDialogSlot::hnd_DialogFree(TComEvent&) { dialog_ = nullptr; }

TFindDialog* TRichDialogSlot::Execute(TControl* Editor, const std::string& Selection,
                                      TNotifyEvent OnFind, TNotifyEvent OnReplace,
                                      TNotifyEvent OnClose) {
  if (dialog_ == nullptr) {
    TEvent_RichDialogRequest data{Editor, nullptr};
    // DefaultDialog fills the request only when no handler has done so.
    SendEventEx(Editor, kind_ == dkFind ? kEvRichFindDialog : kEvRichReplaceDialog, &data,
                TComEventHandler::Bind<&TRichDialogSlot::DefaultDialog>(this));
    if (data.Dialog == nullptr) return nullptr;
    dialog_ = data.Dialog;
    InstallEventHandler(dialog_, kEvBeforeFree,
                        TComEventHandler::Bind<&TRichDialogSlot::hnd_DialogFree>(this));
  }
  // Set at each execution, because a kept dialog still holds the handlers and text of the previous
  // one.
  dialog_->SetOnFind(OnFind);
  if (auto* replace = As<TReplaceDialog>(dialog_)) replace->SetOnReplace(OnReplace);
  dialog_->SetOnClose(OnClose);
  dialog_->SetFindText(Selection);
  dialog_->Execute();
  return dialog_;
}

void TRichDialogSlot::DefaultDialog(TComEvent& event) {
  auto* d = static_cast<TEvent_RichDialogRequest*>(event.Data);
  if (d->Dialog != nullptr) return;
  // An editor of nobody keeps the dialog itself.
  TComponent* owner = d->Editor->Owner() != nullptr ? d->Editor->Owner() : d->Editor;
  d->Dialog = kind_ == dkFind ? new TFindDialog(owner) : new TReplaceDialog(owner);
}

// Data is a copy, so changes made by handlers do not reach the caller's record.
std::string GeneratedInsert(TEvent_GenerateInsert Data) {
  SendEvent(GetAppEventList(), kEvGenerateInsert, &Data);
  return std::move(Data.Statement);
}

std::string GenerateSelect(TObject* Generator, uint8_t Flag,
                           const std::function<std::string()>& Build) {
  TEvent_GenerateSelect data{Generator, Flag, std::string()};
  SendEvent(GetAppEventList(), kEvGenerateSelect, &data);
  // Build runs only when the handlers left the statement empty, so a replaced SELECT is not
  // generated at all.
  return data.Statement.empty() ? Build() : std::move(data.Statement);
}

std::string OracleObjectName(const std::string& Name) {
  tEvent_getOracleObjectName data{Name};
  SendEvent(GetAppEventList(), kEvOracleObjectName, &data);
  return std::move(data.Name);
}
