// The password dialogs: a stored frame of password edits in a simple
// dialog, every edit in capitals; the new-password dialog and the
// change-password dialog, which share one loop of checks; and the
// change-password command of a logged-in user.
#pragma once

#include <string>
#include <vector>

class TCustomForm;
class TObject;

inline constexpr char kChangePasswordFrame[] = "{84C51CBB-AB3B-446D-9189-FA48F5322DB8}";
inline constexpr char kNewPasswordFrame[] = "{C54AAF33-859A-4958-8592-B295889CFDF1}";

// The frame's dialog (the caller's), not shown: upper-case handlers on all
// its edits and, when Required names edits, the OK button ("AcceptButton")
// enabled only while they all hold text.
TCustomForm* BuildPasswordDialog(const char* Frame, const std::string& Caption,
                                 const std::vector<std::string>& Required);

// The new-password dialog ("Введите новый пароль"): repeated until the new
// password passes the checks (not empty, typed twice alike, strong enough,
// not the login) or the user cancels. True with the trimmed password.
bool AskNewPassword(std::string& NewPassword, const std::string& Login);

// The change-password command: nothing while nobody is logged in or the
// connection has no authorization; otherwise the change-password dialog
// ("Смена пароля"), then ChangeUserPassword of the authorization and
// "Смена пароля прошла успешно.". Errors of the authorization pass on.
void ChangeUserPassword(TObject* Connection);
