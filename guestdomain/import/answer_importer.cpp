/*
 * Imports answer files one at a time: ProcessFile parses the name, reads the XML through the file
 * source, lets the importer accept and check it, and hands it to ProcessAnswer, which sorts it
 * into the success or the error list. WriteToLog later reports from those lists and from the
 * source's messages. CurrentFileInfo carries the file in hand between these steps. The free
 * functions start an import through an application event, show its log and look up answer types in
 * a table.
 */
#include "guestdomain/import/answer_importer.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/identity.h"
#include "core/sys/paths.h"
#include "dbui/datasets/mdb_connection.h"
#include "guestdomain/common/file_utils.h"
#include "guestdomain/common/program_settings.h"
#include "guestdomain/import/import_errors.h"
#include "lib/log/exception_report.h"
#include "lib/log/log_print.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"

// May stay null; RunShowingImportLog then runs the import without opening the log.
TOpenLogOnPositionHook global_OpenImportLogOnPosition = nullptr;

namespace {

constexpr uint16_t kAnswerTransactionTimeout = 60;

void SetNextTransactionTimeout(TObject* Connection, uint16_t Seconds) {
  // A connection of another class is left as it is, without an error.
  if (auto* connection = dynamic_cast<TMeridDB_Connection*>(Connection))
    connection->NextTransactionTimeout = Seconds;
}

template <class Matches>
int32_t FindAnswerId(const std::vector<TAnswerTypeRec>& Table, int32_t LastIndex, Matches matches) {
  // LastIndex is inclusive, and the table's size bounds it too: with LastIndex 5 and three rows
  // the search stops after row 2. The first match wins, and no match raises EError with an empty
  // message.
  for (int32_t i = 0; i <= LastIndex && i < static_cast<int32_t>(Table.size()); ++i)
    if (matches(Table[static_cast<size_t>(i)])) return Table[static_cast<size_t>(i)].Id;
  throw EError(std::string());
}

}  // namespace

TBaseAnswerImporter::TBaseAnswerImporter(TObject* ConnectionObject, const std::string& LogFileName,
                                         const std::string& InDirName,
                                         const std::string& SaveDirName,
                                         const std::string& ErrorDirName)
    : TBaseXMLImporter(ConnectionObject, LogFileName) {
  Title = "Приём ответа из ППО \"Территория\"";
  OwnerId = GetProgramSettings(ConnectionObject).OwnerId;
  // The source has to be made before the next statement, which sets an option on it.
  CreateFileSource(InDirName, SaveDirName, ErrorDirName);
  // Answers are read only through the source.
  FileSource->HoldXmlItems = true;
}

Owned<TImportFileSource> TBaseAnswerImporter::InstanceFileSource(const std::string& InDirName,
                                                                 const std::string& SaveDirName,
                                                                 const std::string& ErrorDirName) {
  return MakeOwned<TImportFileSourceWithSignatures>(InDirName, SaveDirName, ErrorDirName);
}

// The lists are emptied for each run, so an importer used again does not report the answers of the
// run before.
bool TBaseAnswerImporter::Prepare(tProgress* Progress) {
  SuccessList.clear();
  ErrorList.clear();
  return TBaseXMLImporter::Prepare(Progress);
}

bool TBaseAnswerImporter::ProcessFile(const std::string& FileName) {
  if (!FileSource->ImportFileExists(FileName)) return false;
  const std::string shortName = ExtractFileName(FileName);
  try {
    TCurrentXMLFileInfo info;
    // Parsing fills a local record first, so a name that does not parse leaves CurrentFileInfo
    // unchanged.
    ParseFileName(FileName, info);
    CurrentFileInfo = info;
    const TXMLAnswerReader reader(CurrentFileInfo.FileName,
                                  FileSource->ReadImportFile(CurrentFileInfo.FileName));
    // These values are copied before the two checks below, which take no arguments and so depend
    // on what the importer itself holds.
    CurrentFileInfo.EntityType = reader.EntityType;
    CurrentFileInfo.ExternalCaseId = reader.ExternalCaseId;
    CurrentFileInfo.Result = reader.Result;
    // A refused answer returns false, with no message added at this point.
    if (!IsAnswerAccepted()) return false;
    CheckAnswer();
    SetNextTransactionTimeout(Connection, kAnswerTransactionTimeout);
    try {
      ProcessAnswer(reader);
    } catch (...) {
      // The longer timeout is meant for the transaction of this answer. If processing throws, the
      // default is put back so that the raised value does not pass to a later one.
      SetNextTransactionTimeout(Connection, kDefaultTransactionTimeout);
      throw;
    }
    return true;
  } catch (const EImportXMLInvalidFileNameStructure&) {
    // Failures caught here become messages of the file source and the method returns false. A bad
    // name and invalid data are explained to the user directly; for other exceptions the details
    // go to the program's log and the user's message names only the file.
    FileSource->AddMessage(
        Format("Неправильный формат имени принимаемого файла \"%s\".", shortName.c_str()));
  } catch (const EImportXMLInvalidData& e) {
    FileSource->AddMessage(e.Message());
  } catch (const Exception& e) {
    std::string report;
    GetExceptionDescription(e, report);
    LogPrintLine(Format("TBaseAnswerImporter.ProcessFile(%s): %s - %s", shortName.c_str(),
                        e.ClassName().c_str(), e.Message().c_str()));
    LogPrintLine(report);
    FileSource->AddMessage(Format("Ошибка чтения принимаемого файла \"%s\".", shortName.c_str()));
  }
  return false;
}

// An answer that reports an error is still a processed one: it goes to ErrorList and ProcessFile
// returns true. An entry is added only after its Process method has returned, so an exception
// leaves neither list changed.
void TBaseAnswerImporter::ProcessAnswer(const TXMLAnswerReader& Reader) {
  const std::string recordCode = std::to_string(CurrentFileInfo.RecordCode);
  switch (Reader.Result) {
    case xmlarSuccess:
      ProcessSuccessAnswer(Reader.NotificationNumber, Reader.ExternalSystemId, recordCode,
                           Reader.UmmsId);
      SuccessList.push_back(
          {CurrentFileInfo.FileName, CurrentFileInfo.AnswerType, recordCode, std::string()});
      return;
    case xmlarError:
      ProcessErrorAnswer(Reader.ExternalSystemId, recordCode, Reader.GetErrorMessages());
      break;
    case xmlarErrorFile:
      ProcessErrorFileAnswer(Reader.GetErrorMessages());
      break;
    default:
      Contract(false);
  }
  ErrorList.push_back({CurrentFileInfo.FileName, CurrentFileInfo.AnswerType, recordCode,
                       Reader.ErrorMessagesToString()});
}

void TBaseAnswerImporter::WriteToLog() {
  WriteLogWith([&] {
    Log->Write(" ");
    Log->TimeStamp(StartTime);
    Log->WriteHeader("ПРОТОКОЛ ПРИЁМА ОТВЕТА ИЗ ППО \"ТЕРРИТОРИЯ\"");
    WriteResultsToLog();
    // Source messages count as well: a run in which the files failed to read has two empty lists,
    // yet must not be logged as having no data.
    if (!SuccessList.empty() || !ErrorList.empty() || !FileSource->Messages().empty())
      WriteFileSourceErrors();
    else
      Log->Write("Нет данных для импорта.");
    Log->Write(
        "Примечание:\r\nВ случае неуспешной загрузки необходимо исправить ошибки, указанные в "
        "протоколе.\r\nЕсли не удаётся исправить ошибки самостоятельно - обратитесь к "
        "разработчику.");
  });
}

namespace {

void RunImportDefault(void*, TComEvent& Event) {
  auto& data = *static_cast<TImportAnswersData*>(Event.Data);
  Contract(data.ImporterClass != nullptr, "Не задан класс импорта ответов");
  RunShowingImportLog(kImportAnswersLogName, [&] {
    // ImporterClass is called as a factory, and the three names are the incoming, saved and error
    // folders, in the order the importer's constructor takes them.
    data.ImporterClass(data.Connection, kImportAnswersLogName, "MAIL", "SAVE", "ERROR")->Execute();
  });
}

}  // namespace

void RunShowingImportLog(const std::string& LogName, const std::function<void()>& Import) {
  const std::string logName = ExchangeRoot() + LogName;
  // The end of the log is noted before the import, so the log opens where this run's entries begin
  // and not at those of earlier runs.
  const int64_t position = CalcEndFile(logName);
  struct ShowLog {
    const std::string& name;
    int64_t position;
    // The destructor opens the log, so it is shown even when Import throws. It refers to logName,
    // which is declared earlier and therefore outlives it.
    ~ShowLog() {
      if (global_OpenImportLogOnPosition != nullptr) global_OpenImportLogOnPosition(name, position);
    }
  } show{logName, position};
  Import();
}

void RunImportAnswers(TObject* Connection, TAnswerImporterClass ImporterClass) {
  // The data lives on this call's stack, so a handler may use the pointer only while the event is
  // being sent.
  TImportAnswersData data{Connection, ImporterClass};
  SendEventEx(GetAppEventList(), kEvImportAnswers, &data, ProcToEventHandler(&RunImportDefault));
}

bool AreOwnerCodesDifferent(const std::string& Code, const std::string& OtherCode) {
  if (Code == OtherCode) return false;
  // A seven-character code also matches a longer one that ends with it: "1234567" and "991234567"
  // are not different. The test works one way only, so with the arguments swapped the same pair is
  // reported as different.
  if (Code.size() == 7 && OtherCode.size() >= 7 &&
      OtherCode.compare(OtherCode.size() - 7, 7, Code) == 0)
    return false;
  return true;
}

std::string Answer_GetRussianName(const std::vector<TAnswerTypeRec>& Table, int32_t LastIndex,
                                  int32_t Id) {
  // An unknown Id gives an empty name, unlike the two searches below, which raise EError when
  // nothing matches.
  for (int32_t i = 0; i <= LastIndex && i < static_cast<int32_t>(Table.size()); ++i)
    if (Table[static_cast<size_t>(i)].Id == Id) return Table[static_cast<size_t>(i)].RussianName;
  return std::string();
}

int32_t Answer_GetId(const std::vector<TAnswerTypeRec>& Table, int32_t LastIndex,
                     const std::string& Name) {
  // SameText ignores letter case, so a name matches however its letters are capitalized.
  return FindAnswerId(Table, LastIndex,
                      [&](const TAnswerTypeRec& r) { return SameText(r.Name, Name); });
}

int32_t Answer_GetIdByXMLPrefix(const std::vector<TAnswerTypeRec>& Table, int32_t LastIndex,
                                const std::string& Prefix) {
  return FindAnswerId(Table, LastIndex,
                      [&](const TAnswerTypeRec& r) { return SameText(r.XMLPrefix, Prefix); });
}
