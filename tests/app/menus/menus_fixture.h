// What the tests of the program's menus share: the visual layer and the
// component loader, a database with SETTINGS, a login of the database's
// connection at a chosen access level, and a window with a menu bar that
// holds the anchors the modules join at.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QMenu>
#include <cstdlib>
#include <string>

#include "core/bus/bus.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/db_const.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/tb_items.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/engine_connection.h"
#include "tests/support/settings_schema.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/library_start.h"
#include "uiframework/shell/authorization.h"

class MenusTest : public WidgetsTest {
 protected:
  explicit MenusTest(const EngineConnection::Describe& Tables = &DescribeSettingsTable)
      : db_(Tables) {}
  static void SetUpTestSuite() {
    WidgetsTest::SetUpTestSuite();
    StartComponentLoader();
    StartTarqCommon();
  }
  static void TearDownTestSuite() {
    StopTarqCommon();
    StopComponentLoader();
  }
  void SetUp() override {
    savedLevel_ = UserAccessLevel;
    form_ = MakeOwned<TForm>(nullptr);
    bar_ = new TTBXToolbar(form_.get());
    bar_->SetParent(form_.get());
    auto* help = new TTBXSubmenuItem(form_.get());
    help->SetName("SubmenuItem_Help");
    help->SetCaption("Справка");
    bar_->Items()->Add(help);
  }
  void TearDown() override {
    form_.reset();
    UserAccessLevel = savedLevel_;
  }
  void Send(std::string_view Event, TCustomConnection* Connection) {
    TEvent_AuthConnection data{Connection};
    SendEvent(GetAppEventList(), Event, &data);
  }
  void LogIn(int32_t Level) {
    UserAccessLevel = Level;
    Send(kEvUserLoggedIn, db_.Connection());
  }
  // The submenu drawn on its own into the test's folder.
  void SavePicture(TMenuItem* Submenu, const std::string& Name) {
    QMenu* menu = Submenu->QtMenu();
    ASSERT_NE(menu, nullptr);
    menu->ensurePolished();
    menu->adjustSize();
    const QImage picture = menu->grab().toImage();
    EXPECT_TRUE(picture.save(QString::fromStdString(out_ / Name)));
    if (const char* keep = getenv("KALO_KEEP_PNG"))
      picture.save(QString::fromStdString(std::string(keep) + "/" + Name));
  }

  EngineConnection db_;
  TempDir out_;
  Owned<TForm> form_;
  TTBXToolbar* bar_ = nullptr;
  int32_t savedLevel_ = 0;
};
