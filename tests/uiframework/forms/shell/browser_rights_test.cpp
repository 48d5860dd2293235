// Table rights on a browser's commands: a command without its right is
// hidden, disabled and refused, by menu, shortcut and direct execution;
// a table without the view right does not open.
#include "uiframework/forms/shell/browser_rights.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <set>

#include "core/bus/bus.h"
#include "platform/classes/actions.h"
#include "platform/widgets/menus.h"
#include "tests/support/denying_authorization.h"
#include "tests/uiframework/forms/browser/browser_fixture.h"
#include "uiframework/forms/browser/browser_services.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/shell/authorization.h"

namespace {

constexpr char kCopyRight[] = "{CCB42202-81C2-489D-A744-DDA8E6E5616A}";

class BrowserRights : public browsertest::BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    browsertest::AddCard(db, 1);
    connection.authorization = authorization.get();
    copies = 0;
    InstallAppEventHandler(kEvGridCopy, copy);
  }
  void TearDown() override {
    RemoveAppEventHandler(kEvGridCopy, copy);
    BrowserTest::TearDown();
  }
  // The key as the user types it in the grid.
  void Press(Qt::Key Key, Qt::KeyboardModifiers Modifiers) {
    QKeyEvent press(QEvent::KeyPress, Key, Modifiers);
    QCoreApplication::sendEvent(browser->Grid()->Widget(), &press);
  }
  TMenuItem* CopyItem() {
    return As<TMenuItem>(FindComponentByName(browser, "TBXItem_CopyToClipboard", true));
  }

  static inline int copies = 0;
  const TComEventHandler copy = ProcToEventHandler([](void*, TComEvent& event) {
    ++copies;
    event.Handled = true;
  });
  dbtest::EngineDb db{&browsertest::BrowserSchema};
  UserLevelGuard level;
  Owned<TDenyingAuthorization> authorization = MakeOwned<TDenyingAuthorization>();
  TAuthSelectConnection connection{db.db};
};

TEST_F(BrowserRights, AllowedCopyRunsByItsShortcuts) {
  Open(&connection, "REGCARDS");
  EXPECT_TRUE(CopyItem()->Visible());
  Press(Qt::Key_C, Qt::ControlModifier);
  Press(Qt::Key_Insert, Qt::ControlModifier);
  EXPECT_EQ(copies, 2);
}

TEST_F(BrowserRights, WithoutTheRightCopyIsHiddenDisabledAndItsShortcutDoesNothing) {
  authorization->denied = {kCopyRight};
  Open(&connection, "REGCARDS");
  EXPECT_FALSE(CopyItem()->Visible());
  TCustomAction* action = browser->Action(tbcCopyToClipboard);
  action->Update();
  EXPECT_FALSE(action->Enabled());
  Press(Qt::Key_C, Qt::ControlModifier);
  Press(Qt::Key_Insert, Qt::ControlModifier);
  // Even when something enables it again, its execution asks once more.
  action->SetEnabled(true);
  action->TBasicAction::Execute();
  EXPECT_EQ(copies, 0);
  // Commands without an identifier stay as they were.
  EXPECT_TRUE(As<TMenuItem>(FindComponentByName(browser, "TBXItem_Requery", true))->Visible());
}

TEST_F(BrowserRights, ATableWithoutTheViewRightDoesNotOpen) {
  authorization->denied = {kRightKindView};
  // On a window the user already sees, silently.
  EXPECT_THROW(Open(&connection, "REGCARDS"), EAbort);
  EXPECT_FALSE(browser->GetDataSet()->Active());
  // Before its window shows, with the reason.
  form->Hide();
  try {
    browser->GetDataSet()->Open();
    ADD_FAILURE() << "opened";
  } catch (const EHintException& e) {
    EXPECT_EQ(std::string(e.Message()), _SNoRightToViewTable);
  }
  EXPECT_FALSE(browser->GetDataSet()->Active());
}

}  // namespace
