// The framework's buttons: the flat button's drawing, the bitmap button
// that keeps the arrow keys, the actions buttons at a control's corner, and
// image lists stored with forms. The flat buttons and a card's corner
// with its actions buttons are rendered into "flat_buttons.png" and
// "actions_buttons.png" in the test's folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <filesystem>

#include "tests/platform/widgets/widgets_fixture.h"
#include "uiframework/forms/buttons/actions_button.h"
#include "uiframework/forms/buttons/arrowed_bit_btn.h"
#include "uiframework/forms/buttons/flat_button.h"
#include "uiframework/forms/pictures/image_list.h"
#include "uiframework/forms/pictures/resource_pictures.h"
#include "uiframework/forms/real_size.h"
#include "uiframework/input/idle_vcl.h"

namespace {

class ButtonsTest : public WidgetsTest {
 protected:
  void SetUp() override { form_.SetBounds(30, 30, 320, 200); }
  TForm form_;
};

// Counts the keys that reach a control.
struct KeyCount {
  int keys = 0;
  void OnKeyDown(TObject*, uint16_t&, TShiftState) { ++keys; }
};

TEST_F(ButtonsTest, ArrowedButtonKeepsTheArrowKeys) {
  auto* arrowed = new TArrowedBitBtn(&form_);
  auto* plain = new TBitBtn(&form_);
  auto* last = new TBitBtn(&form_);
  int left = 0;
  // The buttons stand in one row at 0, 90 and 180, so the right arrow has a neighbour to move to
  // from each of the first two.
  for (TBitBtn* b : {static_cast<TBitBtn*>(arrowed), plain, last}) {
    b->SetParent(&form_);
    b->SetBounds(left, 0, 80, 25);
    left += 90;
  }
  KeyCount own;
  arrowed->SetOnKeyDown(TKeyEvent::Bind<&KeyCount::OnKeyDown>(&own));
  form_.Show();
  // Qt gives a widget the keyboard focus only while its window is active, and the Focused() checks
  // below depend on that.
  QApplication::setActiveWindow(form_.Widget());
  // DLGC_WANTARROWS is a control's answer that it handles the arrow keys itself and that they must
  // not be used for moving between controls.
  EXPECT_EQ(arrowed->Perform(WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);

  // sendEvent delivers the key at once and straight to the given widget, so the outcome can be
  // checked without running the event loop.
  auto press = [](TControl* c, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(c->Widget(), &e);
  };
  arrowed->SetFocus();
  press(arrowed, Qt::Key_Right);
  press(arrowed, Qt::Key_Down);
  EXPECT_TRUE(arrowed->Focused());  // the arrows stayed with the button
  EXPECT_EQ(own.keys, 2);
  // A plain bitmap button lets the arrow move the focus on.
  plain->SetFocus();
  press(plain, Qt::Key_Right);
  EXPECT_FALSE(plain->Focused());
}

// A button whose parent chain ends in a panel without a form stays unpainted, while those on a
// form are painted and their pixels can be examined.
TEST_F(ButtonsTest, FlatButtonDrawsOnlyOnAForm) {
  TPanel loose;
  auto* alone = new TFlatButton(&loose);
  alone->SetParent(&loose);
  alone->SetCaption("Гости");
  alone->SetBounds(0, 0, 90, 28);
  // grab() renders the widget even though it was never shown, so the button did have its chance to
  // paint.
  alone->Widget()->grab();
  EXPECT_FALSE(alone->Painted());

  const char* captions[] = {"Проживание", "Документы", "Оплата"};
  std::vector<TFlatButton*> buttons;
  for (int i = 0; i < 3; ++i) {
    auto* b = new TFlatButton(&form_);
    b->SetParent(&form_);
    // The buttons start at 8, 112 and 216 with gaps of 4, and the last ends at 316, inside the
    // form's width of 320.
    b->SetBounds(8 + 104 * i, 20, 100, 30);
    b->SetCaption(captions[i]);
    Owned<TBitmap> glyph = LoadBitMap("im_Ellipsis");
    ASSERT_NE(glyph, nullptr);
    b->SetGlyph(glyph.get());
    buttons.push_back(b);
  }
  // Only the second and third buttons are varied. The first keeps its defaults, as the pixel
  // checks below read it.
  buttons[1]->SetBevelWidth(3);
  buttons[2]->SetEnabled(false);
  form_.Show();
  QCoreApplication::processEvents();
  QImage image = form_.Widget()->grab().toImage();
  ASSERT_TRUE(image.save(
      QString::fromStdString((std::filesystem::current_path() / "flat_buttons.png").string())));
  for (TFlatButton* b : buttons) EXPECT_TRUE(b->Painted());
  // The glyph stands left of the caption: its black dots lie in the left
  // part of the first button.
  QPoint origin = buttons[0]->Widget()->mapTo(form_.Widget(), QPoint(0, 0));
  // The scan leaves out the outer two pixels so that a dark edge is not taken for the glyph, and
  // it stops at the first dark pixel.
  bool dark = false;
  for (int x = 2; x < 40 && !dark; ++x)
    for (int y = 2; y < 28 && !dark; ++y) dark = qGray(image.pixel(origin + QPoint(x, y))) < 60;
  EXPECT_TRUE(dark);
  // The glyph's fuchsia background is left out.
  bool fuchsia = false;
  for (int x = 0; x < 100; ++x)
    for (int y = 0; y < 30; ++y) fuchsia |= image.pixel(origin + QPoint(x, y)) == qRgb(255, 0, 255);
  EXPECT_FALSE(fuchsia);

  // The two setters treat a value out of range differently: a bad margin leaves the old one in
  // place, while a glyph count that is too high is cut to 4.
  buttons[0]->SetMargin(-5);  // refused
  EXPECT_EQ(buttons[0]->Margin(), -1);
  buttons[0]->SetNumGlyphs(9);
  EXPECT_EQ(buttons[0]->NumGlyphs(), 4);
}

// Both handlers raise the same counter, so a test that tells popups from clicks needs one object
// for each.
struct ClickCount {
  int clicks = 0;
  void OnClick(TObject*) { ++clicks; }
  void OnPopup(TObject*) { ++clicks; }
};

// Both buttons of the card share one panel, which is as wide as its visible buttons, 16 each, and
// ends 5 short of the card's right edge: 300 - 32 - 5 = 263.
TEST_F(ButtonsTest, ActionsButtonsStandAtTheControlsTopRightCorner) {
  auto* card = new TPanel(&form_);
  card->SetParent(&form_);
  card->SetBounds(0, 0, 300, 150);
  EXPECT_EQ(GetSActionsButton(card), nullptr);
  TSActionsButton* first = CreateSActionsButton(card);
  TSActionsButton* second = CreateSActionsButton(card);
  auto* panel = As<TMeridButtonPanel>(card->FindComponent(kButtonsPanelName));
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->get_Attr(kNoRealSizeAttr).IsNull());
  // With several buttons on a control, the one created first is returned.
  EXPECT_EQ(GetSActionsButton(card), first);
  EXPECT_EQ(panel->Height(), 16);
  EXPECT_EQ(panel->Width(), 32);
  EXPECT_EQ(panel->Top(), 1);
  EXPECT_EQ(panel->Left(), 300 - 32 - 5);
  EXPECT_LT(second->get_Control()->Left(), first->get_Control()->Left());  // newer, further left
  const QImage& lines = first->get_Control()->Glyph()->Image();            // im_ThreeLines
  ASSERT_FALSE(lines.isNull());
  EXPECT_EQ(qAlpha(lines.pixel(0, 0)), 0);  // its background is transparent

  // Hidden, only the button that is always visible stays.
  second->AlwaysVisible = true;
  HideSActionsButtons(card);
  // The panel shrinks towards the right: its left edge moves from 263 to 279, and its right edge
  // stays at 295.
  EXPECT_EQ(panel->Width(), 16);
  EXPECT_EQ(panel->Left(), 300 - 16 - 5);
  second->AlwaysVisible = false;
  // The buttons are still hidden here, so once the flag is cleared and the panel laid out again,
  // no button is left and the width is 0.
  panel->LayoutButtons();
  EXPECT_EQ(panel->Width(), 0);
  ShowSActionsButtons(card);
  EXPECT_EQ(panel->Width(), 32);

  // A click opens the menu with the items added.
  ClickCount popups;
  first->PopupMenu()->SetOnPopup(TNotifyEvent::Bind<&ClickCount::OnPopup>(&popups));
  ClickCount executed;
  first->AddItem("Обновить", {}, TNotifyEvent::Bind<&ClickCount::OnClick>(&executed));
  first->AddSeparator("Печать");
  first->AddItem("Карточка", "im_Close", {}, {});
  // The separator counts as an item, but only "Карточка" names a picture, so the image list holds
  // a single name.
  EXPECT_EQ(first->PopupMenu()->Items()->Count(), 3);
  EXPECT_EQ(first->Images()->ResourceIds()->Count(), 1);
  form_.Show();
  QCoreApplication::processEvents();
  QImage corner = form_.Widget()->grab().toImage();
  ASSERT_TRUE(corner.save(
      QString::fromStdString((std::filesystem::current_path() / "actions_buttons.png").string())));
  first->get_Control()->Click();
  EXPECT_EQ(popups.clicks, 1);
  QMenu* menu = first->PopupMenu()->Items()->QtMenu();
  EXPECT_TRUE(menu->isVisible());
  // The menu opens at the button's lower left corner. The button's position is relative to the
  // panel, so it is the panel that maps it to the screen.
  EXPECT_EQ(menu->pos(), panel->Widget()->mapToGlobal(
                             QPoint(first->get_Control()->Left(), first->get_Control()->Height())));
  menu->hide();
  first->PopupMenu()->Items()->Items(0)->Click();
  EXPECT_EQ(executed.clicks, 1);
}

// With ClickOnIdle a click only leaves a request behind. Two clicks before the next idle pass
// still make one run, and the 20 passes show that later ones do not repeat it.
TEST_F(ButtonsTest, ClickOnIdleRunsOnceAtTheNextIdlePass) {
  TSActionsButton* button = CreateSActionsButton(&form_);
  ClickCount count;
  button->set_OnClick(TNotifyEvent::Bind<&ClickCount::OnClick>(&count));
  button->ClickOnIdle = true;
  button->get_Control()->Click();
  button->get_Control()->Click();
  EXPECT_EQ(count.clicks, 0);
  for (int i = 0; i < 20; ++i) GetIdleManager(nullptr)->Perform();
  EXPECT_EQ(count.clicks, 1);
}

TEST_F(ButtonsTest, StoredImageListReadsBackWithItsNames) {
  auto stream = FormStream(R"(object fmIcons: TForm
  Caption = 'Icons'
  object ilCard: TSImageList
    TransparentMode = tmAuto
    ResourceIds.Strings = (
      'im_ThreeLines'
      'im_Missing'
      'im_Close')
  end
end
)");
  Owned<TCustomForm> form(LoadForm(*stream));
  auto* images = Find<TSImageList>(form.get(), "ilCard");
  ASSERT_NE(images, nullptr);
  // The name without a picture stays in the list, giving three names but two pictures. A position
  // in ResourceIds is therefore not always a valid picture index: im_Close is name 2, and there is
  // no picture 2.
  ASSERT_EQ(images->ResourceIds()->Count(), 3);
  EXPECT_EQ(images->ResourceIds()->Get(2), "im_Close");
  EXPECT_EQ(images->TransparentMode(), tmAuto);
  EXPECT_EQ(images->Count(), 2);  // the missing picture adds none
}

}  // namespace
