// The guard of record controllers over engine tables: refused inserts,
// changes and deletions leave the dataset as it was, a pre-posted record is
// still being input, and a card whose record may not be viewed shows only
// the reason until a new record is inserted in it.
#include "uiframework/forms/shell/row_command_guard.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "descriptions/components/component_utils.h"
#include "platform/widgets/stdctrls.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/db_table_dataset.h"
#include "tests/support/row_checker.h"
#include "tests/uiframework/forms/cards/card_schema.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/forms/cards/card_builder.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/forms_install.h"
#include "uiframework/input/record_control.h"
#include "uiframework/shell/hint_message.h"

namespace {

constexpr char kGuardFrame[] = "{TEST-GUARD-FRAME}";
void AnswerGuardFrame(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_GetComponentStream*>(event.Data);
  if (data->LayoutId != kGuardFrame) return;
  data->Result =
      FormStream("object GuardFrame: TFrame\r\n  Width = 200\r\n  Height = 30\r\nend\r\n")
          .release();
  event.Handled = true;
}

std::set<TRowCommand>& Refused() {
  static std::set<TRowCommand> refused;
  return refused;
}
bool RefuseListed(TDataSet*, TRowCommand command, std::string& message, bool) {
  if (Refused().count(command) == 0) return true;
  message = command == ROW_VIEW ? "Карточка закрыта" : "Только просмотр";
  return false;
}

std::vector<std::string>& Hints() {
  static std::vector<std::string> hints;
  return hints;
}

class RowCommandGuard : public WidgetsTest {
 protected:
  void SetUp() override {
    StartComponentLoader();
    InstallFormsLibrary(true);
    InstallAppEventHandler(kEvGetComponentStream, ProcToEventHandler(&AnswerGuardFrame));
    for (int32_t n : {1, 2}) dbtest::EngineDb::Add(db.Table("REGCARDS"), {{"НОМЕР", n}});
    list.reset(OpenTable(&connection, "REGCARDS"));
    Refused().clear();
    Hints().clear();
    savedHint = ShowHintMessageProc;
    ShowHintMessageProc = [](TObject*, const std::string& text, int64_t) { Hints().push_back(text); };
    savedBox = MessageBoxWindowProc;
    MessageBoxWindowProc = [](const std::string&, int, int) { return kMbResultOk; };
  }
  void TearDown() override {
    ShowHintMessageProc = savedHint;
    MessageBoxWindowProc = savedBox;
    list.reset();
    RemoveAppEventHandler(kEvGetComponentStream, ProcToEventHandler(&AnswerGuardFrame));
    InstallFormsLibrary(false);
    StopComponentLoader();
  }

  dbtest::EngineDb db{&cardtest::CardSchema};
  TDBSelectConnection connection{db.db};
  testsupport::ScopedRowChecker checker{&RefuseListed};
  Owned<TDataSet> list;
  TShowHintMessageProc savedHint = nullptr;
  TMessageBoxWindowProc savedBox = nullptr;
};

TEST_F(RowCommandGuard, RefusedCommandsLeaveTheDataSetInItsState) {
  TDataSetRecordController* controller = GetRecordController(list.get());
  Refused() = {ROW_INSERT, ROW_MODIFY, ROW_DELETE};
  EXPECT_THROW(list->Insert(), EAccessDenied);
  EXPECT_THROW(list->Edit(), EAccessDenied);
  EXPECT_THROW(list->Delete(), EAccessDenied);
  EXPECT_EQ(list->State(), dsBrowse);
  EXPECT_EQ(list->RecordCount(), 2);

  // A record written ahead while its card is open is still being input.
  controller->SwitchToPrepostedMode();
  list->Edit();
  EXPECT_EQ(list->State(), dsEdit);
  list->Cancel();

  Refused().clear();
  list->Insert();
  EXPECT_EQ(list->State(), dsInsert);
  list->Cancel();
}

TEST_F(RowCommandGuard, ACardShowsOnlyTheReasonWhileViewingIsRefused) {
  Owned<TDataSet> record(OpenTable(&connection, "REGCARDS"));
  Refused() = {ROW_VIEW};
  Owned<tDataChangeForm> card(CreateDataChangeForm(list.get(), record.get(), kGuardFrame));
  EXPECT_EQ(TCardWorkSpaceHider::Of(card.get())->Panel(), nullptr) << "waits for the card to show";
  card->Show();
  TPanel* panel = TCardWorkSpaceHider::Of(card.get())->Panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Caption(), "Карточка закрыта");
  EXPECT_FALSE(card->WorkSpace->Visible());
  EXPECT_TRUE(panel->Visible());
  EXPECT_EQ(panel->Align(), alClient);

  Refused().clear();
  record->Insert();
  EXPECT_TRUE(card->WorkSpace->Visible());
  EXPECT_EQ(TCardWorkSpaceHider::Of(card.get())->Panel(), nullptr);
  record->Cancel();
  card->Hide();
}

TEST_F(RowCommandGuard, ARecordThatMayNotChangeIsReadOnlyWithTheReasonAsAHint) {
  Owned<TDataSet> record(OpenTable(&connection, "REGCARDS"));
  Refused() = {ROW_MODIFY};
  Owned<tDataChangeForm> card(CreateDataChangeForm(list.get(), record.get(), kGuardFrame));
  TDataSetRecordController* controller = GetRecordController(record.get());
  EXPECT_TRUE(controller->RecordReadOnly());
  EXPECT_TRUE(Hints().empty()) << "the hint waits for the card";
  card->Show();
  EXPECT_EQ(Hints(), std::vector<std::string>{"Только просмотр"});
  EXPECT_TRUE(card->WorkSpace->Visible());
  card->Hide();
}

}  // namespace
