#include "app/demo_deskmenu.h"

#include <string>
#include <vector>

#include "app/common/send_state_limits.h"
#include "app/exchange/unanswered_desktop.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/paths.h"
#include "dblayer/requests/requests.h"
#include "dblayer/startup/subd.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "dbui/deskmenu/desk_menu.h"
#include "dbui/forms/deskmenu/desk_menu_form.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/components/factory.h"
#include "descriptions/components/fields_layout.h"
#include "descriptions/schema/schema_def.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/errors.h"
#include "platform/os/file.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/dataset_layout.h"
#include "uiframework/datasets/mdb_field_data.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/browser/meaning_columns.h"
#include "uiframework/forms/browser/table_browser_form.h"
#include "uiframework/forms/grids/grid_layout.h"
#include "uiframework/forms/requests/edit_requests.h"
#include "uiframework/shell/desktop_file.h"

namespace {

// One list of a saved desktop: its table and caption, and the request
// text that limits it for everybody (none when empty).
struct DemoBrowser {
  const char* table;
  const char* caption;
  std::string admin;
};

// What a list shows of a person beside the surname.
const TJoinedFieldsMore kPersonNames = {{"PERSON", {"Имя", "Отчество", "ДатаРожден"}},
                                        {"PERS_RF", {"Имя", "Отчество", "ДатаРожден"}}};

// A saved desktop of the demo: its lists one below the other.
std::string DemoDesktopFile(TCustomConnection* Connection,
                            const std::vector<DemoBrowser>& Browsers) {
  TDesktopFactory desktop;
  desktop.SetWidth(900);
  desktop.SetHeight(500);
  const int height = 480 / static_cast<int>(Browsers.size());
  int top = 0;
  for (const DemoBrowser& b : Browsers) {
    auto* browser = new TTableBrowserFormFactory(&desktop);
    browser->SetName(std::string(b.table) + "Browser");
    browser->SetTableName(b.table);
    // Windows are named application-wide: as the program saves desktops,
    // every window gets a name of its own, so that any two desktops can be
    // open together.
    browser->SetFormName(GetUniqueComponentName());
    browser->SetCaption(b.caption);
    browser->SetTop(top);
    browser->SetWidth(880);
    browser->SetHeight(height);
    top += height;
    // The look-ups read as names: the guest's surname, name and birth date
    // where the registration stores the guest's key.
    TJoinInfo* joins = nullptr;
    browser->TakeGridLayout(GetMeaningGridLayout(Connection, b.table, joins, kPersonNames));
    if (joins != nullptr) {
      auto* layout = new TDataSetLayout(nullptr);
      layout->SetJoinInfo(joins);
      browser->TakeDataSetLayout(layout);
    }
    if (b.admin.empty()) continue;
    Owned<tRootReq> request(CreateRequest(Connection, b.table, b.admin));
    factory::CreateFactoryByObject(request.get(), browser, kAdminRequestName);
  }
  const std::string binary = DesktopFactoryToBinary(&desktop);
  TMemoryStream stream;
  stream.WriteBuffer(binary.data(), static_cast<int32_t>(binary.size()));
  stream.SetPosition(0);
  return DesktopBinaryToFile(stream);
}

void WriteDesktop(const std::string& folder, const std::string& file, const std::string& bytes) {
  os::FileSystem& fs = *os::CurrentFileSystem();
  if (!SCreateDir(folder))
    throw EError(Format("Не удалось создать каталог \"%s\".", folder.c_str()));
  const std::string path = folder + "/" + file;
  if (int err = os::ReplaceFile(fs, path, bytes.data(), bytes.size()); err != 0)
    throw EError(
        Format("Не удалось записать файл \"%s\": %s", path.c_str(), os::ErrorText(err).c_str()));
}

// The desktops that the desk menus and the tool bar open (their lists are
// the whole tables in the demo).
struct DemoDesktop {
  const char* file;
  const char* table;
  const char* caption;
};
constexpr DemoDesktop kDemoDesktops[] = {
    {"GUESTS.WDS", "GUESTS", "Гости"},
    {"REGISTRY.wds", "REGISTRY", "Регистрации ИГ"},
    {"reg_ig_s.wds", "REGISTRY", "Регистрации ИГ за сегодня"},
    {"REG_RF.wds", "REG_RF", "Регистрации гр. РФ"},
    {"reg_rf_s.wds", "REG_RF", "Регистрации гр. РФ за сегодня"},
    {"DELO_REG.wds", "REGISTRY", "Регистрации без отметки об убытии"},
    {"rg_sn_s.wds", "REGISTRY", "Убытия сегодня"},
    {"PREDREG.wds", "PREDREG", "Предварительные регистрации"},
    {"PREDREG_RF.wds", "PREDREG", "Предварительные регистрации гр. РФ"},
    {"PREDREG_IG.wds", "PREDREG", "Предварительные регистрации ИГ"},
    {"reg_n_vig.wds", "REGISTRY", "Регистрации ИГ к выгрузке"},
    {"ub_n_vig.wds", "REGISTRY", "Убытия к выгрузке"},
    {"rf_n_vig.wds", "REG_RF", "Регистрации гр. РФ к выгрузке"},
    {"nar_srok.wds", "REGISTRY", "Регистрации с нарушением сроков"},
    {"ER_REG.wds", "REGISTRY", "Ошибки регистраций ИГ"},
    {"ER_UNR.wds", "REGISTRY", "Ошибки убытий"},
    {"ER_RF.wds", "REG_RF", "Ошибки регистраций гр. РФ"},
    {"REG_NOTV.WDS", "REGISTRY", "Регистрации ИГ без ответа"},
    {"UNR_NOTV.WDS", "REGISTRY", "Убытия без ответа"},
    {"VSE_REG.wds", "REG_RF", "Регистрации гр. РФ без ответа"},
    // The rights model, which the administrator edits in its lists and
    // cards.
    {"USERS.wds", "USERS", "Пользователи"},
    {"RTROLES.wds", "RTROLES", "Роли"},
    {"RTRTOBJ.wds", "RTRTOBJ", "Объекты прав"},
};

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
  const std::string folder = DeskMenuDatabaseFolder(Connection) + "/WDS";
  for (const DemoDesktop& desktop : kDemoDesktops)
    WriteDesktop(folder, desktop.file,
                 DemoDesktopFile(Connection, {{desktop.table, desktop.caption, ""}}));
  // The registrations that the next export sends again, which the login
  // checks for.
  WriteDesktop(
      folder, kUnansweredDesktopFile,
      DemoDesktopFile(Connection, {{"REGISTRY", "Регистрации ИГ, ожидающие выгрузки или ответа",
                                    sendlimits::WaitingRegistry()},
                                   {"REG_RF", "Регистрации гр. РФ, ожидающие выгрузки или ответа",
                                    sendlimits::WaitingRegRF()}}));
  const std::string project = Connection->DBMS()->Schema()->GetDataBaseName();
  const DemoItem items[] = {
      {"\x01", project.c_str(), dmkPlain, "", 0, "", ""},
      {std::string("\x01\x01", 2), "Регистрация", dmkPlain, "", 1, "", ""},
      {std::string("\x01\x01\x01", 3), "Гости", dmkDesktop, "WDS\\GUESTS.WDS", 1, "",
       "Список гостей гостиницы"},
      {std::string("\x01\x01\x02", 3), "$", dmkLabel, "", 1, "", ""},
      {std::string("\x01\x01\x03", 3), "Регистрации ИГ", dmkDesktop, "WDS\\REGISTRY.wds", 1, "",
       ""},
      {std::string("\x01\x02", 2), "Регистрации гр. РФ", dmkDesktop, "WDS\\REG_RF.wds", 9, "", ""},
      {std::string("\x01\x03", 2), "Все гости", dmkDesktop, "WDS\\GUESTS.WDS", 0, "GUESTS", ""},
      {std::string("\x01\x04", 2), "Без отметки об убытии", dmkDesktop, "WDS\\DELO_REG.wds", 8, "",
       ""},
      // The administrator's: no role is granted them.
      {std::string("\x01\x05", 2), "Права доступа", dmkPlain, "", 8, "", ""},
      {std::string("\x01\x05\x01", 3), "Пользователи", dmkDesktop, "WDS\\USERS.wds", 8, "",
       "Пользователи, их роли и уровни доступа"},
      {std::string("\x01\x05\x02", 3), "Роли", dmkDesktop, "WDS\\RTROLES.wds", 8, "",
       "Роли и их элементарные права"},
      {std::string("\x01\x05\x03", 3), "Объекты прав", dmkDesktop, "WDS\\RTRTOBJ.wds", 8, "",
       "Объекты, на которые выдаются права"},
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
  // section with its guests' desktop, the Russian citizens' registrations,
  // the departures and the browsers' item; the foreign guests' journal
  // stays the administrator's.
  const int roleWithGuests = 11;
  const int allowed[] = {1, 2, 3, 5, 6, 7};  // indexes in items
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
  // Every kind an item of the menu is of, the sections' titles (no file)
  // among them.
  for (auto [kind, folder] :
       {std::pair{dmkDesktop, "WDS\\"}, std::pair{dmkList, "MLM\\"}, std::pair{dmkReport, "RWF\\"},
        std::pair{dmkLabel, ""}, std::pair{dmkReportTemplate, "RWF\\"}}) {
    kinds->Append();
    kinds->FieldByName(kDmKind)->SetAsInteger(kind);
    kinds->FieldByName(kKindFolderField)->SetAsString(folder);
    kinds->Post();
  }
}
