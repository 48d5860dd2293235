// The standard main form: its seven actions and the keys that reach them,
// the states of the page actions, one pending login at a time, the close
// after one question, and the main menu filtered by the user's rights.
#include "uiframework/forms/shell/std_main_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QWidget>
#include <functional>
#include <set>
#include <string>

#include "core/bus/bus.h"
#include "core/sys/identity.h"
#include "core/sys/message_box.h"
#include "descriptions/components/component_utils.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/tb_items.h"
#include "tests/support/auth_test_connection.h"
#include "tests/support/visual_idle.h"
#include "uiframework/forms/controls/sactions.h"
#include "uiframework/forms/idle_controllers.h"
#include "uiframework/forms/shell/about_box.h"
#include "uiframework/forms/shell/docking_desktop.h"
#include "uiframework/forms/shell/help_viewer_dummy.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/shell/login_road.h"

namespace {

// An authorization that holds exactly the algorithm rights it is given.
class TRightsAuthorization : public TAuthorization {
  KALO_CLASS(TRightsAuthorization, TAuthorization)
 public:
  using TAuthorization::TAuthorization;
  std::set<std::string> allowed;
  int logOuts = 0;
  bool AllRightsAreInCache() override { return false; }
  bool GetAlgorithmRightFromDB(const std::string& Code, TAlgorithmRight*& Right) override {
    Right = new TAlgorithmRight(Code, {}, allowed.count(Code) != 0);
    return true;
  }
  void LogOut() override {
    ++logOuts;
    TAuthorization::LogOut();
  }
};

class TTestMainForm : public TStdMainForm {
  KALO_CLASS(TTestMainForm, TStdMainForm)
 public:
  TTestMainForm() : TStdMainForm(nullptr) {}
  TAuthConnection* connection = nullptr;

 protected:
  TCustomConnection* CreateDBC() override {
    connection = new TAuthConnection;
    return connection;
  }
};

struct Counts {
  int loginRoads = 0;
  int about = 0;
  int closeQuestions = 0;
  static inline Counts* current = nullptr;
  static inline int answer = kMbResultYes;
  static void LoginRoad(void*, TComEvent& e) {
    ++current->loginRoads;
    e.Handled = true;
  }
  static void About(void*, TComEvent& e) {
    ++current->about;
    e.Handled = true;
  }
  int boxes = 0;
  static int Box(const std::string& text, int, int) {
    ++current->boxes;
    if (text == _SCloseProgramQuestion) ++current->closeQuestions;
    return answer;
  }
};

class StdMainForm : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    StartIdentity();  // the caption's project name and version
    StartWidgets();
    InstallVisualIdleLayer();
  }
  static void TearDownTestSuite() {
    RemoveVisualIdleLayer();
    StopIdentity();
  }
  void SetUp() override {
    Counts::current = &counts_;
    Counts::answer = kMbResultYes;
    savedBox_ = MessageBoxWindowProc;
    MessageBoxWindowProc = &Counts::Box;
    InstallAppEventHandler(kEvCheckUserPassword, ProcToEventHandler(&Counts::LoginRoad));
    InstallAppEventHandler(kEvExecuteAbout, ProcToEventHandler(&Counts::About));
    form_ = new TTestMainForm;
    form_->ConnectDBC();
    authorization_ = MakeOwned<TRightsAuthorization>(form_->DBC());
    form_->connection->authorization = authorization_.get();
    form_->SetBounds(0, 0, 800, 500);
  }
  void TearDown() override {
    FreeObject(form_);
    authorization_.reset();
    RemoveAppEventHandler(kEvExecuteAbout, ProcToEventHandler(&Counts::About));
    RemoveAppEventHandler(kEvCheckUserPassword, ProcToEventHandler(&Counts::LoginRoad));
    MessageBoxWindowProc = savedBox_;
  }
  static void Idle() {
    for (int i = 0; i < 4; ++i) Application()->Idle();
  }
  TCustomAction* Action(const std::string& name) {
    return As<TCustomAction>(FindComponentByName(form_, name, true));
  }
  int Desktops() { return form_->DesktopsContainer()->GetDesktopCount(); }

  Counts counts_;
  TMessageBoxWindowProc savedBox_ = nullptr;
  TTestMainForm* form_ = nullptr;
  Owned<TRightsAuthorization> authorization_;
};

// The Qt action in the window that a key reaches: one on a widget of the
// window, or inside a menu that such an action opens, visible and enabled.
QAction* KeyTarget(QWidget* window, const QKeySequence& key) {
  std::function<QAction*(const QList<QAction*>&)> search = [&](const QList<QAction*>& actions) {
    for (QAction* a : actions) {
      if (!a->isVisible()) continue;
      if (a->shortcut() == key) return a;
      if (a->menu() != nullptr)
        if (QAction* inner = search(a->menu()->actions())) return inner;
    }
    return static_cast<QAction*>(nullptr);
  };
  QList<QWidget*> widgets = window->findChildren<QWidget*>();
  widgets.prepend(window);
  for (QWidget* w : widgets)
    if (QAction* found = search(w->actions())) return found;
  return nullptr;
}

TEST_F(StdMainForm, TheSevenActionsCarryTheirCaptionsAndKeysAndRunWhatTheyName) {
  const struct {
    const char* name;
    const char* caption;
    uint16_t shortCut;
  } actions[] = {
      {"Action_PageNew", "Новая вкладка", 0x4000 | 'N'},
      {"Action_PagePrev", "Предыдущая вкладка", 0x4000 | 0x21},
      {"Action_PageNext", "Следующая вкладка", 0x4000 | 0x22},
      {"Action_PageClose", "Закрыть вкладку", 0x4000 | 'W'},
      {"Action_Help_About", "О программе...", 0},
      {"Action_Help_Contents", "Содержание...", 0x70},
      {"Action_Login", "Action_Login", 0x4000 | 'I'},
  };
  form_->Show();
  for (const auto& a : actions) {
    SCOPED_TRACE(a.name);
    TCustomAction* action = Action(a.name);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->Caption(), a.caption);
    EXPECT_EQ(action->ShortCut(), a.shortCut);
    if (a.shortCut != 0) {
      EXPECT_NE(KeyTarget(form_->Widget(), KeySequenceOf(a.shortCut)), nullptr);
    }
  }
  EXPECT_EQ(form_->Caption(), std::string(KALO_PROJECT_NAME) + " v " + KALO_VERSION);

  // The keys run the actions: two new desktops, back and forth, a login
  // scheduled; the About item of the Help menu.
  auto press = [&](uint16_t key) { KeyTarget(form_->Widget(), KeySequenceOf(key))->trigger(); };
  press(0x4000 | 'N');
  Idle();
  press(0x4000 | 'N');
  EXPECT_EQ(Desktops(), 2);
  TDesktopsContainer* container = form_->DesktopsContainer();
  EXPECT_EQ(container->GetActiveDesktop(), container->GetDesktops(1));
  Idle();
  press(0x4000 | 0x21);
  EXPECT_EQ(container->GetActiveDesktop(), container->GetDesktops(0));
  press(0x4000 | 0x22);
  EXPECT_EQ(container->GetActiveDesktop(), container->GetDesktops(1));
  press(0x4000 | 'W');
  Idle();
  EXPECT_EQ(Desktops(), 1);
  press(0x4000 | 'I');
  EXPECT_TRUE(form_->LoginPending());
  Idle();
  EXPECT_EQ(counts_.loginRoads, 1);
  Action("Action_Help_About")->Execute();
  EXPECT_EQ(counts_.about, 1);

  // Without a help file, F1 reaches the help system's error, which the
  // help-viewer stub keeps from the user.
  InstallHelpViewerDummy(true);
  press(0x70);
  EXPECT_EQ(counts_.boxes, 0);
  InstallHelpViewerDummy(false);
}

TEST_F(StdMainForm, PageActionsFollowTheNumberOfDesktops) {
  const struct {
    int desktops;
    bool close, prevNext;
  } cases[] = {{0, false, false}, {1, true, false}, {2, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.desktops);
    while (Desktops() < c.desktops) form_->DesktopsContainer()->NewDesktop();
    for (const char* name : {"Action_PageClose", "Action_PagePrev", "Action_PageNext",
                             "Action_PageNew", "Action_Login"})
      Action(name)->Update();
    EXPECT_EQ(Action("Action_PageClose")->Enabled(), c.close);
    EXPECT_EQ(Action("Action_PagePrev")->Enabled(), c.prevNext);
    EXPECT_EQ(Action("Action_PageNext")->Enabled(), c.prevNext);
    EXPECT_TRUE(Action("Action_PageNew")->Enabled());
    EXPECT_TRUE(Action("Action_Login")->Enabled());
  }
  // A disabled action does nothing when its key comes.
  while (Desktops() > 0) FreeObject(form_->DesktopsContainer()->GetDesktops(0));
  EXPECT_FALSE(Action("Action_PageClose")->Execute());
}

TEST_F(StdMainForm, LoginChosenTwiceQuicklyStartsOneLogin) {
  Action("Action_Login")->Execute();
  Action("Action_Login")->Execute();
  form_->StartIdleLogin();
  Idle();
  EXPECT_EQ(counts_.loginRoads, 1);
  EXPECT_FALSE(form_->LoginPending());
  // Once it ran, the next choice starts another.
  Action("Action_Login")->Execute();
  Idle();
  EXPECT_EQ(counts_.loginRoads, 2);
}

// Closing asks once; No leaves everything; Yes closes the desktops at idle
// time, then the form without a second question, and logs the user out once.
TEST_F(StdMainForm, ClosingAsksOnceAndLogsOutOnce) {
  form_->Show();
  form_->DesktopsContainer()->NewDesktop();
  Counts::answer = kMbResultNo;
  form_->Close();
  Idle();
  EXPECT_EQ(counts_.closeQuestions, 1);
  EXPECT_TRUE(form_->Visible());
  EXPECT_EQ(Desktops(), 1);
  EXPECT_EQ(authorization_->logOuts, 0);
  Counts::answer = kMbResultYes;
  form_->Close();
  EXPECT_TRUE(form_->Visible()) << "closed only at idle time";
  Idle();
  EXPECT_EQ(counts_.closeQuestions, 2);
  EXPECT_EQ(Desktops(), 0);
  EXPECT_FALSE(form_->Visible());
  EXPECT_EQ(authorization_->logOuts, 1);
}

// The main menu after a login, for a user who holds the rights "R1" and
// "R3": an item shows when its action's right is held; a submenu whose
// action items are all hidden disappears (a separator does not keep it);
// a submenu without action items keeps its visibility.
TEST_F(StdMainForm, LoginFiltersTheMainMenuByTheUsersRights) {
  authorization_->allowed = {"R1", "R3"};
  TMenuItem* bar = form_->MainMenu()->Items();
  auto submenu = [&](const char* caption, bool visible) {
    auto* item = new TTBXSubmenuItem(form_);
    item->SetCaption(caption);
    item->SetVisible(visible);
    bar->Add(item);
    return item;
  };
  auto actionItem = [&](TMenuItem* parent, const char* right) {
    auto* action = new TSAction(form_);
    action->SetCaption(right);
    action->SetID(right);
    auto* item = new TTBXItem(form_);
    item->SetAction(action);
    parent->Add(item);
    return item;
  };
  TMenuItem* mixed = submenu("Смешанное", true);
  TMenuItem* allowed = actionItem(mixed, "R1");
  TMenuItem* denied = actionItem(mixed, "R2");
  TMenuItem* none = submenu("Запрещённое", true);
  actionItem(none, "R2");
  none->Add(new TTBXSeparatorItem(form_));
  TMenuItem* nested = submenu("Вложенное", true);
  TMenuItem* inner = new TTBXSubmenuItem(form_);
  nested->Add(inner);
  actionItem(inner, "R3");
  TMenuItem* plainShown = submenu("Без действий", true);
  plainShown->Add(new TTBXItem(form_));
  TMenuItem* plainHidden = submenu("Скрытое без действий", false);
  plainHidden->Add(new TTBXItem(form_));

  TEvent_AuthConnection data{form_->DBC()};
  SendEvent(GetAppEventList(), kEvUserLoggedIn, &data);

  EXPECT_TRUE(allowed->Visible());
  EXPECT_TRUE(allowed->Enabled());
  EXPECT_FALSE(denied->Visible());
  EXPECT_FALSE(denied->Enabled());
  EXPECT_TRUE(mixed->Visible());
  EXPECT_FALSE(none->Visible());
  EXPECT_TRUE(inner->Visible());
  EXPECT_TRUE(nested->Visible());
  EXPECT_TRUE(plainShown->Visible());
  EXPECT_FALSE(plainHidden->Visible());
  EXPECT_TRUE(bar->Find("Справка")->Visible()) << "standard actions are no right's";
}

}  // namespace
