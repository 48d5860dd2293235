#include "app/update/update_handover.h"

#include <algorithm>

#include "app/update/global_install_parameters.h"
#include "app/update/inst_seven_zip_utils.h"
#include "app/update/installation_settings.h"
#include "app/update/status_line_guard.h"
#include "app/update/unc_path.h"
#include "app/update/update_signature.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/identity.h"
#include "core/sys/ini_sections.h"
#include "core/sys/message_box.h"
#include "core/sys/paths.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/forms/backup/archive_utils.h"
#include "descriptions/common_db_utils.h"
#include "platform/os/codepage.h"
#include "platform/os/errors.h"
#include "platform/os/file.h"
#include "platform/os/process.h"
#include "platform/os/process_info.h"
#include "platform/rtl/format.h"
#include "uiframework/shell/app_shutdown.h"
#include "uiframework/shell/open_save_dialog.h"

namespace {

void AskForBackup(TMeridDB_Connection* Connection) {
  if (MessageBox(os::AnsiToOem(_SBackupQuestion), kMbKindWarning | kMbYesNo) == kMbResultYes)
    ArchivateDBWithOptsDlg(Connection);
}

// An update program taken out of a package into the temporary folder.
struct TExtractedProgram {
  std::string Name;
  std::string File;
};

// A fresh folder below the program's temporary folder, removed with what it
// holds on every way out: the programs wait there until the user agreed.
class TProgramsTempFolder {
 public:
  TProgramsTempFolder() {
    GetNewFileName(path_, GetLocalDir("TEMP"), "");
    SCreateDirE(path_);
  }
  ~TProgramsTempFolder() {
    RemoveDirTree(path_);
    os::CurrentFileSystem()->RemoveDir(path_);
  }
  TProgramsTempFolder(const TProgramsTempFolder&) = delete;
  TProgramsTempFolder& operator=(const TProgramsTempFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// For each of "update.exe", Library and "instadd.dll", the newest package
// that holds it: extracted into TempFolder. Each package's signature is
// checked before anything is taken out of it.
std::vector<TExtractedProgram> ExtractUpdatePrograms(const TUpdateFiles& Updates,
                                                     const std::string& Folder,
                                                     const std::string& Library,
                                                     const std::string& TempFolder) {
  StatusLineGuard status(_SRefreshUpdateProgramsStatus);
  for (const auto& update : Updates)
    CheckPublisherSignature(AddBackSlash(Folder) + update->FileName);
  std::vector<TExtractedProgram> programs;
  for (const std::string& name :
       {std::string(kUpdateProgram), Library, std::string(kInstAddLibrary)}) {
    const std::string temp = AddBackSlash(TempFolder) + name;
    for (auto update = Updates.rbegin(); update != Updates.rend(); ++update) {
      if (!ExtractFileFrom7z(AddBackSlash(Folder) + (*update)->FileName,
                             kPackageProgramFolder + name, temp))
        continue;
      programs.push_back({name, temp});
      break;
    }
  }
  return programs;
}

void CopyUpdatePrograms(const std::vector<TExtractedProgram>& Programs,
                        const std::string& ProgramFolder) {
  for (const TExtractedProgram& program : Programs) {
    const std::string target = AddBackSlash(ProgramFolder) + program.Name;
    CopyFileE(program.File, target, false);
    // A package carries no file modes: the update program it brings must
    // stay runnable here.
    if (program.Name == kUpdateProgram) os::CurrentFileSystem()->Chmod(target, 0755);
  }
}

}  // namespace

void RefreshUpdatePrograms(const TUpdateFiles& Updates, const std::string& Folder,
                           const std::string& ProgramFolder, const std::string& Library) {
  const TProgramsTempFolder temp;
  CopyUpdatePrograms(ExtractUpdatePrograms(Updates, Folder, Library, temp.path()), ProgramFolder);
}

void WriteUpdateIni(TMeridDB_Connection* Connection, const std::string& TargetFolder,
                    const std::string& UpdateFolder, const std::string& ProgramFolder,
                    const std::string& ClientFolder, const std::string& DownloaderFolder) {
  const std::string text =
      "[PARAMETERS]\r\n"
      "UpdateFilePath=" +
      UpdateFolder + "\r\n" + "SrcDBDir=" + DatabaseFolder(Connection) + "\r\n" +
      "ClientDir=" + ClientFolder + "\r\n" + "ExeDir=" + ExpandUNCFileName(ProgramFolder) + "\r\n" +
      "TempDir=" + GetLocalDir("TEMP") + "\r\n" + "NetAddr=" + std::to_string(GetProjectId()) +
      "\r\n" + "DownloaderDir=" + DownloaderFolder + "\r\n";
  const std::string file = AddBackSlash(TargetFolder) + kUpdateIniFile;
  if (const int err = os::ReplaceFile(*os::CurrentFileSystem(), file, text.data(), text.size());
      err != 0)
    throw EOSError(Format(_SWriteFileFailed, file.c_str(), os::ErrorText(err).c_str()), err);
}

void WriteSetupParams(const std::string& SetupProgram, const std::string& DbDir,
                      const std::string& TempDir, const std::string& DownloaderDir) {
  const std::string file = ExtractFilePath(SetupProgram) + kSetupParamsFile;
  if (const int err = WriteIniSection(file, "PARAMETERS",
                                      {{"db_dir", AddBackSlash(DbDir)},
                                       {"tmp_dir", TempDir},
                                       {"downloader_dir", DownloaderDir}});
      err != 0)
    throw EOSError(Format(_SWriteFileFailed, file.c_str(), os::ErrorText(err).c_str()), err);
}

namespace {

// The common road of the administrator's command and of the check after
// login: everything is checked before "update.ini" is written and the update
// program of ProgramFolder started.
void HandOver(TMeridDB_Connection* Connection, const std::string& ProgramFolder,
              const std::string& UpdateFolder, const std::string& VersionFile,
              const std::string& ExeDir, const std::string& Library, const std::string& Mask,
              const std::string& ClientFolder, const std::string& DownloaderFolder,
              bool AskBeforeClosing) {
  const std::string folder = AddBackSlash(ProgramFolder);
  const std::string updateProgram = folder + kUpdateProgram;
  const TProgramsTempFolder temp;
  std::vector<TExtractedProgram> programs;
  {
    const TUpdateFiles updates = AnalyseUpdates(Connection, UpdateFolder, Mask, true, VersionFile);
    AskForBackup(Connection);
    programs = ExtractUpdatePrograms(updates, UpdateFolder, Library, temp.path());
  }
  // A program is there when a package brings it or the folder has it.
  const auto check = [&](const std::string& Name, const std::string& Message) {
    if (std::none_of(programs.begin(), programs.end(),
                     [&](const TExtractedProgram& p) { return p.Name == Name; }) &&
        !SFileExistsE(folder + Name))
      throw EError(Message);
  };
  check(kUpdateProgram, Format(_SUpdateProgramMissing, updateProgram.c_str()));
  check(Library, Format(_SLibraryMissing, Library.c_str()));
  check(kInstAddLibrary, Format(_SLibraryMissing, kInstAddLibrary));
  if (AskBeforeClosing &&
      MessageBox(os::AnsiToOem(_SClosingForUpdate), kMbKindWarning | kMbOkCancel) != kMbResultOk)
    return;
  CopyUpdatePrograms(programs, folder);
  WriteUpdateIni(Connection, folder, UpdateFolder, ExeDir, ClientFolder, DownloaderFolder);
  StartOutsideProgram({updateProgram});
  ForceAppShutdown(Connection);
}

}  // namespace

void InstallDownloadedUpdates(TMeridDB_Connection* Connection, const std::string& ProgramFolder,
                              const std::string& UpdateFolder, const std::string& ProgramFile,
                              const std::string& Library, const std::string& Mask,
                              const std::string& ClientFolder,
                              const std::string& DownloaderFolder) {
  HandOver(Connection, ProgramFolder, UpdateFolder, ProgramFile, ExtractFilePath(ProgramFile),
           Library, Mask, ClientFolder, DownloaderFolder, false);
}

std::string ChooseUpdateFolder() {
  TOpenSaveDialog dialog;
  dialog.Title = _SChooseUpdateFolder;
  dialog.InitialDir = StartDirectory;
  if (!ExecuteOpenSaveDialog(dialog)) throw EAbort();
  if (dialog.FileName.empty()) return {};
  const bool folder = PathExists(dialog.FileName);
  return ExpandUNCFileName(folder ? dialog.FileName : ExtractFilePath(dialog.FileName));
}

void RunDatabaseUpdate(TMeridDB_Connection* Connection, const std::string& Library,
                       const std::string& Mask) {
  const std::string folder = ChooseUpdateFolder();
  if (folder.empty()) return;
  const std::string programFolder = ExpandUNCFileName(ExtractFilePath(os::ProgramPath()));
  HandOver(Connection, programFolder, folder, "", programFolder, Library, Mask, StartDirectory, "",
           true);
}

void RunSetupUpdate(TMeridDB_Connection* Connection, const std::string& SetupProgram,
                    const std::string& DbDir, const std::string& TempDir,
                    const std::string& DownloaderDir) {
  // Under a pinned key only the publisher's own set-up program starts.
  if (!ReadInstallationSettings().PublicKey.empty() &&
      ExtractFileName(SetupProgram) != kSetupProgram)
    throw EError(Format(_SSetupProgramRefused, SetupProgram.c_str(), kSetupProgram));
  CheckPublisherSignature(SetupProgram);
  WriteSetupParams(SetupProgram, DbDir, TempDir, DownloaderDir);
  AskForBackup(Connection);
  StartOutsideProgram({SetupProgram, kSetupAutoUpdateSwitch});
  ForceAppShutdown(Connection);
}

// The outside program runs on its own from the start directory; this
// program closes right after, so it does not wait for it.
void StartOutsideProgram(const std::vector<std::string>& Argv) {
  os::SpawnOptions options;
  options.workDir = StartDirectory;
  pid_t pid = -1;
  if (const int err = os::SpawnProcess(Argv, options, &pid); err != 0)
    throw EOSError(Format(_SStartProgramFailed, Argv[0].c_str(), os::ErrorText(err).c_str()), err);
}
