#include "uiframework/forms/toolbars/stbx.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QWidgetAction>

#include "platform/widgets/forms.h"
#include "platform/widgets/qt_text.h"

class STBXTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWidgets(); }
};

// The caption in the middle, two lines of one length beside it, each kept
// a gap away from it; a plain label item is its caption alone.
TEST_F(STBXTest, ATitledSeparatorCentresItsCaptionBetweenTwoLines) {
  auto menu = MakeOwned<TPopupMenu>();
  auto* title = new TSTBXLabelItem(menu.get());
  title->SetCaption("&Суммы");
  menu->Items()->Add(title);
  int32_t text = QFontMetrics(QApplication::font()).horizontalAdvance(ToQString("Суммы"));
  int32_t margin = TTBXLabelItem::LeftMargin();
  ASSERT_TRUE(title->Titled());
  EXPECT_EQ(title->ViewWidth(), text + 2 * (3 + TTBXLabelItem::kLineGap) + margin);

  QImage view = title->PaintView();
  QRgb background = view.pixel(0, 0);
  int y = (view.height() - 1) / 2;
  int left = 0, right = 0, ink = 0;
  int captionLeft = margin + (view.width() - margin - text) / 2;
  for (int x = 0; x < view.width(); ++x) {
    if (view.pixel(x, y) == background) continue;
    if (x < captionLeft - TTBXLabelItem::kLineGap + 1) ++left;
    if (x >= captionLeft + text + TTBXLabelItem::kLineGap) ++right;
  }
  for (int x = captionLeft; x < captionLeft + text; ++x)
    for (int row = 0; row < view.height(); ++row) ink += view.pixel(x, row) != background;
  EXPECT_GT(left, 0);
  EXPECT_EQ(left, right);
  EXPECT_EQ(view.pixel(margin - 1, y), background);  // the margin stays clear
  EXPECT_GT(ink, 0);

  auto* plain = new TTBXLabelItem(menu.get());
  plain->SetCaption("Суммы");
  EXPECT_FALSE(plain->Titled());
  EXPECT_EQ(plain->ViewWidth(), text + margin);

  // In the menu the item is a view of that size that cannot be chosen.
  auto* action = qobject_cast<QWidgetAction*>(title->QtAction());
  ASSERT_NE(action, nullptr);
  EXPECT_TRUE(menu->Items()->QtMenu()->actions().contains(action));
  EXPECT_FALSE(action->isEnabled());
  QWidget* shown = action->requestWidget(menu->Items()->QtMenu());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->width(), title->ViewWidth());
  action->releaseWidget(shown);
}
