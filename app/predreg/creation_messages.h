// The questions and warnings of making registrations from pre-registrations,
// in the visual layer's message dialog: their texts keep every character of
// code page 1251 (the console's message box knows only the OEM page, which
// lacks the quotes « »), and each names its default answer.
#pragma once

#include <string>

#include "platform/widgets/message_dialog.h"

class TCustomForm;

// Shows Text with the icon of Type and Buttons, Default preselected; the
// chosen button's modal result (mrCancel when the dialog was closed).
TModalResult ShowCreationMessage(const std::string& Text, TMsgDlgType Type, TMsgDlgButtons Buttons,
                                 TMsgDlgBtn Default);

// Gives the simple dialog's OK and Cancel buttons the creation's captions,
// each as wide as its text plus 32, still flush right in their bar.
void NameDialogButtons(TCustomForm* Dialog, const char* Accept, const char* Cancel);
