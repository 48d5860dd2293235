#include "uiframework/forms/shell/login_dialog.h"

#include "descriptions/components/component_utils.h"
#include "platform/rtl/number_text.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/forms/shell/password_frames.h"
#include "uiframework/shell/password_prompt.h"

namespace {

// The configuration field's number; 0 when there is none.
int16_t ConfigFieldNumber(const std::string& name) {
  if (name.empty() || FConfigure == nullptr) return 0;
  const int16_t n = FConfigure->FieldFromName(name);
  return n > 0 ? n : 0;
}

TEdit* Edit(TComponent* form, const char* name) {
  return As<TEdit>(FindComponentByName(form, name, true));
}

// The prompt of the authorization lives as long as this library.
struct InstallPrompt {
  InstallPrompt() { AskUserPasswordExProc = &ShowLoginDialog; }
  ~InstallPrompt() {
    if (AskUserPasswordExProc == &ShowLoginDialog) AskUserPasswordExProc = nullptr;
  }
} gInstallPrompt;

}  // namespace

TCustomForm* BuildLoginDialog(const std::string& LoginLabel, const std::string& PasswordLabel,
                              const std::string& Caption, const std::string& ConfigField,
                              bool ShowLogin) {
  Owned<TCustomForm> form(
      BuildPasswordDialog(kLoginFrame, Caption, {"Edit_Login", "Edit_Password"}));
  TEdit* login = Edit(form.get(), "Edit_Login");
  if (!ShowLogin) login->SetPasswordChar('*');
  if (int16_t n = ConfigFieldNumber(ConfigField))
    login->SetText(FConfigure->GetAsStringByNumber(n));
  As<TControl>(FindComponentByName(form.get(), "Label_Login", true))->SetCaption(LoginLabel);
  As<TControl>(FindComponentByName(form.get(), "Label_Password", true))->SetCaption(PasswordLabel);
  return form.release();
}

bool ShowLoginDialog(std::string& Login, std::string& Password, const std::string& LoginLabel,
                     const std::string& PasswordLabel, const std::string& Caption,
                     const std::string& ConfigField, bool ShowLogin) {
  Owned<TCustomForm> form(
      BuildLoginDialog(LoginLabel, PasswordLabel, Caption, ConfigField, ShowLogin));
  if (form->ShowModal() != mrOk) return false;
  Login = Edit(form.get(), "Edit_Login")->Text();
  Password = Edit(form.get(), "Edit_Password")->Text();
  if (int16_t n = ConfigFieldNumber(ConfigField))
    FConfigure->SetAsStringByNumber(n, TrimmedText(Login));
  return true;
}
