// Frames shown in the standard message dialog: the buttons centred in a
// row below the frame, the dialog grown to a wide frame, the caller's frame
// left whole; the memo dialogs and the rich-text message box.
#include "uiframework/forms/shell/frame_dialogs.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>
#include <functional>

#include "lib/rtf/rtf_reader.h"
#include "platform/widgets/rich_view.h"
#include "platform/widgets/stdctrls.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/shell/rich_message_box.h"

namespace {

// Runs `step` on the dialog that the next ShowModal opens, then closes it
// with `result`.
void WhenShown(std::function<void(TCustomForm*)> step, TModalResult result = mrOk) {
  // Must be called before the modal call, which blocks the test: the timer fires in the dialog's
  // own event loop. Step and result are copied because this function has returned by then, but
  // whatever step captured by reference has to live until the dialog closes.
  QTimer::singleShot(0, [step, result] {
    TCustomForm* dialog = Screen()->FocusedForm();
    step(dialog);
    // Ends the modal loop and becomes the answer that the dialog function returns.
    dialog->SetModalResult(result);
  });
}

std::vector<TButton*> Buttons(TCustomForm* dialog) {
  // Looks only at the dialog's own components, so buttons inside a shown frame are not counted.
  // The order is that of the components, Yes before No in the tests below.
  std::vector<TButton*> found;
  for (int i = 0; i < dialog->ComponentCount(); ++i)
    if (auto* b = As<TButton>(dialog->Components(i))) found.push_back(b);
  return found;
}

// A component of that name on the dialog or on a frame shown in it.
TComponent* FindInside(TComponent* root, const char* name) {
  // Owned components are searched first, then child controls. The second walk is needed because a
  // caller's frame is merely parented in the dialog, not owned by it. The first match wins;
  // without one the result is null.
  if (TComponent* found = root->FindComponent(name)) return found;
  for (int i = 0; i < root->ComponentCount(); ++i)
    if (TComponent* found = FindInside(root->Components(i), name)) return found;
  if (auto* control = As<TWinControl>(root))
    for (int i = 0; i < control->ControlCount(); ++i)
      if (TComponent* found = FindInside(control->Controls(i), name)) return found;
  return nullptr;
}

// A button's left and right edges in the dialog's client coordinates.
QRect InDialog(TControl* control, TCustomForm* dialog) {
  return QRect(control->Widget()->mapTo(dialog->ClientWidget(), QPoint(0, 0)),
               control->Widget()->size());
}

class FrameDialogs : public WidgetsTest {
 protected:
  // The frame has no owner component and belongs to the test, while the label belongs to the
  // frame. That lets a test check after the dialog that both survived.
  Owned<TFrame> Frame(int32_t width, int32_t height) {
    Owned<TFrame> frame(new TFrame);
    frame->SetBounds(0, 0, width, height);
    auto* label = new TLabel(frame.get());
    label->SetName("Content");
    label->SetParent(frame.get());
    label->SetCaption("Содержимое рамки");
    label->SetBounds(10, 10, 200, 20);
    return frame;
  }
  TempDir dir_;
};

TEST_F(FrameDialogs, OneButtonIsCentredUnderTheFrame) {
  Owned<TFrame> frame = Frame(420, 160);
  WhenShown([&](TCustomForm* dialog) {
    std::vector<TButton*> buttons = Buttons(dialog);
    // A failed ASSERT leaves only this step; WhenShown still sets the modal result, so the dialog
    // closes and the test does not hang.
    ASSERT_EQ(buttons.size(), 1u);
    const QRect ok = InDialog(buttons[0], dialog);
    // One pixel of tolerance, because the centre and the half width are both whole numbers.
    EXPECT_LE(std::abs(ok.center().x() - dialog->ClientWidth() / 2), 1);
    EXPECT_GE(ok.top(), frame->Height()) << "below the frame";
    EXPECT_EQ(InDialog(frame.get(), dialog).width(), dialog->ClientWidth());
    EXPECT_EQ(dialog->Caption(), "Рамка");
    const QImage shot = dialog->Widget()->grab().toImage();
    EXPECT_TRUE(shot.save(QString::fromStdString(dir_ / "frame_dialog.png")));
  });
  EXPECT_EQ(
      MessageDlgWithFrame(frame.get(), mtInformation, MsgDlgButtons({mbOK}), mbOK, "Рамка", false),
      mrOk);
}

TEST_F(FrameDialogs, AWideFrameWidensTheDialogAndTheFrameStaysTheCallers) {
  // The standard dialog of two buttons and no text, for comparison.
  Owned<TForm> plain(CreateMessageDialog("", mtConfirmation, MsgDlgButtons({mbYes, mbNo}), mbYes));
  // Measured and not written as a number, since it depends on the buttons and the font; both cases
  // below are set relative to it.
  const int32_t plainWidth = plain->ClientWidth();
  auto* holder = new TPanel(plain.get());  // the frame's own parent
  holder->SetParent(plain.get());

  struct Case {
    int32_t frameWidth;
    bool widens;
  };
  for (const Case& c : {Case{plainWidth + 300, true}, Case{plainWidth / 2, false}}) {
    Owned<TFrame> frame = Frame(c.frameWidth, 120);
    frame->SetParent(holder);
    // These starting values fail the checks after the dialog if the step never ran.
    int32_t width = 0;
    int gap = -1;
    WhenShown(
        [&](TCustomForm* dialog) {
          width = dialog->ClientWidth();
          std::vector<TButton*> buttons = Buttons(dialog);
          ASSERT_EQ(buttons.size(), 2u);
          const QRect yes = InDialog(buttons[0], dialog), no = InDialog(buttons[1], dialog);
          // QRect::right is left + width - 1, hence the extra 1: a button at 10 with width 75 ends
          // at 84, and a next one at 92 leaves 92 - 84 - 1 = 7 free pixels.
          gap = no.left() - yes.right() - 1;
          EXPECT_LE(std::abs((yes.left() + no.right()) / 2 - width / 2), 1) << "the row is centred";
        },
        mrNo);
    EXPECT_EQ(MessageDlgWithFrame(frame.get(), mtConfirmation, MsgDlgButtons({mbYes, mbNo}), mbYes,
                                  "", true),
              mrNo);
    // The wide frame sets the client width exactly; the narrow one leaves it at the standard
    // dialog's.
    EXPECT_EQ(width, c.widens ? c.frameWidth : plainWidth);
    EXPECT_EQ(gap, kMsgDlgButtonSpacing) << "the standard dialog's spacing";
    EXPECT_EQ(frame->Parent(), holder) << "back with its parent, not freed";
    // While shown, the frame is stretched to the dialog's width, so its alignment has to be put
    // back along with its parent.
    EXPECT_EQ(frame->Align(), alNone);
    EXPECT_EQ(Find<TLabel>(frame.get(), "Content")->Caption(), "Содержимое рамки");
  }
}

TEST_F(FrameDialogs, MemoDialogsShowTheTextAndAnswer) {
  std::string shown;
  WhenShown(
      [&](TCustomForm* dialog) {
        // The memo sits on a frame within the dialog, so a search of the dialog's own components
        // alone could miss it.
        shown = As<TMemo>(FindInside(dialog, "Memo"))->Lines()->Text();
        EXPECT_EQ(dialog->BorderStyle(), bsSizeable);
      },
      mrCancel);
  EXPECT_EQ(ShowMemoDialog("Ошибки", {"первая", "вторая"}), mrCancel);
  // Each line ends in CR LF, the last one included.
  EXPECT_EQ(shown, "первая\r\nвторая\r\n");

  int32_t fitted = 0;
  WhenShown([&](TCustomForm* dialog) { fitted = dialog->ClientWidth(); });
  ShowMemoForm("Ошибки резервного копирования", std::string(150, 'x') + "\nкороткая", true);
  EXPECT_GT(fitted, 500) << "wider than the frame's 500 for a line of 150 characters";
}

// A long unbroken line with rmbfAdjustWidth makes a box as wide as the line.
TEST_F(FrameDialogs, RichMessageBoxTakesTheWidthOfItsWidestLine) {
  const std::string line(120, 'W');
  const std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 "
      "\\b \\'cf\\'e0\\'f0\\'e0\\'ec\\'e5\\'f2\\'f0\\'fb\\b0\\par " +
      line +
      "\\par {\\field{\\*\\fldinst{HYPERLINK \"https://example.org\"}}"
      "{\\fldrslt{\\ul\\cf0 example.org}}}}";
  // Built directly, without a dialog, to give the width that the real box is compared with at the
  // end.
  TRichMessageBoxFrame wide(nullptr, rtf, RichFlags({rmbfAdjustWidth, rmbfAdjustHeight}));
  TRichView* view = wide.RichView();
  EXPECT_FALSE(view->WordWrap());
  // The margin counts twice, once for each side.
  EXPECT_EQ(wide.ClientWidth(),
            view->DocumentWidth() + 2 * view->Margin() + view->BorderWidth() + kRichMessageSlack);
  EXPECT_GT(wide.ClientWidth(), 564);
  // Without rmbfAdjustWidth the same text wraps, and the frame keeps its width of 564, the number
  // the wide one had to exceed.
  TRichMessageBoxFrame wrapped(nullptr, rtf, RichFlags({rmbfAllowSelect}));
  EXPECT_TRUE(wrapped.RichView()->WordWrap());
  EXPECT_EQ(wrapped.Width(), 564);

  int32_t boxWidth = 0;
  WhenShown([&](TCustomForm* dialog) {
    boxWidth = dialog->ClientWidth();
    EXPECT_NE(dialog->BorderStyle(), bsSizeable);
    const QImage shot = dialog->Widget()->grab().toImage();
    EXPECT_TRUE(shot.save(QString::fromStdString(dir_ / "rich_message_box.png")));
  });
  ShowRichMessageBox(rtf, "Параметры установленной версии",
                     RichFlags({rmbfAdjustWidth, rmbfAdjustHeight}));
  EXPECT_EQ(boxWidth, wide.ClientWidth());
  // Text that is not RTF is refused before a dialog opens; no WhenShown is waiting here to close
  // one.
  EXPECT_THROW(ShowRichMessageBox("просто текст", "", 0), ERTFReadError);
}

}  // namespace
