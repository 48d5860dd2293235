#include "dbui/periodic/desk_auto_start.h"

#include <algorithm>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/records/int_record.h"
#include "dblayer/records/table_utils.h"
#include "dblayer/records/usr_util.h"
#include "dbui/auth/department_users.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/deskmenu/desk_menu.h"
#include "dbui/deskmenu/old_auth_desk_menu.h"
#include "descriptions/db_const.h"
#include "platform/rtl/format.h"
#include "uiframework/shell/authorization.h"

namespace {

bool IsEmptyCode(const std::string& code) {
  return std::all_of(code.begin(), code.end(), [](char c) { return c == '\0' || c == ' '; });
}

void hnd_UserLoggedIn(void*, TComEvent& Event) {
  auto* connection =
      As<TMeridDB_Connection>(static_cast<TEvent_AuthConnection*>(Event.Data)->Connection);
  if (connection == nullptr) return;
  PassEvent(Event);
  const std::string code = AutoStartMenuCode(connection);
  if (IsEmptyCode(code)) return;
  Owned<tTabSelect> menu = OpenTableSelection(connection, kDeskMenuTable);
  if (menu == nullptr) return;
  const int16_t field = menu->Record()->FieldFromNameE(kDmCode);
  Owned<tTabSelect> item = SelectionWithFieldBytes(menu.get(), field, code);
  if (item->tItemNum() == 0) return;
  EvalDeskMenuChoice(connection, posLogToPhys(item.get(), 1), nullptr);
}

}  // namespace

std::string AutoStartMenuCode(TMeridDB_Connection* Connection) {
  TDepartmentUsers answer;
  Owned<tTabSelect> users = DepartmentUsers(Connection, answer);
  if (answer == TDepartmentUsers::kNoDirectory) throw ELog(EError(_SNoNetAddrDirectory), 1);
  if (users == nullptr) throw ELog(EError(Format("Не найдена таблица %s", kUsersTable)), 1);
  tIARecord* record = users->Record();
  const int16_t menuField = record->FieldFromName(kDmCode);
  const int16_t identField = record->FieldFromNameE("ЛичныйКод");
  const int16_t codeField = record->FieldFromName("КодПольз.");
  // Users without items of their own have nothing to start.
  if (menuField < 1) return std::string();
  record->SetAsIntegerByNumber(identField, UserPrivateCode);
  Owned<tTabSelect> me =
      SelectionWithFieldBytes(users.get(), identField, FieldBytes(record, identField));
  if (me->tItemNum() == 0)
    throw ELog(EError(Format("Не найден пользователь с личным кодом %lld",
                             static_cast<long long>(UserPrivateCode))),
               1);
  me->ItemGet(1);
  std::string code = FieldBytes(me->Record(), menuField);
  if (!IsEmptyCode(code) || codeField < 1) return code;
  const std::string userCode = FieldBytes(me->Record(), codeField);
  Owned<tTabSelect> owners(users->CopyTableFull(-1));
  SelectOwnerUsers(owners.get(), reinterpret_cast<const uint8_t*>(userCode.data()),
                   static_cast<int>(userCode.size()));
  owners->SetSortFieldByNum(owners->GetFieldFN("КодПольз."), stDescend);
  owners->Sort();
  // The first record is the user himself.
  const int32_t count = owners->tItemNum();
  for (int32_t i = 2; i <= count; ++i) {
    owners->ItemGet(i);
    code = FieldBytes(owners->Record(), menuField);
    if (IsEmptyCode(code)) return std::string(code.size(), '\0');
  }
  return code;
}

void InstallDSKAutoStart(bool Install) {
  SetupAppEventHandler(kEvUserLoggedIn, ProcToEventHandler(&hnd_UserLoggedIn), Install);
}
