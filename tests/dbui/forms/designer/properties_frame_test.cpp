// The object inspector driven as the user would: typing, picking from the
// drop-down, the dialog button, expanding sub-properties, read-only rows,
// renaming, refused values and the Boolean click; drawn to a picture.
#include "dbui/forms/designer/properties_frame.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <filesystem>

#include "core/sys/message_box.h"
#include "platform/os/codepage.h"
#include "platform/os/ticks.h"
#include "dbui/forms/designer/designer_dialogs_entry.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/reportpack/frx_bands.h"
#include "platform/widgets/reportpack/frx_views.h"
#include "tests/platform/widgets/reportpack/report_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// The last text given to the message box. It is a global because the hook is a plain function
// pointer and cannot carry the fixture with it.
std::string gShown;
// Stands in for the real message box: it keeps the text and answers OK at once, so a refused value
// does not stop the test at a window.
int ShowCapture(const std::string& text, int, int) {
  gShown = text;
  return kMbResultOk;
}

// An inspector on a shown form, over the guest report. The form is declared after the report and
// the data, so it is destroyed before the objects it shows. The inspector is created with the form
// as its owner, hence the raw pointer. The dialog hooks and the message box procedure are global,
// so SetUp() saves them and TearDown() puts them back for the tests that follow.
class ObjectInspectorTest : public WidgetsTest {
 protected:
  void SetUp() override {
    savedDialogs_ = frxDesignerDialogs();
    data_ = MakeGuests(2);
    report_ = MakeGuestReport(data_.get());
    id_ = As<TfrxMemoView>(report_->FindObject("ID"));
    amount_ = As<TfrxMemoView>(report_->FindObject("Amount"));
    form_ = MakeOwned<TForm>(nullptr);
    form_->SetBounds(0, 0, 300, 480);
    inspector_ = new tfrObjInspectorFrame(form_.get());
    inspector_->SetParent(form_.get());
    inspector_->SetBounds(0, 0, 300, 480);
    inspector_->OnModify = TNotifyEvent::Bind<&ObjectInspectorTest::Modified>(this);
    form_->Show();
    inspector_->FormResize();
    oldProc_ = MessageBoxWindowProc;
    MessageBoxWindowProc = &ShowCapture;
    gShown.clear();
  }
  void TearDown() override {
    MessageBoxWindowProc = oldProc_;
    frxDesignerDialogs() = savedDialogs_;
  }

  void Modified(TObject*) { ++modified_; }
  // Gives the index among the rows shown at this moment. Expanding or collapsing a property shifts
  // the rows below it, so an index taken earlier may then name another row. An unknown name fails
  // the test and gives -1.
  int Row(const std::string& Name) {
    for (int i = 0; i < inspector_->Count(); ++i)
      if (inspector_->GetName(i) == Name) return i;
    ADD_FAILURE() << Name;
    return -1;
  }
  // Offers three objects in the combo but selects only the two memos, so the rows stand for both
  // of them at once.
  void SelectBoth() {
    objects_ = {id_, amount_};
    inspector_->SetObjects({id_, amount_, report_->FindObject("MasterData1")});
    inspector_->SetSelectedObjects(&objects_);
  }
  // Enters a value as a user would and confirms it with Enter. setText() clears the edit's
  // modified flag, so the flag is set by hand to make the text count as typed. The handler takes
  // the key by reference, and zero afterwards means that it used the key up.
  void Type(const std::string& Text) {
    auto* edit = qobject_cast<QLineEdit*>(inspector_->Edit1->Widget());
    edit->setText(QString::fromUtf8(os::Cp1251ToUtf8(Text).c_str()));
    edit->setModified(true);
    uint16_t key = VK_RETURN;
    inspector_->Edit1KeyDown(inspector_->Edit1, key, 0);
    EXPECT_EQ(key, 0);
  }
  // Paints the grid before grabbing the widget, so the picture shows the current rows. The save
  // into the test's folder is checked, while an error of the second copy is ignored.
  void Shot(const std::string& Name) {
    inspector_->PaintGrid();
    const std::string path = dir_.File(Name);
    EXPECT_TRUE(inspector_->Widget()->grab().toImage().save(QString::fromStdString(path)));
    std::filesystem::create_directories("/tmp/notes/png/h120");
    std::error_code ignored;
    std::filesystem::copy_file(path, "/tmp/notes/png/h120/" + Name,
                               std::filesystem::copy_options::overwrite_existing, ignored);
  }

  TempDir dir_;
  tfrDesignerDialogs savedDialogs_;
  Owned<TInMemoryDataSet> data_;
  Owned<TfrxReport> report_;
  TfrxMemoView* id_ = nullptr;
  TfrxMemoView* amount_ = nullptr;
  Owned<TForm> form_;
  tfrObjInspectorFrame* inspector_ = nullptr;
  // The inspector keeps the address of this vector. A test may refill it and call
  // UpdateProperties(), and a choice in the combo writes the new selection into it.
  std::vector<TObject*> objects_;
  int modified_ = 0;
  TMessageBoxWindowProc oldProc_ = nullptr;
};

TEST_F(ObjectInspectorTest, AnEmptySelectionShowsNothing) {
  objects_.clear();
  inspector_->SetSelectedObjects(&objects_);
  EXPECT_EQ(inspector_->Count(), 0);
  // With no objects there are no rows, so the current row is -1 and the value editor is hidden.
  EXPECT_EQ(inspector_->ItemIndex(), -1);
  EXPECT_FALSE(inspector_->Edit1->Visible());
  EXPECT_EQ(inspector_->ObjectsCB->ItemIndex(), -1);
  EXPECT_EQ(inspector_->TabStrip->Tabs()->Get(0), "Свойства");
}

TEST_F(ObjectInspectorTest, TypingSetsEveryObjectAndTellsOnce) {
  SelectBoth();
  // Two objects are selected, so no single combo entry can be current.
  EXPECT_EQ(inspector_->ObjectsCB->ItemIndex(), -1);
  EXPECT_EQ(inspector_->ObjectsCB->Items()->Count(), 3);
  // The band was handed over last but is listed first: the combo does not keep the order of
  // SetObjects().
  EXPECT_EQ(inspector_->ObjectsCB->Items()->Get(0), "TfrxMasterData: MasterData1");
  inspector_->SetItemIndex(Row("Left"));
  EXPECT_EQ(inspector_->PropL->Caption(), "Left");
  EXPECT_FALSE(inspector_->DescrL->Caption().empty());
  Type("33");
  EXPECT_EQ(id_->Left(), 33);
  EXPECT_EQ(amount_->Left(), 33);
  // Two memos changed, but the owner is told once for one input.
  EXPECT_EQ(modified_, 1);

  // A refused text is shown and the old value comes back.
  Type("abc");
  EXPECT_FALSE(gShown.empty());
  EXPECT_EQ(inspector_->EditText(), "33");
  EXPECT_EQ(id_->Left(), 33);
  EXPECT_EQ(modified_, 1);

  // Escape drops the typing.
  auto* edit = qobject_cast<QLineEdit*>(inspector_->Edit1->Widget());
  // The text is only pending here: no Enter follows, so neither memo gets 99.
  edit->setText("99");
  edit->setModified(true);
  uint16_t key = VK_ESCAPE;
  inspector_->Edit1KeyDown(inspector_->Edit1, key, 0);
  EXPECT_EQ(inspector_->EditText(), "33");
  // The flag has to go as well as the text, or the row change below would still find something to
  // write.
  EXPECT_FALSE(inspector_->EditModified());

  // Down moves one row; the pending text goes with the row change.
  const int row = inspector_->ItemIndex();
  // Set again because the handler may have zeroed the variable.
  key = VK_DOWN;
  inspector_->Edit1KeyDown(inspector_->Edit1, key, 0);
  EXPECT_EQ(inspector_->ItemIndex(), row + 1);
}

TEST_F(ObjectInspectorTest, TheDropDownPicksAValue) {
  // From here time moves only through Advance(), so the delay between closing the list and the
  // next press is exact. The clock is in place before the list is first opened and closed.
  os::ManualClock clock;
  os::ScopedClock scoped(&clock);
  SelectBoth();
  inspector_->SetItemIndex(Row("HAlign"));
  // A property with a fixed set of values gets the panel with the drop-down button in place of the
  // one with the dialog button.
  EXPECT_TRUE(inspector_->ComboPanel->Visible());
  EXPECT_FALSE(inspector_->EditPanel->Visible());
  inspector_->ComboBtnClick();
  ASSERT_NE(inspector_->PopupList(), nullptr);
  QListWidget* list = inspector_->PopupList();
  ASSERT_EQ(list->count(), 4);
  // The list opens on the value that the memos have now.
  EXPECT_EQ(list->item(list->currentRow())->text(), "haLeft");
  // The entry is found by its text, so the order of the values does not matter. If it were absent,
  // centre would stay -1.
  int centre = -1;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text() == "haCenter") centre = i;
  inspector_->LBClick(centre);
  EXPECT_EQ(inspector_->PopupList(), nullptr);
  EXPECT_EQ(id_->HAlign(), haCenter);
  EXPECT_EQ(amount_->HAlign(), haCenter);
  EXPECT_EQ(inspector_->EditText(), "haCenter");
  EXPECT_EQ(modified_, 1);

  // A press right after the list closed only closes it (the press that
  // closed a popup reaches the button too); a later one opens it again.
  inspector_->SetItemIndex(Row("Color"));
  // This press comes 50 after the pick and is swallowed. The next one comes at 150 and opens the
  // list of colours.
  clock.Advance(50);
  inspector_->ComboBtnClick();
  EXPECT_EQ(inspector_->PopupList(), nullptr);
  clock.Advance(100);
  inspector_->ComboBtnClick();
  // More than eight entries: eight rows and a scroll bar.
  ASSERT_NE(inspector_->PopupList(), nullptr);
  EXPECT_GT(inspector_->PopupList()->count(), 8);
  EXPECT_LE(inspector_->PopupList()->height(), 8 * tfrObjInspectorFrame::RowHeight + 4);
  {
    const std::string path = dir_.File("inspector_colour_list.png");
    EXPECT_TRUE(inspector_->PopupList()->grab().toImage().save(QString::fromStdString(path)));
    std::error_code ignored;
    std::filesystem::copy_file(path, "/tmp/notes/png/h120/inspector_colour_list.png",
                               std::filesystem::copy_options::overwrite_existing, ignored);
  }
  // A press outside closes the list; the frame lets go of it.
  inspector_->PopupList()->close();
  // The closed list is deleted through a posted event, and no event loop runs here to deliver it.
  // Sending the deferred deletions by hand lets the frame see the list go.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(inspector_->PopupList(), nullptr);
}

TEST_F(ObjectInspectorTest, TheDialogButtonOpensTheMemoDialog) {
  objects_ = {id_};
  inspector_->SetObjects({id_, amount_});
  inspector_->SetSelectedObjects(&objects_);
  inspector_->SetItemIndex(Row("Memo"));
  EXPECT_TRUE(inspector_->EditPanel->Visible());
  // The memo's text cannot be typed in the row; it changes through the dialog only.
  EXPECT_TRUE(inspector_->Edit1->ReadOnly());
  int opened = 0;
  // Replaces the memo dialog with a function that writes the new text through its reference and
  // returns true for OK. It captures a local by reference, so it must not outlive the test;
  // TearDown() puts the saved hooks back.
  frxDesignerDialogs().EditMemoText = [&](TfrxCustomMemoView* memo, std::string& text) {
    ++opened;
    EXPECT_EQ(memo, id_);
    text = "[Guests.\"Amount\"]";
    return true;
  };
  inspector_->EditBtnClick();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(id_->Text(), "[Guests.\"Amount\"]");
  EXPECT_EQ(modified_, 1);
  // Enter on a dialog row opens the dialog too.
  uint16_t key = VK_RETURN;
  inspector_->Edit1KeyDown(inspector_->Edit1, key, 0);
  EXPECT_EQ(opened, 2);
  // So does a second press, on the edit the first press on the grid put
  // under the pointer, within the double-click time; a later one does not.
  os::ManualClock clock;
  os::ScopedClock scoped(&clock);
  // A point inside the Memo row: its index times the row height, and 5 more to clear the upper
  // edge. The x below lies 40 to the right of the column border, in the value column.
  const int y = Row("Memo") * tfrObjInspectorFrame::RowHeight + 5;
  inspector_->PBMouseDown(nullptr, mbLeft, 0, inspector_->SplitX() + 40, y);
  // The clock has not moved since the press on the grid, so this one counts as the second half of
  // a double click.
  inspector_->Edit1MouseDown(nullptr, mbLeft, 0, 5, 5);
  EXPECT_EQ(opened, 3);
  clock.Advance(5000);
  inspector_->Edit1MouseDown(nullptr, mbLeft, 0, 5, 5);
  EXPECT_EQ(opened, 3);
}

TEST_F(ObjectInspectorTest, SubPropertiesExpandAndReadOnlyRowsRefuseInput) {
  SelectBoth();
  const int count = inspector_->Count();
  const int font = Row("Font");
  EXPECT_TRUE(inspector_->Edit1->ReadOnly() || inspector_->ItemIndex() != font);
  inspector_->SetItemIndex(font);
  EXPECT_TRUE(inspector_->Edit1->ReadOnly());
  EXPECT_TRUE(inspector_->EditPanel->Visible());
  // Sub-rows are inserted below their parent, so font still names the same row and can be used to
  // collapse it again.
  inspector_->ToggleExpanded(font);
  EXPECT_GT(inspector_->Count(), count);
  // The offset is the nesting depth: 1 for a direct sub-property.
  EXPECT_EQ(inspector_->GetOffset(font + 1), 1);
  Shot("inspector_two_memos_font.png");
  inspector_->ToggleExpanded(font);
  EXPECT_EQ(inspector_->Count(), count);

  // A press on the plus box expands, a double click afterwards does not
  // collapse again.
  const int frame = Row("Frame");
  inspector_->PBMouseDown(nullptr, mbLeft, 0, 3, frame * tfrObjInspectorFrame::RowHeight + 5);
  EXPECT_GT(inspector_->Count(), count);
  inspector_->PBDblClick();
  EXPECT_GT(inspector_->Count(), count);
  // No press on the plus box comes before this double click, so it toggles the row as usual and
  // the sub-rows go.
  inspector_->PBDblClick();
  EXPECT_EQ(inspector_->Count(), count);

  // Frame has only sub-properties and a dialog to change it, so its text is read-only. Moving on
  // to Left must make the edit writable again.
  inspector_->SetItemIndex(Row("Frame"));
  EXPECT_TRUE(inspector_->Edit1->ReadOnly());
  inspector_->SetItemIndex(Row("Left"));
  EXPECT_FALSE(inspector_->Edit1->ReadOnly());
}

TEST_F(ObjectInspectorTest, SelectionKeepsTheRowAndRenamingShowsInTheCombo) {
  objects_ = {id_};
  inspector_->SetObjects({id_, amount_});
  inspector_->SetSelectedObjects(&objects_);
  EXPECT_EQ(inspector_->ObjectsCB->Text(), "TfrxMemoView: ID");
  inspector_->SetItemIndex(Row("WordWrap"));
  // Only the vector is refilled; UpdateProperties() reads it again through the address given
  // above.
  objects_ = {amount_};
  inspector_->UpdateProperties();
  EXPECT_EQ(inspector_->GetName(inspector_->ItemIndex()), "WordWrap");
  // A band has no WordWrap: row 0, but the name is remembered.
  objects_ = {report_->FindObject("MasterData1")};
  inspector_->UpdateProperties();
  EXPECT_EQ(inspector_->ItemIndex(), 0);
  EXPECT_EQ(inspector_->CurrentPropName(), "WordWrap");
  objects_ = {id_};
  inspector_->UpdateProperties();
  EXPECT_EQ(inspector_->GetName(inspector_->ItemIndex()), "WordWrap");

  inspector_->SetItemIndex(Row("Name"));
  Type("GuestId");
  EXPECT_EQ(id_->Name(), "GuestId");
  // The combo's text is built from class and name, so the entry has to be renewed when the Name
  // row changes the object.
  EXPECT_EQ(inspector_->ObjectsCB->Text(), "TfrxMemoView: GuestId");

  // The events tab shows the properties again.
  inspector_->TabStrip->SetTabIndex(1);
  EXPECT_EQ(inspector_->TabStrip->TabIndex(), 0);

  // Choosing in the combo replaces the owner's selection.
  int changed = 0;
  // The event binds to a method of an object, so the count sits behind a small local struct. It is
  // declared in the test and has to live until the last selection change.
  struct TCounter {
    int* N;
    void Hit(TObject*) { ++*N; }
  } counter{&changed};
  inspector_->OnSelectionChanged = TNotifyEvent::Bind<&TCounter::Hit>(&counter);
  // Amount kept its name, so its entry is still found by the old text; the other memo is listed as
  // GuestId by now.
  for (int i = 0; i < inspector_->ObjectsCB->Items()->Count(); ++i)
    if (inspector_->ObjectsCB->Items()->Get(i) == "TfrxMemoView: Amount")
      inspector_->ObjectsCB->SetItemIndex(i);
  EXPECT_EQ(objects_, (std::vector<TObject*>{amount_}));
  EXPECT_EQ(changed, 1);
}

TEST_F(ObjectInspectorTest, AClickOnABooleanValueTogglesIt) {
  SelectBoth();
  // Another row is made current first, so that the check at the end can tell whether the click
  // moved the selection.
  inspector_->SetItemIndex(Row("Left"));
  const int row = Row("WordWrap");
  ASSERT_TRUE(id_->WordWrap());
  // The point lies 5 to the right of the column border, in the value column. One press there flips
  // both memos from true to false and reports a single change.
  inspector_->PBMouseDown(nullptr, mbLeft, 0, inspector_->SplitX() + 5,
                          row * tfrObjInspectorFrame::RowHeight + 5);
  EXPECT_FALSE(id_->WordWrap());
  EXPECT_FALSE(amount_->WordWrap());
  EXPECT_EQ(modified_, 1);
  EXPECT_EQ(inspector_->GetName(inspector_->ItemIndex()), "Left");  // not selected
  Shot("inspector_two_memos.png");
}

}  // namespace

namespace {

TEST_F(ObjectInspectorTest, TheColumnBorderIsDraggedWithinItsMargins) {
  SelectBoth();
  const int split = inspector_->SplitX();
  // Without a button down, a move over the border only changes the cursor.
  inspector_->PBMouseMove(split, 5);
  EXPECT_EQ(inspector_->PB->Widget()->cursor().shape(), Qt::SplitHCursor);
  // The press on the border starts the drag, and from then on moves shift the border.
  inspector_->PBMouseDown(nullptr, mbLeft, 0, split, 5);
  inspector_->PBMouseMove(100, 5);
  EXPECT_EQ(inspector_->SplitX(), 100);
  inspector_->PBMouseMove(10, 5);  // too near the edge
  // A position beyond the margin is refused, not pulled to the nearest allowed one: the border
  // stays at 100 and does not stop somewhere between 10 and 100.
  EXPECT_EQ(inspector_->SplitX(), 100);
  inspector_->PBMouseUp(nullptr, mbLeft, 0, 10, 5);
  // The drag ended with the release, so this move is a plain hover away from the border and the
  // arrow returns.
  inspector_->PBMouseMove(10, 5);
  EXPECT_EQ(inspector_->SplitX(), 100);
  EXPECT_EQ(inspector_->PB->Widget()->cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
