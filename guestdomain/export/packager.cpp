#include "guestdomain/export/packager.h"

#include <Python.h>

#include <set>

#include "core/dates/sdate.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "dblayer/records/batch_opr.h"
#include "dblayer/records/batch_tech_fields.h"
#include "dblayer/records/int_record.h"
#include "dblayer/records/table_utils.h"
#include "dblayer/startup/subd.h"
#include "dblayer/tables/tab_select.h"
#include "dbui/datasets/mdb_connection.h"
#include "descriptions/python/py_engine.h"
#include "guestdomain/common/base64_files.h"
#include "guestdomain/common/program_settings.h"
#include "guestdomain/export/directories_checker.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/file.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"

bool global_PackagerDebugMode = false;

void PackagerDebugLog(const std::string& Text) {
  if (!global_PackagerDebugMode) return;
  LogMessage(Format("[%s] %s", DateTimeToStr(Now()).c_str(), Text.c_str()));
}

namespace {

constexpr char kFrame[] = "--------------------";
constexpr char kAskDeveloper[] = "Если ошибка повторится, то обратитесь к разработчику программы.";

TDateTime DatePart(TDateTime v) { return static_cast<double>(static_cast<int64_t>(v)); }

int32_t IntField(TDataSet* Row, const char* Name) { return Row->FieldByName(Name)->AsInteger(); }

// The keys of the prepared sends not processed yet.
std::set<int32_t> UnprocessedSends(TCustomConnection* Connection) {
  std::set<int32_t> keys;
  Owned<TDataSet> sends(
      SelectByReqStr(Connection, "PRJ_PROT", GetSelectStr("Обработана", slEqual, false)));
  for (sends->First(); !sends->Eof(); sends->Next())
    keys.insert(IntField(sends.get(), "КодПрВыгр"));
  return keys;
}

int32_t CountXmlFiles(const std::string& Folder) {
  std::vector<os::DirEntry> entries;
  if (os::CurrentFileSystem()->ListDir(Folder, &entries) != 0) return 0;
  int32_t count = 0;
  for (const os::DirEntry& entry : entries) {
    if (entry.type == os::FileType::kFile && MatchesFileMask(entry.name, "*.xml")) ++count;
  }
  return count;
}

}  // namespace

TExportTerritoryPackager::TExportTerritoryPackager(TMeridDB_Connection* Connection,
                                                   tProgress* Progress,
                                                   const std::string& SourceDir,
                                                   TDateTime StartTime)
    : TProtocoledExporterBase(Connection, StartTime, Progress), CreateTime(StartTime) {
  ExportRootDir = AddBackSlash(SourceDir);
}

void TExportTerritoryPackager::InstanceFileCopier() {
  FileCopier = MakeOwned<TExportedFileCopierWithLog>(
      ExportDirName, GetProgramSettings(Connection).UseBase64FileTransfer);
}

void TExportTerritoryPackager::DoExecute() {
  PackagerDebugLog("Запуск упаковки");
  CollectInitialData();
  const std::set<int32_t> sends = UnprocessedSends(Connection);
  PackagerDebugLog("Обработка таблицы PRJ_PROT");
  for (int32_t key : sends) {
    Owned<TDataSet> row(
        SelectByReqStr(Connection, "PRJ_PROT", GetSelectStr("КодПрВыгр", slEqual, key)));
    if (row->IsEmpty()) continue;
    // The row first: the send is numbered in the year of its prepared
    // export and protocolled with that export's time.
    ReadDataFromPrjProt(row.get());
    NextSendNumber();
    TExportDates dates;
    dates.LoDate = row->FieldByName("НачалДата")->AsDateTime();
    dates.HiDate = row->FieldByName("КонечДата")->AsDateTime();
    dates.LoTime = row->FieldByName("НачВремя")->AsDateTime();
    dates.HiTime = row->FieldByName("КонечВремя")->AsDateTime();
    row.reset();
    PyObject* result = RunPackagingInPython(PrjProtId);
    PackagerDebugLog("Посылка упакована");
    LockExportedRecords(result, nullptr, ExportType, dates,
                        GetDBConstantsByExportTerritoryType(ExportType));
    PackagerDebugLog("Протоколирование посылки выполнено");
  }
  PackagerDebugLog("Все посылки сформированы");
}

void TExportTerritoryPackager::ReadDataFromPrjProt(TDataSet* Row) {
  PrjProtId = IntField(Row, "КодПрВыгр");
  StartDateTime = DatePart(Row->FieldByName("ДатаВыгруз")->AsDateTime()) +
                  Row->FieldByName("ВремяВыгр")->AsDateTime();
  EnteredBy = IntField(Row, "КтоВвел");
  ExportMode = IntField(Row, "КодРежВыгр");
  SendMode = IntField(Row, "КодРежПос");
  RepeatOf = IntField(Row, "ПовторПос");
  ExportType = IntField(Row, "ТипВыгруз");
  ImportMode = IntField(Row, "КодРежЗагр");
}

PyObject* TExportTerritoryPackager::RunPackagingInPython(int32_t PrjProtKey) {
  SetParameterValue("PrjProt", PrjProtKey);
  SetParameterValue("SplitMode", SendMode);
  SetParameterValue("SourceDirName", ExportRootDir);
  const char* package = global_PythonExportTerritoryPackageName.c_str();
  Context->ExecString(
      Format("from %s.XMLPackager import TProjectSignedXMLsPackager\r\n"
             "Packager = TProjectSignedXMLsPackager(ExportParams)\r\n"
             "ResultDict = Packager.Execute()\r\n"
             "NotPackedXMLsCount = Packager.NotPackedXMLsCount",
             package));
  NotPackedXMLCount += pyObjectToVariant(Result("NotPackedXMLsCount")).ToInteger();
  return Result("ResultDict");
}

std::vector<std::string> TExportTerritoryPackager::GetUsedTables(
    const TExportTerritoryDBConst& DBConst) {
  std::vector<std::string> tables = TProtocoledExporterBase::GetUsedTables(DBConst);
  tables.push_back("PROT_OPT");
  return tables;
}

void TExportTerritoryPackager::FillProtocolData(TDataSet* DataSet, int32_t Type, int32_t SendNumber,
                                                int64_t FileSize, const TExportDates& Dates) {
  TProtocoledExporterBase::FillProtocolData(DataSet, Type, SendNumber, FileSize, Dates);
  DataSet->FieldByName("КодПрВыгр")->SetAsInteger(PrjProtId);
}

int32_t TExportTerritoryPackager::AppendProtocol(int32_t Type, int32_t SendNumber, int64_t FileSize,
                                                 const TExportDates& Dates) {
  const int32_t key = TProtocoledExporterBase::AppendProtocol(Type, SendNumber, FileSize, Dates);
  SetProtocolWhoEntered(key);
  TDataSet* options = AppendRow("PROT_OPT");
  options->FieldByName("КодПроток")->SetAsInteger(key);
  options->FieldByName("Размер")->SetAsInteger(static_cast<int32_t>(FileSize));
  options->FieldByName("КодРежПос")->SetAsInteger(SendMode);
  options->FieldByName("ПовторПос")->SetAsInteger(RepeatOf);
  options->Post();
  PackagerDebugLog(Format("Записи %d в таблицы PROTOCOL и PROT_OPT сохранены", key));
  return key;
}

void TExportTerritoryPackager::SetProtocolWhoEntered(int32_t ProtocolKey) {
  Owned<tTable> protocol(OpenTable(Connection->DBMS(), "PROTOCOL"));
  auto* selection = As<tTabSelect>(protocol.get());
  selection->KeySelect(opAnd, ftEqual, "КодПроток", &ProtocolKey);
  tBatchModifyPtr batch = CreateBatchModify(selection);
  thBatch_TechFields* techFields = thBatch_TechFields::GetSelf(batch.get());
  techFields->SetFieldsToSet(techFields->FieldsToSet() & ~kTechEnteredBy);
  new TBMHSetProtocolWhoEntered(batch.get(), EnteredBy);
  batch->ModifyRecords(nullptr);
  PackagerDebugLog("Код пользователя сохранён");
}

int32_t TExportTerritoryPackager::ProcessExportedRecord(int32_t ProtocolKey, int32_t Key,
                                                        int32_t Type,
                                                        const TExportTerritoryDBConst& DBConst) {
  const int32_t written =
      TProtocoledExporterBase::ProcessExportedRecord(ProtocolKey, Key, Type, DBConst);
  PackagerDebugLog(
      Format("Запись %d в таблицу %s сохранена", written, DBConst.ProtocolTable.c_str()));
  return written;
}

int32_t TExportTerritoryPackager::GetImportModeByExportType(int32_t Type) {
  Contract(Type == ExportType, "GetImportModeByExportType: тип выгрузки не совпадает");
  return ImportMode;
}

void TExportTerritoryPackager::RemoveOldData() {
  {
    TExportDirectoriesChecker checker("", CreateTime);
    checker.CheckDirectories();
    if (checker.FilesFound()) NotPackedDir = checker.ErrorDir();
  }
  TProtocoledExporterBase::RemoveOldData();
  PackagerDebugLog("Устаревшие временные данные удалены");
}

void TExportTerritoryPackager::CollectInitialData() {
  const std::set<int32_t> sends = UnprocessedSends(Connection);
  std::set<std::string> tables;
  ExportedXMLCount = 0;
  for (const TExportTerriroryType& type : ExportTerritoryTypes) {
    if (!tables.insert(type.DBConst.PreparedTable).second) continue;
    Owned<TDataSet> rows(SelectByReqStr(Connection, type.DBConst.PreparedTable,
                                        GetSelectStr("КодЗагруз", slEqual, 1)));
    for (rows->First(); !rows->Eof(); rows->Next()) {
      if (sends.count(IntField(rows.get(), "КодПрВыгр")) > 0) ++ExportedXMLCount;
    }
  }
  PackagerDebugLog(Format("Запротоколировано XML: %d", ExportedXMLCount));
  FoundXMLCount = CountXmlFiles(ExportRootDir);
  PackagerDebugLog(Format("Найдено XML: %d", FoundXMLCount));
  PackedXMLCount = 0;
  NotPackedXMLCount = 0;
  AnswerTypeCounts.clear();
}

std::string TExportTerritoryPackager::GetExportDateTimeReqStr() const {
  return GetSelectStrByDate("ДатаВыгруз", slEqual, DateTimeToSDate(StartDateTime)) +
         GetSelectStrByTimeOfDay("ВремяВыгр", slEqual, StartDateTime);
}

int32_t TExportTerritoryPackager::GetCountByReqStr(const std::string& Table,
                                                   const std::string& Condition) {
  Owned<TDataSet> rows(SelectByReqStr(Connection, Table, Condition));
  return rows->RecordCount();
}

void TExportTerritoryPackager::CollectPackagingResults() {
  const std::string when = GetExportDateTimeReqStr();
  for (const TExportTerriroryType& type : ExportTerritoryTypes) {
    std::set<int32_t> sends;
    {
      Owned<TDataSet> protocol(SelectByReqStr(Connection, "PROTOCOL",
                                              when + GetSelectStr("ТипВыгруз", slEqual, type.Id)));
      for (protocol->First(); !protocol->Eof(); protocol->Next())
        sends.insert(IntField(protocol.get(), "КодПроток"));
    }
    int32_t count = 0;
    for (int32_t send : sends) {
      count +=
          GetCountByReqStr(type.DBConst.ProtocolTable, GetSelectStr("КодПроток", slEqual, send));
    }
    if (count <= 0) continue;
    Owned<TDataSet> answerType(
        SelectByReqStr(Connection, "ANS_TYPE", GetSelectStr("ТипОтвета", slEqual, type.Id)));
    const std::string name =
        answerType->IsEmpty() ? std::string() : answerType->FieldByName("Название")->AsString();
    Contract(!name.empty(), "CollectPackagingResults: не найден тип ответа");
    AnswerTypeCounts[name] += count;
    PackedXMLCount += count;
  }
  PackagerDebugLog(Format("Упаковано XML: %d", PackedXMLCount));
  ZipCount = GetCountByReqStr("PROTOCOL", when);
  PackagerDebugLog(Format("Сформировано ZIP: %d", ZipCount));
}

std::string TExportTerritoryPackager::GetResultsForSigner(bool Succeeded) {
  CollectPackagingResults();
  const std::string notPacked =
      NotPackedDir.empty()
          ? std::string()
          : Format("XML-файлы, которые не удалось упаковать, перенесены в каталог \"%s\"\r\n",
                   NotPackedDir.c_str());
  PackagerDebugLog(Format(
      "Результаты формирования ZIP-архивов для передачи в МВД:\r\n - Выгружено XML-файлов - "
      "%d\r\n - Обнаружено XML-файлов - %d\r\n - Успешно упаковано XML-файлов - %d\r\n - Не "
      "упаковано XML-файлов - %d\r\n%s - Для МВД сформировано ZIP-архивов - %d\r\nФайлы для МВД "
      "находятся здесь: \"%s\".",
      ExportedXMLCount, FoundXMLCount, PackedXMLCount, NotPackedXMLCount, notPacked.c_str(),
      ZipCount, FileCopier != nullptr ? FileCopier->OutDir.c_str() : ""));
  std::string list;
  for (const auto& [name, count] : AnswerTypeCounts) {
    list += Format("%s - %d;\r\n", name.c_str(), count);
  }
  if (list.size() >= 3) list.resize(list.size() - 3);
  std::string text;
  if (ExportedXMLCount == 0 && PackedXMLCount == 0) {
    text.clear();
  } else if (PackedXMLCount == 0) {
    text = Format(
        "Ошибка формирования посылок в МВД.\r\n\r\nПовторите выгрузку и подписание ЭЦП. "
        "%s\r\n\r\nКоличество посылок - 0.",
        kAskDeveloper);
  } else if (PackedXMLCount >= ExportedXMLCount) {
    if (Succeeded) {
      text = Format(
          "Посылки для МВД успешно сформированы.\r\n\r\nКоличество посылок - %d, в которых "
          "содержатся следующие сведения:\r\n%s.",
          ZipCount, list.c_str());
    }
  } else {
    text = Format(
        "Во время формирования посылок в МВД произошли ошибки.\r\n\r\nВ результате, сформировано "
        "%d посылок, в которых содержатся следующие сведения:\r\n%s.\r\n\r\nДля тех регистраций, "
        "которые не попали в посылку, повторите выгрузку и подписание ЭЦП. %s",
        ZipCount, list.c_str(), kAskDeveloper);
  }
  if (text.empty()) return text;
  return std::string(kFrame) + "\r\n" + text + "\r\n" + kFrame;
}

void TExportedFileCopierWithLog::ProcessArchive(const std::string& FileName) {
  std::string moved = FileName;
  if (UseBase64) {
    moved = FileName + ".b64";
    FileToBase64(FileName, moved, "");
    DeleteFileE(FileName);
  }
  TExportedFileCopier::ProcessArchive(moved);
  PackagerDebugLog(Format("Файл \"%s\" перемещён в выходные каталоги", moved.c_str()));
}

TBMHSetProtocolWhoEntered::TBMHSetProtocolWhoEntered(tBatchModify* BatchModify, int32_t UserCode)
    : BatchModify(BatchModify), UserCode(UserCode) {
  field_ = BatchModify->Record()->FieldFromNameE("КтоВвел");
  InstallEventHandler(BatchModify, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(BatchModify, kEvBatchRecordChanged,
                      TComEventHandler::Bind<&TBMHSetProtocolWhoEntered::hnd_Record>(this));
}

TBMHSetProtocolWhoEntered::~TBMHSetProtocolWhoEntered() {
  RemoveEventHandler(BatchModify, kEvBatchRecordChanged,
                     TComEventHandler::Bind<&TBMHSetProtocolWhoEntered::hnd_Record>(this));
  RemoveEventHandler(BatchModify, kEvBeforeFree,
                     TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

void TBMHSetProtocolWhoEntered::hnd_Record(TComEvent& event) {
  auto* data = static_cast<tEvent_BatchRecord*>(event.Data);
  data->Record->SetAsIntegerByNumber(field_, UserCode);
  data->Status = BatchModify_Modify;
  event.Handled = true;
}
