// The core's user-interface hooks answered by the desktop: message boxes as
// Qt dialogs, the status-line texts in the main form's status bar, the keys typed
// while long work asks for them, waiting window events handled during long
// work, and the clipboard shared with other programs.
#pragma once

#include <string>

void InstallDesktopHooks();
void RemoveDesktopHooks();

// A message dialog with an OK button (an error's icon when `error`).
void ShowDesktopMessage(const std::string& text, bool error);
