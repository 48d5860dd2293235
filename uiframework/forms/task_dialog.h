// The program's questions with buttons of their own (a title, a main text,
// an explanation and two or more answers with hints): the visual layer's
// message dialog with its buttons renamed, each answer's hint as the
// button's tool tip and the preselected answer as the default button.
#pragma once

#include <string>
#include <vector>

#include "platform/widgets/forms.h"

struct TTaskDialogButton {
  std::string Caption;
  std::string Hint;
  TModalResult Result;  // neither mrNone nor mrCancel
};

// Width at which the explanation wraps.
inline constexpr int32_t kTaskDialogTextWidth = 460;

// Shows the warning dialog (caption Title, the warning's own when empty; MainText, a blank line and
// Content, wrapped) with Buttons in their order, Buttons[Default] as the
// default button; the Result of the chosen button, or mrCancel when the
// dialog was closed without one. Buttons must not be empty, and at most
// three (contract).
TModalResult ShowTaskDialog(const std::string& Title, const std::string& MainText,
                            const std::string& Content,
                            const std::vector<TTaskDialogButton>& Buttons, size_t Default);
