// The protocol of the integrity check ("SFCHECK.LOG" in the program folder):
// one file open at a time, plain text in code page 1251, every line ended by
// CR LF and at most 79 characters wide. Each run appends to the file, after
// an empty line that parts it from the previous run.
#pragma once

#include <string>

#include "platform/rtl/format.h"

// Opens Path for appending (creating it when missing); an existing file
// first gets an empty line. While it is open, the messages of logged
// exceptions are written into it as they are raised, so that a check that
// fails leaves its reason in the protocol. A protocol already open is closed
// first. Raises the file layer's errors when the file cannot be opened.
void OpenIntegrityLog(const std::string& Path);
// Closes the protocol; nothing happens when none is open.
void CloseIntegrityLog();
// True while a protocol is open.
bool IsIntegrityLogOpen();

// Text without a line end; nothing when no protocol is open. Write errors
// pass on.
void LogWrite(const std::string& Text);
// Each writes one line (Text plus CR LF); nothing when no protocol is open.
void LogWriteLine(const std::string& Text);
// Format's text of Pattern and Args as one line.
template <class... Args>
void LogWriteFormat(const char* Pattern, Args... args) {
  LogWriteLine(Format(Pattern, args...));
}
// Text padded with blanks on both sides to Width (the odd blank goes to the
// right); text as wide or wider is written as it stands.
void LogWriteCentred(const std::string& Text, int Width);
// The padded text LogWriteCentred writes.
std::string CentreText(const std::string& Text, int Width);
