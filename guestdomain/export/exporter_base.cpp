#include "guestdomain/export/exporter_base.h"

#include <Python.h>

#include <algorithm>

#include "core/dates/sdate.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/identity.h"
#include "core/sys/message_box.h"
#include "core/sys/paths.h"
#include "dblayer/startup/net_cnf.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/python/py_engine.h"
#include "guestdomain/common/file_utils.h"
#include "guestdomain/common/log_writer.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "uiframework/datasets/db_transactions.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/shell/script_modules.h"

namespace {

// A new reference released when the holder goes.
struct PyRef {
  explicit PyRef(PyObject* o) : o(o) {}
  ~PyRef() { Py_XDECREF(o); }
  PyRef(const PyRef&) = delete;
  PyRef& operator=(const PyRef&) = delete;
  PyObject* o;
};

std::string PyText(PyObject* o) { return VarToStr(pyObjectToVariant(o)); }
int32_t PyInt(PyObject* o) { return pyObjectToVariant(o).ToInteger(); }

// Items of a Python sequence (list or tuple), borrowed.
Py_ssize_t SeqSize(PyObject* o) {
  if (o == nullptr || o == Py_None) return 0;
  const Py_ssize_t n = PySequence_Size(o);
  if (n < 0) pyRaiseError();
  return n;
}
PyRef SeqItem(PyObject* o, Py_ssize_t i) {
  PyObject* item = PySequence_GetItem(o, i);
  if (item == nullptr) pyRaiseError();
  return PyRef(item);
}

Owned<TDataSet> SelectRows(TMeridDB_Connection* c, const std::string& table,
                           const std::string& field, int32_t value) {
  return Owned<TDataSet>(SelectByReqStr(c, table, GetSelectStr(field, slEqual, value)));
}

}  // namespace

int32_t PreparedSendExportType(TMeridDB_Connection* Connection, TDataSet* Row) {
  Owned<TDataSet> send =
      SelectRows(Connection, "PRJ_PROT", "КодПрВыгр", Row->FieldByName("КодПрВыгр")->AsInteger());
  return send->IsEmpty() ? 0 : send->FieldByName("ТипВыгруз")->AsInteger();
}

TExporterBase::TExporterBase(TMeridDB_Connection* Connection, TDateTime StartDateTime,
                             tProgress* Progress)
    : Connection(Connection),
      Context(std::make_unique<TPEContext>(true)),
      Progress(Progress),
      StartDateTime(StartDateTime),
      ExportRootDir(global_PythonExportTerritoryDir) {}

TExporterBase::~TExporterBase() {
  FileCopier.reset();
  Context.reset();
}

void TExporterBase::Execute() {
  ExportDirName = ExportRunDirectory(StartDateTime);
  SCreateDirE(ExportDirName);
  try {
    InstanceFileCopier();
    PrepareContext();
    PyObject* progress = CreatePyProgress(Progress, false);
    if (progress == nullptr) {
      progress = Py_None;
      Py_INCREF(progress);
    }
    PyRef hold(progress);
    pyDictSetItemString(ExportParams, "Progress", progress);
    PrepareExecute();
    DoExecute();
  } catch (...) {
    Py_CLEAR(ExportParams);
    throw;
  }
  Py_CLEAR(ExportParams);
}

void TExporterBase::SetParameterValue(const char* Key, const Variant& Value) {
  PyRef value(pyVariantToObject(Value));
  pyDictSetItemString(ExportParams, Key, value.o);
}

void TExporterBase::NextSendNumber() {
  CalcNextSendNumber();
  SetParameterValue("SendNumber", SendNumber);
}

std::string TExporterBase::GetStartExportDateTimeString() const {
  return FormatExportDateTimeString(StartDateTime);
}

void TExporterBase::InstanceFileCopier() {
  FileCopier = MakeOwned<TExportedFileCopier>(ExportDirName);
}

int32_t TExporterBase::ProcessExportError(int32_t, int32_t, int32_t, const std::string&,
                                          const TExportTerritoryDBConst&) {
  return 0;
}

std::vector<std::string> TExporterBase::GetUsedTables(const TExportTerritoryDBConst& DBConst) {
  return {DBConst.ProtocolTable, "PROTOCOL"};
}

void TExporterBase::PrepareContext() {
  Context->ExecString("ExportParams = {}");
  ExportParams = Result("ExportParams");
  Py_INCREF(ExportParams);
  SetParameterValue("LogFileName", ExportLogFileName());
  SetParameterValue("ExportDirName", ExportDirName);
  SetParameterValue("StartExportDate", static_cast<int>(DateTimeToSDate(StartDateTime)));
  SetParameterValue("StartExportTime", static_cast<int>(DateTimeToSTime(StartDateTime)));
}

void TExporterBase::PrepareExecute() {
  const std::string& package = global_PythonExportTerritoryPackageName;
  pyAddSearchPath(PythonPackageDirectory() + package + ".zip");
  Context->ExecString(Format("from %s import __version__, __exe_version__", package.c_str()));
  const std::string version = PyText(Result("__version__"));
  const std::string exeVersion = PyText(Result("__exe_version__"));
  CheckExportPackageVersion(version, exeVersion, ProjectVersionInfo().FileVersion);
  Context->ExecString(
      Format("from %s import main\r\nExp = main.TMainExporter(ExportParams)", package.c_str()));
}

void TExporterBase::FillProtocolData(TDataSet* DataSet, int32_t ExportType, int32_t, int64_t,
                                     const TExportDates& Dates) {
  DataSet->FieldByName("ТипВыгруз")->SetAsInteger(ExportType);
  DataSet->FieldByName("НачалДата")->SetAsDateTime(Dates.LoDate);
  DataSet->FieldByName("НачВремя")->SetAsDateTime(Dates.LoTime);
  DataSet->FieldByName("КонечДата")->SetAsDateTime(Dates.HiDate);
  DataSet->FieldByName("КонечВремя")->SetAsDateTime(Dates.HiTime);
  DataSet->FieldByName("ДатаВыгруз")->SetAsDateTime(DatePartOf(StartDateTime));
  DataSet->FieldByName("ВремяВыгр")->SetAsDateTime(TimePartOf(StartDateTime));
  DataSet->FieldByName("КодРежВыгр")->SetAsInteger(ExportMode);
  DataSet->FieldByName("КодРежЗагр")->SetAsInteger(GetImportModeByExportType(ExportType));
}

void TExporterBase::ProcessCreatedArchive(int32_t, const std::string& FileName) {
  if (!FileName.empty()) FileCopier->ProcessArchive(FileName);
}

void TExporterBase::RemoveOldData() {
  std::vector<int32_t> keys;
  {
    Owned<TDataSet> sends(
        SelectByReqStr(Connection, "PRJ_PROT", GetSelectStr("Обработана", slEqual, false)));
    for (sends->First(); !sends->Eof(); sends->Next()) {
      keys.push_back(sends->FieldByName("КодПрВыгр")->AsInteger());
    }
  }
  for (int32_t key : keys) {
    Owned<TDataSet> send = SelectRows(Connection, "PRJ_PROT", "КодПрВыгр", key);
    send->Edit();
    send->FieldByName("Обработана")->SetAsBoolean(true);
    send->Post();
  }
  DeleteFiles(ExportRootDir + "*.xml");
}

PyObject* TExporterBase::Result(const char* Name) const {
  return pyDictGetItemString(Context->GlobalVars(), Name);
}

int32_t TExporterBase::PostProtocolRow(const std::string& Table, const std::string& KeyField,
                                       int32_t ExportType, int32_t SendNumber, int64_t FileSize,
                                       const TExportDates& Dates) {
  TDataSet* row = AppendRow(Table);
  FillProtocolData(row, ExportType, SendNumber, FileSize, Dates);
  row->Post();
  return row->FieldByName(KeyField)->AsInteger();
}

TDataSet* TExporterBase::AppendRow(const std::string& Table) {
  auto it = std::find_if(sendTables_.begin(), sendTables_.end(),
                         [&](const auto& t) { return t.first == Table; });
  if (it == sendTables_.end()) {
    sendTables_.emplace_back(Table, Owned<TDataSet>(Connection->OpenDataSet(Table, true)));
    it = sendTables_.end() - 1;
  }
  it->second->Append();
  return it->second.get();
}

void TExporterBase::StartSend(const TExportTerritoryDBConst& DBConst) {
  sendTables_.clear();
  keysWithRows_.clear();
  for (const std::string* table : {&DBConst.ProtocolTable, &DBConst.PreparedTable}) {
    std::unordered_set<int32_t>& keys = keysWithRows_[*table];
    Owned<TDataSet> rows(OpenTable(Connection, *table));
    TField* key = rows->FieldByName(DBConst.ObjectKeyField);
    for (rows->First(); !rows->Eof(); rows->Next()) keys.insert(key->AsInteger());
  }
}

bool TExporterBase::MayHaveRowsOf(const std::string& Table, int32_t Key) const {
  auto found = keysWithRows_.find(Table);
  return found == keysWithRows_.end() || found->second.count(Key) != 0;
}

void TExporterBase::NoteRowOf(const std::string& Table, int32_t Key) {
  auto found = keysWithRows_.find(Table);
  if (found != keysWithRows_.end()) found->second.insert(Key);
}

void TExporterBase::MarkPreviousExportIfRepeated(int32_t Key, int32_t ExportType,
                                                 const TExportTerritoryDBConst& DBConst) {
  if (!MayHaveRowsOf(DBConst.ProtocolTable, Key)) return;
  Owned<TDataSet> rows = SelectRows(Connection, DBConst.ProtocolTable, DBConst.ObjectKeyField, Key);
  for (rows->First(); !rows->Eof(); rows->Next()) {
    Owned<TDataSet> send = SelectRows(Connection, "PROTOCOL", "КодПроток",
                                      rows->FieldByName("КодПроток")->AsInteger());
    if (send->IsEmpty() || send->FieldByName("ТипВыгруз")->AsInteger() != ExportType) continue;
    const bool last = rows->FieldByName("ПослВыгр")->AsBoolean();
    const bool unprocessed = rows->FieldByName("ДатаОбраб")->IsNull();
    if (!last && !unprocessed) continue;
    rows->Edit();
    if (last) rows->FieldByName("ПослВыгр")->SetAsBoolean(false);
    if (unprocessed) {
      rows->FieldByName("ДатаОбраб")->SetAsDateTime(DatePartOf(StartDateTime));
      rows->FieldByName("ВремяОбраб")->SetAsDateTime(TimePartOf(StartDateTime));
    }
    rows->Post();
  }
}

void TExporterBase::SetTimeout(int64_t Items) {
  const int64_t unit = std::max<int64_t>(1, DbParameters.TransUnitInterval);
  Connection->NextTransactionTimeout =
      static_cast<uint16_t>(std::max<int64_t>(60, std::min<int64_t>(Items * 2, 65535 / unit)));
}

void TExporterBase::WriteErrors(int32_t& ProtocolKey, PyObject* ExportErrors, int32_t ExportType,
                                const TExportDates& Dates, const TExportTerritoryDBConst& DBConst) {
  const Py_ssize_t count = SeqSize(ExportErrors);
  if (count > 0 && ProtocolKey == 0) ProtocolKey = AppendProtocol(ExportType, 0, 0, Dates);
  for (Py_ssize_t i = 0; i < count; ++i) {
    PyRef pair = SeqItem(ExportErrors, i);
    PyRef key = SeqItem(pair.o, 0);
    PyRef text = SeqItem(pair.o, 1);
    ProcessExportError(ProtocolKey, PyInt(key.o), ExportType, PyText(text.o), DBConst);
  }
}

void TExporterBase::LockExportedRecords(PyObject* ExportedTable, PyObject* ExportErrors,
                                        int32_t ExportType, const TExportDates& Dates,
                                        const TExportTerritoryDBConst& DBConst) {
  // The keys read for the sends are theirs only.
  struct Forget {
    std::map<std::string, std::unordered_set<int32_t>>& keys;
    ~Forget() { keys.clear(); }
  } forget{keysWithRows_};
  bool errorsWritten = false;
  const Py_ssize_t errorCount = SeqSize(ExportErrors);
  PyRef items(ExportedTable != nullptr && ExportedTable != Py_None ? PyDict_Items(ExportedTable)
                                                                   : PyList_New(0));
  if (items.o == nullptr) pyRaiseError();
  for (Py_ssize_t i = 0; i < PyList_Size(items.o); ++i) {
    PyObject* item = PyList_GetItem(items.o, i);
    std::string fileName;
    int32_t sendNumber = 0;
    try {
      PyObject* value = PyTuple_GetItem(item, 1);
      PyRef file = SeqItem(value, 0);
      PyRef keys = SeqItem(value, 1);
      fileName = PyText(file.o);
      const int64_t size = fileName.empty() ? 0 : CalcEndFile(fileName);
      const Py_ssize_t keyCount = SeqSize(keys.o);
      if (keyCount == 0) continue;
      sendNumber = PyInt(PyTuple_GetItem(item, 0));
      SetTimeout(keyCount + errorCount);
      StartSend(DBConst);
      ComPtr<IDBTransaction> transaction = Transaction(Connection, GetUsedTables(DBConst));
      try {
        int32_t protocolKey = AppendProtocol(ExportType, sendNumber, size, Dates);
        for (Py_ssize_t k = 0; k < keyCount; ++k) {
          PyRef key = SeqItem(keys.o, k);
          ProcessExportedRecord(protocolKey, PyInt(key.o), ExportType, DBConst);
        }
        if (!errorsWritten) WriteErrors(protocolKey, ExportErrors, ExportType, Dates, DBConst);
        ProcessCreatedArchive(ExportType, fileName);
        transaction->Commit();
        errorsWritten = true;
      } catch (...) {
        LogFailureOf("Откат протокола посылки", [&] { transaction->Rollback(); });
        throw;
      }
    } catch (Exception& e) {
      LogMessage(Format("TDataExporter.LockExportedMigCases(%s): %s - %s", fileName.c_str(),
                        e.ClassName().c_str(), e.Message().c_str()));
      LogException(e);
      if (!fileName.empty() && SFileExistsE(fileName)) {
        try {
          DeleteFileE(fileName);
        } catch (Exception& d) {
          LogMessage(Format("Не удаётся удалить файл \"%s\" (%s - %s).", fileName.c_str(),
                            d.ClassName().c_str(), d.Message().c_str()));
        }
      }
      MessageBox(
          os::AnsiToOem(Format("Не удаётся запротоколировать выгрузку посылки № %d.", sendNumber)),
          kMbKindError | kMbOk);
    }
  }
  if (errorsWritten || errorCount == 0) return;
  SetTimeout(errorCount);
  StartSend(DBConst);
  ComPtr<IDBTransaction> transaction = Transaction(Connection, GetUsedTables(DBConst));
  try {
    int32_t protocolKey = 0;
    WriteErrors(protocolKey, ExportErrors, ExportType, Dates, DBConst);
    transaction->Commit();
  } catch (Exception& e) {
    LogFailureOf("Откат протокола ошибок экспорта", [&] { transaction->Rollback(); });
    LogException(e);
    MessageBox(os::AnsiToOem("Не удаётся запротоколировать ошибки экспорта."),
               kMbKindError | kMbOk);
  }
}

void TProtocoledExporterBase::CalcNextSendNumber() {
  int year = 0, month = 0, day = 0;
  DecodeDate(StartDateTime, year, month, day);
  Owned<TDataSet> sends(SelectByReqStr(
      Connection, "PROTOCOL",
      GetSelectStrByDate("ДатаВыгруз", slInRange, DMYtoDate(1, 1, year), DMYtoDate(31, 12, year))));
  int32_t last = 0;
  for (sends->First(); !sends->Eof(); sends->Next()) {
    last = std::max(last, sends->FieldByName("N посылки")->AsInteger());
  }
  SendNumber = last + 1;
}

int32_t TProtocoledExporterBase::AppendProtocol(int32_t ExportType, int32_t SendNumber,
                                                int64_t FileSize, const TExportDates& Dates) {
  return PostProtocolRow("PROTOCOL", "КодПроток", ExportType, SendNumber, FileSize, Dates);
}

void TProtocoledExporterBase::FillProtocolData(TDataSet* DataSet, int32_t ExportType,
                                               int32_t SendNumber, int64_t FileSize,
                                               const TExportDates& Dates) {
  TExporterBase::FillProtocolData(DataSet, ExportType, SendNumber, FileSize, Dates);
  DataSet->FieldByName("N посылки")->SetAsInteger(SendNumber);
}

int32_t TProtocoledExporterBase::ProcessExportedRecord(int32_t ProtocolKey, int32_t Key,
                                                       int32_t ExportType,
                                                       const TExportTerritoryDBConst& DBConst) {
  MarkPreviousExportIfRepeated(Key, ExportType, DBConst);
  int32_t prepared = 0;
  if (MayHaveRowsOf(DBConst.PreparedTable, Key)) {
    Owned<TDataSet> rows =
        SelectRows(Connection, DBConst.PreparedTable, DBConst.ObjectKeyField, Key);
    for (rows->First(); !rows->Eof() && prepared == 0; rows->Next()) {
      if (rows->FieldByName("ПослЭксп")->AsBoolean() &&
          PreparedSendExportType(Connection, rows.get()) == ExportType) {
        prepared = rows->FieldByName(DBConst.PreparedKeyField)->AsInteger();
      }
    }
  }
  TDataSet* row = AppendRow(DBConst.ProtocolTable);
  row->FieldByName("КодПроток")->SetAsInteger(ProtocolKey);
  row->FieldByName("ПослВыгр")->SetAsBoolean(true);
  row->FieldByName(DBConst.ObjectKeyField)->SetAsInteger(Key);
  row->FieldByName(DBConst.PreparedKeyField)->SetAsInteger(prepared);
  row->Post();
  NoteRowOf(DBConst.ProtocolTable, Key);
  return row->FieldByName(DBConst.ProtocolKeyField)->AsInteger();
}
