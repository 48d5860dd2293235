// The check after login that opens the saved desktop of registrations
// waiting for the state system, over a desktop file written the way the
// program saves desktops.
#include "app/exchange/unanswered_desktop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/workspace/workspace_slots.h"
#include "core/sys/paths.h"
#include "dblayer/requests/requests.h"
#include "descriptions/components/factory.h"
#include "platform/classes/memory_stream.h"
#include "tests/app/demo_database_fixture.h"
#include "tests/app/exchange/answer_import_fixture.h"
#include "tests/support/shown_messages.h"
#include "tests/support/tabbed_desktops.h"
#include "tests/support/window_shot.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/browser/table_browser_form.h"
#include "uiframework/input/data_utils.h"
#include "uiframework/shell/desktop_file.h"

namespace {

// One table browser of the desktop: its table and the administrator's
// request text (none: the browser stores no such request).
struct Browser {
  const char* table;
  std::string admin;
  bool hasAdmin = true;
};

class UnansweredDesktop : public answertest::AnswerImportTest, public TabbedDesktopsHost {
 protected:
  static void SetUpTestSuite() { StartWindowLibraries(); }
  static void TearDownTestSuite() { StopWindowLibraries(); }
  void SetUp() override {
    AnswerImportTest::SetUp();
    OpenDesktops();
    Add("REGISTRY", "КодРегистр", {{"N уведомл", "N-1"}});
    Add("REG_RF", "КодРегРФ", {{"ТеррИд", "CASE-2"}});
  }
  void TearDown() override {
    CloseDesktops();
    AnswerImportTest::TearDown();
  }

  void WriteDesktop(const std::vector<Browser>& browsers) {
    TDesktopFactory desktop;
    desktop.SetName(kDesktopFactoryName);
    desktop.SetWidth(640);
    desktop.SetHeight(400);
    int n = 0;
    for (const Browser& b : browsers) {
      auto* f = new TTableBrowserFormFactory(&desktop);
      f->SetName("Browser" + std::to_string(++n));
      f->SetTableName(b.table);
      f->SetCaption(b.table);
      f->SetWidth(600);
      f->SetHeight(300);
      if (!b.hasAdmin) continue;
      Owned<tRootReq> request(CreateRequest(C(), b.table, b.admin));
      factory::CreateFactoryByObject(request.get(), f, "AdminRequest");
    }
    const std::string binary = DesktopFactoryToBinary(&desktop);
    TMemoryStream in;
    in.WriteBuffer(binary.data(), static_cast<int32_t>(binary.size()));
    in.SetPosition(0);
    testsupport::WriteFile(File(), DesktopBinaryToFile(in));
  }
  // The desktop in the storage folder of the database.
  std::string File() { return AddBackSlash(GetStorageDir("WDS", C())) + kUnansweredDesktopFile; }
  static void RunLoginTask(TCustomConnection* Connection) {
    const TSlotConnectionRoutine* task = FindConnectionSlot("OpenUnansweredRegistrationsDesktop");
    ASSERT_NE(task, nullptr);
    (*task)(Connection);
  }

  ShownMessages shown_;
};

const std::string kFindsNothing = GetSelectStr("КодРегТер", slEqual, "NONE");

// With both requests empty nothing is shown and nothing is loaded.
TEST_F(UnansweredDesktop, NothingWaitingShowsNothing) {
  WriteDesktop({{"REGISTRY", kFindsNothing}, {"REG_RF", GetSelectStr("ТеррИд", slEqual, "X")}});
  RunLoginTask(C());
  EXPECT_TRUE(ShownMessages::texts.empty());
  EXPECT_EQ(container_->GetDesktopCount(), 0);
}

// A waiting registration of either table warns and opens the desktop.
TEST_F(UnansweredDesktop, WaitingRegistrationsWarnAndOpenTheDesktop) {
  WriteDesktop(
      {{"REG_RF", GetSelectStr("ТеррИд", slEqual, "CASE-2")}, {"REGISTRY", kFindsNothing}});
  RunLoginTask(C());
  EXPECT_EQ(ShownMessages::texts, std::vector<std::string>{kUnansweredRegistrationsMessage});
  ASSERT_EQ(container_->GetDesktopCount(), 1);
  TDesktop* desktop = container_->GetDesktops(0);
  EXPECT_EQ(desktop->GetWindowCount(), 2);
  EXPECT_EQ(ExtractFileName(desktop->FileName()), kUnansweredDesktopFile);
  EXPECT_EQ(desktop->Title(), desktop->GetWindows()[0]->Caption());  // the tab says what it shows
  WindowShot(main_.get(), "unanswered_desktop.png");
}

// A desktop that does not limit each table exactly once is the developer's
// error; nothing is shown.
TEST_F(UnansweredDesktop, DesktopsThatDoNotLimitEachTableOnceAreErrors) {
  const std::string file = File();
  struct Case {
    std::vector<Browser> browsers;
    std::string message;
  };
  const std::string twice = "В обстановке " + file +
                            " таблица REGISTRY задействована более одного раза. Обратитесь к "
                            "разработчику.";
  const auto missing = [&](const char* table) {
    return "В обстановке " + file + " отсутствует необходимое ограничение для таблицы " + table +
           ". Обратитесь к разработчику.";
  };
  const std::vector<Case> cases = {
      {{{"REGISTRY", kFindsNothing}, {"REG_RF", kFindsNothing}, {"registry", kFindsNothing}},
       twice},
      {{{"REGISTRY", kFindsNothing}}, missing("REG_RF")},
      {{{"REGISTRY", kFindsNothing}, {"REG_RF", "", false}}, missing("REG_RF")},
  };
  for (const Case& c : cases) {
    WriteDesktop(c.browsers);
    try {
      RunLoginTask(C());
      ADD_FAILURE() << c.message;
    } catch (const EOpenDesktopByConditionError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  EXPECT_TRUE(ShownMessages::texts.empty());
  EXPECT_EQ(container_->GetDesktopCount(), 0);
}

// A damaged desktop file gives the file format's error.
TEST_F(UnansweredDesktop, DamagedDesktopFileIsAnError) {
  WriteDesktop({{"REGISTRY", kFindsNothing}, {"REG_RF", kFindsNothing}});
  const std::string good = testsupport::ReadFile(File());
  for (size_t cut : {size_t(0), good.size() / 3, good.size() / 2, good.size() - 20}) {
    testsupport::WriteFile(File(), good.substr(0, cut));
    EXPECT_THROW(RunLoginTask(C()), Exception) << cut;
  }
  EXPECT_EQ(container_->GetDesktopCount(), 0);
}

}  // namespace
