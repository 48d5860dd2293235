// Text files shown in the shell's memo window, read whole: the protocols and
// list results that the user reads once and closes.
#pragma once

#include <string>

// Shows the file under Caption; Oem tells that it is in the OEM code page
// rather than 1251. A file that cannot be read raises EError naming it.
void ShowTextFileInMemo(const std::string& FileName, const std::string& Caption, bool Oem);
// A file in code page 1251; the memo window never writes it back, so it is
// read only whatever ReadOnly says.
void ShowAnsiFileInMemo(const std::string& FileName, const std::string& Caption, bool ReadOnly);
