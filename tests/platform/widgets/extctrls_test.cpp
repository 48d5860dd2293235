/*
 * Checks scroll boxes, memos and radio groups by setting them up from a form stream or in code and
 * then reading back their state. The scroll test also looks at the Qt widgets underneath, to see
 * that the layout really follows the controls.
 */
#include "platform/widgets/extctrls.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>

#include "platform/widgets/stdctrls.h"
#include "widgets_fixture.h"

namespace {

const char kScrollForm[] = R"(object frmScroll: TForm
  ClientHeight = 150
  ClientWidth = 200
  object sbGuests: TScrollBox
    Left = 0
    Top = 0
    Width = 200
    Height = 100
    object edFar: TEdit
      Left = 10
      Top = 300
      Width = 120
      Height = 24
    end
  end
end
)";

}  // namespace

class ExtCtrlsTest : public WidgetsTest {};

TEST_F(ExtCtrlsTest, AScrollBoxScrollsToControlsBeyondIt) {
  auto stream = FormStream(kScrollForm);
  Owned<TCustomForm> form(LoadForm(*stream));
  form->Show();
  QCoreApplication::processEvents();  // the scroll bars follow the layout
  auto* box = Find<TScrollBox>(form.get(), "sbGuests");
  auto* far = Find<TEdit>(form.get(), "edFar");
  EXPECT_EQ(far->Widget()->parentWidget(), box->ClientWidget());
  // The content must reach the lower edge of edFar: 300 + 24 = 324.
  EXPECT_GE(box->ClientWidget()->height(), 324);
  EXPECT_TRUE(box->HasVertScroll());
  auto* area = static_cast<QScrollArea*>(box->Widget());
  EXPECT_EQ(area->verticalScrollBar()->value(), 0);
  box->ScrollInView(far);
  // At most 100 pixels show at once, so the edit's lower edge at 324 is visible only from offset
  // 224 on.
  EXPECT_GT(area->verticalScrollBar()->value(), 200);
}

// A memo's length limit and a radio group's disabled choice, as dialogs use
// them for fixed-width texts and choices that do not apply.
TEST_F(ExtCtrlsTest, AMemoKeepsItsLimitAndARadioChoiceMayBeDisabled) {
  TMemo memo;
  memo.SetText("abcdef");
  memo.SetMaxLength(4);
  EXPECT_EQ(memo.Text(), "abcd") << "a longer text is cut";
  // The limit also cuts texts set after it, not just the one present when it was set.
  memo.SetText("123456789");
  EXPECT_EQ(memo.Text(), "1234");
  memo.SetMaxLength(0);
  memo.SetText("123456789");
  EXPECT_EQ(memo.Text(), "123456789") << "0: no limit";

  TRadioGroup group;
  group.Items()->Add("load");
  group.Items()->Add("save");
  EXPECT_TRUE(group.ItemEnabled(1));
  group.SetItemEnabled(1, false);
  EXPECT_FALSE(group.ItemEnabled(1));
  EXPECT_TRUE(group.ItemEnabled(0));
  EXPECT_FALSE(group.ItemEnabled(5)) << "out of range";
}
