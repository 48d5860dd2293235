/*
 * Creates a message dialog with one standard button per answer, gives each button the caption,
 * hint and result of its answer, and then lays out the dialog anew. The buttons are found by
 * component name, so kStandIns and kStandInNames must keep the same length and order.
 */
#include "uiframework/forms/task_dialog.h"

#include <QFontMetrics>
#include <QWidget>
#include <algorithm>

#include "core/exceptions/exceptions.h"
#include "platform/widgets/message_dialog.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/stdctrls.h"

namespace {

// The standard buttons that stand in for the answers, in their order.
constexpr TMsgDlgBtn kStandIns[] = {mbYes, mbNo, mbAll};
constexpr const char* kStandInNames[] = {"Yes", "No", "All"};
constexpr int32_t kButtonPadding = 24;

}  // namespace

TModalResult ShowTaskDialog(const std::string& Title, const std::string& MainText,
                            const std::string& Content,
                            const std::vector<TTaskDialogButton>& Buttons, size_t Default) {
  Contract(!Buttons.empty() && Buttons.size() <= std::size(kStandIns),
           "A task dialog has one to three answers");
  TMsgDlgButtons set = 0;
  for (size_t i = 0; i < Buttons.size(); ++i) set |= TMsgDlgButtons(1u << kStandIns[i]);
  const std::string text = Content.empty() ? MainText : MainText + "\r\n\r\n" + Content;
  // A Default past the end falls back to the last answer: with two answers, 5 becomes 1, which is
  // mbNo.
  Owned<TForm> dialog(
      CreateMessageDialog(text, mtWarning, set, kStandIns[std::min(Default, Buttons.size() - 1)]));
  if (!Title.empty()) dialog->SetCaption(Title);

  // The explanation wraps; the buttons take their captions' widths in a
  // centred row below it.
  auto* message = As<TLabel>(dialog->FindComponent("Message"));
  message->SetWordWrap(true);
  const TSize extent = message->TextExtent(kTaskDialogTextWidth);
  message->SetBounds(message->Left(), message->Top(), extent.cx, extent.cy);
  std::vector<TButton*> buttons;
  int32_t row = 0;
  for (size_t i = 0; i < Buttons.size(); ++i) {
    auto* button = As<TButton>(dialog->FindComponent(kStandInNames[i]));
    button->SetCaption(Buttons[i].Caption);
    button->SetHint(Buttons[i].Hint);
    button->SetShowHint(true);
    button->SetModalResult(Buttons[i].Result);
    // No answer may act as the cancel button, or Esc would choose it.
    button->SetCancel(false);
    button->SetWidth(std::max(kMsgDlgButtonWidth, button->Widget()->fontMetrics().horizontalAdvance(
                                                      ToQString(Buttons[i].Caption)) +
                                                      kButtonPadding));
    // Spacing counts only between buttons: widths of 80 and 100 give 180 plus one spacing.
    row += button->Width() + (i > 0 ? kMsgDlgButtonSpacing : 0);
    buttons.push_back(button);
  }
  const int32_t width =
      std::max(message->Left() + extent.cx + kMsgDlgMargin * 2, row + kMsgDlgMargin * 4);
  const int32_t top = message->Top() + extent.cy + kMsgDlgMargin * 2;
  // The width is at least the row plus four margins, so at least two margins stay free on either
  // side.
  int32_t left = (width - row) / 2;
  for (TButton* button : buttons) {
    button->SetBounds(left, top, button->Width(), kMsgDlgButtonHeight);
    left += button->Width() + kMsgDlgButtonSpacing;
  }
  dialog->SetClientWidth(width);
  dialog->SetClientHeight(top + kMsgDlgButtonHeight + kMsgDlgMargin * 2);

  const TModalResult result = dialog->ShowModal();
  // Only a result that belongs to an answer is passed on; whatever else ends the dialog becomes
  // mrCancel.
  for (const TTaskDialogButton& button : Buttons) {
    if (button.Result == result) return result;
  }
  return mrCancel;
}
