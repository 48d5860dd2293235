// The demo database's desk menu: made with the database, its menus built
// from it and the saved desktop of its items, which opens the guests'
// browser.
#include "app/demo_deskmenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/demo_database.h"
#include "core/bus/bus.h"
#include "core/sys/files.h"
#include "dblayer/startup/ks_init.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_handlers.h"
#include "dbui/deskmenu/desk_menu.h"
#include "dbui/forms/deskmenu/desk_menu_builder.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/file.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/tb_items.h"
#include "tests/dblayer/startup/engine_station.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/browser/table_browser_form.h"
#include "uiframework/forms/library_start.h"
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

TEST(DemoDeskMenu, TheDemoDatabaseCarriesItsMenusAndTheGuestsDesktop) {
  StartWidgets();
  StartComponentLoader();
  StartTarqCommon();
  {
    TempDir root;
    dbtest::EngineStation station(root.path(), "ST1");
    SetupMDBVCLHandlers(true);
    const std::string kst = EnsureDemoDatabase(root.path() + "/demo");
    std::string bytes;
    ASSERT_EQ(
        os::ReadWholeFile(*os::CurrentFileSystem(), root.path() + "/demo/WDS/GUESTS.WDS", &bytes),
        0);
    TMemoryStream binary;
    const std::string desk = DesktopFileToBinary(bytes);
    binary.WriteBuffer(desk.data(), static_cast<int32_t>(desk.size()));
    binary.SetPosition(0);
    Owned<TDesktopFactory> factory(DesktopFactoryFromBinary(binary));
    ASSERT_EQ(factory->ComponentCount(), 1);
    auto* browser = As<TTableBrowserFormFactory>(factory->Components(0));
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->TableName(), "GUESTS");

    auto connection = MakeOwned<TMeridDB_Connection>();
    connection->SetDBDName(kst);
    connection->SetMainDatabase(true);
    connection->Open();
    Owned<TTBXSubmenuItem> desks(BuildDeskMenu(connection.get(), "Обстановки", 1));
    desks->Click();
    EXPECT_EQ(Captions(desks.get()), "Регистрация[Гости - Журнал гостей]");
    Owned<TTBXSubmenuItem> reports(BuildDeskMenu(connection.get(), "Отчёты", 2));
    reports->Click();
    EXPECT_EQ(Captions(reports.get()), "Гости за период");
    desks.reset();
    reports.reset();

    // On the main tool bar after a login; a project missing from the desk
    // menu is reported and the login goes on without the menus.
    TTBXToolbar bar(nullptr);
    PutDeskMenus(connection.get(), &bar);
    PutDeskMenus(connection.get(), &bar);
    ASSERT_EQ(bar.Items()->Count(), 2) << "put again in place of the first ones";
    EXPECT_EQ(bar.Items()->Items(0)->Caption(), "Обстановки");
    static std::vector<std::string> shown;
    auto record = [](void*, TComEvent& e) {
      shown.push_back(static_cast<TEvent_App_Exception*>(e.Data)->E->Message());
      e.Handled = true;
    };
    auto unknown = [](void*, TComEvent& e) {
      static_cast<TEvent_GetProjectNameForDeskMenuLimit*>(e.Data)->ProjectName = "NOPE";
      e.Handled = true;
    };
    InstallAppEventHandler(kEvAppException, ProcToEventHandler(+record));
    InstallAppEventHandler(kEvGetProjectNameForDeskMenuLimit, ProcToEventHandler(+unknown));
    PutDeskMenus(connection.get(), &bar);
    RemoveAppEventHandler(kEvGetProjectNameForDeskMenuLimit, ProcToEventHandler(+unknown));
    RemoveAppEventHandler(kEvAppException, ProcToEventHandler(+record));
    EXPECT_EQ(bar.Items()->Count(), 0);
    EXPECT_EQ(shown, std::vector<std::string>{
                         "Проект с именем \"NOPE\" не зарегистрирован в кодификаторе меню "
                         "обстановок!"});
    connection.reset();
    if (IsKsInstalled()) ksUnInstall();
    SetupMDBVCLHandlers(false);
  }
  StopTarqCommon();
  StopComponentLoader();
}

}  // namespace
