// The login dialog: the stored login frame in a simple dialog, both edits
// turning typed letters into capitals and the OK button enabled only while
// both hold text. Loading this library installs it as the login prompt of
// the authorization (AskUserPasswordExProc).
#pragma once

#include <string>

class TCustomForm;

inline constexpr char kLoginFrame[] = "{5B387BB1-D1D6-42FD-93C9-C8C46EA05F3B}";

// The dialog, not shown (the caller's). When ShowLogin is false the login
// is masked like the password. When ConfigField names a field of the
// configuration record, the login edit starts with its text.
TCustomForm* BuildLoginDialog(const std::string& LoginLabel, const std::string& PasswordLabel,
                              const std::string& Caption, const std::string& ConfigField,
                              bool ShowLogin);

// Shows the dialog modally; on OK gives the two texts as typed and, when
// the configuration field exists, stores the trimmed login there.
bool ShowLoginDialog(std::string& Login, std::string& Password, const std::string& LoginLabel,
                     const std::string& PasswordLabel, const std::string& Caption,
                     const std::string& ConfigField, bool ShowLogin);
