// Dialogs with a frame in the body of the standard message dialog: the
// dialog's own buttons move into a centred row below the frame, and the
// dialog grows to the frame. The memo dialogs show long plain texts and
// lists this way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/widgets/message_dialog.h"

class TWinControl;

// The memo frame's layout in the framework's visual library.
inline constexpr char kMemoFrameLayout[] = "{C2902A2F-A6C7-4D01-A207-171C3FB3DC4C}";

// Shows Frame in a standard message dialog of the type, buttons and default
// button (Caption replaces the dialog's when not empty; Sizeable lets the
// user resize it, never below its first size) and returns the modal result.
// The frame stays the caller's: afterwards it is back with its former parent
// and alignment. HelpCtx is kept for callers; there is no help context here.
TModalResult MessageDlgWithFrame(TWinControl* Frame, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                                 TMsgDlgBtn DefaultButton, const std::string& Caption,
                                 bool Sizeable, int32_t HelpCtx = 0);

// Text in the memo frame, in a sizeable information dialog with OK; with
// FitToText the frame takes the size of the text (plus 32 each way).
void ShowMemoForm(const std::string& Caption, const std::string& Text, bool FitToText);
// The lines in the memo frame, in a sizeable confirmation dialog with OK
// (default) and Cancel; the modal result.
TModalResult ShowMemoDialog(const std::string& Caption, const std::vector<std::string>& Lines);
