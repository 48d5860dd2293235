/*
 * Writes and updates the database rows of an answer through data sets: inserts start in NewRow,
 * look-ups in Rows, and both ways of setting a processing time end in PostProcessTime.
 * AddTerAnswRecord comes before AddTerrErrRecord, because the error rows need the key it returns.
 */
#include "guestdomain/import/answer_records.h"

#include <cmath>

#include "core/exceptions/exceptions.h"
#include "core/sys/paths.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/request_datasets.h"

namespace {

constexpr char kProcessDate[] = "ДатаОбраб";
constexpr char kProcessTime[] = "ВремяОбраб";

Owned<TDataSet> Rows(TMeridDB_Connection* Connection, const std::string& Table,
                     const std::string& Field, const tReqValue& Value) {
  return Owned<TDataSet>(SelectByFieldValue(Connection, Table, Field, Value));
}

// The new row is only in append state on return; nothing is stored until the caller posts it.
Owned<TDataSet> NewRow(TMeridDB_Connection* Connection, const std::string& Table) {
  Owned<TDataSet> row(Connection->OpenDataSet(Table, true));
  row->Append();
  return row;
}

// The date and the time of day of a moment, for the separate date and time
// fields.
TDateTime DayOf(TDateTime Value) { return std::floor(Value); }
// A moment counts days, with the time as the fraction: 45000.75 splits into the day 45000 and
// 0.75, which is 18:00.
TDateTime TimeOfDay(TDateTime Value) { return Value - std::floor(Value); }

// Works on the row the data set stands on, and writes both fields in one edit so that the date and
// the time are posted together.
void PostProcessTime(TDataSet& Row, TDateTime Processed) {
  Row.Edit();
  Row.FieldByName(kProcessDate)->SetAsDateTime(DayOf(Processed));
  Row.FieldByName(kProcessTime)->SetAsDateTime(TimeOfDay(Processed));
  Row.Post();
}

}  // namespace

int32_t AddTerAnswRecord(TMeridDB_Connection* Connection, int32_t ProtocolKey, int32_t LoadResult,
                         int32_t AnswerType, TDateTime Received, const std::string& FileName,
                         const TExportTerritoryDBConst& DBConst) {
  Owned<TDataSet> row = NewRow(Connection, DBConst.AnswerTable);
  row->FieldByName(DBConst.ProtocolKeyField)->SetAsInteger(ProtocolKey);
  row->FieldByName("ТипОтвета")->SetAsInteger(AnswerType);
  row->FieldByName("КодЗагруз")->SetAsInteger(LoadResult);
  row->FieldByName("ДатаПрием")->SetAsDateTime(DayOf(Received));
  row->FieldByName("ВремПрием")->SetAsDateTime(TimeOfDay(Received));
  row->FieldByName("ИмяФайла")->SetAsString(ExtractFileName(FileName));
  row->Post();
  // Read after Post, since the key is assigned by the database.
  return row->FieldByName(DBConst.AnswerKeyField)->AsInteger();
}

void AddTerrErrRecord(TMeridDB_Connection* Connection, int32_t AnswerKey, const std::string& Text,
                      const TExportTerritoryDBConst& DBConst) {
  Owned<TDataSet> row = NewRow(Connection, DBConst.AnswerErrorTable);
  row->FieldByName(DBConst.AnswerKeyField)->SetAsInteger(AnswerKey);
  row->FieldByName("Text")->SetAsString(Text);
  row->Post();
}

void SetRegProtProcessDateTime(TMeridDB_Connection* Connection, int32_t ProtocolKey,
                               int32_t ExportType, TDateTime Processed, bool ForOthers,
                               const TExportTerritoryDBConst& DBConst) {
  Owned<TDataSet> row = Rows(Connection, DBConst.ProtocolTable, DBConst.ProtocolKeyField,
                             tReqValue::Int(ProtocolKey));
  if (row->IsEmpty())
    throw EError(Format("SetRegProtProcessDateTime: Не удаётся найти запись в %s c %s = %d.",
                        DBConst.ProtocolTable.c_str(), DBConst.ProtocolKeyField.c_str(),
                        ProtocolKey));
  // An empty date marks a row as not yet processed. A date already there is kept, so the first
  // processing time wins.
  if (row->FieldByName(kProcessDate)->IsNull()) {
    PostProcessTime(*row, Processed);
    return;
  }
  if (!ForOthers) return;
  // This selection includes the starting row too, but its date is set by now, so the loop passes
  // over it.
  Owned<TDataSet> others =
      Rows(Connection, DBConst.ProtocolTable, DBConst.ObjectKeyField,
           tReqValue::Int(row->FieldByName(DBConst.ObjectKeyField)->AsInteger()));
  for (others->First(); !others->Eof(); others->Next()) {
    if (!others->FieldByName(kProcessDate)->IsNull()) continue;
    // The export type is kept in the send and not in the protocol row, hence one more look-up for
    // each open row. A row without its send is skipped silently.
    Owned<TDataSet> send = Rows(Connection, "PROTOCOL", "КодПроток",
                                tReqValue::Int(others->FieldByName("КодПроток")->AsInteger()));
    if (send->IsEmpty() || send->FieldByName("ТипВыгруз")->AsInteger() != ExportType) continue;
    PostProcessTime(*others, Processed);
  }
}
