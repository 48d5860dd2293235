#include "guestdomain/export/prepared_exporter.h"

#include <Python.h>

#include "core/dates/sdate.h"
#include "dbui/datasets/mdb_connection.h"
#include "descriptions/python/py_engine.h"
#include "guestdomain/common/program_settings.h"
#include "lib/progress/progress.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"

TPreparedExporterBase::TPreparedExporterBase(TMeridDB_Connection* Connection,
                                             TDateTime StartDateTime, tProgress* Progress)
    : TExporterBase(Connection, StartDateTime, Progress),
      OwnerId(GetProgramSettings(Connection).OwnerId) {}

void TPreparedExporterBase::MarkAsLastExport(TDataSet* NewRow, int32_t ExportType,
                                             const TExportTerritoryDBConst& DBConst) {
  const int32_t key = NewRow->FieldByName(DBConst.ObjectKeyField)->AsInteger();
  NewRow->FieldByName("ПослЭксп")->SetAsBoolean(true);
  if (!MayHaveRowsOf(DBConst.PreparedTable, key)) return;
  Owned<TDataSet> rows(SelectByReqStr(Connection, DBConst.PreparedTable,
                                      GetSelectStr(DBConst.ObjectKeyField, slEqual, key)));
  for (rows->First(); !rows->Eof(); rows->Next()) {
    if (!rows->FieldByName("ПослЭксп")->AsBoolean()) continue;
    if (PreparedSendExportType(Connection, rows.get()) != ExportType) continue;
    rows->Edit();
    rows->FieldByName("ПослЭксп")->SetAsBoolean(false);
    rows->Post();
  }
}

std::vector<std::string> TPreparedExporterBase::GetUsedTables(
    const TExportTerritoryDBConst& DBConst) {
  return {"PRJ_PROT", DBConst.PreparedTable, DBConst.ExportErrorTable};
}

void TPreparedExporterBase::CalcNextSendNumber() { ++SendNumber; }

int32_t TPreparedExporterBase::AppendProtocol(int32_t ExportType, int32_t SendNumber,
                                              int64_t FileSize, const TExportDates& Dates) {
  return PostProtocolRow("PRJ_PROT", "КодПрВыгр", ExportType, SendNumber, FileSize, Dates);
}

void TPreparedExporterBase::FillProtocolData(TDataSet* DataSet, int32_t ExportType,
                                             int32_t SendNumber, int64_t FileSize,
                                             const TExportDates& Dates) {
  TExporterBase::FillProtocolData(DataSet, ExportType, SendNumber, FileSize, Dates);
  DataSet->FieldByName("КодРежПос")->SetAsInteger(SendMode);
  DataSet->FieldByName("ПовторПос")->SetAsInteger(Params.ProtocolIdToRepeat);
  DataSet->FieldByName("Обработана")->SetAsBoolean(false);
}

int32_t TPreparedExporterBase::ProcessExportedRecord(int32_t ProtocolKey, int32_t Key,
                                                     int32_t ExportType,
                                                     const TExportTerritoryDBConst& DBConst) {
  const std::string name =
      GenerateExportFileName(0, Key, GetStartExportDateTimeString(), OwnerId, DBConst);
  UpdateHash(ExportDirName + name);
  TDataSet* row = AppendRow(DBConst.PreparedTable);
  row->FieldByName("КодПрВыгр")->SetAsInteger(ProtocolKey);
  row->FieldByName(DBConst.ObjectKeyField)->SetAsInteger(Key);
  row->FieldByName("ИмяФайла")->SetAsString(name);
  row->FieldByName("КодЗагруз")->SetAsInteger(1);
  MarkAsLastExport(row, ExportType, DBConst);
  row->Post();
  NoteRowOf(DBConst.PreparedTable, Key);
  const int32_t result = row->FieldByName(DBConst.PreparedKeyField)->AsInteger();
  FileCopier->ProcessFile(name);
  return result;
}

int32_t TPreparedExporterBase::ProcessExportError(int32_t ProtocolKey, int32_t Key,
                                                  int32_t ExportType, const std::string& Text,
                                                  const TExportTerritoryDBConst& DBConst) {
  TDataSet* row = AppendRow(DBConst.PreparedTable);
  row->FieldByName("КодПрВыгр")->SetAsInteger(ProtocolKey);
  row->FieldByName(DBConst.ObjectKeyField)->SetAsInteger(Key);
  row->FieldByName("КодЗагруз")->SetAsInteger(2);
  MarkAsLastExport(row, ExportType, DBConst);
  row->Post();
  NoteRowOf(DBConst.PreparedTable, Key);
  const int32_t prepared = row->FieldByName(DBConst.PreparedKeyField)->AsInteger();
  TDataSet* error = AppendRow(DBConst.ExportErrorTable);
  error->FieldByName(DBConst.PreparedKeyField)->SetAsInteger(prepared);
  error->FieldByName("Text")->SetAsString(Text);
  error->Post();
  return prepared;
}

void TPreparedExporterBase::PrepareContext() {
  TExporterBase::PrepareContext();
  SetParameterValue("ExportMode", ExportMode);
  SetParameterValue("LoDate", static_cast<int>(DateTimeToSDate(Params.Dates.LoDate)));
  SetParameterValue("LoTime", static_cast<int>(DateTimeToSTime(Params.Dates.LoTime)));
  SetParameterValue("HiDate", static_cast<int>(DateTimeToSDate(Params.Dates.HiDate)));
  SetParameterValue("HiTime", static_cast<int>(DateTimeToSTime(Params.Dates.HiTime)));
  SetParameterValue("ProtocolIdToRepeat", Params.ProtocolIdToRepeat);
}

void TPreparedExporterBase::PrepareExecute() {
  TExporterBase::PrepareExecute();
  RemoveOldData();
}

void TPreparedExporterBase::DoExecute() {
  if (Params.ProtocolIdToRepeat != 0) {
    RepeatExecute();
  } else {
    StartExecute();
  }
  Context->ExecString("Exp.FinalizeExportLog()");
}

namespace {

// Format with two "%s" in it: each replaced by the next text in turn.
std::string FillCommand(const std::string& Format, const std::string& Name,
                        const std::string& Flag) {
  std::string result = Format;
  size_t at = 0;
  for (const std::string* text : {&Name, &Flag}) {
    at = result.find("%s", at);
    if (at == std::string::npos) break;
    result.replace(at, 2, *text);
    at += text->size();
  }
  return result;
}

}  // namespace

int32_t TPreparedExporterBase::StartExecute() {
  int32_t total = 0;
  for (size_t i = 0; i < ExportTerritoryTypes.size(); ++i) {
    const TExportTerriroryType& type = ExportTerritoryTypes[i];
    const bool last = i + 1 == ExportTerritoryTypes.size();
    const char* flag = last && total == 0 ? "True" : "False";
    total += ExportOneType(FillCommand(CommandFormat, type.Name, flag), type.Id, type.DBConst);
  }
  return total;
}

int32_t TPreparedExporterBase::RepeatExecute() {
  if (Progress != nullptr) Progress->SetText("Повторный экспорт в ППО «Территория»");
  NextSendNumber();
  Context->ExecString(
      Format("ObjCount = Exp.ExportRepeatSend(%d)\r\nExportedTable = Exp.ExportedTable\r\n"
             "ExportErrors = Exp.ExportErrors",
             Params.ProtocolIdToRepeat));
  PyObject* table = Result("ExportedTable");
  PyObject* errors = Result("ExportErrors");
  const int32_t count = pyObjectToVariant(Result("ObjCount")).ToInteger();
  const TExportTerritoryDBConst dbConst =
      GetDBConstantsByExportTerritoryType(Params.ExportTypeToRepeat);
  LockExportedRecords(table, errors, Params.ExportTypeToRepeat, Params.Dates, dbConst);
  return count;
}

void TPreparedExporterBase::UpdateHash(const std::string&) {}
