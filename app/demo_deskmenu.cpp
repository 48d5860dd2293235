#include "app/demo_deskmenu.h"

#include <string>

#include "core/exceptions/exceptions.h"
#include "core/sys/paths.h"
#include "dblayer/startup/subd.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "dbui/deskmenu/desk_menu.h"
#include "dbui/forms/deskmenu/desk_menu_builder.h"
#include "dbui/forms/deskmenu/desk_menu_form.h"
#include "descriptions/schema/schema_def.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/errors.h"
#include "platform/os/file.h"
#include "platform/rtl/format.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/tb_items.h"
#include "uiframework/datasets/mdb_field_data.h"
#include "uiframework/forms/browser/table_browser_form.h"
#include "uiframework/shell/desktop_file.h"

namespace {

// The components names of the menus on the bar.
constexpr const char* kMenuNames[] = {"DeskMenu1", "DeskMenu2"};
constexpr const char* kMenuCaptions[] = {"Обстановки", "Отчёты"};

// The saved desktop of the demo: the guests' browser.
std::string GuestsDesktop() {
  TDesktopFactory desktop;
  desktop.SetWidth(900);
  desktop.SetHeight(500);
  auto* browser = new TTableBrowserFormFactory(&desktop);
  browser->SetName("GuestsBrowser");
  browser->SetTableName("GUESTS");
  browser->SetFormName("GuestsBrowser");
  browser->SetCaption("Гости");
  browser->SetWidth(880);
  browser->SetHeight(480);
  const std::string binary = DesktopFactoryToBinary(&desktop);
  TMemoryStream stream;
  stream.WriteBuffer(binary.data(), static_cast<int32_t>(binary.size()));
  stream.SetPosition(0);
  return DesktopBinaryToFile(stream);
}

void WriteDesktop(const std::string& folder, const std::string& bytes) {
  os::FileSystem& fs = *os::CurrentFileSystem();
  if (!SCreateDir(folder))
    throw EError(Format("Не удалось создать каталог \"%s\".", folder.c_str()));
  if (int err = os::ReplaceFile(fs, folder + "/GUESTS.WDS", bytes.data(), bytes.size()); err != 0)
    throw EError(Format("Не удалось записать файл \"%s\": %s", (folder + "/GUESTS.WDS").c_str(),
                        os::ErrorText(err).c_str()));
}

struct DemoItem {
  std::string code;  // the code's bytes
  const char* name;
  int kind;
  const char* file;
  int menu;
  const char* table;
  const char* hint;
};

// Code as the "КодМеню" field of DataSet stores it.
Variant CodeOf(std::string code, TDataSet* DataSet) {
  code.resize(static_cast<size_t>(DataSet->FieldByName(kDmCode)->Size()), '\0');
  Variant value;
  GetCodeAsVariant(code.data(), static_cast<int>(code.size()), value);
  return value;
}

}  // namespace

void AddDemoDeskMenu(TMeridDB_Connection* Connection) {
  WriteDesktop(DeskMenuDatabaseFolder(Connection) + "/WDS", GuestsDesktop());
  const std::string project = Connection->DBMS()->Schema()->GetDataBaseName();
  const DemoItem items[] = {
      {"\x01", project.c_str(), dmkPlain, "", 0, "", ""},
      {std::string("\x01\x01", 2), "Регистрация", dmkPlain, "", 1, "", ""},
      {std::string("\x01\x01\x01", 3), "Гости", dmkDesktop, "WDS\\GUESTS.WDS", 1, "",
       "Список гостей гостиницы"},
      {std::string("\x01\x01\x02", 3), "$", dmkLabel, "", 1, "", ""},
      {std::string("\x01\x01\x03", 3), "Журнал гостей", dmkDesktop, "WDS\\GUESTS.WDS", 1, "", ""},
      {std::string("\x01\x02", 2), "Гости за период", dmkDesktop, "WDS\\GUESTS.WDS", 2, "", ""},
      {std::string("\x01\x03", 2), "Все гости", dmkDesktop, "WDS\\GUESTS.WDS", 0, "GUESTS", ""},
  };
  Owned<TMeridDB_Table> menu(Connection->OpenDataSet(kDeskMenuTable, true));
  for (const DemoItem& item : items) {
    menu->Append();
    menu->FieldByName(kDmCode)->SetValue(CodeOf(item.code, menu.get()));
    menu->FieldByName(kDmName)->SetAsString(item.name);
    menu->FieldByName(kDmKind)->SetAsInteger(item.kind);
    menu->FieldByName(kDmFile)->SetAsString(item.file);
    menu->FieldByName(kDmMenuIndex)->SetAsInteger(item.menu);
    menu->FieldByName(kDmTable)->SetAsString(item.table);
    menu->FieldByName(kDmHint)->SetAsString(item.hint);
    menu->Post();
  }
  // The demo clerk's role "Работа с гостями" (11) may open the registration
  // section with its guests' desktop and the browsers' item; the journal
  // and the second menu stay the administrator's.
  const int roleWithGuests = 11;
  const int allowed[] = {1, 2, 3, 6};  // indexes in items
  Owned<TMeridDB_Table> objects(Connection->OpenDataSet("RTOBJ", true));
  Owned<TMeridDB_Table> deskObjects(Connection->OpenDataSet("RTOBJDSK", true));
  Owned<TMeridDB_Table> rightObjects(Connection->OpenDataSet("RTRTOBJ", true));
  Owned<TMeridDB_Table> roleRights(Connection->OpenDataSet("RTELRIGT", true));
  for (const int index : allowed) {
    const int id = 100 + index;
    objects->Append();
    objects->FieldByName("ОбъектДств")->SetAsInteger(id);
    objects->FieldByName("ВидОбДств")->SetAsInteger(3);  // a desk item
    objects->FieldByName("НазвОбъДей")->SetAsString(items[index].name);
    objects->Post();
    deskObjects->Append();
    deskObjects->FieldByName("ОбъектДств")->SetAsInteger(id);
    deskObjects->FieldByName(kDmCode)->SetValue(CodeOf(items[index].code, deskObjects.get()));
    deskObjects->Post();
    rightObjects->Append();
    rightObjects->FieldByName("КодОбъПрав")->SetAsInteger(id);
    rightObjects->FieldByName("ОбъектДств")->SetAsInteger(id);
    rightObjects->FieldByName("СубъекДств")->SetAsInteger(3);
    rightObjects->Post();
    roleRights->Append();
    roleRights->FieldByName("КодЭлПрава")->SetAsInteger(id);
    roleRights->FieldByName("Код роли")->SetAsInteger(roleWithGuests);
    roleRights->FieldByName("КодОбъПрав")->SetAsInteger(id);
    roleRights->FieldByName("КодВидПрав")->SetAsInteger(1);  // granted
    roleRights->Post();
  }
  Owned<TMeridDB_Table> kinds(Connection->OpenDataSet(kDeskMenuKindsTable, true));
  for (auto [kind, folder] :
       {std::pair{dmkDesktop, "WDS\\"}, std::pair{dmkList, "MLM\\"}, std::pair{dmkReport, "RWF\\"},
        std::pair{dmkReportTemplate, "RWF\\"}}) {
    kinds->Append();
    kinds->FieldByName(kDmKind)->SetAsInteger(kind);
    kinds->FieldByName(kKindFolderField)->SetAsString(folder);
    kinds->Post();
  }
}

void PutDeskMenus(TCustomConnection* Connection, TTBXToolbar* Bar) {
  RemoveDeskMenus(Bar);
  for (uint8_t i = 0; i < 2; ++i) {
    TTBXSubmenuItem* menu = nullptr;
    try {
      menu = BuildDeskMenu(Connection, kMenuCaptions[i], i + 1);
    } catch (const Exception&) {
      // Shown, and the login goes on without the menu: a project missing
      // from the desk menu must not lock the users out.
      Application()->HandleException(nullptr);
    }
    if (menu == nullptr) continue;
    menu->SetName(kMenuNames[i]);
    Bar->Items()->Add(menu);
  }
}

void RemoveDeskMenus(TTBXToolbar* Bar) {
  TMenuItem* items = Bar->Items();
  for (int i = items->Count() - 1; i >= 0; --i) {
    for (const char* name : kMenuNames)
      if (items->Items(i)->Name() == name) {
        items->Items(i)->Free();
        break;
      }
  }
}
