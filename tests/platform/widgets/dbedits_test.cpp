// The data-aware memo, value combo box and date edit: each shows its field,
// writes what the user chose into it, and a null shows as nothing.
#include "platform/widgets/dbedits.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "platform/classes/memory_dataset.h"
#include "platform/rtl/date_time.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/typed_keys.h"

namespace {

using testsupport::TypeKeys;

class DBEditsTest : public WidgetsTest {
 protected:
  void SetUp() override {
    ds_->FieldDefs()->Add("NOTE", ftString, 200);
    ds_->FieldDefs()->Add("KIND", ftString, 3);
    ds_->FieldDefs()->Add("ARRIVAL", ftDate);
    source_->SetDataSet(ds_.get());
    ds_->Open();
    ds_->Append();
    ds_->FieldByName("KIND")->SetAsString("П");
    ds_->Post();
  }
  template <class T>
  T* Bind(const char* field) {
    auto* c = new T(&form_);
    c->SetParent(&form_);
    c->SetDataField(field);
    c->SetDataSource(source_.get());
    return c;
  }
  void Leave(TWinControl* c) {
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(c->Widget(), &out);
  }

  Owned<TInMemoryDataSet> ds_ = MakeOwned<TInMemoryDataSet>();
  Owned<TDataSource> source_ = MakeOwned<TDataSource>();
  TForm form_;
};

TEST_F(DBEditsTest, MemoWritesItsTextOnLeaving) {
  auto* memo = Bind<TDBMemo>("NOTE");
  EXPECT_EQ(memo->Text(), "");
  memo->SetText("Поздний заезд");  // as typed: the dataset goes into edit
  EXPECT_EQ(ds_->State(), dsEdit);
  Leave(memo);
  EXPECT_EQ(ds_->FieldByName("NOTE")->AsString(), "Поздний заезд");
  ds_->Cancel();
  EXPECT_EQ(memo->Text(), "");
}

// A format change of the shown text (marks a highlighter puts on words)
// is no edit: the record stays unchanged.
TEST_F(DBEditsTest, MemoTakesAFormatChangeForNoEdit) {
  ds_->Edit();
  ds_->FieldByName("NOTE")->SetAsString("Гость");
  ds_->Post();
  auto* memo = Bind<TDBMemo>("NOTE");
  auto* edit = static_cast<QPlainTextEdit*>(memo->Widget());
  QTextCursor word(edit->document());
  word.select(QTextCursor::Document);
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  word.mergeCharFormat(bold);
  EXPECT_EQ(ds_->State(), dsBrowse);
  memo->SetText("Гость 12");
  EXPECT_EQ(ds_->State(), dsEdit);
}

TEST_F(DBEditsTest, ComboBoxShowsTextsAndStoresValues) {
  auto* combo = Bind<TDBComboBox>("KIND");
  combo->Items()->Add("Паспорт");
  combo->Items()->Add("Виза");
  TStringList values;
  values.Add("П");
  values.Add("В");
  combo->SetValues(&values);
  EXPECT_EQ(combo->ItemIndex(), 0);
  EXPECT_EQ(combo->ValueOf(1), "В");
  ds_->Edit();
  combo->SetItemIndex(1);
  combo->DataLink()->Modified();
  combo->DataLink()->UpdateRecord();
  EXPECT_EQ(ds_->FieldByName("KIND")->AsString(), "В");
  ds_->FieldByName("KIND")->SetAsString("Х");  // no such value: no item
  EXPECT_EQ(combo->ItemIndex(), -1);
  ds_->Cancel();
  EXPECT_EQ(reinterpret_cast<TDataLink*>(combo->Perform(CM_GETDATALINK, 0, 0)), combo->DataLink());
}

TEST_F(DBEditsTest, DateEditShowsNullAsNothingAndWritesTheChosenDay) {
  auto* date = Bind<TDBDateEdit>("ARRIVAL");
  EXPECT_EQ(date->Text(), "");
  date->QtDateEdit()->setDate(QDate(2027, 5, 14));  // as chosen in the calendar
  EXPECT_EQ(ds_->State(), dsEdit);
  Leave(date);
  TDateTime expected = 0;
  ASSERT_TRUE(TryEncodeDate(2027, 5, 14, expected));
  EXPECT_EQ(ds_->FieldByName("ARRIVAL")->AsDateTime(), expected);
  EXPECT_EQ(date->Text(), "14.05.2027");
  ds_->FieldByName("ARRIVAL")->Clear();
  EXPECT_EQ(date->Text(), "");
  ds_->Cancel();
}

TEST_F(DBEditsTest, TypedDigitsFillTheDayMonthAndYearInOrder) {
  auto* date = Bind<TDBDateEdit>("ARRIVAL");
  form_.Show();
  form_.Widget()->activateWindow();
  date->QtDateEdit()->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), date->QtDateEdit());
  auto* line = date->QtDateEdit()->findChild<QLineEdit*>();
  TDateTime expected = 0;

  // An empty box: the first digit is the day's, separators typed or not.
  TypeKeys("1");
  EXPECT_EQ(line->text().toStdString(), "1_.__.____");
  EXPECT_EQ(date->Text(), "");
  TypeKeys("7.122026");
  EXPECT_EQ(date->Text(), "17.12.2026");
  EXPECT_EQ(ds_->State(), dsEdit);
  Leave(date);
  ASSERT_TRUE(TryEncodeDate(2026, 12, 17, expected));
  EXPECT_EQ(ds_->FieldByName("ARRIVAL")->AsDateTime(), expected);

  // A set date: digits overwrite from the cursor, a selection is typed over.
  line->setCursorPosition(0);
  TypeKeys("03");
  EXPECT_EQ(date->Text(), "03.12.2026");
  line->setSelection(3, 7);
  TypeKeys("0");
  EXPECT_EQ(line->text().toStdString(), "03.0_.____");
  TypeKeys("52027");
  EXPECT_EQ(date->Text(), "03.05.2027");
  // Past the last position nothing changes; a day that does not exist is
  // not taken.
  TypeKeys("9");
  EXPECT_EQ(date->Text(), "03.05.2027");
  line->selectAll();
  TypeKeys("31022027");
  EXPECT_EQ(line->text().toStdString(), "31.02.2027");
  Leave(date);
  ASSERT_TRUE(TryEncodeDate(2027, 5, 3, expected));
  EXPECT_EQ(ds_->FieldByName("ARRIVAL")->AsDateTime(), expected);

  // A two-digit year stays in the century of the date shown.
  date->SetDisplayFormat("dd/MM/yy");
  line->selectAll();
  TypeKeys("290200");
  Leave(date);
  EXPECT_EQ(date->Text(), "29.02.00");
  ASSERT_TRUE(TryEncodeDate(2000, 2, 29, expected));
  EXPECT_EQ(ds_->FieldByName("ARRIVAL")->AsDateTime(), expected);
  ds_->Cancel();
}

}  // namespace
