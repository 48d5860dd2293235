#include "dbui/auth/password.h"

#include <algorithm>
#include <cstring>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/resources.h"
#include "core/sys/ui_hooks.h"
#include "core/text/strings.h"
#include "dblayer/records/int_record.h"
#include "dblayer/records/usr_util.h"
#include "dblayer/startup/subd.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/table.h"
#include "descriptions/common_db_utils.h"
#include "descriptions/db_const.h"
#include "descriptions/keys_with_id.h"
#include "descriptions/old_auth_const.h"
#include "descriptions/schema/ks_descr.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/fconfig.h"

namespace {

int gInstalls = 0;

// The 1-based number of the field: an alias of that name first, then the
// plain field; 0 when the table or the field is absent.
int16_t FieldNumber(const TSubSchema* table, const std::string& name) {
  if (table == nullptr) return 0;
  int n = table->FindAliasField(name);
  if (n <= 0) n = table->FindField(name);
  return static_cast<int16_t>(n > 0 ? n : 0);
}

bool Ask(std::string_view id, bool preset) {
  bool answer = preset;
  SendEvent(GetAppEventList(), id, &answer);
  return answer;
}

void RegisterByte(const char* name, int value) {
  uint8_t b = static_cast<uint8_t>(value);
  SetDefaults(name, &b);
}

// The field's stored bytes without trailing blanks and zeros.
std::string StoredText(tIARecord* record, int16_t field) {
  std::string text(record->GetFieldAddr(field), record->FieldLen(field));
  const size_t end = text.find_last_not_of(std::string(" \0", 2));
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

void TakeUserFields(TSchemaDef* schema, bool old) {
  const TSubSchema* users = schema->FindSubSchemaAddr(kUsersTable);
  fpUsCodeU = FieldNumber(users, "КодПольз.");
  fpUsIdentU = FieldNumber(users, "ЛичныйКод");
  fpUsNameU = FieldNumber(users, "ИмяПольз.");
  fpUsLevel = FieldNumber(users, "Уровень");
  const TSubSchema* stations = schema->FindSubSchemaAddr(kStationsTable);
  fpStIdentS = FieldNumber(stations, "КодСтанции");
  fpStNameS = FieldNumber(stations, "ИмяСтанции");
  if (!old) return;
  fpUsSysPswd = FieldNumber(users, "СистПароль");
  fpUsPrivPswd = FieldNumber(users, "ЛичнПароль");
  fpStLevel = FieldNumber(stations, "Уровень");
}

void TakeRightsFields(TSchemaDef* schema) {
  const TSubSchema* menu = schema->FindSubSchemaAddr(kRightsTable);
  fpMnRtCodeU = FieldNumber(menu, "КодПольз.");
  fpMnRtCodeM = FieldNumber(menu, "КодМеню");
  fpMnRtAddRt = FieldNumber(menu, "Ввод");
  fpMnRtEditRt = FieldNumber(menu, "Изменение");
  fpMnRtEditSelfRt = FieldNumber(menu, "ИзменЛичн");
  fpMnRtViewRt = FieldNumber(menu, "Просмотр");
  fpMnRtDelRt = FieldNumber(menu, "Удаление");
  fpMnRtDelSelfRt = FieldNumber(menu, "УдалЛичн");
  fpMnRtSelRt = FieldNumber(menu, "Выборки");
  fpMnRtRepRt = FieldNumber(menu, "ОтчетыОкна");
  fpMnRtResRt = FieldNumber(menu, "Ограничен.");
  fpMnRtVisRt = FieldNumber(menu, "Визуализ.");
  fpMnRtLinkRt = FieldNumber(menu, "Слияние");
  fpMnRtMergRt = fpMnRtLinkRt;
  if (menu != nullptr) sfMenuRight.assign(1, '1');
  const TSubSchema* tables = schema->FindSubSchemaAddr("RIGHTTAB");
  fpTbRtCodeU = FieldNumber(tables, "КодПольз.");
  fpTbRtAddRt = FieldNumber(tables, "Ввод");
  fpTbRtEditRt = FieldNumber(tables, "Изменение");
  fpTbRtEditSelfRt = FieldNumber(tables, "ИзменЛичн");
  fpTbRtDelRt = FieldNumber(tables, "Удаление");
  fpTbRtDelSelfRt = FieldNumber(tables, "УдалЛичн");
  fpTbRtViewRt = FieldNumber(tables, "Просмотр");
}

void hnd_OpenMain(void*, TComEvent& event) {
  auto* data = static_cast<tEvent_SubdOpen*>(event.Data);
  if (data->Refuse) return;
  data->Refuse = true;
  TSchemaDef* schema = data->Subd != nullptr ? data->Subd->Schema() : nullptr;
  if (schema == nullptr) return;
  data->Refuse = false;
  struct StatusBack {
    ~StatusBack() { EnableStatus(); }
  } statusBack;
  const bool old = OldAuthorization(kMainModule);
  TakeUserFields(schema, old);
  const bool hasUsers = schema->FindSubSchemaAddr(kUsersTable) != nullptr;
  if (old) {
    OldUserAccessLevel = hasUsers ? 255 : 0;
    RegisterByte("УрПользов", OldUserAccessLevel);
    PCAccessLevel = 0;
    if (!IdentifyStation(data->Subd)) data->Refuse = true;
    RegisterByte("УрСтанции", PCAccessLevel);
    UserAccessLevel = std::max(PCAccessLevel, OldUserAccessLevel);
    RegisterByte("УрСеанса", UserAccessLevel);
  } else {
    UserAccessLevel = hasUsers ? 255 : 0;
    RegisterByte("УрПользов", UserAccessLevel);
    if (!IdentifyStation(data->Subd)) data->Refuse = true;
  }
  SetDefaults("КодСтанции", &CurrStationCode);
  if (old) TakeRightsFields(schema);
}

}  // namespace

void SetupPassword(bool Install) {
  if (Install ? gInstalls++ != 0 : (gInstalls == 0 || --gInstalls != 0)) return;
  SetupAppEventHandler(kEvSubdOpenMain, ProcToEventHandler(&hnd_OpenMain), Install);
}

bool IdentifyStation(tASubd* Database) {
  TSchemaDef* schema = Database->Schema();
  const TSubSchema* description = schema->FindSubSchemaAddr(kStationsTable);
  if (description == nullptr) return true;
  PCAccessLevel = 255;
  Owned<tTable> stations(Database->GetSubNotVirtTable(kStationsTable));
  tIARecord* record = stations->Record();
  const int16_t nameField = record->FieldFromName("ИмяСтанции");
  if (nameField <= 0) return true;
  // The configured name as the field would hold it.
  const tpSubSchemaField* nameSpec = description->get_SubSchemaField(
      std::max(description->FindAliasField("ИмяСтанции"), description->FindField("ИмяСтанции")) -
      1);
  std::string name =
      os::AnsiToOem(DBStationName).substr(0, nameSpec->get_SchemaField()->GetCharLength());
  name = TrimRightSp(name);

  const int16_t codeField = record->FieldFromNameE("КодСтанции");
  // With the users technology only the stations of the department in this
  // installation's range count.
  bool narrowed = false;
  std::string department;
  int16_t dirField = 0;
  uint32_t low = 0, high = 0;
  auto counts = [&] {
    if (!narrowed) return true;
    const std::string code(record->GetFieldAddr(dirField), record->FieldLen(dirField));
    const auto key = static_cast<uint32_t>(record->GetAsIntegerByNumber(codeField));
    return code.compare(0, department.size(), department) == 0 &&
           code.find_first_not_of('\0', department.size()) == std::string::npos && key >= low &&
           key <= high;
  };
  if (NeedUsersTechnology(Database)) {
    const bool required = Ask(kEvStationInDepartRange, true);
    if (required && !CheckUsersKeysForProjectID(Database)) return false;
    if (GetProjectId() != 0) GetDepartCodeInProject(Database, department);
    std::string dirTable, dirKey;
    if (!GetNetAddrDir(schema, dirTable, dirKey)) return false;
    dirField = record->FieldFromNameE(dirKey);
    TKeyWithID_Long::AssignRange(TKeyWithID_Long::kMainKeyShift, low, high);
    narrowed = true;
    bool any = false;
    for (int32_t i = 1; i <= stations->tItemNum() && !any; ++i) {
      stations->ItemGet(i);
      any = counts();
    }
    if (!any) return !required;
  }
  for (int32_t i = 1; i <= stations->tItemNum(); ++i) {
    stations->ItemGet(i);
    if (StoredText(record, nameField) != name || !counts()) continue;
    if (OldAuthorization(kMainModule)) {
      const int16_t level = record->FieldFromName("Уровень");
      PCAccessLevel = static_cast<uint8_t>(level > 0 ? record->GetAsIntegerByNumber(level) : 0);
    }
    CurrStationCode = static_cast<int32_t>(record->GetAsIntegerByNumber(codeField));
    return true;
  }
  if (Ask(kEvAllowUnknownStation, false)) return true;
  throw ELog(EError(Format(_SBadStationName, DBStationName.c_str()) + "\r\n" + _SAddStationAdvice),
             1);
}
