#include "dbui/forms/deskmenu/list_launcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "dbui/forms/deskmenu/desk_menu_exec.h"
#include "dbui/proclang/app_proc.h"
#include "dbui/proclang/app_proc_hook.h"
#include "platform/os/codepage.h"
#include "platform/widgets/forms.h"
#include "tests/dbui/deskmenu/desk_menu_fixture.h"
#include "tests/dbui/proclang/module_asm.h"
#include "tests/support/error_text.h"
#include "tests/support/shown_messages.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/forms/browser/table_browser.h"

namespace {

using deskmenutest::DeskMenuDb;

// The run-time as the launcher sees it: every call is noted, the module
// reports the result file it is told to.
struct StandIn {
  // All state is static because Call is a static function with no object behind it. SetUp
  // therefore has to reset it, or one test would see the calls of another.
  static inline std::vector<uint16_t> calls;
  // Create, load and run each add one entry, so the order of the entries also shows the order of
  // those three calls.
  static inline std::vector<std::string> args;
  static inline tModuleContext context;
  static inline std::string resultFile;
  // Its address serves as a handle that is not null; the value is not used.
  static inline int instance = 0;
  static int16_t Call(uint16_t Kind, uint16_t Index, void*& Instance, void* Arg) {
    if (Kind != kCall2Kind) return -1;
    // Noted before the switch, so an index without a case below is recorded too and answered with
    // 0.
    calls.push_back(Index);
    switch (Index) {
      case kCall2Create:
        args.push_back(std::to_string(*static_cast<int16_t*>(Arg)));
        Instance = &instance;
        break;
      case kCall2Load:
        args.push_back(*static_cast<const std::string*>(Arg));
        break;
      // The launcher gets the address of the shared context and writes into it. That is how the
      // parameter text is there when the run call reads it, and how the launcher later finds the
      // result.
      case kCall2Context:
        *static_cast<tModuleContext**>(Arg) = &context;
        break;
      case kCall2Run:
        args.push_back(std::string(context.Params));
        // With no resultFile set, the module reports that it produced nothing.
        context.ResultProduced = !resultFile.empty();
        context.ResultFile = resultFile;
        break;
      case kCall2Free:
        Instance = nullptr;
        break;
    }
    return 0;
  }
};

std::vector<std::pair<std::string, std::string>> gShown;
void NoteShown(const std::string& FileName, const std::string& Caption) {
  gShown.push_back({FileName, Caption});
}

// Leaves Call2App alone in SetUp: a test that wants a run-time sets one itself.
class ListLauncher : public ::testing::Test {
 protected:
  void SetUp() override {
    StandIn::calls.clear();
    StandIn::args.clear();
    StandIn::context = tModuleContext{};
    StandIn::resultFile.clear();
    gShown.clear();
    EditOemFileProc = &NoteShown;
    module_ = db_.Folder() + "/LISTS/GUESTS.MLM";
    std::filesystem::create_directories(db_.Folder() + "/LISTS");
    std::ofstream(module_) << "module";
  }
  void TearDown() override {
    Call2App = &tCall2NoBody;
    EditOemFileProc = saved_;
  }
  DeskMenuDb db_;
  std::string module_;
  // Initialised when the fixture is constructed, before SetUp replaces the hook, so it holds the
  // earlier procedure.
  TEditOemFileProc saved_ = EditOemFileProc;
  ShownMessages messages_;
};

TEST_F(ListLauncher, RunsTheModuleThroughTheRunTimeAndShowsItsResult) {
  Call2App = &StandIn::Call;
  StandIn::resultFile = db_.Folder() + "/OUT.TXT";
  std::ofstream(StandIn::resultFile) << "result";
  ExecuteList("LISTS\\GUESTS.MLM", "ДАТА=1", db_.Connection(), nullptr);
  // Create, load, context, run, free, in this order. The relative name with a backslash has become
  // the full path in module_ by the time of the load.
  EXPECT_EQ(StandIn::calls, (std::vector<uint16_t>{0, 4, 6, 5, 1}));
  EXPECT_EQ(StandIn::args, (std::vector<std::string>{"3", module_, "ДАТА=1"}));
  EXPECT_EQ(StandIn::context.Connection, db_.Connection());
  EXPECT_EQ(StandIn::context.Configure, FConfigure);
  EXPECT_EQ(gShown, (std::vector<std::pair<std::string, std::string>>{
                        {StandIn::resultFile, StandIn::resultFile}}));

  // A result file that is not there.
  StandIn::resultFile = db_.Folder() + "/GONE.TXT";
  // The module again reports a result, but the file named does not exist: the message appears and
  // gShown keeps its single entry from the first run. A full path is accepted as the module name
  // as well.
  ExecuteList(module_, "", db_.Connection(), nullptr);
  EXPECT_EQ(gShown.size(), 1u);
  EXPECT_EQ(ShownMessages::texts, std::vector<std::string>{_SNoListResult});
}

// The run-time the library start chains in: a real module gets the
// parameter text and names its result file through its context.
TEST_F(ListLauncher, TheApplicationProcedureRunsARealModule) {
  using namespace proclang_test;
  InstallProcApp(Call2App);
  const std::string result = db_.Folder() + "/OUT.TXT";
  std::ofstream(result) << "result";
  Asm a;
  a.End().Label("main");
  // The copy to 600 must come first, because the next instructions write the result path to the
  // same host text offset.
  a.Op(kLoad, kHostTextOffset, 256).Op(kStore, 600, 256);  // the parameter text, kept
  a.Str(result).Op(kStore, kHostTextOffset, 256).Byte(kSlotResult).Long(1).Call(14).End();
  Image image;
  image.Code = a.Bytes();
  image.Main = a.At("main");
  // Overwrites the placeholder text that SetUp wrote under this name.
  std::ofstream(module_, std::ios::binary) << image.Bytes();
  // Used directly and not through ExecuteList, because the module's variables are read from
  // Instance after the run.
  tListLauncher launcher;
  launcher.Setup(db_.Connection(), module_);
  launcher.SetParams("ДАТА=1");
  ASSERT_EQ(launcher.Status, 0);
  launcher.MakeList();
  EXPECT_EQ(launcher.Status, 0);
  // The module finds the parameter text in the OEM code page, not in the one it was passed in.
  EXPECT_EQ(static_cast<TAppProc*>(launcher.Instance)->VarStr(600), os::AnsiToOem("ДАТА=1"));
  EXPECT_EQ(gShown, (std::vector<std::pair<std::string, std::string>>{{result, result}}));
  RemoveProcApp(Call2App);
}

TEST_F(ListLauncher, TheModuleSeesTheBrowsersTableAndRecord) {
  StartWidgets();
  Call2App = &StandIn::Call;
  db_.Add({{{1}, "Первый"}, {{2}, "Второй"}});
  TForm form(nullptr);
  auto* browser = new TTableBrowser(&form);
  browser->SetParent(&form);
  browser->SetConnection(db_.Connection());
  browser->SetTableName(kDeskMenuTable);
  browser->GetDataSet()->Open();
  // Moves to the second record before the launcher looks at the browser, so the expected
  // CurrentRecord is 2. The module is not run here; the context is already filled by then.
  browser->GetDataSet()->Last();
  tListLauncher launcher;
  launcher.Setup(db_.Connection(), module_);
  launcher.SetFromBrowser(browser);
  EXPECT_EQ(launcher.TableName, "DESKMENU");
  auto* table = As<TMeridDB_Table>(browser->GetDataSet());
  EXPECT_EQ(StandIn::context.Selection, table->Selection());
  EXPECT_EQ(StandIn::context.CurrentRecord, 2);
}

TEST_F(ListLauncher, WithoutTheRunTimeNothingIsShown) {
  StandIn::resultFile = db_.Folder() + "/OUT.TXT";
  ExecuteList(module_, "", db_.Connection(), nullptr);
  EXPECT_TRUE(gShown.empty());
  EXPECT_TRUE(ShownMessages::texts.empty());
}

// Both errors are raised before the first call to the run-time. A bare name is looked for in the
// database folder, as the second message shows.
TEST_F(ListLauncher, TheModuleMustBeNamedAndExist) {
  Call2App = &StandIn::Call;
  EXPECT_EQ(ErrorText<EError>([&] { ExecuteList("", "", db_.Connection(), nullptr); }),
            _SNoModuleName);
  EXPECT_EQ(ErrorText<EError>([&] { ExecuteList("NO.MLM", "", db_.Connection(), nullptr); }),
            "Исполняемый файл \"" + db_.Folder() + "/NO.MLM\" не найден!");
  EXPECT_TRUE(StandIn::calls.empty());
}

// The item's text is split at the first " - " only: what follows, "СЕГОДНЯ - 2", reaches the
// module whole with its own separator.
TEST_F(ListLauncher, AListItemRunsItsModuleWithTheParameter) {
  Call2App = &StandIn::Call;
  InstallDeskMenuExec(true);
  InstallListLauncher(true);
  const std::vector<int32_t> at =
      db_.Add({{{1}, "Ведомость", dmkList, "LISTS\\GUESTS.MLM - СЕГОДНЯ - 2"}});
  EvalDeskMenuChoice(db_.Connection(), at[0], nullptr);
  InstallListLauncher(false);
  InstallDeskMenuExec(false);
  EXPECT_EQ(StandIn::args, (std::vector<std::string>{"3", module_, "СЕГОДНЯ - 2"}));
}

}  // namespace
