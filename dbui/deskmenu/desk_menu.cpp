#include "dbui/deskmenu/desk_menu.h"

#include <algorithm>
#include <array>

#include "core/bus/bus.h"
#include "core/sys/paths.h"
#include "core/text/strings.h"
#include "dblayer/records/int_record.h"
#include "dblayer/records/table_utils.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/requests.h"
#include "dblayer/startup/subd.h"
#include "dblayer/tables/tab_select.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/schema/schema_def.h"
#include "platform/classes/dataset.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "uiframework/datasets/mdb_field_data.h"
#include "uiframework/shell/authorization.h"

namespace {

// The message about an unregistered project is shown once a run.
bool gUnregisteredShown = false;

void AnswerSchemaName(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_GetProjectNameForDeskMenuLimit*>(event.Data);
  data->ProjectName = TrimSp(data->Connection->DBMS()->Schema()->GetDataBaseName());
}

// The key bytes of `field` holding `text` as the record stores it.
std::string TextKey(tIARecord* record, int16_t field, const std::string& text) {
  record->SetAsStringByNumber(field, text);
  return std::string(record->GetFieldAddr(field), record->FieldLen(field));
}

bool FlagOf(TDataSet* DataSet, const char* Name) {
  TField* field = DataSet->FindField(Name);
  return field != nullptr && !field->IsNull() && field->AsBoolean();
}

}  // namespace

std::string DeskMenuKindWord(int32_t Kind) {
  switch (Kind) {
    case dmkDesktop:
      return "обстановки";
    case dmkList:
      return "ведомости";
    case dmkElectronicForm:
      return "электронной формы";
    case dmkDiagram:
      return "диаграммы";
    case dmkRequest:
      return "запросов";
    default:
      return std::string();
  }
}

std::string DeskMenuKindExtension(int32_t Kind) {
  static constexpr std::array<const char*, 12> kExtensions = {
      "", ".WDS", ".MLM", ".ELF", ".MDF", ".REQ", ".RWF", "", ".RWF", ".ZIP", ".FRM", ".WRQ"};
  return Kind >= 0 && Kind < static_cast<int32_t>(kExtensions.size()) ? kExtensions[Kind] : "";
}

Owned<tTabSelect> OpenTableSelection(TMeridDB_Connection* Connection, const std::string& Table) {
  Owned<tTable> table(Connection->DBMS()->GetSubTable(Table));
  if (As<tTabSelect>(table.get()) == nullptr) return nullptr;
  return Owned<tTabSelect>(static_cast<tTabSelect*>(table.release()));
}

std::string GetProjectNameForDeskMenuLimit(TMeridDB_Connection* Connection) {
  TEvent_GetProjectNameForDeskMenuLimit data{Connection, {}};
  SendEventEx(GetAppEventList(), kEvGetProjectNameForDeskMenuLimit, &data,
              ProcToEventHandler(&AnswerSchemaName));
  return data.ProjectName;
}

bool GetDeskMenuRootCode(TMeridDB_Connection* Connection, std::string& RootCode) {
  RootCode.clear();
  const std::string project = GetProjectNameForDeskMenuLimit(Connection);
  if (project.empty()) return true;
  Owned<tTabSelect> menu = OpenTableSelection(Connection, kDeskMenuTable);
  if (menu == nullptr) return false;
  tIARecord* record = menu->Record();
  const int16_t nameField = record->FieldFromNameE(kDmName);
  const std::string key = TextKey(record, nameField, os::AnsiToOem(project));
  menu->KeySelect(opAnd, ftEqual, kDmName, key.data());
  if (menu->tItemNum() == 0) {
    if (gUnregisteredShown) return false;
    gUnregisteredShown = true;
    throw ELog(EError(Format(_SProjectNotRegistered, project.c_str())), 1);
  }
  const int16_t codeField = record->FieldFromName(kDmCode);
  if (codeField <= 0) throw ELog(EError(Format(_SUnknownDeskMenuVersion, kDmCode)), 1);
  for (int32_t k = 1; k <= menu->tItemNum(); ++k) {
    menu->ItemGet(k);
    std::string code(record->GetFieldAddr(codeField), record->FieldLen(codeField));
    // Codes order by their bytes as unsigned values.
    auto bytes = [](const std::string& s) {
      return std::basic_string_view<unsigned char>(reinterpret_cast<const unsigned char*>(s.data()),
                                                   s.size());
    };
    if (RootCode.empty() || bytes(code) < bytes(RootCode)) RootCode = std::move(code);
  }
  return true;
}

tRootReq* CreateDeskMenuLimitRequest(TMeridDB_Connection* Connection, const std::string& RootCode) {
  TObject* schema = Connection->DBMS()->Schema();
  tRootReq* root = CreateRootReq(schema, kDeskMenuTable, rqAnd, nullptr);
  try {
    nNewRequest(schema, root, slCodeAll, kDeskMenuTable, kDmCode,
                {tReqValue::Ptr(RootCode.data())});
    root->SetUp();
  } catch (...) {
    TObject* node = root;
    FreeReqHandle(node);
    throw;
  }
  return root;
}

bool GetDeskMenu(TMeridDB_Connection* Connection, tTabSelect*& Selection) {
  Selection = nullptr;
  Owned<tTabSelect> menu = OpenTableSelection(Connection, kDeskMenuTable);
  if (menu == nullptr) return false;
  std::string root;
  if (!GetDeskMenuRootCode(Connection, root)) return false;
  if (!root.empty()) {
    TObject* limit = CreateDeskMenuLimitRequest(Connection, root);
    struct Release {
      TObject*& node;
      ~Release() { FreeReqHandle(node); }
    } release{limit};
    ExecRequest(limit, menu.get(), true);
  }
  TEvent_DeskMenuSelection data{Connection, menu.get()};
  SendEvent(GetAppEventList(), kEvDeskMenuSelection, &data);
  Selection = menu.release();
  return true;
}

std::string DeskMenuElementName(std::string_view Code) {
  std::string name = "i";
  for (size_t i = 0; i < Code.size() && Code[i] != '\0'; ++i) {
    if (i > 0) name += '_';
    name += std::to_string(static_cast<unsigned char>(Code[i]));
  }
  return name;
}

void SplitDeskMenuPathNameParam(std::string& Path, std::string& Param) {
  Param.clear();
  const size_t at = Path.find(" - ");
  if (at == std::string::npos) return;
  Param = Path.substr(at + 3);
  Path.resize(at);
}

std::string DeskMenuPathName(const std::string& Folder, const std::string& Stored) {
  std::string path = Stored;
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty() || path[0] == '/') return path;
  return AddBackSlash(Folder) + path;
}

std::string DeskMenuDatabaseFolder(TMeridDB_Connection* Connection) {
  return DeleteBackSlash(Connection->DBMS()->Schema()->GetDataBasePath());
}

void ReadDeskMenuItem(TMeridDB_Connection* Connection, TDataSet* DeskMenu, tDeskMenuItemRec& Item) {
  Item.Kind = DeskMenu->FieldByName(kDmKind)->AsInteger();
  Item.ItemName = TrimSp(DeskMenu->FieldByName(kDmName)->AsString());
  const std::string file = TrimSp(DeskMenu->FieldByName(kDmFile)->AsString());
  Item.FileName = DeskMenuPathName(DeskMenuDatabaseFolder(Connection), file);
  TField* code = DeskMenu->FieldByName(kDmCode);
  std::string bytes(static_cast<size_t>(code->Size()), '\0');
  GetCodeFieldValue(code, bytes.data());
  GetCodeAsVariant(bytes.data(), static_cast<int>(bytes.size()), Item.Code);
  Item.ChangeReport = FlagOf(DeskMenu, Item.Kind == dmkReport ? kDmNoObjects : kDmChangeReport);
  Item.SaveFile = FlagOf(DeskMenu, kDmSaveFile);
  Item.BySelection = FlagOf(DeskMenu, kDmBySelection);
}

void EvalDeskMenuChoice(TMeridDB_Connection* Connection, int32_t Position, TTableBrowser* Browser) {
  Owned<TMeridDB_Table> menu(Connection->OpenDataSet(kDeskMenuTable, true));
  const int32_t logical = posPhysToLog(menu->Selection(), Position);
  if (logical < 1 || logical > menu->RecordCount()) return;
  menu->SetRecNo(logical);
  tDeskMenuItemRec item;
  ReadDeskMenuItem(Connection, menu.get(), item);
  if (TAuthorization* authorization = Connection->GetAuthorization()) {
    std::string code(static_cast<size_t>(menu->FieldByName(kDmCode)->Size()), '\0');
    GetCodeFieldValue(menu->FieldByName(kDmCode), code.data());
    if (!TDeskMenuItemRight::GetRight(authorization, code)) {
      LogMessage(Format("Пункт меню обстановок \"%s\" запрещён пользователю: не выполняется",
                        item.ItemName.c_str()));
      return;
    }
  }
  menu.reset();
  tEvent_ParseDeskMenuChoice data{Connection, Browser, &item};
  SendEvent(GetAppEventList(), kEvParseDeskMenuChoice, &data);
}
