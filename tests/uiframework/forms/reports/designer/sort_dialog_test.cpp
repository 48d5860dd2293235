// The sort order dialog over the hotel's guests (ID, ROOM, NAME, DAY,
// "Расширение"), driven through its buttons while it is shown modally.
#include "uiframework/forms/reports/designer/sort_dialog.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTreeWidgetItem>
#include <QWidget>
#include <cstdlib>
#include <filesystem>

#include "descriptions/components/component_utils.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/views.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/modal_script.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/reports/report_fixture.h"

namespace {

// Checks how the dialog turns a list of signed field numbers into a new sort order. The numbers
// count the table's fields from 1 and a minus means descending, so -3 is NAME descending. Execute
// shows the dialog and returns when it closes; meanwhile the ModalScript step selects rows through
// their Qt items, presses buttons by component name or calls DropOn, and sets the modal result. A
// step must set that result for the dialog to end. The outcome is then read from Sort().
class SortDialog : public WidgetsTest {
 protected:
  static void Click(TCustomForm* form, const char* button) {
    As<TButton>(FindComponentByName(form, button, true))->Click();
  }
  // Columns are counted from 1 here while SubItems starts at 0, so column 1 reads SubItems 0.
  // Column 0 would ask for index -1 and must not be passed.
  static std::vector<std::string> Names(TListView* view, int column) {
    std::vector<std::string> names;
    for (int i = 0; i < view->Items()->Count(); ++i)
      names.push_back(view->Items()->Item(i)->SubItems()->Get(column - 1));
    return names;
  }
  reporttest::Hotel hotel_;
};

TEST_F(SortDialog, TheButtonsMoveAndInvertAndOkTakesTheOrder) {
  TObject* guests = hotel_.Table("GUESTS");
  tSortDialogHandler handler(guests, {-3});
  TempDir dir;
  std::vector<std::string> fields, sorted;
  ModalScript script({[&](TCustomForm* form) {
    EXPECT_EQ(form->Caption(), "Параметры сортировки");
    // NAME is already in the sort list, so the field list holds the other four.
    fields = Names(handler.FieldsTree(), 1);
    // NAME descending is shown with the down arrow; Invert makes it ascending.
    handler.SortTree()->Items()->Item(0)->QtItem()->setSelected(true);
    Click(form, "button_Invert");
    handler.FieldsTree()->Items()->Item(0)->QtItem()->setSelected(true);
    // Rows 0 and 2 of ID, ROOM, DAY, "Расширение" are ID and DAY. They are added after NAME, in
    // field order.
    handler.FieldsTree()->Items()->Item(2)->QtItem()->setSelected(true);
    Click(form, "button_Right");
    sorted = Names(handler.SortTree(), 2);
    // Row 2 is DAY. Moving it up turns NAME, ID, DAY into NAME, DAY, ID, which gives 3, 4, 1; the
    // 3 is positive because of Invert.
    handler.SortTree()->Items()->Item(2)->QtItem()->setSelected(true);
    Click(form, "button_Up");
    QImage image(form->Widget()->size(), QImage::Format_ARGB32);
    form->Widget()->render(&image);
    const std::string png = dir.path() + "/sort_dialog.png";
    image.save(QString::fromStdString(png), "PNG");
    // The temporary directory does not last, so the picture is copied out when the variable is
    // set. Overwriting allows repeated runs.
    if (const char* out = std::getenv("KALO_PNG_DIR"))
      std::filesystem::copy_file(png, std::string(out) + "/sort_dialog.png",
                                 std::filesystem::copy_options::overwrite_existing);
    form->SetModalResult(mrOk);
  }});
  ASSERT_TRUE(handler.Execute());
  EXPECT_EQ(fields, (std::vector<std::string>{"ID", "ROOM", "DAY", "Расширение"}));
  EXPECT_EQ(sorted, (std::vector<std::string>{"NAME", "ID", "DAY"}));
  EXPECT_EQ(handler.Sort(), (std::vector<int32_t>{3, 4, 1}));
}

TEST_F(SortDialog, CancelKeepsTheArrayAndAnEmptyListIsAnAnswer) {
  TObject* guests = hotel_.Table("GUESTS");
  tSortDialogHandler cancelled(guests, {2, -1});
  ModalScript cancel({[&](TCustomForm* form) {
    // ROOM really leaves the list in the dialog, so the unchanged array afterwards shows that
    // Cancel discards an edit that was made.
    cancelled.SortTree()->Items()->Item(0)->QtItem()->setSelected(true);
    Click(form, "button_Left");
    form->SetModalResult(mrCancel);
  }});
  EXPECT_FALSE(cancelled.Execute());
  EXPECT_EQ(cancelled.Sort(), (std::vector<int32_t>{2, -1}));

  tSortDialogHandler emptied(guests, {2, -1});
  ModalScript empty({[&](TCustomForm* form) {
    // Both rows are selected before the one click, so this also checks moving several at once.
    for (int i = 0; i < 2; ++i) emptied.SortTree()->Items()->Item(i)->QtItem()->setSelected(true);
    Click(form, "button_Left");
    EXPECT_EQ(Names(emptied.FieldsTree(), 1).front(), "ID") << "back in field order";
    form->SetModalResult(mrOk);
  }});
  // An emptied list confirmed with OK returns true. Callers tell it from Cancel by this result,
  // not by the empty array.
  EXPECT_TRUE(emptied.Execute());
  EXPECT_TRUE(emptied.Sort().empty());
}

TEST_F(SortDialog, DropsMoveEntriesBetweenAndWithinTheLists) {
  TObject* guests = hotel_.Table("GUESTS");
  tSortDialogHandler handler(guests, {1, -3});
  ModalScript script({[&](TCustomForm* form) {
    TListView* fields = handler.FieldsTree();
    TListView* sort = handler.SortTree();
    // NAME (descending) dragged above ID becomes ascending there.
    sort->Items()->Item(1)->QtItem()->setSelected(true);
    // The sort list is both target and source, and the drop is above row 0: 1, -3 becomes 3, 1.
    handler.DropOn(sort, sort, 0, true);
    // ROOM from the fields after the last.
    fields->Items()->Item(0)->QtItem()->setSelected(true);
    // Row 0 of the fields is ROOM, since ID and NAME are in use. Index -1 means no row under the
    // drop, so it is appended: 3, 1, 2.
    handler.DropOn(sort, fields, -1, false);
    // The field list takes nothing from itself.
    fields->Items()->Item(0)->QtItem()->setSelected(true);
    handler.DropOn(fields, fields, 0, true);
    // ID back to the fields, in field order.
    sort->Items()->Item(1)->QtItem()->setSelected(true);
    // Row 1 is ID at this point; taking it out leaves 3, 2.
    handler.DropOn(fields, sort, -1, false);
    form->SetModalResult(mrOk);
  }});
  ASSERT_TRUE(handler.Execute());
  EXPECT_EQ(handler.Sort(), (std::vector<int32_t>{3, 2}));
}

}  // namespace
