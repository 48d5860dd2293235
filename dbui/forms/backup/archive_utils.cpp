#include "dbui/forms/backup/archive_utils.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/exec.h"
#include "core/sys/files.h"
#include "core/sys/identity.h"
#include "core/sys/message_box.h"
#include "core/sys/paths.h"
#include "core/sys/trusted_code.h"
#include "dbui/archive/archive_format.h"
#include "dbui/backup/archive_log.h"
#include "dbui/backup/archive_options.h"
#include "dbui/backup/backup_result.h"
#include "dbui/backup/backup_volumes.h"
#include "dbui/backup/db_archiver.h"
#include "dbui/backup/db_backup_names.h"
#include "dbui/backup/db_extractor.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/forms/backup/archive_dialogs.h"
#include "dbui/forms/form_progress.h"
#include "dbui/progress/console_status.h"
#include "lib/progress/progress.h"
#include "platform/classes/lists.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "platform/widgets/message_dialog.h"
#include "uiframework/forms/shell/frame_dialogs.h"

namespace {

constexpr char kCancelled[] = "Резервное копирование прервано пользователем";
constexpr char kRecentNote[] =
    "Резервное копирование недавно выполнялось\r\nи в данный момент не является "
    "необходимым.\r\n\r\nТем не "
    "менее при нестабильном электропитании и других проблемах,\r\nспособных привести к потере "
    "соединения с "
    "базой данных или\r\nвыключению компьютера, резервное копирование необходимо выполнить.";

// A progress display for the run: the console status or a window.
struct RunProgress {
  Owned<tConsoleStatus> status;
  Owned<tProgress> progress;
  RunProgress(bool Console, const std::string& Caption, bool Compression) {
    if (Console) {
      status = MakeOwned<tConsoleStatus>();
      progress = CreateProgress(status);
    } else {
      TfmProgress* form = Compression ? new TfmCompressionProgress : new TfmProgress;
      progress = CreateProgress(Caption, form);
    }
    progress->Show();
  }
  ~RunProgress() {
    progress.reset();
    status.reset();
  }
};

std::string WithoutExtension(const std::string& FileName) {
  const std::string name = ExtractFileName(FileName);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? FileName : ExtractFilePath(FileName) + name.substr(0, dot);
}

// The backup itself, from the progress to the result file.
std::string RunBackup(TMeridDB_Connection* Connection, const std::string& Base, int64_t VolumeSize,
                      uint8_t Method, const std::string& Password, const std::string& FileListName,
                      const std::vector<std::string>& FileMasks, bool Console,
                      TArchiveErrorList& Errors) {
  RunProgress run(Console, "Создание резервной копии БД", true);
  DeleteVolumeFiles(Base, kArchiveExtension);
  DeleteVolumeFiles(Base, ".tmp");
  tDBArchiver archiver(Base, VolumeSize, Password, !Password.empty(), Method);
  archiver.SetErrorList(&Errors);
  archiver.Archivate(Connection->DBMS(), Method, run.progress.get());
  if (!FileListName.empty()) archiver.ArchivateFileList(FileListName, Method, run.progress.get());
  if (!FileMasks.empty()) archiver.ArchivateFiles(FileMasks, Method, run.progress.get());
  archiver.SetAfterFinishProc(&RememberBackupTotals);
  archiver.Finish();
  return archiver.GetResultFileName();
}

void StartOutsideArchiver(TMeridDB_Connection* Connection, const std::string& Argument) {
  CheckTrustedCodeFile(OutsideArchiverFileName());
  NotifyArchivationStarted(Connection, true);
  StartProgram({OutsideArchiverFileName(), Argument}, StartDirectory);
}

// The default of kEvArchivationEditDefaults: the dialog, then the values stored.
void EditDefaultsDefault(void*, TComEvent& event) {
  auto* rec = static_cast<TEvent_Archivation_EditDefaults*>(event.Data);
  TDefaultOptionsForm form;
  form.SetPath(rec->DefaultPath);
  form.SetCompressionMethod(rec->Method);
  form.SetVolumeSizeText(rec->VolumeSize);
  rec->Accepted = form.ShowModal() == mrOk;
  if (!rec->Accepted) return;
  rec->DefaultPath = form.GetPath();
  rec->Method = form.GetCompressionMethod();
  rec->VolumeSize = form.GetVolumeSizeText();
  SetDefaultArchivePath(rec->Connection, rec->DefaultPath);
  SetDefaultCompressionMethod(rec->Connection, uint8_t(rec->Method));
  SetDefaultVolumeSize(rec->Connection, rec->VolumeSize);
}

}  // namespace

std::string OutsideArchiverFileName() {
  const std::string name = AddBackSlash(StartDirectory) + kOutsideArchiverName;
  return SFileExistsE(name) ? name : std::string();
}

void NotifyArchivationStarted(TMeridDB_Connection* Connection, bool Background) {
  TEvent_ArchivationStarted rec{Connection, Background};
  SendEvent(AppEventList(), kEvArchivationStarted, &rec);
}

std::string ArchivateDB(TMeridDB_Connection* Connection, const std::string& FileName,
                        int64_t VolumeSize, uint8_t Method, const std::string& Password,
                        const std::string& FileListName, const std::vector<std::string>& FileMasks,
                        std::string& Errors, bool Console) {
  std::string result;
  Errors.clear();
  const std::string name = PathWithDrive(FileName);
  const TDateTime started = Now();
  try {
    CheckTargetDirectoryAccess(ExtractFilePath(name));
    OpenArchiveLog(Connection);
  } catch (Exception& e) {
    LogException(e);
    WriteCannotStartArchivation(Connection, started,
                                Format("%s - %s", e.ClassName().c_str(), e.Message().c_str()));
    throw;
  }
  struct LogScope {
    TMeridDB_Connection* connection;
    ~LogScope() {
      LogFailureOf("Закрытие протокола резервного копирования",
                   [&] { CloseArchiveLog(connection); });
    }
  } log{Connection};
  NotifyArchivationStarted(Connection, false);
  WriteStartArchivation(name, started, VolumeSize, Method);
  SaveSettingsBeforeStart(Connection, started);

  const std::string base = WithoutExtension(name);
  TArchiveErrorList errors;
  std::string resultFile;
  bool success = false;
  try {
    resultFile = RunBackup(Connection, base, VolumeSize, Method, Password, FileListName, FileMasks,
                           Console, errors);
    Errors = errors.AsText();
    result = BackupResultMessage(errors.HasErrors(), LastBackupCompressedBytes(),
                                 LastBackupProcessedBytes());
    success = true;
  } catch (EAbort&) {
    result = kCancelled;
    LogMessage(kCancelled);
    DeleteVolumeFiles(base, kArchiveExtension);
    DeleteVolumeFiles(base, ".tmp");
  } catch (Exception& e) {
    LogException(e);
    DeleteVolumeFiles(base, ".tmp");
  }
  const TDateTime finished = Now();
  SaveSettingsAfterFinish(Connection, finished, success, success ? resultFile : std::string());
  WriteFinishArchivation(finished, Errors, result, success ? resultFile : std::string());
  return result;
}

void ExtractDB(const std::string& FileName, const std::string& TargetFolder,
               const std::string& Password, const std::string& ItemListFileName,
               const std::vector<std::string>& Items, bool Console) {
  if (!SFileExistsE(FileName))
    throw EError(Format("Не найден файл резервной копии \"%s\".", FileName.c_str()));
  if (!PathExists(TargetFolder))
    throw EError(Format("Каталог \"%s\" не существует.", TargetFolder.c_str()));
  CheckTargetDirectoryAccess(TargetFolder);
  RunProgress run(Console,
                  Format("Восстановление резервной копии БД \"%s\" в \"%s\"", FileName.c_str(),
                         TargetFolder.c_str()),
                  false);
  const TArchiveFileKind kind = DetectArchiveFile(FileName);
  tDBExtractor extractor(kind.BaseName, Password);
  extractor.SetMultiVolumed(kind.MultiVolumed);
  if (!ItemListFileName.empty()) {
    extractor.ExtractItems(TargetFolder, ItemListFileName, run.progress.get());
  } else if (Items.empty()) {
    extractor.Extract(TargetFolder, run.progress.get());
  } else {
    extractor.ExtractItems(TargetFolder, Items, run.progress.get());
  }
}

Owned<TStringList> ListArchive(const std::string& FileName, const std::string& Password,
                               bool Verbose) {
  if (!SFileExistsE(FileName))
    throw EError(Format("Не найден файл резервной копии \"%s\".", FileName.c_str()));
  const TArchiveFileKind kind = DetectArchiveFile(FileName);
  tExtractor extractor(kind.BaseName, Password);
  extractor.SetMultiVolumed(kind.MultiVolumed);
  tBackupVolumeFiles files(&extractor, false);
  auto list = MakeOwned<TStringList>();
  extractor.ListContent(Verbose, list.get());
  return list;
}

void ArchivateDBWithOptsDlg(TMeridDB_Connection* Connection) {
  tCompressionOptionsForm form;
  form.SetArchiveName(GetDefaultArchiveName(Connection, Now()));
  form.SetCompressionMethod(GetDefaultCompressionMethod(Connection));
  form.SetVolumeSizeText(GetDefaultVolumeSize(Connection));
  if (form.ShowModal() != mrOk) return;
  LogMessage(Format("Запущено резервное копирование в %s.", form.GetArchiveName().c_str()));
  std::string errors;
  std::string result =
      ArchivateDB(Connection, form.GetArchiveName(), form.VolumeSize(),
                  uint8_t(form.GetCompressionMethod()), form.Password(), "", {}, errors, false);
  if (result.empty()) {
    result = Format(
        "Резервное копирование завершилось с ошибкой.\r\nПодробности записаны в протокол программы "
        "и в %s.",
        ArchiveLogFileName(Connection).c_str());
  }
  MessageBox(os::AnsiToOem(result), kMbKindInformation | kMbOk);
  if (!errors.empty()) ShowMemoForm("Ошибки резервного копирования", errors, false);
}

void ExtractDBWithOptsDlg(TMeridDB_Connection* Connection) {
  tDecompressionOptionsForm form;
  // A restore may start with nobody logged in: no connection then.
  if (Connection != nullptr && Connection->Connected())
    form.SetDefaultFileName(GetPreviousArchiveName(Connection));
  if (form.ShowModal() != mrOk) return;
  ExtractDB(form.GetArchiveFileName(), form.GetExtractDir(), form.GetPassword(), "", {}, false);
  MessageBox(os::AnsiToOem("БД успешно восстановлена из резервной копии."),
             kMbKindInformation | kMbOk);
}

bool EditDefaultArchivationOptions(TMeridDB_Connection* Connection) {
  TEvent_Archivation_EditDefaults rec;
  rec.Connection = Connection;
  rec.DefaultPath = GetDefaultArchivePath(Connection);
  rec.Method = GetDefaultCompressionMethod(Connection);
  rec.VolumeSize = GetDefaultVolumeSize(Connection);
  SendEventEx(AppEventList(), kEvArchivationEditDefaults, &rec,
              ProcToEventHandler(&EditDefaultsDefault));
  return rec.Accepted;
}

bool ArchivateIfNeededAndContinue(TMeridDB_Connection* Connection, const std::string& Question) {
  const bool recent = WasArchiveRecentlyCreated(Connection);
  const std::string text =
      recent ? Format("%s\r\n\r\n%s", Question.c_str(), kRecentNote) : Question;
  Owned<TForm> box(CreateMessageDialog(text, mtConfirmation, MsgDlgButtons({mbYes, mbNo, mbCancel}),
                                       recent ? mbNo : mbYes));
  const TModalResult answer = box->ShowModal();
  box.reset();
  if (answer == mrYes) {
    ArchivateDBWithOptsDlg(Connection);
    return true;
  }
  return answer == mrNo;
}

void StartBackGroundArchivation(TMeridDB_Connection* Connection) {
  if (OutsideArchiverFileName().empty()) return ArchivateDBWithOptsDlg(Connection);
  StartOutsideArchiver(Connection, Connection->DBDName());
}

void StartBackgroundExtraction(TMeridDB_Connection* Connection) {
  if (OutsideArchiverFileName().empty()) return ExtractDBWithOptsDlg(Connection);
  StartOutsideArchiver(Connection, Connection != nullptr && Connection->Connected()
                                       ? GetPreviousArchiveName(Connection)
                                       : kArchiveExtension);
}
