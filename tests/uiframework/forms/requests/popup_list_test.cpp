/*
 * Checks the popup choice list by answering it from inside its own blocking call.
 * ShowSelectItemForm returns only after a choice or an abandonment, so a test first queues a step
 * through WhenShown; the step then runs in the popup's event loop and ends it with a key or a
 * mouse release. The result is the index of the chosen line, the matching member if a set was
 * passed, or -1 if nothing was chosen.
 */
#include "uiframework/forms/requests/popup_list.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QTimer>
#include <functional>
#include <string>

#include "platform/classes/lists.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/forms/requests/field_viewer_fixture.h"

namespace {

QListWidget* PopupList() {
  QWidget* popup = QApplication::activePopupWidget();
  return popup != nullptr ? popup->findChild<QListWidget*>() : nullptr;
}

// Needs an open popup with a focused widget, so it is called only from steps that WhenShown has
// started.
void Key(int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(QApplication::activePopupWidget()->focusWidget(), &press);
}

// Runs `step` once the popup is up.
void WhenShown(std::function<void(QListWidget*)> step) {
  // The step is copied into the timer, but whatever the step captures by reference, such as a
  // test's temporary directory, has to live until the popup has closed.
  QTimer::singleShot(0, [step] {
    QListWidget* list = PopupList();
    ASSERT_NE(list, nullptr);
    step(list);
  });
}

class PopupListTest : public WidgetsTest {
 protected:
  TStringList items_;
  void SetUp() override {
    for (const char* s : {"первый", "второй", "третий, самый длинный пункт этого списка"})
      items_.Add(s);
  }
};

TEST_F(PopupListTest, EscapeAbandonsAlsoWithAnItemSelected) {
  WhenShown([](QListWidget* list) {
    EXPECT_EQ(list->currentRow(), 1);
    Key(Qt::Key_Escape);
  });
  EXPECT_EQ(ShowSelectItemForm(TPoint{40, 50}, &items_, 1), -1);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(PopupListTest, EnterAndAReleasedButtonChoose) {
  TempDir dir;
  WhenShown([&](QListWidget* list) {
    QWidget* window = list->window();
    EXPECT_EQ(window->pos(), QPoint(40, 50));
    EXPECT_GT(window->width(), 180) << "widened to the longest item";
    EXPECT_TRUE(viewertest::SavePng(window, dir.path(), "popup_list.png"));
    list->setCurrentRow(2);
    Key(Qt::Key_Return);
  });
  EXPECT_EQ(ShowSelectItemForm(TPoint{40, 50}, &items_, -1), 2);

  WhenShown([](QListWidget* list) {
    EXPECT_TRUE(list->selectedItems().isEmpty()) << "nothing preselected";
    const QPoint at = list->visualItemRect(list->item(0)).center();
    QMouseEvent release(QEvent::MouseButtonRelease, at, list->viewport()->mapToGlobal(at),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // Only the release is sent, with no press before it that would select the line, so the row is
    // made current by hand.
    list->setCurrentRow(0);
    QApplication::sendEvent(list->viewport(), &release);
  });
  EXPECT_EQ(ShowSelectItemForm(TPoint{0, 0}, &items_, -1), 0);
}

TEST_F(PopupListTest, SetsMapItemsToValuesAndTextsComeFromResources) {
  const TItemSet set = ItemSetOf({3, 5, 9});
  WhenShown([](QListWidget* list) {
    EXPECT_EQ(list->currentRow(), 2);
    Key(Qt::Key_Return);
  });
  // Lines stand for the members in ascending order: 3, 5 and 9 are rows 0, 1 and 2. The
  // preselected 9 therefore shows as row 2, and Return gives back 9 and not 2.
  EXPECT_EQ(ShowSelectItemForm(TPoint{10, 10}, &items_, 9, set), 9);

  // Four members give three texts, because 40 lies beyond the limit of 35 and is left out without
  // an error.
  Owned<TStrings> texts = GetListFromRCFile(1600, 35, ItemSetOf({1, 2, 34, 40}));
  ASSERT_EQ(texts->Count(), 3);
  EXPECT_EQ(texts->Get(0), "равно");
  EXPECT_EQ(texts->Get(1), "не равно");
  EXPECT_EQ(texts->Get(2), "содержит текст по полнотекст. поиску");
  // The comparison chosen is the set's member.
  WhenShown([](QListWidget* list) {
    EXPECT_EQ(list->count(), 2);
    list->setCurrentRow(1);
    Key(Qt::Key_Return);
  });
  EXPECT_EQ(SelectAction(TPoint{10, 10}, 1600, 35, 1, ItemSetOf({1, 16})), 16);
  // With no members the call returns at once, so no step is queued to close a popup.
  EXPECT_EQ(SelectAction(TPoint{10, 10}, 1600, 35, 1, TItemSet()), -1) << "no list";
}

}  // namespace
