// Opening a result file with the program the desktop associates with it.
// The desktop knows no separate "edit" action, so an edit falls back to
// opening, as it does where no program offers editing.
#pragma once

#include <functional>
#include <string>

// Runs Verb ("edit" or "open") on Path (1251); 0 or an errno. Unset, "edit"
// is refused (ENOSYS) and "open" starts xdg-open. A test records with its
// own.
extern std::function<int(const std::string& Verb, const std::string& Path)> ShellVerbProc;

// Edits (Edit) or opens Path; a failed edit is tried as "open". A failure
// raises the system error; any error gets ErrorText (when not empty) and a
// CR before its own message.
void EditOrOpenFile(const std::string& Path, bool Edit, const std::string& ErrorText);
