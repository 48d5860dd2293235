/*
 * Builds a standard message dialog, rearranges its inside and runs it modally around a caller's
 * frame. The two memo routines load a memo frame, fill it with text and pass it to the same dialog
 * routine. That routine moves the buttons to a bar at the bottom and lends the frame the rest of
 * the client area. The loan ends before the dialog is destroyed, so the frame outlives it.
 */
#include "uiframework/forms/shell/frame_dialogs.h"

#include <QPlainTextEdit>
#include <algorithm>

#include "core/exceptions/exceptions.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/text_measure.h"

namespace {

// The frame goes back to where it was, whatever happens to the dialog.
class TFrameLoan {
 public:
  // Parent and alignment are read in the initialisers, before the body overwrites both.
  TFrameLoan(TWinControl* Frame, TWinControl* Into)
      : frame_(Frame), parent_(Frame->Parent()), align_(Frame->Align()) {
    frame_->SetParent(Into);
    frame_->SetAlign(alClient);
  }
  ~TFrameLoan() {
    // The alignment goes back first; otherwise the old parent would receive a client-aligned frame
    // and stretch it over its free room.
    frame_->SetAlign(align_);
    frame_->SetParent(parent_);
  }
  TFrameLoan(const TFrameLoan&) = delete;
  TFrameLoan& operator=(const TFrameLoan&) = delete;

 private:
  TWinControl* frame_;
  TWinControl* parent_;
  TAlign align_;
};

Owned<TFrame> LoadMemoFrame() {
  static const TObjectXMLClasses classes{"TFrame", "TMemo"};
  Owned<TFrame> frame(new TFrame);
  LoadAllowedComponentFromResource(frame.get(), FormsModule(), kMemoFrameLayout, classes);
  return frame;
}

TMemo* MemoOf(TFrame* Frame) { return As<TMemo>(Frame->FindComponent("Memo")); }

}  // namespace

TModalResult MessageDlgWithFrame(TWinControl* Frame, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                                 TMsgDlgBtn DefaultButton, const std::string& Caption,
                                 bool Sizeable, int32_t) {
  Owned<TForm> dialog(CreateMessageDialog("", DlgType, Buttons, DefaultButton));
  if (!Caption.empty()) dialog->SetCaption(Caption);
  if (Sizeable) {
    dialog->Constraints()->SetMinWidth(dialog->Width());
    dialog->Constraints()->SetMinHeight(dialog->Height());
  }

  std::vector<TButton*> buttons;
  for (int i = 0; i < dialog->ComponentCount(); ++i)
    if (auto* button = As<TButton>(dialog->Components(i))) buttons.push_back(button);
  Contract(!buttons.empty(), "MessageDlgWithFrame: no button");
  for (const char* part : {"Image", "Message"})
    if (auto* control = As<TControl>(dialog->FindComponent(part))) control->SetVisible(false);

  auto* bar = new TPanel(dialog.get());
  bar->SetBevelOuter(bvNone);
  bar->SetParent(dialog.get());
  // Measured before anything moves or grows, since the formulas rely on the standard layout. With
  // client height 120 and a button at top 85, 25 high, the bar gets 2 * 35 - 25 = 45: the button
  // plus 10 above and 10 below.
  const int32_t b = buttons[0]->Width(), t = buttons[0]->Top(), h = buttons[0]->Height();
  // The button's height and twice its margin below it in the standard dialog.
  const int32_t barHeight = 2 * (dialog->ClientHeight() - t) - h;
  bar->SetHeight(barHeight);
  bar->SetAlign(alBottom);
  // The gap is taken between the two leftmost buttons, so the list must be in screen order first.
  // Equal widths are assumed: buttons 75 wide at lefts 10 and 91 give a gap of 6 and a row of 2 *
  // 75 + 6 = 156.
  std::sort(buttons.begin(), buttons.end(),
            [](TButton* x, TButton* y) { return x->Left() < y->Left(); });
  const int32_t n = int32_t(buttons.size());
  const int32_t c = n == 1 ? 0 : buttons[1]->Left() - buttons[0]->Left() - b;

  dialog->SetClientWidth(std::max(dialog->ClientWidth(), Frame->Width()));
  dialog->SetClientHeight(std::max(dialog->ClientHeight(), barHeight + Frame->Height()));
  dialog->SetPosition(poScreenCenter);

  auto* row = new TPanel(dialog.get());
  row->SetBevelOuter(bvNone);
  row->SetParent(bar);
  row->SetAnchors(0);
  const int32_t rowWidth = n * b + (n - 1) * c;
  row->SetBounds((dialog->ClientWidth() - rowWidth) / 2, 0, rowWidth, barHeight);
  for (int32_t i = 0; i < n; ++i) {
    buttons[size_t(i)]->SetParent(row);
    buttons[size_t(i)]->SetBounds(i * (b + c), (barHeight - h) / 2, b, h);
  }

  // Declared after the dialog, so it is destroyed first and takes the frame out in time, also when
  // ShowModal throws.
  TFrameLoan loan(Frame, dialog.get());
  if (Sizeable) dialog->SetBorderStyle(bsSizeable);
  // The window gives the focus to its default button when it is activated.
  for (TButton* button : buttons)
    if (button->Default()) button->Widget()->setFocus();
  return dialog->ShowModal();
}

void ShowMemoForm(const std::string& Caption, const std::string& Text, bool FitToText) {
  Owned<TFrame> frame = LoadMemoFrame();
  TMemo* memo = MemoOf(frame.get());
  auto* edit = memo->WidgetAs<QPlainTextEdit>();
  edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo->Lines()->SetText(Text);
  if (FitToText) {
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    int32_t widest = 0;
    for (int i = 0; i < memo->Lines()->Count(); ++i)
      widest = std::max(widest, GetTextWidth(memo, memo->Lines()->Get(i)));
    const int32_t clientWidth = edit->viewport()->width();
    const int32_t clientHeight = edit->viewport()->height();
    // Memo size less viewport size is what the border and scroll bar take. A memo 300 wide with a
    // viewport of 280 and a widest line of 400 gives 300 + 400 - 280 + 32 = 452.
    frame->SetWidth(memo->Width() + widest - clientWidth + 32);
    frame->SetHeight(memo->Height() + memo->Lines()->Count() * GetTextHeight(memo) - clientHeight +
                     32);
    // Wrapping returns once the size is known, so the text still fits when the user narrows the
    // dialog.
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  }
  MessageDlgWithFrame(frame.get(), mtInformation, MsgDlgButtons({mbOK}), mbOK, Caption, true);
}

TModalResult ShowMemoDialog(const std::string& Caption, const std::vector<std::string>& Lines) {
  Owned<TFrame> frame = LoadMemoFrame();
  TMemo* memo = MemoOf(frame.get());
  memo->WidgetAs<QPlainTextEdit>()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  for (const std::string& line : Lines) memo->Lines()->Add(line);
  return MessageDlgWithFrame(frame.get(), mtConfirmation, MsgDlgButtons({mbOK, mbCancel}), mbOK,
                             Caption, true);
}
