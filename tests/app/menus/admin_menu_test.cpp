// The administration menu over an engine database: its items shown to
// administrators only and its commands enabled only while a user works;
// each item starting its command; the deletion of the company identifier
// with its password, its idle run and the engine put back in shared mode
// also when packing fails, and refused while another station works. The
// menu is drawn to a PNG.
#include "app/menus/admin_menu.h"

#include <gtest/gtest.h>

#include "dblayer/startup/ks_init.h"
#include "dbui/settings/ks_settings.h"
#include "engine/ks.h"
#include "guestdomain/common/program_settings.h"
#include "guestdomain/common/service_password.h"
#include "platform/os/ticks.h"
#include "platform/rtl/exception.h"
#include "tests/app/menus/menus_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/error_text.h"
#include "tests/support/shown_messages.h"
#include "uiframework/datasets/cnf_hnd.h"
#include "uiframework/input/idle_vcl.h"

namespace {

// Settings key of the company identifier. The tests seed and read it directly, so they see the
// stored value and not what a menu reports.
constexpr char kCompanyId[] = "ppo_t.company_id";

class AdminMenu : public MenusTest {
 protected:
  // Setup joins the submenu to bar_ at the help item's place. Call this before LogIn, so that the
  // menu exists when the login is announced and can take up the connection.
  TAdminMenu* Make() {
    auto* menu = new TAdminMenu(form_.get());
    menu->Setup("SubmenuItem_Help", bar_);
    return menu;
  }
  // Reads the entries of the first joined item, the administration submenu itself. front() needs
  // at least one joined item, so Setup must have run on the menu.
  static std::vector<TMenuItem*> AdminItems(TAdminMenu* Menu) {
    TMenuItem* submenu = Menu->Joiner->JoinedItems().front();
    std::vector<TMenuItem*> items;
    for (int i = 0; i < submenu->Count(); ++i) items.push_back(submenu->Items(i));
    return items;
  }
};

TEST_F(AdminMenu, ItemsShowForAnAdministratorAndCommandsNeedALogin) {
  TAdminMenu* menu = Make();
  // Each name has a carriage return on both sides, including the first and the last, so a whole
  // name can be looked up as "\rName\r" without matching part of a longer one.
  EXPECT_EQ(menu->GetKnownActions(),
            "\rAdmin_ExportToTerritory\rAdmin_ImportFromTerritory\rAdmin_RunAutoUpdate\r"
            "Admin_RepeatExportToTerritory\rAdmin_ImportDataFromOtherPrograms\r"
            "Admin_ImportDataFromCSV\r");
  EXPECT_EQ(bar_->Items()->Items(0)->Caption(), "Администрирование") << "joined before help";
  EXPECT_FALSE(menu->DoActionUpdate("Admin_ExportToTerritory")) << "before a login";

  // User 1 stands for an ordinary user and user 0 for the administrator. The two checks differ on
  // purpose: visibility follows the administrator's right, while DoActionUpdate answers for the
  // login alone and is true here although the items are hidden.
  LogIn(1);
  for (TMenuItem* item : AdminItems(menu)) EXPECT_FALSE(item->Visible()) << item->Name();
  EXPECT_TRUE(menu->DoActionUpdate("Admin_ImportDataFromCSV"));

  LogIn(0);
  const std::vector<TMenuItem*> items = AdminItems(menu);
  // Stops the test on a wrong count, because items[0] is used below. The four entries cover six
  // actions, as the first is itself a submenu with three.
  ASSERT_EQ(items.size(), 4u);
  for (TMenuItem* item : items) EXPECT_TRUE(item->Visible()) << item->Name();
  EXPECT_EQ(items[0]->Caption(), "Взаимодействие с МВД");
  EXPECT_EQ(items[0]->Count(), 3);
  SavePicture(menu->Joiner->JoinedItems().front(), "admin_menu.png");
  SavePicture(items[0], "admin_fms_menu.png");

  // After the logout the loop walks the command table itself, so a command added there is checked
  // too. The menu must also let go of the connection, which it would otherwise hold past the
  // session.
  Send(kEvUserLoggedOut, db_.Connection());
  for (const TAdminCommand& command : AdminCommands())
    EXPECT_FALSE(menu->DoActionUpdate(command.Action)) << command.Action;
  EXPECT_EQ(menu->Connection(), nullptr);
}

TEST_F(AdminMenu, EachItemStartsItsCommandOnTheUsersConnection) {
  TAdminMenu* menu = Make();
  // A copy of the process-wide table, taken before the loop below overwrites each Run through a
  // reference.
  std::vector<TAdminCommand> saved = AdminCommands();
  std::vector<std::string> ran;
  for (TAdminCommand& command : AdminCommands()) {
    const std::string name = command.Action;
    // The name is captured by value, since the loop's string is gone by the time the item runs.
    // The list is captured by reference and outlives the calls made in this test.
    command.Run = [&ran, name, this](TMeridDB_Connection* Connection) {
      EXPECT_EQ(Connection, db_.Connection());
      ran.push_back(name);
    };
  }
  LogIn(0);
  std::vector<std::string> expected;
  // The menu was built before the Run members were replaced, so reaching the recorders shows that
  // a command is looked up when its item executes and not copied at construction.
  for (const TAdminCommand& command : saved) {
    ran.clear();
    // Through the menu item, as the user starts it.
    TAction* action = menu->ActionOf(command.Action);
    ASSERT_NE(action, nullptr) << command.Action;
    // Recomputes the enabled state by hand, as no event loop refreshes it here.
    action->Update();
    EXPECT_TRUE(action->Enabled());
    action->Execute();
    // Compares the whole list, so a second command started by the same item, or one command run
    // twice, fails as well.
    EXPECT_EQ(ran, std::vector<std::string>{command.Action});
  }
  EXPECT_FALSE(menu->DoActionExecute("Admin_Other"));
  // Without this, later tests in the process would call lambdas that refer to this test's
  // destroyed list.
  AdminCommands() = saved;
}

// --- deleting the company identifier -------------------------------------

std::string gTyped;
bool gAsked = false;
// Stands in for the password prompt: notes that it was asked, checks the wording, hands back
// gTyped and returns true as if the user had confirmed. It is a plain function without captures,
// so its input and its trace live in namespace variables.
bool Answer(const std::string& Caption, const std::string& Prompt, std::string& Text) {
  gAsked = true;
  EXPECT_EQ(Caption, _SCompanyIdDeleteCaption);
  EXPECT_EQ(Prompt, _SCompanyIdDeletePrompt);
  Text = gTyped;
  return true;
}
// The engine steps in the order the deletion took them, written by the hooks that SetUp installs.
std::vector<std::string> gSteps;
// Makes the packing hook throw after it has recorded its step.
bool gPackFails = false;

// Runs the deletion against the real settings table but with the prompt and the engine steps
// replaced by recorders. Both replacements are process-wide, so TearDown puts the earlier ones
// back, and SetUp clears the traces left by the previous test.
class DeleteCompanyIdMenu : public MenusTest {
 protected:
  void SetUp() override {
    MenusTest::SetUp();
    savedQuery_ = InputQueryProc;
    InputQueryProc = &Answer;
    savedHooks_ = CompanyIdDeletionHooks;
    // The "?" marks a restart asked for with false; it keeps such a call from passing for the
    // return to shared mode.
    CompanyIdDeletionHooks = {[] { gSteps.push_back("exclusive"); },
                              [](bool Shared) { gSteps.push_back(Shared ? "shared" : "?"); },
                              [](TMeridDB_Connection*) {
                                gSteps.push_back("pack");
                                if (gPackFails) throw EError("упаковка не удалась");
                              }};
    gSteps.clear();
    gAsked = false;
    gPackFails = false;
    menu_ = new TDeleteCompanyIdMenu(form_.get());
    LogIn(0);
  }
  void TearDown() override {
    InputQueryProc = savedQuery_;
    CompanyIdDeletionHooks = savedHooks_;
    MenusTest::TearDown();
  }
  // Runs one idle pass by hand. The confirmed deletion waits for it, so a test can look at the
  // state before and after.
  void Idle() { GetIdleManager(nullptr)->Perform(); }
  // Computes the password from the owner identifier in the database with the program's own
  // function, so no fixed value has to be kept here.
  std::string TodaysPassword() {
    return GetPasswordForCompanyIdDelete(GetProgramSettings(db_.Connection()).OwnerId);
  }

  TInputQueryProc savedQuery_ = nullptr;
  TCompanyIdDeletionHooks savedHooks_;
  TDeleteCompanyIdMenu* menu_ = nullptr;
};

TEST_F(DeleteCompanyIdMenu, WithoutAnIdentifierNoPasswordIsAsked) {
  ShownMessages boxes;
  EXPECT_TRUE(menu_->DoActionExecute("DeleteCompanyId"));
  EXPECT_FALSE(gAsked);
  EXPECT_EQ(boxes.texts, std::vector<std::string>{_SCompanyIdNotFound});
  // An idle pass would carry out a queued deletion, so empty steps after it show that nothing was
  // queued.
  Idle();
  EXPECT_TRUE(gSteps.empty());
}

TEST_F(DeleteCompanyIdMenu, AWrongPasswordChangesNothing) {
  WriteStringSettingToDB(db_.Connection(), kCompanyId, "ORG-1");
  ShownMessages boxes;
  // One character more than the right password differs from it whatever that password is.
  gTyped = TodaysPassword() + "x";
  menu_->DoActionExecute("DeleteCompanyId");
  EXPECT_TRUE(gAsked);
  EXPECT_EQ(boxes.texts, std::vector<std::string>{_SWrongPassword});
  Idle();
  EXPECT_TRUE(gSteps.empty());
  EXPECT_EQ(ReadStringSettingFromDB(db_.Connection(), kCompanyId), "ORG-1");
}

TEST_F(DeleteCompanyIdMenu, TheRightPasswordDeletesAtIdleInExclusiveMode) {
  WriteStringSettingToDB(db_.Connection(), kCompanyId, "ORG-1");
  ShownMessages boxes;
  gTyped = TodaysPassword();
  menu_->DoActionExecute("DeleteCompanyId");
  EXPECT_TRUE(gSteps.empty()) << "not before the idle pass";
  EXPECT_EQ(ReadStringSettingFromDB(db_.Connection(), kCompanyId), "ORG-1");
  Idle();
  // The order matters: exclusive access comes before packing, and shared mode returns last.
  EXPECT_EQ(gSteps, (std::vector<std::string>{"exclusive", "pack", "shared"}));
  EXPECT_EQ(boxes.texts, std::vector<std::string>{_SCompanyIdDeleted});
  EXPECT_EQ(ReadStringSettingFromDB(db_.Connection(), kCompanyId), "");
}

TEST_F(DeleteCompanyIdMenu, AFailedPackingStillReturnsTheEngineToSharedMode) {
  WriteStringSettingToDB(db_.Connection(), kCompanyId, "ORG-1");
  ShownMessages boxes;
  gPackFails = true;
  // Called directly and not through the menu, so that the packing error arrives here and not in
  // the idle manager.
  EXPECT_THROW(DeleteCompanyId(db_.Connection()), EError);
  EXPECT_EQ(gSteps, (std::vector<std::string>{"exclusive", "pack", "shared"}));

  // Gone meanwhile (another station): told, nothing packed, shared again.
  gSteps.clear();
  boxes.texts.clear();
  // The identifier is missing now because the first call removed it before packing failed, and
  // that removal stays. gPackFails is still true, so reaching the packing step would throw.
  DeleteCompanyId(db_.Connection());
  EXPECT_EQ(gSteps, (std::vector<std::string>{"exclusive", "shared"}));
  EXPECT_EQ(boxes.texts, std::vector<std::string>{_SCompanyIdNotFound});
}

TEST_F(DeleteCompanyIdMenu, EnabledOnlyWhileAUserWorks) {
  EXPECT_TRUE(menu_->DoActionUpdate("DeleteCompanyId"));
  Send(kEvUserLoggedOut, db_.Connection());
  EXPECT_FALSE(menu_->DoActionUpdate("DeleteCompanyId"));
}

// Another station (a process of its own) works on the database: the
// exclusive restart gives up after its wait with the engine's refusal,
// nothing is deleted, and the engine is shared again for both stations.
class CompanyIdDeletionStations : public WidgetsTest {};

TEST_F(CompanyIdDeletionStations, AnotherStationAtWorkKeepsTheIdentifier) {
  TempDir root;
  // Forked before this process starts its engine.
  ChildProcess other([&](ChildProcess& Self) {
    // First release: the parent has created the database and stored the identifier, so this
    // station opens a finished one.
    Self.AwaitRelease();
    EngineConnection station(root.path(), &DescribeSettingsTable, "ST2");
    Self.Ready();
    // Keeps the station connected during the parent's attempt. After the second release it reads
    // the identifier and reports the result as its exit code.
    Self.AwaitRelease();
    return ReadStringSettingFromDB(station.Connection(), kCompanyId) == "ORG-1" ? 0 : 1;
  });
  EngineConnection db(root.path(), &DescribeSettingsTable, "ST1");
  WriteStringSettingToDB(db.Connection(), kCompanyId, "ORG-1");
  other.Release();
  ASSERT_TRUE(other.WaitReady());
  {
    // The wait of 20000 ms is measured on this clock, so the test need not last that long in real
    // time.
    os::ManualClock clock;
    os::ScopedClock scoped(&clock);
    SetKsInitWaitLimitMs(20000);
    ShownMessages boxes;
    EXPECT_EQ(ErrorText<EError>([&] { DeleteCompanyId(db.Connection()); }),
              "Другие пользователи продолжают работу с базой данных: монопольный доступ не "
              "получен.");
    // Sets the process-wide limit to ten minutes, 600000 ms, so the short one does not reach later
    // tests.
    SetKsInitWaitLimitMs(10 * 60 * 1000);
    // front() is evaluated only when the expectation fails, that is when the list has an entry.
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
  }
  EXPECT_TRUE(IsKsInstalled());
  EXPECT_FALSE(IsKsExclusiveInstalled());
  EXPECT_EQ(ReadStringSettingFromDB(db.Connection(), kCompanyId), "ORG-1");
  other.Release();
  EXPECT_EQ(other.Join(), 0);
}

}  // namespace
