// The demo database's guest card with the document kind typed into its
// chooser and the look-up list open under the edit, drawn off screen into
// "guest_card.png" in the test's folder (KALO_KEEP_TEST_FILES keeps it).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFocusEvent>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "descriptions/components/component_utils.h"
#include "platform/os/codepage.h"
#include "platform/widgets/forms.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/db_table_dataset.h"
#include "tests/support/demo_root.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/forms/cards/card_builder.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/choice/db_object_choice_controller.h"
#include "uiframework/forms/forms_install.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/input/meaning_edit.h"
#include "uiframework/forms/input/meaning_lookup.h"
#include "uiframework/input/record_control.h"
#include "uiframework/input/row_commands.h"

namespace {

// Builds real guest cards over the demo schema and looks at the chooser that stands for the
// document kind. Both tests append a guest, let CreateDataChangeForm make the card, and go from
// the field's edit frame through its controller to the chooser and its meaning edit. One types a
// beginning, opens the look-up list and draws card and list into one picture; the other switches
// the record to read-only and back and watches the pen. Cards need the component loader and the
// forms library, which are started in this order and stopped in reverse.
class GuestCardPicture : public WidgetsTest {
 protected:
  void SetUp() override {
    StartComponentLoader();
    InstallFormsLibrary(true);
  }
  void TearDown() override {
    InstallFormsLibrary(false);
    StopComponentLoader();
  }
};

TEST_F(GuestCardPicture, TheLookUpListStandsUnderTheDocumentKind) {
  dbtest::EngineDb db{&DemoSchema};
  TDBSelectConnection connection{db.db};
  {
    // The dataset lives only in this block, so the kinds are posted and the table is closed before
    // the card looks them up.
    Owned<TDataSet> kinds(OpenTable(&connection, "DOCKINDS"));
    const char* names[] = {"Паспорт гражданина", "Паспорт моряка", "Вид на жительство"};
    for (int i = 0; i < 3; ++i) {
      kinds->Append();
      // Gives the text keys "01", "02" and "03".
      kinds->FieldByName("ВИДДОК")->SetAsString("0" + std::to_string(i + 1));
      kinds->FieldByName("НАИМЕН")->SetAsString(names[i]);
      kinds->Post();
    }
  }
  Owned<TDataSet> list(OpenTable(&connection, "GUESTS"));
  // GUESTS is opened twice: appending to the record's dataset does not move the one that serves as
  // the list.
  Owned<TDataSet> record(OpenTable(&connection, "GUESTS"));
  record->Append();
  record->FieldByName("ФАМИЛИЯ")->SetAsString("Петрова");
  Owned<tDataChangeForm> card(CreateDataChangeForm(list.get(), record.get(), ""));
  card->Show();
  TDBEditFrame* frame = FindEditFrameByFieldName(card.get(), "ДОКУМЕНТ", record.get());
  // The cast gives null when the field got some other kind of editor, which the next check
  // reports.
  auto* controller = dynamic_cast<TDBObjectChoiceController*>(frame->Controller());
  ASSERT_NE(controller, nullptr) << "the document kind refers to the kinds";
  TDBObjectChoice* choice = controller->Choice();
  TDBMeaningEdit* edit = choice->MeaningEdit();
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->PenShown()) << "an empty edit shows the pen";
  edit->SetFocus();
  QFocusEvent focusIn(QEvent::FocusIn, Qt::OtherFocusReason);  // the window is not active
  // Qt delivers no focus event to a widget in an inactive window, so the test sends one itself;
  // otherwise the edit would not learn that it has the focus.
  QCoreApplication::sendEvent(edit->Widget(), &focusIn);
  // Two of the three names begin this way, "Паспорт гражданина" and "Паспорт моряка"; "Вид на
  // жительство" must drop out of the list.
  edit->SetText("Пасп");
  EXPECT_TRUE(edit->PenShown()) << "with the focus";
  SendEvent(edit, kEvMeaningEditOpenList, nullptr);
  // Lets the popup be shown and placed before its position is measured.
  QCoreApplication::processEvents();
  ASSERT_TRUE(edit->ListShown());
  QWidget* popup = edit->List()->Popup();
  EXPECT_EQ(edit->List()->ListControl()->count(), 2) << "the two passports";
  // Right under its edit (the window system may add its frame).
  const QPoint under = edit->Widget()->mapToGlobal(QPoint(0, edit->Widget()->height()));
  const QPoint top = popup->mapToGlobal(QPoint(0, 0));
  EXPECT_LE(std::abs(top.x() - under.x()), 2);
  EXPECT_LE(std::abs(top.y() - under.y()), 2);

  // The card and the list over it, as the user sees them.
  const QPoint origin = card->Widget()->mapToGlobal(QPoint(0, 0));
  // High enough for whichever reaches lower. With a card 300 high and a list 120 high that starts
  // 250 below the card's top, the picture is 370 high. The width is the card's, so a list reaching
  // further right is cut off.
  QImage shot(card->Width(), std::max(card->Height(), top.y() - origin.y() + popup->height()),
              QImage::Format_RGB32);
  // A new QImage holds undefined pixels, and the strip beside a list that hangs below the card is
  // painted by nobody.
  shot.fill(Qt::white);
  {
    // The painter must end before the image is saved, hence the block of its own.
    QPainter painter(&shot);
    painter.drawPixmap(0, 0, card->Widget()->grab());
    painter.drawPixmap(top - origin, popup->grab());
  }
  TempDir dir;
  EXPECT_TRUE(shot.save(QString::fromStdString(dir / "guest_card.png")));
}

TEST_F(GuestCardPicture, TheEmptyChoosersOfAReadOnlyCardShowNoPen) {
  dbtest::EngineDb db{&DemoSchema};
  TDBSelectConnection connection{db.db};
  Owned<TDataSet> list(OpenTable(&connection, "GUESTS"));
  Owned<TDataSet> record(OpenTable(&connection, "GUESTS"));
  record->Append();
  Owned<tDataChangeForm> card(CreateDataChangeForm(list.get(), record.get(), ""));
  card->Show();
  std::vector<TDBMeaningEdit*> edits;
  for (const char* field : {"ДОКУМЕНТ"}) {
    TDBEditFrame* frame = FindEditFrameByFieldName(card.get(), field, record.get());
    ASSERT_NE(frame, nullptr) << field;
    auto* controller = dynamic_cast<TDBObjectChoiceController*>(frame->Controller());
    ASSERT_NE(controller, nullptr) << field;
    ASSERT_NE(controller->Choice()->MeaningEdit(), nullptr) << field;
    edits.push_back(controller->Choice()->MeaningEdit());
  }
  ASSERT_FALSE(edits.empty());
  // The pen has to be there first, or its absence in a read-only record would prove nothing.
  for (TDBMeaningEdit* edit : edits) EXPECT_TRUE(edit->PenShown()) << edit->DataLink()->FieldName();
  // Acts on the card already shown: the edits must follow the controller without being rebuilt.
  GetRecordController(record.get())->SetRecordReadOnly(true);
  for (TDBMeaningEdit* edit : edits) {
    EXPECT_FALSE(edit->PenShown()) << edit->DataLink()->FieldName();
    // The pen is only the visible side; the data link must refuse changes as well.
    EXPECT_FALSE(edit->DataLink()->CanModify()) << "a key typed would edit the record";
  }
  GetRecordController(record.get())->SetRecordReadOnly(false);
  for (TDBMeaningEdit* edit : edits) EXPECT_TRUE(edit->PenShown()) << "editable again";
}

}  // namespace
