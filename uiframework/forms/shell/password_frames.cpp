/*
 * Builds password dialogs from stored frames and runs them until the input is acceptable or the
 * user gives up. BuildPasswordDialog makes the form and attaches the edit handlers; AskNewPassword
 * and ChangeUserPassword then pick the edits by the names used in their own frame and hand them to
 * RunPasswordLoop. The loop gives back trimmed texts: the change command passes them to the
 * authorization, the new-password dialog returns its text to the caller.
 */
#include "uiframework/forms/shell/password_frames.h"

#include <QWidget>

#include "core/sys/message_box.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/db_const.h"
#include "platform/os/codepage.h"
#include "platform/rtl/number_text.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/edit_upper_case.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/shell/ok_button_disable.h"
#include "uiframework/forms/simple_dialog.h"
#include "uiframework/shell/authorization.h"
#include "uiframework/shell/password_prompt.h"

namespace {

const TObjectXMLClasses& FrameClasses() {
  static const TObjectXMLClasses classes{"TFrame", "TLabel", "TEdit"};
  return classes;
}

TEdit* Edit(TComponent* form, const char* name) {
  return As<TEdit>(FindComponentByName(form, name, true));
}

void Message(const std::string& text, int kind) { MessageBox(os::AnsiToOem(text), kind | kMbOk); }

// The edits of one password dialog; Current is nil in the new-password one.
struct PasswordEdits {
  TEdit* Current;
  TEdit* New;
  TEdit* Repeat;
};

// Shows the dialog until the texts pass the checks (true) or the user
// cancels (false). Each pass starts with both new edits empty and the
// control named by the last refusal focused.
bool RunPasswordLoop(TCustomForm* form, const PasswordEdits& e, const std::string& Login,
                     std::string& Current, std::string& New) {
  TEdit* focus = e.Current != nullptr ? e.Current : e.New;
  for (;;) {
    // The current password stays in its edit, so a refused new one does not force the user to type
    // it again.
    e.New->SetText("");
    e.Repeat->SetText("");
    focus->Widget()->setFocus();  // taken when the dialog shows
    if (form->ShowModal() != mrOk) return false;
    // Both results are written before the checks, so after a later cancel they may still hold a
    // refused text; callers use them only on true.
    Current = e.Current != nullptr ? TrimmedText(e.Current->Text()) : std::string();
    New = TrimmedText(e.New->Text());
    const std::string repeat = TrimmedText(e.Repeat->Text());
    // The default for every refusal below except a missing current password. Typing "ABC" and
    // "ABD" reports the mismatch and reopens the dialog with both new edits empty and New focused.
    focus = e.New;
    if (e.Current != nullptr && Current.empty()) {
      Message("Не указан текущий пароль.", kMbKindError);
      focus = e.Current;
    } else if (New.empty()) {
      Message("Не указан новый пароль.", kMbKindError);
    } else if (New != repeat) {
      Message("Вы ввели разные варианты нового пароля, повторите.", kMbKindError);
    } else if (CheckPasswordStrength(New) && CheckPasswordEqualLogin(Login, New)) {
      // The login comparison runs only after the strength check has passed; false from either
      // starts another pass.
      return true;
    }
  }
}

}  // namespace

TCustomForm* BuildPasswordDialog(const char* Frame, const std::string& Caption,
                                 const std::vector<std::string>& Required) {
  auto* frame =
      As<TControl>(LoadAllowedComponentFromResource(nullptr, FormsModule(), Frame, FrameClasses()));
  // Until the builder returns, the frame is still this function's to free, hence the catch.
  // Afterwards the form is held by Owned, so an exception from a handler created below frees it.
  Owned<TCustomForm> form;
  try {
    form.reset(BuildSimpleDialogWithFrame(frame, Caption));
  } catch (...) {
    FreeObject(frame);
    throw;
  }
  for (int i = 0; i < frame->ComponentCount(); ++i)
    if (auto* edit = As<TEdit>(frame->Components(i))) new TEditUpperCaseHandler(edit);
  if (!Required.empty()) new TOkButtonDisableHandler(form.get(), "AcceptButton", Required);
  return form.release();
}

bool AskNewPassword(std::string& NewPassword, const std::string& Login) {
  Owned<TCustomForm> form(BuildPasswordDialog(kNewPasswordFrame, "Введите новый пароль", {}));
  std::string current;
  return RunPasswordLoop(form.get(),
                         {nullptr, Edit(form.get(), "NewPswd"), Edit(form.get(), "RepeatPswd")},
                         Login, current, NewPassword);
}

void ChangeUserPassword(TObject* Connection) {
  TAuthorization* authorization = nullptr;
  if (UserPrivateCode == 0 || !TryGetAuthorization(Connection, authorization)) return;
  const std::string login = authorization->GetUserLogin();
  Owned<TCustomForm> form(BuildPasswordDialog(kChangePasswordFrame, "Смена пароля", {}));
  std::string current, fresh;
  if (!RunPasswordLoop(form.get(),
                       {Edit(form.get(), "PrivatePswd"), Edit(form.get(), "NewPswd"),
                        Edit(form.get(), "NewPswdRepeat")},
                       login, current, fresh))
    return;
  // An exception from the authorization leaves from here, so the success message appears only
  // after a completed change.
  authorization->ChangeUserPassword(current, fresh);
  Message("Смена пароля прошла успешно.", kMbKindInformation);
}
