// The integrity check over the demo database as the program makes it: every
// reference of the demo resolves, so each of the three checks finds nothing
// and no record of any table changes. Run from the program's menu, the check
// closes the desktops and opens them again as they were.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/integrity/integrity_checker.h"
#include "app/integrity/integrity_items.h"
#include "app/integrity/integrity_log.h"
#include "app/integrity/integrity_progress.h"
#include "app/integrity/integrity_selector.h"
#include "app/workspace/kalo_tool_bar.h"
#include "app/workspace/main_form.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/classes/actions.h"
#include "platform/widgets/checklst.h"
#include "tests/app/demo_database_fixture.h"
#include "tests/app/integrity/integrity_protocol.h"
#include "tests/app/kalo_program_dialogs.h"
#include "tests/app/kalo_program_run.h"
#include "tests/support/temp_dir.h"

namespace {

// Every field of every record of every engine table, one text a table.
std::map<std::string, std::string> Contents(TMeridDB_Connection* C) {
  std::map<std::string, std::string> tables;
  TSchemaDef* schema = C->DBMS()->Schema();
  for (int i = 0; i < schema->get_SubSchemaCount(); ++i) {
    TSubSchema* table = schema->get_SubSchema(i);
    if (table->GetSubSchemaKind() != kSubKindEngine) continue;
    Owned<TMeridDB_Table> rows(C->OpenDataSet(table->GetSubSchemaName(), true));
    std::string& text = tables[table->GetSubSchemaName()];
    for (rows->First(); !rows->Eof(); rows->Next()) {
      for (int f = 0; f < rows->FieldCount(); ++f)
        text += rows->Fields()->Fields(f)->AsString() + "|";
      text += "\n";
    }
  }
  return tables;
}

using integritytest::Protocol;

using DemoIntegrity = DemoDatabaseTest;

TEST_F(DemoIntegrity, TheThreeChecksFindNothingAndChangeNothing) {
  const auto before = Contents(connection_.get());
  ASSERT_FALSE(before.at("GR_DOC").empty());
  SetCheckStopRequest(kCheckGoOn);
  tASubd* database = connection_->DBMS();

  TIntegrityCheck_CorrectDef definitions;
  EXPECT_EQ(Protocol(definitions, database),
            "Корректность описателей БД\r\n  * Проблем не обнаружено\r\n");
  TIntegrityCheck_CheckReferences references;
  EXPECT_EQ(Protocol(references, database),
            "Ссылочная целостность\r\n  * Проблем не обнаружено\r\n");
  EXPECT_EQ(references.State(), kCheckPassed);
  TIntegrityCheck_CheckNullKeys keys;
  EXPECT_EQ(Protocol(keys, database), "Корректность главных ключей\r\n");
  EXPECT_EQ(keys.State(), kCheckPassed);

  const auto after = Contents(connection_.get());
  for (const auto& [table, rows] : before) EXPECT_EQ(after.at(table), rows) << table;
}

// Each desktop as its title and the captions of its windows, in the
// container's order, the active one marked with "*".
std::vector<std::string> OpenDesktops() {
  std::vector<std::string> open;
  TDesktopsContainer* container = GetDesktopsContainer();
  for (int i = 0; i < container->GetDesktopCount(); ++i) {
    TDesktop* desktop = container->GetDesktops(i);
    std::string text = (desktop == container->GetActiveDesktop() ? "*" : "") + desktop->Title();
    for (TCustomForm* window : desktop->GetWindows()) text += " | " + window->Caption();
    open.push_back(text);
  }
  return open;
}

using IntegrityFromTheMenu = kalotest::ProgramInFreshFolder;

// The ticked checks of the selector, all of them, and OK.
bool TicksEveryCheck(TCustomForm* Form) {
  if (Form->Caption() != kIntegrityCheckCaption) return false;
  auto* list = As<TCheckListBox>(FindComponentByName(Form, "CheckListBox_Items", true));
  for (int i = 0; i < list->Items()->Count(); ++i) list->SetChecked(i, true);
  Form->SetModalResult(mrOk);
  return true;
}

// The administrator opens two lists from the tool bar beside the waiting
// registrations that the login opened, and runs the check from the menu:
// the same desktops are open after it, in their order, the one that was
// active active again, and the protocol's viewer on a new one.
TEST_F(IntegrityFromTheMenu, TheDesktopsOpenBeforeAreOpenAfter) {
  const std::string kst = kalotest::MakeProgramDemoDatabase();
  kalotest::ProgramRun run;
  run.ownsDialog = [](TCustomForm* Form) {
    return kalotest::ClosesTheConfiguration(Form) || TicksEveryCheck(Form);
  };
  std::vector<std::string> before, after, seen;
  auto main = [] { return kalotest::MainForm(); };
  auto atTheDesk = [&] { return run.logIns > 0 && Screen()->ModalLevel() == 0; };
  auto desktopsWithWindows = [] {
    int n = 0;
    TDesktopsContainer* container = GetDesktopsContainer();
    for (int i = 0; i < container->GetDesktopCount(); ++i)
      n += container->GetDesktops(i)->GetWindowCount() > 0 ? 1 : 0;
    return n;
  };
  run.steps = {
      kalotest::LogInStep(kDefaultDemoLogin, kDefaultDemoPassword),
      [&] {
        if (!atTheDesk() || desktopsWithWindows() < 1) return false;
        main()->ToolBar()->OpenDesktop("REGISTRY.wds", "");
        main()->ToolBar()->OpenDesktop("REG_RF.wds", "");
        return true;
      },
      [&] {
        if (!atTheDesk() || desktopsWithWindows() < 3) return false;
        // The first list is the one the user looks at.
        TDesktopsContainer* container = GetDesktopsContainer();
        container->SetActiveDesktop(container->GetDesktops(1));
        before = OpenDesktops();
        As<TAction>(FindComponentByName(main(), "Action_IntegrityCheck", true))->Execute();
        return true;
      },
      // The protocol's viewer comes last, on a desktop of its own.
      [&] {
        if (!atTheDesk()) return false;
        const std::vector<std::string> open = OpenDesktops();
        seen = open;
        if (open.size() <= before.size() ||
            open.back().find(kIntegrityLogName) == std::string::npos)
          return false;
        after = open;
        main()->Close();
        return true;
      },
  };
  EXPECT_EQ(run.Start({kst}), 0);
  EXPECT_EQ(run.failures, std::vector<std::string>{})
      << ::testing::PrintToString(run.boxes)
      << "\nthe desktops: " << ::testing::PrintToString(seen);
  ASSERT_EQ(before.size(), 3u) << ::testing::PrintToString(before);
  ASSERT_EQ(after.size(), 4u) << ::testing::PrintToString(after);
  // The viewer's desktop is active now; the lists are the same as before.
  const std::vector<std::string> lists(after.begin(), after.end() - 1);
  std::vector<std::string> expected = before;
  ASSERT_EQ(expected[1][0], '*');
  expected[1] = expected[1].substr(1);
  EXPECT_EQ(lists, expected);
  EXPECT_EQ(after.back()[0], '*');
  // The demo passes every check.
  std::ifstream log(home_.path() + "/kalo/" + kIntegrityLogName, std::ios::binary);
  const std::string protocol((std::istreambuf_iterator<char>(log)),
                             std::istreambuf_iterator<char>());
  EXPECT_NE(protocol.find("Проблем не обнаружено"), std::string::npos) << protocol;
}

}  // namespace
