/*
 * Builds the message form in two passes. The first creates the picture, the label and the
 * requested buttons, all owned by the form; the second computes the sizes, because the width
 * depends on both the measured text and the number of buttons. The tables at the top are indexed
 * directly by the enum values.
 */
#include "platform/widgets/message_dialog.h"

#include <QApplication>
#include <QStyle>
#include <algorithm>

#include "platform/widgets/forms.h"
#include "platform/widgets/pictures.h"
#include "platform/widgets/stdctrls.h"

namespace {

struct TButtonKind {
  const char* name;
  const char* caption;
  TModalResult result;
};
// Indexed by TMsgDlgBtn, so the rows must keep the order of that enum: mbCancel is 3 and finds the
// fourth row. Help is the one button without a result of its own.
constexpr TButtonKind kButtons[] = {
    {"Yes", "&Да", mrYes},
    {"No", "&Нет", mrNo},
    {"OK", "OK", mrOk},
    {"Cancel", "Отмена", mrCancel},
    {"Abort", "&Прервать", mrAbort},
    {"Retry", "П&овтор", mrRetry},
    {"Ignore", "Пр&опустить", mrIgnore},
    {"All", "&Все", mrAll},
    {"NoToAll", "Н&ет для всех", mrNoToAll},
    {"YesToAll", "Д&а для всех", mrYesToAll},
    {"Help", "&Справка", mrNone},
};

// Indexed by TMsgDlgType. It has no entry for mtCustom, so that type must be tested for before the
// lookup.
constexpr const char* kCaptions[] = {"Предупреждение", "Ошибка", "Информация", "Подтверждение"};

QStyle::StandardPixmap IconOf(TMsgDlgType Type) {
  switch (Type) {
    case mtWarning:
      return QStyle::SP_MessageBoxWarning;
    case mtError:
      return QStyle::SP_MessageBoxCritical;
    case mtConfirmation:
      return QStyle::SP_MessageBoxQuestion;
    default:
      return QStyle::SP_MessageBoxInformation;
  }
}

constexpr int32_t kIconSize = 32;

}  // namespace

TForm* CreateMessageDialog(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                           TMsgDlgBtn DefaultButton) {
  auto* form = new TForm;
  form->SetBorderStyle(bsDialog);
  form->SetPosition(poScreenCenter);
  if (DlgType != mtCustom) form->SetCaption(kCaptions[DlgType]);

  // Made for mtCustom too, only hidden, so the part named "Image" exists in each dialog.
  auto* image = new TImage(form);
  image->SetName("Image");
  image->SetParent(form);
  image->SetBounds(kMsgDlgMargin * 2, kMsgDlgMargin, kIconSize, kIconSize);
  if (DlgType != mtCustom)
    image->Picture()->SetImage(
        QApplication::style()->standardIcon(IconOf(DlgType)).pixmap(kIconSize).toImage());
  else
    image->SetVisible(false);

  auto* message = new TLabel(form);
  message->SetName("Message");
  message->SetParent(form);
  message->SetCaption(Msg);
  const TSize text = message->TextExtent(0);
  // With an icon: 16 to its left, 32 for the icon and a gap of 8 give 56. Without one the text
  // starts at 16.
  const int32_t textLeft = DlgType != mtCustom ? kMsgDlgMargin * 3 + kIconSize : kMsgDlgMargin * 2;
  message->SetBounds(textLeft, kMsgDlgMargin, text.cx, text.cy);

  std::vector<TButton*> buttons;
  TButton* fallbackDefault = nullptr;
  // Goes through the enum, so the buttons appear in its order; bits above mbHelp are ignored.
  for (int b = 0; b <= mbHelp; ++b) {
    if ((Buttons & (1u << b)) == 0) continue;
    auto* button = new TButton(form);
    button->SetName(kButtons[b].name);
    button->SetParent(form);
    button->SetCaption(kButtons[b].caption);
    button->SetModalResult(kButtons[b].result);
    if (b == DefaultButton) button->SetDefault(true);
    // No acts as the cancel button only when Cancel is absent: Yes and No give No, while Yes, No
    // and Cancel give Cancel.
    if (b == mbCancel || (b == mbNo && (Buttons & (1u << mbCancel)) == 0)) button->SetCancel(true);
    if (fallbackDefault == nullptr) fallbackDefault = button;
    buttons.push_back(button);
  }
  if ((Buttons & (1u << DefaultButton)) == 0 && fallbackDefault != nullptr)
    fallbackDefault->SetDefault(true);

  const int32_t n = int32_t(buttons.size());
  // Three buttons take 3 * 75 + 2 * 4 = 233.
  const int32_t row = n * kMsgDlgButtonWidth + std::max(n - 1, 0) * kMsgDlgButtonSpacing;
  // The wider of text and row decides. A text 100 wide beside an icon needs 172, three buttons
  // need 265, so the form is 265 wide and the row starts at 16.
  const int32_t width = std::max(textLeft + text.cx + kMsgDlgMargin * 2, row + kMsgDlgMargin * 4);
  // A text lower than the icon still leaves room for the icon: 8 + 32 + 16 puts the buttons at 56.
  const int32_t buttonsTop =
      kMsgDlgMargin + std::max(text.cy, DlgType != mtCustom ? kIconSize : 0) + kMsgDlgMargin * 2;
  int32_t left = (width - row) / 2;
  for (TButton* button : buttons) {
    button->SetBounds(left, buttonsTop, kMsgDlgButtonWidth, kMsgDlgButtonHeight);
    left += kMsgDlgButtonWidth + kMsgDlgButtonSpacing;
  }
  form->SetClientWidth(width);
  form->SetClientHeight(buttonsTop + kMsgDlgButtonHeight + kMsgDlgMargin * 2);
  return form;
}
