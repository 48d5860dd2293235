#include "dbui/auth/sessions.h"

#include "descriptions/db_const.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/date_time.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/shell/auth_utils.h"
#include "uiframework/shell/authorization.h"

namespace {

constexpr char kSessions[] = "SEANS";
constexpr char kSessionKey[] = "КодСеанса";

}  // namespace

void AddSeansRecord(TCustomConnection* Connection) {
  if (::Connection != 0) return;
  TAuthorizationTablesWrite loginRoad;
  Owned<TDataSet> sessions(OpenTable(Connection, kSessions));
  const TDateTime now = Now();
  sessions->Append();
  sessions->FieldByName("КодСтанции")->SetAsInteger(CurrStationCode);
  sessions->FieldByName("ДатаВхода")->SetAsDateTime(now);
  sessions->FieldByName("ВремяВхода")->SetAsDateTime(now);
  sessions->Post();
  ::Connection = sessions->FieldByName(kSessionKey)->AsInteger();
}

void WriteEndSeansRecord(TCustomConnection* Connection) {
  if (::Connection == 0) return;
  TAuthorizationTablesWrite loginRoad;
  Owned<TDataSet> session(
      SelectByFieldValue(Connection, kSessions, kSessionKey, tReqValue::Int(::Connection)));
  session->First();
  if (session->Eof()) return;
  const TDateTime now = Now();
  session->Edit();
  session->FieldByName("ДатаВыхода")->SetAsDateTime(now);
  session->FieldByName("ВремяВыход")->SetAsDateTime(now);
  session->Post();
  ::Connection = 0;
}

void SetAccessCategory(TCustomConnection* Connection) {
  AccessCategory = GetUserAccessCategory(Connection, UserAccessLevel);
  const auto category = static_cast<uint8_t>(AccessCategory);
  SetDefaults("КатгДоступ", &category);
}
