/*
 * Drives data-bound edits, check boxes and a navigator over a small in-memory dataset and checks
 * both directions of the binding. Moving the dataset must change what the controls show, and keys,
 * clicks and navigator buttons must change the dataset. Events go straight to the Qt widgets, so
 * no event loop runs. Each test builds its own card of dataset, source, form and edit; the message
 * box hook and its answer are shared by the whole program.
 */
#include "platform/widgets/dbctrls.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include "core/sys/message_box.h"
#include "platform/classes/memory_dataset.h"
#include "tests/support/numbered_dataset.h"
#include "widgets_fixture.h"

namespace {

void Type(TControl* control, int qtKey, const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
  QCoreApplication::sendEvent(control->Widget(), &press);
}

// An edit writes its text into the field only on losing the focus, so a test calls this after
// typing and before it reads the field.
void Leave(TControl* control) {
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QCoreApplication::sendEvent(control->Widget(), &out);
}

// Guests 1..3 on a form, and an edit of their names.
struct GuestCard {
  // Members are destroyed in reverse order: the form goes first, while the source and dataset its
  // controls are bound to still exist.
  Owned<TInMemoryDataSet> ds = MakeNumberedDataSet(3, "Гость ");
  Owned<TDataSource> source = MakeOwned<TDataSource>();
  TForm form;
  TDBEdit* edit = new TDBEdit(&form);
  GuestCard() {
    source->SetDataSet(ds.get());
    edit->SetParent(&form);
    edit->SetDataField("Name");
    edit->SetDataSource(source.get());
  }
  QLineEdit* Line() const { return static_cast<QLineEdit*>(edit->Widget()); }
};

// AnswerBox is a plain function and can capture nothing, so a test passes it the answer through
// this variable.
int gAnswer = kMbResultNo;
int AnswerBox(const std::string&, int, int) { return gAnswer; }

}  // namespace

class DBCtrlsTest : public WidgetsTest {};

TEST_F(DBCtrlsTest, ADataEditFollowsTheRecordAndWritesWhatIsTyped) {
  GuestCard card;
  EXPECT_EQ(card.edit->Text(), "Гость 1");
  card.ds->Next();
  EXPECT_EQ(card.edit->Text(), "Гость 2");

  card.Line()->setCursorPosition(card.Line()->text().size());
  Type(card.edit, Qt::Key_A, QString::fromUtf16(u"Ж"));
  EXPECT_EQ(card.ds->State(), dsEdit);
  EXPECT_EQ(card.ds->FieldByName("Name")->AsString(), "Гость 2");  // not yet
  Leave(card.edit);
  EXPECT_EQ(card.ds->FieldByName("Name")->AsString(), "Гость 2Ж");
  // Stepping away and back makes the edit reload from the record, which proves the text was stored
  // and not just left in the box.
  card.ds->Post();
  card.ds->Next();
  card.ds->Prior();
  EXPECT_EQ(card.edit->Text(), "Гость 2Ж");

  // Esc brings the field's value back.
  Type(card.edit, Qt::Key_B, QString::fromUtf16(u"Б"));
  EXPECT_EQ(card.edit->Text(), "Гость 2ЖБ");
  Type(card.edit, Qt::Key_Escape);
  EXPECT_EQ(card.edit->Text(), "Гость 2Ж");
  card.ds->Cancel();
}

TEST_F(DBCtrlsTest, ADataEditWithoutFieldOrRightsStaysReadOnly) {
  GuestCard card;
  card.edit->SetReadOnly(true);
  EXPECT_TRUE(card.Line()->isReadOnly());
  card.edit->SetReadOnly(false);
  EXPECT_FALSE(card.Line()->isReadOnly());
  // An unknown field leaves nothing to write to, so the edit is read-only although
  // SetReadOnly(false) came last.
  card.edit->SetDataField("NoSuchField");
  EXPECT_TRUE(card.Line()->isReadOnly());
  EXPECT_EQ(card.edit->Text(), "");
}

TEST_F(DBCtrlsTest, ADataCheckBoxShowsAndSetsItsField) {
  GuestCard card;
  auto* box = new TDBCheckBox(&card.form);
  box->SetParent(&card.form);
  // Record 1 holds "Гость 1", which is neither value, and counts as unchecked. Record 2 matches
  // the checked value. The click then writes "Гость 0" at once, without a focus change.
  box->SetValueChecked("Гость 2");
  box->SetValueUnchecked("Гость 0");
  box->SetDataField("Name");
  box->SetDataSource(card.source.get());
  EXPECT_FALSE(box->Checked());
  card.ds->Next();
  EXPECT_TRUE(box->Checked());
  static_cast<QAbstractButton*>(box->Widget())->click();  // the user's click
  EXPECT_FALSE(box->Checked());
  EXPECT_EQ(card.ds->FieldByName("Name")->AsString(), "Гость 0");
  card.ds->Cancel();
  EXPECT_TRUE(box->Checked());
}

// Which buttons the navigator offers where, and what they do.
TEST_F(DBCtrlsTest, AFieldFocusesTheFirstDataControlThatShowsIt) {
  GuestCard card;
  auto* other = new TEdit(&card.form);
  other->SetParent(&card.form);
  auto* box = new TDBCheckBox(&card.form);
  box->SetParent(&card.form);
  box->SetDataField("ID");
  box->SetDataSource(card.source.get());
  card.form.Show();
  QApplication::setActiveWindow(card.form.Widget());
  // Starts the focus on a control bound to no field, so FocusControl has to move it.
  other->SetFocus();
  card.ds->FieldByName("ID")->FocusControl();
  EXPECT_TRUE(box->Focused());
  card.ds->FieldByName("Name")->FocusControl();
  EXPECT_TRUE(card.edit->Focused());
  box->SetEnabled(false);  // a control that cannot take the focus is passed over
  card.ds->FieldByName("ID")->FocusControl();
  EXPECT_TRUE(card.edit->Focused());
}

TEST_F(DBCtrlsTest, TheNavigatorOffersOnlyWhatTheDatasetCanDo) {
  GuestCard card;
  auto* nav = new TDBNavigator(&card.form);
  nav->SetParent(&card.form);
  nav->SetBounds(0, 0, 250, 25);
  nav->SetDataSource(card.source.get());
  auto offered = [&] {
    std::string s;
    for (int i = 0; i < kNavigateButtons; ++i)
      s += nav->QtButton(TNavigateBtn(i))->isEnabled() ? '1' : '0';
    return s;
  };
  EXPECT_EQ(offered(), "0011111001");  // first record: back and post/cancel off
  nav->BtnClick(nbLast);
  EXPECT_EQ(card.edit->Text(), "Гость 3");
  EXPECT_EQ(offered(), "1100111001");
  nav->BtnClick(nbEdit);
  EXPECT_EQ(offered(), "0000000110");
  nav->BtnClick(nbCancel);

  // The hook is global and must be put back for later tests. The checks in between are EXPECTs,
  // which do not leave the test, so the restoring line is reached.
  TMessageBoxWindowProc saved = MessageBoxWindowProc;
  MessageBoxWindowProc = &AnswerBox;
  gAnswer = kMbResultNo;
  nav->BtnClick(nbDelete);
  EXPECT_EQ(card.ds->RecordCount(), 3);
  gAnswer = kMbResultYes;
  nav->BtnClick(nbDelete);
  EXPECT_EQ(card.ds->RecordCount(), 2);
  MessageBoxWindowProc = saved;

  // One bit per button. The two left share the width of 250, 125 each, so nbNext starts at x =
  // 125.
  nav->SetVisibleButtons((1u << nbPrior) | (1u << nbNext));
  // The form was never shown, so isVisible would be false for every button; isVisibleTo asks only
  // about the navigator's own hiding.
  EXPECT_FALSE(nav->QtButton(nbFirst)->isVisibleTo(nav->Widget()));
  EXPECT_EQ(nav->QtButton(nbNext)->geometry(), QRect(125, 0, 125, 25));
}
