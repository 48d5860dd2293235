#include "app/common/registrations.h"

#include <algorithm>
#include <string>

#include "core/sys/message_box.h"
#include "dbui/settings/ks_settings.h"
#include "guestdomain/common/program_settings.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/exception.h"
#include "uiframework/datasets/db_object_defs.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/input/data_utils.h"

namespace {

constexpr char kCompanyIdKey[] = "ppo_t.company_id";
constexpr char kDoNotCheckForScansKey[] = "kalo.do_not_check_for_scans";
constexpr int32_t kCorrectionExportType = 5;

TDateTime Today() { return static_cast<TDateTime>(static_cast<int64_t>(Now())); }

TDateTime YearDay(int year, int month, int day) {
  TDateTime date = 0;
  TryEncodeDate(year, month, day, date);
  return date;
}

bool IsEmptyField(TDataSet* DataSet, const char* Name) {
  TField* field = DataSet->FieldByName(Name);
  return field->IsNull() || field->AsString().empty();
}

// The keys (Field) of the rows of Table that meet Limits.
std::vector<int32_t> Keys(TCustomConnection* Connection, const char* Table,
                          const std::string& Limits, const char* Field) {
  Owned<TDataSet> rows(SelectByReqStr(Connection, Table, Limits, {Field}));
  std::vector<int32_t> keys;
  for (rows->First(); !rows->Eof(); rows->Next()) {
    keys.push_back(rows->FieldByName(Field)->AsInteger());
  }
  return keys;
}

// A prepared export of the registration that the packager has not taken yet.
bool HasUnprocessedPreparedExport(TCustomConnection* Connection, int32_t Registration) {
  for (int32_t send : Keys(Connection, "PRJ_RGIG",
                           GetSelectStr("КодРегистр", slEqual, Registration), "КодПрВыгр")) {
    if (CheckByReqStr(Connection, "PRJ_PROT",
                      GetSelectStr("КодПрВыгр", slEqual, send) +
                          GetSelectStr("Обработана", slEqual, false))) {
      return true;
    }
  }
  return false;
}

// A correction sent for the registration whose answer has not come.
bool HasUnansweredCorrection(TCustomConnection* Connection, int32_t Registration) {
  Owned<TDataSet> sends(SelectByReqStr(Connection, "REG_PROT",
                                       GetSelectStr("КодРегистр", slEqual, Registration),
                                       {"КодПроток", "ДатаОбраб"}));
  for (sends->First(); !sends->Eof(); sends->Next()) {
    TField* processed = sends->FieldByName("ДатаОбраб");
    if (!processed->IsNull() && processed->AsDateTime() != 0) continue;
    if (CheckByReqStr(
            Connection, "PROTOCOL",
            GetSelectStr("КодПроток", slEqual, sends->FieldByName("КодПроток")->AsInteger()) +
                GetSelectStr("ТипВыгруз", slEqual, kCorrectionExportType))) {
      return true;
    }
  }
  return false;
}

}  // namespace

int32_t GetLastRegistrationNumber(TDataSet* DataSet) {
  std::string table, field = kFldRegistrationDate;
  GetTableNameByFieldName(DataSet, table, field);
  int year = 0, month = 0, day = 0;
  DecodeDate(DataSet->FieldByName(kFldRegistrationDate)->AsDateTime(), year, month, day);
  // The engine keeps only the year's largest numbers, so a long year is
  // not read record by record on every new registration.
  Owned<TDataSet> rows(SelectByReqStr(
      GetServiceDbConnection(DataSet), table,
      GetMinMaxInListSelectStr(
          kFldRegistrationNumber, slMax,
          GetSelectStrByDateTime(field, slInRange, YearDay(year, 1, 1), YearDay(year, 12, 31))),
      {kFldRegistrationNumber}));
  rows->First();
  return rows->Eof() ? 0 : rows->FieldByName(kFldRegistrationNumber)->AsInteger();
}

void AssignRegistrationNumber(TDataSet* DataSet) {
  if (DataSet->FieldByName(kFldRegistrationDate)->IsNull()) SetRegistrationDateToday(DataSet);
  DataSet->FieldByName(kFldRegistrationNumber)
      ->SetAsInteger(GetLastRegistrationNumber(DataSet) + 1);
}

void SetRegistrationDateToday(TDataSet* DataSet) {
  DataSet->FieldByName(kFldRegistrationDate)->SetAsDateTime(Today());
}

bool CanCorrectRegistration(TDataSet* DataSet) {
  TField* departure = DataSet->FieldByName("ДатаУбытия");
  if (!departure->IsNull() && departure->AsDateTime() != 0) return false;
  if (IsEmptyField(DataSet, "КодРегТер") && IsEmptyField(DataSet, "КодУбытТер")) return false;
  TCustomConnection* connection = GetServiceDbConnection(DataSet);
  const int32_t registration = DataSet->FieldByName("КодРегистр")->AsInteger();
  return !HasUnprocessedPreparedExport(connection, registration) &&
         !HasUnansweredCorrection(connection, registration);
}

bool IsNonStandardImportMode(TCustomConnection* Connection) {
  return GetProgramSettings(Connection).DefaultImportMode != 1;
}

void CheckCorrectionAllowed(TCustomConnection* Connection) {
  if (!IsNonStandardImportMode(Connection)) return;
  MessageBox(os::AnsiToOem("Из-за использования МВД нестандартной схемы загрузки данных в ППО "
                           "«Территория» операция коррекции недоступна."),
             kMbKindWarning | kMbOk);
  throw EAbort("");
}

void ConfirmCorrection() {
  const int answer = MessageBox(
      os::AnsiToOem("Коррекцию необходимо выполнять только в случае обнаружения ошибок в "
                    "переданных в МВД данных.\r\nЕсли вы хотите изменить срок пребывания гостя, "
                    "то воспользуйтесь кнопкой «Продлить пребывание»."),
      kMbKindConfirmation | kMbOkCancel);
  if (answer != kMbResultOk) throw EAbort("");
}

bool ReadCompanyId(TCustomConnection* Connection) {
  return !ReadStringSettingFromDB(Connection, kCompanyIdKey).empty();
}

bool IsScansCheckNeeded(TCustomConnection* Connection) {
  return !IsBooleanSettingTrue(Connection, kDoNotCheckForScansKey);
}
