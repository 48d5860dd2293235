// The demo database's desk menu: made with the database, its menus of the
// registration work built from it and the saved desktops of its items and
// of the tool bar.
#include "app/demo_deskmenu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/demo_database.h"
#include "app/exchange/unanswered_desktop.h"
#include "core/bus/bus.h"
#include "core/sys/files.h"
#include "dblayer/startup/ks_init.h"
#include "dbui/auth/auth_kestar_handlers.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_handlers.h"
#include "tests/support/engine_connection.h"
#include "dbui/deskmenu/desk_menu.h"
#include "dbui/forms/deskmenu/desk_menu_builder.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/file.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/tb_items.h"
#include "tests/app/demo_database_fixture.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/browser/table_browser_form.h"
#include "uiframework/forms/library_start.h"
#include "uiframework/forms/requests/edit_requests.h"
#include "uiframework/requests/req_factories.h"
#include "uiframework/shell/authorization.h"
#include "uiframework/shell/desktop_file.h"

namespace {

std::string Captions(TMenuItem* item) {
  std::string out;
  for (int i = 0; i < item->Count(); ++i) {
    TMenuItem* child = item->Items(i);
    if (!child->Visible()) continue;
    out += (out.empty() ? "" : " ") + child->Caption();
    if (child->Count() > 0) out += "[" + Captions(child) + "]";
  }
  return out;
}

// The demo database's menus, read over its users and roles.
class DemoDeskMenu : public DemoDatabaseTest {
 protected:
  // The captions of the menu's shown items after opening it and its
  // sections.
  static std::string Opened(TTBXSubmenuItem* menu) {
    menu->Click();
    for (int i = 0; i < menu->Count(); ++i)
      if (auto* section = As<TTBXSubmenuItem>(menu->Items(i))) section->Click();
    return Captions(menu);
  }
};

// A saved desktop file as the program reads it.
Owned<TDesktopFactory> ReadDesktop(const std::string& Path) {
  std::string bytes;
  EXPECT_EQ(os::ReadWholeFile(*os::CurrentFileSystem(), Path, &bytes), 0) << Path;
  TMemoryStream binary;
  const std::string desk = DesktopFileToBinary(bytes);
  binary.WriteBuffer(desk.data(), static_cast<int32_t>(desk.size()));
  binary.SetPosition(0);
  return Owned<TDesktopFactory>(DesktopFactoryFromBinary(binary));
}

TEST_F(DemoDeskMenu, TheDemoDatabaseCarriesItsMenusAndTheGuestsDesktop) {
  Owned<TDesktopFactory> factory = ReadDesktop(root_.path() + "/demo/WDS/GUESTS.WDS");
  ASSERT_EQ(factory->ComponentCount(), 1);
  auto* browser = As<TTableBrowserFormFactory>(factory->Components(0));
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(browser->TableName(), "GUESTS");

  // Every list the tool bar opens is there too, and the desktop of the
  // registrations waiting for the state system.
  for (const char* file : {"REGISTRY.wds", "REG_RF.wds", "DELO_REG.wds", "PREDREG.wds",
                           "REG_NOTV.WDS", "VSE_REG.wds", "EXP_SR_O.wds"})
    EXPECT_TRUE(SFileExistsE(root_.path() + "/demo/WDS/" + file)) << file;

  // The administrator may use every item of the three groups.
  connection_->GetAuthorization()->LogIn(kDefaultDemoLogin, kDefaultDemoPassword);
  Owned<TTBXSubmenuItem> foreign(BuildDeskMenu(connection_.get(), "ИГ", 1));
  EXPECT_EQ(Opened(foreign.get()), "Регистрация[Гости - Регистрации ИГ]");
  Owned<TTBXSubmenuItem> russian(BuildDeskMenu(connection_.get(), "РФ", 9));
  EXPECT_EQ(Opened(russian.get()), "Регистрации гр. РФ");
  Owned<TTBXSubmenuItem> control(BuildDeskMenu(connection_.get(), "Контроль", 8));
  EXPECT_EQ(Opened(control.get()),
            "Без отметки об убытии Права доступа[Пользователи Роли Объекты прав]");
}

// Any two of the demo's desktops can be open together (windows are named
// application-wide), and the desktop of waiting registrations limits each
// of its two lists by the administrator's request the login runs.
TEST_F(DemoDeskMenu, TheDesktopsNameEachWindowOnceAndTheWaitingOneIsLimited) {
  std::set<std::string> names;
  size_t windows = 0;
  std::vector<std::string> limited;
  for (const auto& entry : std::filesystem::directory_iterator(root_.path() + "/demo/WDS")) {
    Owned<TDesktopFactory> desktop = ReadDesktop(entry.path().string());
    for (int i = 0; i < desktop->ComponentCount(); ++i) {
      auto* browser = As<TTableBrowserFormFactory>(desktop->Components(i));
      if (browser == nullptr) continue;
      ++windows;
      names.insert(browser->FormName());
      if (entry.path().filename() == kUnansweredDesktopFile &&
          As<TRequestFactory>(browser->FindComponent(kAdminRequestName)) != nullptr)
        limited.push_back(browser->TableName());
    }
  }
  EXPECT_GT(windows, 20u);
  EXPECT_EQ(names.size(), windows);
  EXPECT_EQ(limited, (std::vector<std::string>{"REGISTRY", "REG_RF"}));
}

TEST_F(DemoDeskMenu, TheClerkSeesWhatTheRolesAllow) {
  connection_->GetAuthorization()->LogIn(kDefaultDemoClerkLogin, kDefaultDemoClerkPassword);
  Owned<TTBXSubmenuItem> desks(BuildDeskMenu(connection_.get(), "ИГ", 1));
  EXPECT_EQ(Opened(desks.get()), "Регистрация[Гости -]");
  Owned<TTBXSubmenuItem> russian(BuildDeskMenu(connection_.get(), "РФ", 9));
  EXPECT_EQ(Opened(russian.get()), "Регистрации гр. РФ");

  // Chosen by position all the same, the journal does nothing.
  static int chosen = 0;
  auto count = [](void*, TComEvent&) { ++chosen; };
  InstallAppEventHandler(kEvParseDeskMenuChoice, ProcToEventHandler(+count));
  TMenuItem* section = desks->Items(0);
  for (int i = 0; i < section->Count(); ++i)
    EvalDeskMenuChoice(connection_.get(),
                       section->Items(i)->get_Attr(kDeskMenuPositionAttr).ToInteger(), nullptr);
  RemoveAppEventHandler(kEvParseDeskMenuChoice, ProcToEventHandler(+count));
  EXPECT_EQ(chosen, 2) << "the guests and the separator, not the foreign guests' journal";
}

}  // namespace
