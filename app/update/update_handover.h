// The hand-over of updates to the outside programs that install them: the
// update program "update.exe" takes packages, the set-up program "setup.exe"
// a full set-up. The system refreshes the update program from the packages,
// writes the parameter file the outside program reads, starts it and closes
// itself. The program and the update downloader use the same routines.
//
// "update.ini" (in the program folder; CR LF line ends; texts in code page
// 1251 as the outside programs read them):
//   [PARAMETERS]
//   UpdateFilePath=<folder of the packages>
//   SrcDBDir=<database folder, canonical>
//   ClientDir=<client folder: the program's start directory, "" for the downloader>
//   ExeDir=<folder of the program files, canonical>
//   TempDir=<the program's local temporary folder>
//   NetAddr=<the installation's project identifier, decimal>
//   DownloaderDir=<the downloader's folder, "" for the program>
// "setup_params.ini" (next to "setup.exe"), section "PARAMETERS": "db_dir"
// (with a trailing "/"), "tmp_dir", "downloader_dir".
#pragma once

#include <string>
#include <vector>

#include "app/update/update_analysis.h"

class TMeridDB_Connection;

inline constexpr char kUpdateProgram[] = "update.exe";
inline constexpr char kSetupProgram[] = "setup.exe";
inline constexpr char kInstAddLibrary[] = "instadd.dll";
inline constexpr char kUpdateIniFile[] = "update.ini";
inline constexpr char kSetupParamsFile[] = "setup_params.ini";
// Where a package carries the update programs.
inline constexpr char kPackageProgramFolder[] = "db\\exe\\";
inline constexpr char kSetupAutoUpdateSwitch[] = "/AUTOUPDATE";
// The program's support library in its packages and the mask of its packages.
inline constexpr char kProgramSupportLibrary[] = "KaloInstUtils.dll";
inline constexpr char kProgramPackageMask[] = "*kal.upd";

inline constexpr char _SRefreshUpdateProgramsStatus[] = "Проверка обновлений программы установки";
inline constexpr char _SBackupQuestion[] =
    "Если во время установки файлов обновления возникнут проблемы, Вам понадобится резервная "
    "копия БД, для восстановления исходного состояния базы данных. \rВыполнить резервное "
    "копирование?";
inline constexpr char _SUpdateProgramMissing[] =
    "Не найден выполняемый файл программы обновления БД. \r(%s)";
inline constexpr char _SLibraryMissing[] = "Не найден DLL %s.";
inline constexpr char _SStartProgramFailed[] = "Не удалось запустить программу %s: %s";
inline constexpr char _SWriteFileFailed[] = "Не удалось записать файл %s: %s";
inline constexpr char _SChooseUpdateFolder[] = "Выберите каталог с файлами обновлений";
inline constexpr char _SSetupProgramRefused[] =
    "Программа установки %s не запущена: запускается только %s.";
inline constexpr char _SClosingForUpdate[] =
    "Сейчас программа будет закрыта и запущена программа обновления БД.";

// For each of "update.exe", Library and "instadd.dll", the newest package of
// Updates that holds it in "db\exe\" provides it: it is extracted into a
// temporary folder, then copied over the file of that name in ProgramFolder
// (the update program made executable). A file no package holds is left as
// it is. Under a pinned publisher's key every package's signature is checked
// first (update_signature.h). Failures raise (the signature's or the
// archive's error before anything is copied, the copy's EError).
void RefreshUpdatePrograms(const TUpdateFiles& Updates, const std::string& Folder,
                           const std::string& ProgramFolder, const std::string& Library);
// Starts an outside program (update, set-up, uninstaller) from its argument
// vector in the start directory without waiting for it: the caller closes
// right after. A failed start raises EOSError (_SStartProgramFailed).
void StartOutsideProgram(const std::vector<std::string>& Argv);
// Writes "update.ini" into TargetFolder, replacing the old one in one step.
void WriteUpdateIni(TMeridDB_Connection* Connection, const std::string& TargetFolder,
                    const std::string& UpdateFolder, const std::string& ProgramFolder,
                    const std::string& ClientFolder, const std::string& DownloaderFolder);
// Writes "setup_params.ini" next to SetupProgram.
void WriteSetupParams(const std::string& SetupProgram, const std::string& DbDir,
                      const std::string& TempDir, const std::string& DownloaderDir);

// The packages of UpdateFolder go to the update program of ProgramFolder:
// they are analysed (the version test with ProgramFile), the backup question
// is asked, the update programs are extracted into a temporary folder, a
// missing update program or library (in neither the packages nor
// ProgramFolder) raises EError, and only then are the programs copied into
// ProgramFolder, "update.ini" written there, the update program started in
// the start directory and the program closed. Under a pinned publisher's key
// a package whose signature does not verify raises EError naming it before
// anything is extracted from it.
void InstallDownloadedUpdates(TMeridDB_Connection* Connection, const std::string& ProgramFolder,
                              const std::string& UpdateFolder, const std::string& ProgramFile,
                              const std::string& Library, const std::string& Mask,
                              const std::string& ClientFolder, const std::string& DownloaderFolder);
// The folder of the update packages, in canonical form, chosen in the open
// dialog starting at the start directory: the folder of the file the user
// picks (or the folder itself when the dialog answers one); "" for an empty
// answer. A cancel raises EAbort.
std::string ChooseUpdateFolder();
// The administrator's command: the packages of a chosen folder go to the
// update program next to the running program, as InstallDownloadedUpdates
// does (the version test with the running program's version), with the
// question whether to close now before anything is copied; any answer but OK
// ends the command and leaves the program folder as it was.
void RunDatabaseUpdate(TMeridDB_Connection* Connection, const std::string& Library,
                       const std::string& Mask);
// A full set-up: "setup_params.ini", the backup question, the set-up program
// started with "/AUTOUPDATE" in the start directory, the program closes.
// Under a pinned publisher's key a program not named "setup.exe", or whose
// signature does not verify, raises EError first and nothing is written.
void RunSetupUpdate(TMeridDB_Connection* Connection, const std::string& SetupProgram,
                    const std::string& DbDir, const std::string& TempDir,
                    const std::string& DownloaderDir);
