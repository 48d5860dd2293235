// The dialogs of report objects driven through their fields, opened the
// way the editors open them: OK writes the fields back, Cancel leaves the
// object as it was.
#include "dbui/forms/designer/object_dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <filesystem>
#include <set>

#include "dbui/forms/designer/designer_registries.h"
#include "dbui/forms/designer/property_list.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/reportpack/frx_bands.h"
#include "platform/widgets/reportpack/frx_views.h"
#include "tests/platform/widgets/reportpack/report_fixture.h"
#include "tests/support/dialog_answer.h"
#include "tests/support/temp_dir.h"

namespace {

// Looks the child up by object name and widget class together, at any depth below the dialog, so a
// field of the right name but another class counts as missing. A missing field is recorded as a
// test failure with its name, and null goes back to the caller.
template <class W>
W* Field(QDialog* Dialog, const char* Name) {
  W* widget = Dialog->findChild<W*>(Name);
  EXPECT_NE(widget, nullptr) << Name;
  return widget;
}

// click() runs the button's handlers before it returns, so the button that closes the dialog comes
// last in an answer: the fields must be set before it.
void Press(QDialog* Dialog, const char* Button) { Field<QPushButton>(Dialog, Button)->click(); }

// A guest report over a data set of two rows, built afresh for each test. data_ is declared before
// report_, so the report is destroyed first, while its data set still exists. memo_ points into
// the report and is not owned here.
class ObjectDialogsTest : public WidgetsTest {
 protected:
  void SetUp() override {
    data_ = MakeGuests(2);
    report_ = MakeGuestReport(data_.get());
    memo_ = As<TfrxMemoView>(report_->FindObject("Amount"));
  }
  // Finds a row's editor by property name, so a test does not depend on the order of the rows. An
  // unknown name fails the test and gives null.
  tfrPropertyEditor* Row(tfrPropertyList& List, const std::string& Name) {
    for (int i = 0; i < List.Count(); ++i)
      if (List.GetPropertyItem(i)->RowEditor()->GetName() == Name)
        return List.GetPropertyItem(i)->RowEditor();
    ADD_FAILURE() << Name;
    return nullptr;
  }

  TempDir dir_;
  Owned<TInMemoryDataSet> data_;
  Owned<TfrxReport> report_;
  TfrxMemoView* memo_ = nullptr;
};

TEST_F(ObjectDialogsTest, TheFrameRowSetsEverySelectedFrameOnOkOnly) {
  auto* id = As<TfrxMemoView>(report_->FindObject("ID"));
  // One list over two memos: its Frame row stands for both, so a single Edit() has to change both
  // frames.
  auto list = frxCreatePropertyList({memo_, id}, nullptr);
  tfrPropertyEditor* frame = Row(*list, "Frame");
  // The answer is set up before Edit(), because it has to act while Edit() has the dialog open.
  Answer<QDialog>([&](QDialog* d) {
    Field<QCheckBox>(d, "Left")->setChecked(false);
    // The styles in the box stand in the order of the enumeration, so the constant serves as the
    // index.
    Field<QComboBox>(d, "Style")->setCurrentIndex(fsDouble);
    Field<QDoubleSpinBox>(d, "Width")->setValue(2.5);
    std::filesystem::create_directories("/tmp/notes/png/h120");
    const std::string path = dir_.File("frame_dialog.png");
    EXPECT_TRUE(d->grab().toImage().save(QString::fromStdString(path)));
    // Saving the picture to the test's own folder is checked; the copy may fail without failing
    // the test, as its error is dropped.
    std::error_code ignored;
    std::filesystem::copy_file(path, "/tmp/notes/png/h120/frame_dialog.png",
                               std::filesystem::copy_options::overwrite_existing, ignored);
    Press(d, "OK");
  });
  EXPECT_TRUE(frame->Edit());
  for (TfrxMemoView* m : {memo_, id}) {
    // Typ() holds one bit for a side. Only Left was unchecked, so the right, top and bottom bits
    // stay in both memos.
    EXPECT_EQ(m->Frame()->Typ(), ftRight | ftTop | ftBottom);
    EXPECT_EQ(m->Frame()->Style(), fsDouble);
    EXPECT_EQ(m->Frame()->Width(), 2.5);
  }
  Answer<QDialog>([&](QDialog* d) {
    Field<QCheckBox>(d, "Top")->setChecked(false);
    Press(d, "Cancel");
  });
  // Cancel makes Edit() return false, and the unchecked Top does not reach the memo: its three
  // sides are still those of the first run.
  EXPECT_FALSE(frame->Edit());
  EXPECT_EQ(memo_->Frame()->Typ(), ftRight | ftTop | ftBottom);
}

TEST_F(ObjectDialogsTest, BandAndGroupEditorsOpenTheirDialogs) {
  // Declared before the two editors that get its address, so it is destroyed after them.
  TPopupMenu menu(nullptr);
  auto* master = As<TfrxDataBand>(report_->FindObject("MasterData1"));
  auto band = frxComponentEditors()->GetComponentEditor(master, nullptr, &menu);
  Answer<QDialog>([&](QDialog* d) {
    EXPECT_EQ(FromQString(Field<QComboBox>(d, "DataSet")->currentText()), "Guests");
    // Entry 0 is the choice of no data set: the band starts on Guests and has a null DataSet()
    // after OK.
    Field<QComboBox>(d, "DataSet")->setCurrentIndex(0);
    Field<QSpinBox>(d, "RowCount")->setValue(7);
    Press(d, "OK");
  });
  EXPECT_TRUE(band->Edit());
  EXPECT_EQ(master->DataSet(), nullptr);
  EXPECT_EQ(master->RowCount(), 7);

  auto* groupBand = As<TfrxGroupHeader>(report_->FindObject("GroupHeader1"));
  auto group = frxComponentEditors()->GetComponentEditor(groupBand, nullptr, &menu);
  Answer<QDialog>([&](QDialog* d) {
    EXPECT_EQ(FromQString(Field<QLineEdit>(d, "Condition")->text()), "Guests.\"Grp\"");
    Field<QLineEdit>(d, "Condition")->setText("Guests.\"ID\"");
    Field<QCheckBox>(d, "KeepTogether")->setChecked(true);
    Press(d, "OK");
  });
  EXPECT_TRUE(group->Edit());
  EXPECT_EQ(groupBand->Condition(), "Guests.\"ID\"");
  EXPECT_TRUE(groupBand->KeepTogether());
}

// The band menus offer a page split, keeping the child and a new page only
// where they mean something, one band class a row (the page footer's and the
// column bands' and overlay's menus have entries of their own only).
TEST_F(ObjectDialogsTest, BandMenusOfferTheSwitchesTheirBandsCanUse) {
  // The entries expected for one band. Inside this test the name hides the fixture's Row() method.
  struct Row {
    TfrxBand* Band;
    bool Split, KeepChild, StartPage;
  };
  auto* page = report_->FindObject("Page1");
  const std::vector<Row> rows = {
      {new TfrxReportTitle(page), true, true, true},
      {new TfrxReportSummary(page), true, true, true},
      {new TfrxPageHeader(page), false, false, false},
      {new TfrxHeader(page), true, true, true},
      {new TfrxFooter(page), true, true, false},
      {new TfrxMasterData(page), true, true, true},
      {new TfrxDetailData(page), true, true, true},
      {new TfrxSubdetailData(page), true, true, true},
      {new TfrxDataBand4(page), true, true, true},
      {new TfrxDataBand5(page), true, true, true},
      {new TfrxDataBand6(page), true, true, true},
      {new TfrxGroupHeader(page), true, true, true},
      {new TfrxGroupFooter(page), true, true, false},
      {new TfrxChild(page), true, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Band->ClassName());
    // A new menu for each band, since entries left by the band before would be counted for this
    // one too.
    TPopupMenu menu(nullptr);
    auto editor = frxComponentEditors()->GetComponentEditor(row.Band, nullptr, &menu);
    ASSERT_NE(editor, nullptr);
    // The entries go into the menu that was handed to GetComponentEditor(), and are told apart by
    // tag, not by caption.
    editor->GetMenuItems();
    std::set<int> tags;
    for (int i = 0; i < menu.Items()->Count(); ++i) tags.insert(menu.Items()->Items(i)->Tag());
    // Tag 11 is the split, 12 the kept child, 14 the new page and 13 the child's printing.
    // TfrxFooter, for example, needs 11, 12 and 13 without 14, and TfrxPageHeader only 13 of the
    // four.
    EXPECT_EQ(tags.count(11) == 1, row.Split);
    EXPECT_EQ(tags.count(12) == 1, row.KeepChild);
    EXPECT_EQ(tags.count(14) == 1, row.StartPage);
    EXPECT_EQ(tags.count(13), 1u) << "the child's printing is always offered";
  }
}

TEST_F(ObjectDialogsTest, LinesAndPictures) {
  TStringList lines;
  lines.SetText("один\r\nдва");
  Answer<QDialog>([&](QDialog* d) {
    // The stored CR LF pair reaches the editor as a single line break.
    EXPECT_EQ(FromQString(Field<QPlainTextEdit>(d, "Lines")->toPlainText()), "один\nдва");
    Field<QPlainTextEdit>(d, "Lines")->setPlainText(ToQString("три"));
    Press(d, "OK");
  });
  EXPECT_TRUE(frxEditStringsDialog(&lines));
  // The new text replaces the two old lines and leaves no empty line behind it.
  EXPECT_EQ(lines.Count(), 1);
  EXPECT_EQ(lines.Get(0), "три");

  TPicture picture;
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(Qt::red);
  picture.SetImage(image);
  // Clear takes effect on the caller's picture only through OK. Cancel is tried first, while there
  // is still a picture to lose.
  Answer<QDialog>([&](QDialog* d) {
    Press(d, "Clear");
    Press(d, "Cancel");
  });
  EXPECT_FALSE(frxEditPictureDialog(&picture));
  EXPECT_FALSE(picture.Empty());
  Answer<QDialog>([&](QDialog* d) {
    Press(d, "Clear");
    Press(d, "OK");
  });
  EXPECT_TRUE(frxEditPictureDialog(&picture));
  EXPECT_TRUE(picture.Empty());
}

}  // namespace
