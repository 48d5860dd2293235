// The report buttons of registration cards: missing report files named,
// the run made as a card command's post, the button following the card's
// view-only state.
#include "app/cards/registration_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/cards/registry_field_rules.h"
#include "platform/widgets/stdctrls.h"
#include "tests/app/cards/workspace_card_fixture.h"
#include "uiframework/input/data_utils.h"
#include "uiframework/input/record_control.h"

using namespace cardtest;

namespace {

constexpr char kCard[] = "{TEST-REPORT-CARD}";

class RegistrationReportTest : public WorkspaceCardTest {
 protected:
  void SetUp() override {
    WorkspaceCardTest::SetUp();
    AddFrame(
        kCard,
        "object ReportCard: TFrame\r\n  Width = 300\r\n  Height = 40\r\n"
        "  object Button_Print: TButton\r\n    Left = 4\r\n    Top = 4\r\n"
        "    Width = 120\r\n    Height = 25\r\n    Caption = 'Уведомление'\r\n  end\r\nend\r\n");
    folder = reports_.path() + "/";
    SetupAppEventHandler(kEvGetStorageDir, ProcToEventHandler(this, &AnswerFolder), true);
    Add("REGISTRY", {{"Фамилия", "Иванов"}});
    card = OpenCard("REGISTRY", kCard, ROW_MODIFY);
    button = FindComponentOfClass<TControl>(card.form.get(), "Button_Print");
    report = new TFHExecuteRegistrationReport(card.form.get(), "NOTICE.rtf", "NOTICE.rwf", button);
  }
  void TearDown() override {
    card = {};
    SetupAppEventHandler(kEvGetStorageDir, ProcToEventHandler(this, &AnswerFolder), false);
    WorkspaceCardTest::TearDown();
  }
  static void AnswerFolder(void* self, TComEvent& Event) {
    auto* data = static_cast<TEvent_GetStorageDir*>(Event.Data);
    if (data->Kind != "WRW") return;
    data->Dir = static_cast<RegistrationReportTest*>(self)->folder;
    Event.Handled = true;
  }
  GuestCard card;
  TControl* button = nullptr;
  TFHExecuteRegistrationReport* report = nullptr;
  std::string folder;
  TempDir reports_;
};

TEST_F(RegistrationReportTest, MissingFilesAreNamed) {
  std::ofstream(folder + "NOTICE.rwf") << "";
  try {
    report->Execute();
    ADD_FAILURE() << "ran without its template";
  } catch (const EError& e) {
    EXPECT_EQ(e.Message(),
              "Невозможно выполнить отчёт, не найдены файлы: NOTICE.rtf.\r\nОбратитесь к "
              "администратору!");
  }
  EXPECT_TRUE(card.record->get_Attr(kCommandPostAttr).IsNull());
}

TEST_F(RegistrationReportTest, TheRunIsACardCommandsPost) {
  std::ofstream(folder + "NOTICE.rwf") << "";
  std::ofstream(folder + "NOTICE.rtf") << "";
  // Stops the run where the card would be posted, noting the marker.
  static bool marked;
  marked = false;
  const TComEventHandler stop = ProcToEventHandler([](void*, TComEvent& e) {
    auto* data = static_cast<TEvent_ReportByTemplate*>(e.Data);
    marked = !data->Handler->GetDataSet()->get_Attr(kCommandPostAttr).IsNull();
    throw EAbort("");
  });
  SetupAppEventHandler(kEvBeforeReportByTemplate, stop, true);
  try {
    static_cast<TButton*>(button)->Click();
  } catch (const EAbort&) {
  }
  SetupAppEventHandler(kEvBeforeReportByTemplate, stop, false);
  EXPECT_TRUE(marked);
  EXPECT_TRUE(card.record->get_Attr(kCommandPostAttr).IsNull());
}

TEST_F(RegistrationReportTest, TheButtonFollowsTheViewOnlyState) {
  EXPECT_TRUE(button->Enabled());
  TDataSetRecordController* controller = GetRecordController(card.record.get());
  controller->SetViewOnly(true);
  controller->SendPrepareRecord();
  EXPECT_FALSE(button->Enabled());
}

}  // namespace
