// Performing row commands with the record card: the card is made and
// prepared through the application events, shown modally on the command's
// dataset, and a deletion is asked for first.
#include "uiframework/forms/row_command_forms.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/message_box.h"
#include "descriptions/components/component_utils.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/db_table_dataset.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/forms/cards/card_builder.h"
#include "uiframework/forms/form_utils.h"

namespace {

// The engine test schema whose OTHERS rows may also be deleted.
TSchemaDef* DeletableSchema(const std::string& folder) {
  TSchemaDef* d = dbtest::MakeEngineSchema(folder);
  // A deletion is tested on this table, so the delete flag is set together with those for adding
  // and editing.
  d->FindSubSchemaAddr("OTHERS")->PutSubFlag(kSubCanAdd | kSubCanEdit | kSubCanDelete);
  return d;
}

// What the card was shown with; the card closes itself as soon as it is
// shown.
struct Seen {
  // A copy taken before the handler fills in Form, so its Form is not the card. The dataset
  // pointers in it are compared after the command, but NewDataSet may be dereferenced only while
  // the card is up.
  TEvent_RowCommandForm made;
  bool prepared = false;
  bool announced = false;
  std::string caption;
  TDataSetState state = dsInactive;
  int freed = 0;
};

// A stored contents frame for the cards of these tests.
constexpr char kFrame[] = "{TEST-ROW-COMMAND-FRAME}";
void AnswerFrame(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_GetComponentStream*>(event.Data);
  // Requests for other layouts are left unhandled, so another handler can still answer them.
  if (data->LayoutId != kFrame) return;
  // The event takes a raw pointer, so the stream is released from its owner here.
  data->Result =
      FormStream("object Frame: TFrame\r\n  Width = 200\r\n  Height = 30\r\nend\r\n").release();
  event.Handled = true;
}

// Installs handlers that stand in for the application: one makes the card, one prepares it and one
// notes the announcement. They report through the static members, which outlive a single test, so
// a test sets the ones it depends on before it performs a command.
class RowCommandForms : public WidgetsTest {
 protected:
  void SetUp() override {
    // Gives the rows OID 1 with ID 5 and OID 2 with ID 6.
    for (int id : {1, 2}) dbtest::EngineDb::Add(db.Table("OTHERS"), {{"OID", id}, {"ID", id + 4}});
    others.reset(OpenTable(&connection, "OTHERS"));
    StartComponentLoader();
    InstallAppEventHandler(kEvGetComponentStream, ProcToEventHandler(&AnswerFrame));
    InstallAppEventHandler(kEvCreateRowCommandForm, make);
    InstallAppEventHandler(kEvPrepareRowCommandForm, prepare);
    InstallAppEventHandler(kEvPrepareFormWindow, announce);
    saved = MessageBoxWindowProc;
  }
  void TearDown() override {
    RemoveAppEventHandler(kEvCreateRowCommandForm, make);
    RemoveAppEventHandler(kEvPrepareRowCommandForm, prepare);
    RemoveAppEventHandler(kEvPrepareFormWindow, announce);
    RemoveAppEventHandler(kEvGetComponentStream, ProcToEventHandler(&AnswerFrame));
    StopComponentLoader();
    MessageBoxWindowProc = saved;
  }
  // Counts through a newly opened dataset, so the result shows what the table holds and not what
  // the command's dataset has buffered.
  int Rows() {
    Owned<TDataSet> fresh(OpenTable(&connection, "OTHERS"));
    return fresh->RecordCount();
  }

  static inline Seen seen;
  static inline bool makeCards = true;
  static inline bool failPreparing = false;
  // The handlers are kept as members because TearDown must remove the same values that SetUp
  // installed.
  const TComEventHandler make = ProcToEventHandler([](void*, TComEvent& event) {
    if (!makeCards) return;
    auto* data = static_cast<TEvent_RowCommandForm*>(event.Data);
    seen.made = *data;
    tCommonViewEditForm* card =
        CreateFormByCommand(data->DataSet, data->NewDataSet, kFrame, data->Command);
    data->Form = card;
    // A blank caption makes the command put its own there, which the first test reads back as
    // "добавление".
    card->SetCaption(" ");
    InstallEventHandler(card, kEvBeforeFree,
                        ProcToEventHandler([](void*, TComEvent&) { ++seen.freed; }));
    // The zero timer fires once the modal loop runs, so caption and state are read while the card
    // and its dataset still exist. The card's widget is the timer's context: if preparing fails
    // and the card is freed first, Qt drops the call.
    QTimer::singleShot(0, card->Widget(), [card] {
      seen.caption = card->Caption();
      seen.state = seen.made.NewDataSet->State();
      card->SetModalResult(mrCancel);
    });
    event.Handled = true;
  });
  const TComEventHandler prepare = ProcToEventHandler([](void*, TComEvent& event) {
    // Noted before the throw, so a failing preparation still shows whether it was handed a card.
    seen.prepared = static_cast<TEvent_RowCommandForm*>(event.Data)->Form != nullptr;
    if (failPreparing) throw EError("Карточка не собрана");
  });
  const TComEventHandler announce =
      ProcToEventHandler([](void*, TComEvent&) { seen.announced = true; });

  // The order matters on destruction: the dataset goes first, then the connection, then the
  // database both stand on.
  dbtest::EngineDb db{&DeletableSchema};
  TDBSelectConnection connection{db.db};
  Owned<TDataSet> others;
  TMessageBoxWindowProc saved = nullptr;
};

TEST_F(RowCommandForms, TheCardIsMadePreparedAndShownOnTheCommandsDataSet) {
  seen = {};
  makeCards = true;
  failPreparing = false;
  // The count of living datasets is compared before and after the command, which reveals a leaked
  // one without needing its pointer.
  const int alive = TDBTableDataSet::Alive;
  PerformRowCommand(others.get(), ROW_INSERT);
  EXPECT_EQ(seen.made.DataSet, others.get());
  EXPECT_NE(seen.made.NewDataSet, others.get());
  EXPECT_EQ(seen.made.Command, ROW_INSERT);
  EXPECT_TRUE(seen.prepared);
  EXPECT_TRUE(seen.announced);
  EXPECT_EQ(seen.caption, "добавление") << "a blank caption is the command's";
  EXPECT_EQ(seen.state, dsInsert);
  EXPECT_EQ(seen.freed, 1);
  EXPECT_EQ(TDBTableDataSet::Alive, alive) << "the command's dataset goes with the command";
  EXPECT_EQ(Rows(), 2) << "the cancelled card added nothing";

  // Without a card nothing is shown.
  makeCards = false;
  seen = {};
  PerformRowCommand(others.get(), ROW_VIEW);
  EXPECT_FALSE(seen.prepared);
  EXPECT_EQ(TDBTableDataSet::Alive, alive);
}

TEST_F(RowCommandForms, AFailingCardIsFreedAndItsNewRecordCancelled) {
  seen = {};
  makeCards = true;
  failPreparing = true;
  const int alive = TDBTableDataSet::Alive;
  // The card has been made by the time the preparation throws, so both the card and the new
  // record's dataset have to be cleaned up on the way out.
  EXPECT_THROW(PerformRowCommand(others.get(), ROW_DOUBLE), EError);
  failPreparing = false;
  EXPECT_EQ(seen.freed, 1);
  EXPECT_EQ(TDBTableDataSet::Alive, alive);
  EXPECT_EQ(Rows(), 2);
}

TEST_F(RowCommandForms, ADeletionIsAskedForAndOnlyYesDeletes) {
  // Static because the message box hook is a lambda without captures. The list is cleared below,
  // as it would otherwise keep its entries when the test is repeated in one process.
  static std::vector<std::pair<std::string, int>> asked;
  static int answer = kMbResultNo;
  asked.clear();
  MessageBoxWindowProc = [](const std::string& text, int kind, int buttons) {
    asked.emplace_back(text, kind);
    EXPECT_EQ(buttons, kMbYesNo);
    return answer;
  };
  seen = {};
  // Moves to OID 2, so the row expected to survive the confirmed deletion is OID 1.
  others->Last();
  answer = kMbResultNo;
  // A refusal leaves through EAbort and does not return normally, so a caller can tell it from a
  // finished deletion.
  EXPECT_THROW(PerformRowCommand(others.get(), ROW_DELETE), EAbort);
  EXPECT_EQ(Rows(), 2);
  answer = kMbResultYes;
  PerformRowCommand(others.get(), ROW_DELETE);
  EXPECT_EQ(Rows(), 1);
  Owned<TDataSet> left(OpenTable(&connection, "OTHERS"));
  EXPECT_EQ(left->FieldByName("OID")->AsInteger(), 1);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], std::make_pair(std::string("Вы действительно хотите удалить эту запись?"),
                                     kMbKindWarning));
  EXPECT_EQ(seen.freed, 0) << "no card for a deletion";
}

}  // namespace
