#include "uiframework/shell/password_prompt.h"

#include "core/sys/message_box.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/rtl/number_text.h"

TAskUserPasswordExProc AskUserPasswordExProc = nullptr;

namespace {

void Warn(const std::string& text) { MessageBox(os::AnsiToOem(text), kMbKindWarning | kMbOk); }

}  // namespace

bool AskUserPasswordEx(std::string& Login, std::string& Password, const std::string& LoginLabel,
                       const std::string& PasswordLabel, const std::string& Caption,
                       const std::string& ConfigField, bool ShowLogin) {
  Login.clear();
  Password.clear();
  if (AskUserPasswordExProc == nullptr ||
      !AskUserPasswordExProc(Login, Password, LoginLabel, PasswordLabel, Caption, ConfigField,
                             ShowLogin)) {
    Login.clear();
    Password.clear();
    return false;
  }
  Login = os::UpperCase1251(TrimmedText(Login));
  Password = os::UpperCase1251(TrimmedText(Password));
  return true;
}

bool CheckPasswordStrength(const std::string& Password) {
  if (static_cast<int>(Password.size()) >= kMinPasswordLength) return true;
  Warn(Format("Пароль должен содержать не менее %d символов", kMinPasswordLength));
  return false;
}

bool CheckPasswordEqualLogin(const std::string& Login, const std::string& Password) {
  if (os::UpperCase1251(Password) != os::UpperCase1251(Login)) return true;
  Warn("Пароль не должен совпадать с логином пользователя.");
  return false;
}
