// The standard message dialog: an icon of the dialog's type, the text to its
// right and a centred row of buttons below, built as a form whose parts
// callers may rearrange (the framework puts frames into its body).
//
// Parts by name: "Image" (TImage, 32 × 32), "Message" (TLabel) and one
// TButton a button, named as the button ("OK", "Cancel", "Yes", ...).
#pragma once

#include <cstdint>
#include <string>

#include "platform/widgets/forms.h"

enum TMsgDlgType : uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn : uint8_t {
  mbYes,
  mbNo,
  mbOK,
  mbCancel,
  mbAbort,
  mbRetry,
  mbIgnore,
  mbAll,
  mbNoToAll,
  mbYesToAll,
  mbHelp
};
// A set of buttons: bit 1 << TMsgDlgBtn.
using TMsgDlgButtons = uint16_t;
constexpr TMsgDlgButtons MsgDlgButtons(std::initializer_list<TMsgDlgBtn> Buttons) {
  TMsgDlgButtons set = 0;
  for (TMsgDlgBtn b : Buttons) set |= TMsgDlgButtons(1u << b);
  return set;
}

inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrAll = 8;
inline constexpr TModalResult mrNoToAll = 9;
inline constexpr TModalResult mrYesToAll = 10;

inline constexpr int32_t kMsgDlgButtonWidth = 75;
inline constexpr int32_t kMsgDlgButtonHeight = 25;
inline constexpr int32_t kMsgDlgButtonSpacing = 4;
inline constexpr int32_t kMsgDlgMargin = 8;

// A new dialog (the caller's) with Msg, the icon of DlgType (none for
// mtCustom), the buttons in their order above and DefaultButton as the
// default one (the first button when it is not among them). Buttons must
// not be empty.
TForm* CreateMessageDialog(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                           TMsgDlgBtn DefaultButton);
