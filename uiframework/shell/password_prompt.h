// The login prompt and the two password rules. The prompt is a dialog of
// the forms library, which installs it at its start (AskUserPasswordExProc);
// the non-visual authorization asks it through AskUserPasswordEx. The rules
// answer with a warning box of their own.
#pragma once

#include <string>

// (out login, out password, login label, password label, caption,
// configuration field name, show login) -> OK pressed.
using TAskUserPasswordExProc = bool (*)(std::string& Login, std::string& Password,
                                        const std::string& LoginLabel,
                                        const std::string& PasswordLabel,
                                        const std::string& Caption, const std::string& ConfigField,
                                        bool ShowLogin);
// Nil until the forms library starts.
extern TAskUserPasswordExProc AskUserPasswordExProc;

// Clears both texts, then asks the installed prompt; false without one. On
// OK the texts are trimmed and upper-cased (stored password hashes are
// made from that form).
bool AskUserPasswordEx(std::string& Login, std::string& Password, const std::string& LoginLabel,
                       const std::string& PasswordLabel, const std::string& Caption,
                       const std::string& ConfigField, bool ShowLogin);

// The shortest password accepted.
inline constexpr int kMinPasswordLength = 6;
// False, after the warning "Пароль должен содержать не менее 6 символов",
// for a shorter password.
bool CheckPasswordStrength(const std::string& Password);
// False, after the warning "Пароль не должен совпадать с логином
// пользователя.", when the password equals the login ignoring case.
bool CheckPasswordEqualLogin(const std::string& Login, const std::string& Password);
