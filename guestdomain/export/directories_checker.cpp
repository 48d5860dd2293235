#include "guestdomain/export/directories_checker.h"

#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/identity.h"
#include "core/sys/paths.h"
#include "guestdomain/common/file_utils.h"
#include "platform/os/errors.h"
#include "platform/os/file.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/text_compare.h"

TBaseDirectoriesChecker::TBaseDirectoriesChecker(const std::string& LogFileName,
                                                 TDateTime StartTime)
    : rootDir_(ExchangeRoot()),
      errorDir_(rootDir_ + "EXP_ERROR/" + FormatExportDateTimeString(StartTime) + "/"),
      log_(LogFileName.empty() ? nullptr : new TLogWriter(LogFileName)),
      startTime_(StartTime) {}

TBaseDirectoriesChecker::~TBaseDirectoriesChecker() {
  if (PathExists(errorDir_)) RemoveUnusedErrorDirectories();
}

void TBaseDirectoriesChecker::CheckDirectories() {
  filesFound_ = false;
  moveSucceeded_ = true;
  DoCheckDirectories();
  WriteResultToLog();
}

std::string TBaseDirectoriesChecker::PrepareDestFileName(const std::string& FileName) const {
  for (const std::string& root : {rootDir_, AddBackSlash(StartDirectory)}) {
    if (FileName.size() >= root.size() &&
        AnsiSameText(std::string_view(FileName).substr(0, root.size()), root)) {
      return errorDir_ + FileName.substr(root.size());
    }
  }
  return FileName;
}

void TBaseDirectoriesChecker::TryMoveFileToExpError(const std::string& FileName) {
  filesFound_ = true;
  const std::string target = PrepareDestFileName(FileName);
  const std::string folder = ExtractFilePath(target);
  Contract(SCreateDir(folder), "Не удалось создать каталог " + folder);
  try {
    RenameFileE(FileName, target);
    LogMessage(Format("%s: файл \"%s\" перемещён в \"%s\".", ClassName().c_str(), FileName.c_str(),
                      folder.c_str()));
  } catch (const Exception& e) {
    moveSucceeded_ = false;
    LogMessage(Format("%s: не удаётся переместить файл \"%s\" в \"%s\": %s - %s.",
                      ClassName().c_str(), FileName.c_str(), folder.c_str(), e.ClassName().c_str(),
                      e.what()));
  }
}

void TBaseDirectoriesChecker::DoCheckDirectory(const std::string& Folder, const std::string& Mask) {
  std::vector<os::DirEntry> entries;
  if (os::CurrentFileSystem()->ListDir(DeleteBackSlash(Folder), &entries) != 0) return;
  for (const os::DirEntry& entry : entries) {
    const std::string name = AddBackSlash(Folder) + entry.name;
    if (entry.type == os::FileType::kDirectory) {
      // Sub-folders are walked whatever their names: a notification's
      // pieces may sit in a folder of its own.
      DoCheckDirectory(AddBackSlash(name), Mask);
    } else if (entry.type == os::FileType::kFile && MatchesFileMask(entry.name, Mask)) {
      TryMoveFileToExpError(name);
    }
  }
}

bool TBaseDirectoriesChecker::RemoveWhenEmpty(const std::string& Folder) {
  std::vector<os::DirEntry> entries;
  if (os::CurrentFileSystem()->ListDir(DeleteBackSlash(Folder), &entries) != 0) return false;
  bool empty = true;
  for (const os::DirEntry& entry : entries) {
    if (entry.type != os::FileType::kDirectory ||
        !RemoveWhenEmpty(AddBackSlash(AddBackSlash(Folder) + entry.name))) {
      empty = false;
    }
  }
  if (!empty) return false;
  const int error = os::CurrentFileSystem()->RemoveDir(DeleteBackSlash(Folder));
  if (error != 0) {
    LogMessage(Format("%s: не удаётся удалить пустой каталог \"%s\": ошибка %d.",
                      ClassName().c_str(), Folder.c_str(), error));
    return false;
  }
  LogMessage(Format("%s: пустой каталог \"%s\" удалён.", ClassName().c_str(), Folder.c_str()));
  return true;
}

void TBaseDirectoriesChecker::RemoveUnusedErrorDirectories() {
  try {
    RemoveWhenEmpty(errorDir_);
  } catch (const std::exception& e) {
    LogMessage(Format("%s: %s", ClassName().c_str(), e.what()));
  }
}

void TBaseDirectoriesChecker::WriteResultToLog() {
  if (!filesFound_ || !log_) return;
  const std::string result =
      moveSucceeded_
          ? Format("Обнаруженные файлы перемещены в подкаталоги \"%s\".", errorDir_.c_str())
          : Format(
                "Не удаётся переместить обнаруженные файлы в подкаталоги \"%s\". Возможно, "
                "файлы заняты другим приложением.",
                errorDir_.c_str());
  log_->Open();
  try {
    log_->TimeStamp(Now());
    log_->WriteItem("В каталогах экспорта обнаружены временные файлы. " + result + "\r\n");
  } catch (...) {
    log_->Close();
    throw;
  }
  log_->Close();
}

void TTempDirectoriesChecker::DoCheckDirectories() {
  DoCheckDirectory(RootDir() + "EXPORT/", "*.tmp");
  DoCheckDirectory(RootDir() + "EXP_SAVE/", "*.tmp");
  DoCheckDirectory(RootDir() + "EXP_OUT/", "*.tmp");
  // The run folders of this station's exports.
  DoCheckDirectory(AddBackSlash(StartDirectory) + "TEMP/EXP_TEMP/", "*");
}

void TExportDirectoriesChecker::DoCheckDirectories() {
  DoCheckDirectory(RootDir() + "EXPORT/", "*.xml");
}
