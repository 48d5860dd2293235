#include "guestdomain/common/file_utils.h"

#include <cerrno>

#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/identity.h"
#include "core/sys/paths.h"
#include "platform/os/file.h"
#include "platform/os/folder_sync.h"
#include "platform/os/lock.h"
#include "platform/rtl/exception.h"

namespace {

os::FileSystem& Fs() { return *os::CurrentFileSystem(); }

// Open-mode word (platform/os/handle.h): read-write, exclusive, existing.
constexpr uint32_t kExclusiveMode = 0x2 | 0x10;

bool OnSameFileSystem(const std::string& FileName, const std::string& Folder) {
  os::FileStat file, folder;
  return Fs().Stat(FileName, &file) == 0 && Fs().Stat(Folder, &folder) == 0 &&
         file.device == folder.device;
}

}  // namespace

std::string ExchangeDirectory;

std::string ExchangeRoot() {
  return AddBackSlash(ExchangeDirectory.empty() ? StartDirectory : ExchangeDirectory);
}

namespace {

std::string CreatedFolder(const std::string& Folder) {
  Contract(SCreateDir(Folder), "Не удалось создать каталог " + Folder);
  return Folder;
}

}  // namespace

std::string InitializeExchangeSubDirectory(const std::string& Name) {
  return CreatedFolder(AddBackSlash(ExchangeRoot() + Name));
}

std::string InitializeStartSubDirectory(const std::string& Name) {
  return CreatedFolder(AddBackSlash(AddBackSlash(StartDirectory) + Name));
}

bool IsDirectoryEmpty(const std::string& Folder) {
  std::vector<os::DirEntry> entries;
  return Fs().ListDir(DeleteBackSlash(Folder), &entries) == 0 && entries.empty();
}

std::string MoveTempFileName(const std::string& FileName, const std::string& Folder) {
  std::string name = ExtractFileName(FileName);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return AddBackSlash(Folder) + name + ".tmp";
}

void CheckMoveFileTo(const std::string& FileName, const std::vector<std::string>& Folders,
                     bool DeleteSource) {
  std::vector<std::string> copies;
  try {
    for (const std::string& folder : Folders) {
      const std::string temp = MoveTempFileName(FileName, folder);
      CopyFileE(FileName, temp, false);
      copies.push_back(temp);
    }
    for (size_t i = 0; i < Folders.size(); ++i) {
      const std::string target = AddBackSlash(Folders[i]) + ExtractFileName(FileName);
      ReplaceFileE(copies[i], target);
      copies[i] = target;
    }
    // Each copy is synced; its name is durable only with its folder's sync,
    // which must come before the source goes.
    for (const std::string& copy : copies) os::SyncFolderOfE(copy);
    if (DeleteSource) DeleteFileE(FileName);
  } catch (...) {
    for (const std::string& copy : copies) SDeleteFile(copy);
    throw;
  }
}

void CheckMoveFileTo(const std::string& FileName, const std::string& Folder, bool Move) {
  const std::string target = AddBackSlash(Folder) + ExtractFileName(FileName);
  if (Move && OnSameFileSystem(FileName, Folder)) {
    RenameFileE(FileName, target);
    os::SyncFolderOfE(target);
    return;
  }
  const std::string temp = MoveTempFileName(FileName, Folder);
  try {
    CopyFileE(FileName, temp, false);
    ReplaceFileE(temp, target);
    os::SyncFolderOfE(target);
  } catch (...) {
    SDeleteFile(temp);
    throw;
  }
  if (Move) DeleteFileE(FileName);
}

bool IsFileAccessibleForWrite(const std::string& FileName) {
  os::FileHandle handle = os::kInvalidHandle;
  const int error = os::OpenWithMode(FileName, kExclusiveMode, &handle);
  switch (error) {
    case 0:
      break;
    case EACCES:
    case EPERM:
    case EBUSY:
    case EAGAIN:
    case EIO:
    case ESTALE:
      return false;
    default:
      RaiseLastOSError(error);
  }
  bool othersOpen = false;
  os::TestOtherOpens(os::HandleFd(handle), &othersOpen);
  os::CloseFileHandle(handle);
  return !othersOpen;
}

std::string FormatExportDateTimeString(TDateTime Value) {
  return FormatDateTime("yyyymmddhhnnss", Value);
}

void AppendKeys(std::vector<std::string>& Keys, const std::vector<std::string>& Values) {
  Keys.insert(Keys.end(), Values.begin(), Values.end());
}
