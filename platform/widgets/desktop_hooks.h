// The core's user-interface hooks answered by the desktop: message boxes as
// Qt dialogs, the status-line texts in the main form's status bar, the keys typed
// while long work asks for them, waiting window events handled during long
// work, and the clipboard shared with other programs.
#pragma once

#include <cstdint>
#include <string>

void InstallDesktopHooks();
void RemoveDesktopHooks();

// A message dialog with an OK button (an error's icon when `error`).
void ShowDesktopMessage(const std::string& text, bool error);

// The count of changes of the desktop's clipboard (by this program or any
// other) seen since the hooks were installed, from Qt's change signal: the
// same count twice means nobody put anything on the clipboard in between.
uint32_t GetClipboardSequenceNumber();
