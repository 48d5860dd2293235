#include "guestdomain/export/lock_utils_common.h"

#include <cerrno>
#include <optional>

#include "core/sys/identity.h"
#include "core/sys/ini_sections.h"
#include "core/sys/paths.h"
#include "core/text/strings.h"
#include "dbui/settings/workstation_info.h"
#include "guestdomain/common/file_utils.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/text_compare.h"

namespace {

constexpr char kSection[] = "general";
constexpr char kLockFileKey[] = "lock_file";
constexpr char kSignModeKey[] = "sign_mode";
constexpr char kLineEnd[] = "\r\n";

// Open-mode words (platform/os/handle.h): read-write, others may only read,
// open or create; read-only, others may read and write, existing only.
constexpr uint32_t kLockMode = 0x2 | 0x20 | 0x300;
constexpr uint32_t kPeekMode = 0x0 | 0x40;

struct SignerSettings {
  std::optional<std::string> iniFile;
  std::optional<std::string> lockFile;
};
SignerSettings& Kept() {
  static SignerSettings kept;
  return kept;
}

std::string ReadIniValue(const std::string& Key) {
  for (const auto& [key, value] : ReadIniSection(SignerIniFileName(), kSection)) {
    if (SameText(key, Key)) return value;
  }
  return std::string();
}

void Check(int error) {
  if (error != 0) RaiseLastOSError(error);
}

}  // namespace

std::string SignerIniFileName() {
  if (!Kept().iniFile) Kept().iniFile = ExchangeRoot() + "signer.ini";
  return *Kept().iniFile;
}

std::string ReadIniExportLockFileName() {
  if (!Kept().lockFile) {
    const std::string name = ReadIniValue(kLockFileKey);
    Kept().lockFile = name.empty() ? kNoLockFile : name;
  }
  return *Kept().lockFile;
}

bool IsExportLockEnabled() { return !SameText(ReadIniExportLockFileName(), kNoLockFile); }

bool ReadIniAutoSignFlag() { return SameText(ReadIniValue(kSignModeKey), "auto"); }

void WriteIniAutoSignFlag(bool Value) {
  TIniPairs pairs = ReadIniSection(SignerIniFileName(), kSection);
  bool found = false;
  for (auto& [key, value] : pairs) {
    if (SameText(key, kSignModeKey)) {
      value = Value ? "auto" : "manual";
      found = true;
    }
  }
  if (!found) pairs.emplace_back(kSignModeKey, Value ? "auto" : "manual");
  Check(WriteIniSection(SignerIniFileName(), kSection, pairs));
}

void ForgetSignerSettings() { Kept() = SignerSettings(); }

bool TryGetFileLockForWrite(const std::string& FileName, os::FileHandle& Handle) {
  Handle = os::kInvalidHandle;
  SCreateDir(ExtractFilePath(FileName));
  return os::OpenWithMode(FileName, kLockMode, &Handle) == 0;
}

void WriteLockFileData(os::FileHandle Handle, const std::string& Text) {
  Check(os::HandleSeek(Handle, 0, SEEK_SET, nullptr));
  size_t done = 0;
  Check(os::HandleWrite(Handle, Text.data(), Text.size(), &done));
  if (done != Text.size()) RaiseLastOSError(EIO);
  Check(os::HandleTruncate(Handle, Text.size()));
  Check(os::HandleSync(Handle));
}

void ClearLockFile(os::FileHandle Handle) {
  Check(os::HandleTruncate(Handle, 0));
  Check(os::HandleSync(Handle));
}

bool TryReadLockFileData(const std::string& FileName, std::string& Text) {
  Text.clear();
  os::FileHandle handle = os::kInvalidHandle;
  if (os::OpenWithMode(FileName, kPeekMode, &handle) != 0) return false;
  uint64_t size = 0;
  bool whole = os::HandleSize(handle, &size) == 0 && size > 0 && size < (1u << 20);
  if (whole) {
    Text.resize(size);
    size_t done = 0;
    whole = os::HandlePRead(handle, 0, Text.data(), Text.size(), &done) == 0 && done == size;
  }
  os::CloseFileHandle(handle);
  if (!whole) Text.clear();
  return whole;
}

void UnLockExport(os::FileHandle Handle, bool Clear) {
  try {
    if (Clear) ClearLockFile(Handle);
  } catch (...) {
    os::CloseFileHandle(Handle);
    throw;
  }
  os::CloseFileHandle(Handle);
}

bool IsLockFileHeld(const std::string& FileName) {
  os::FileStat stat;
  if (os::CurrentFileSystem()->Stat(FileName, &stat) != 0) return false;
  os::FileHandle handle = os::kInvalidHandle;
  if (TryGetFileLockForWrite(FileName, handle)) {
    os::CloseFileHandle(handle);
    return false;
  }
  return true;
}

std::string LockDateTimeText(TDateTime Value) {
  return FormatDateTime("dd/mm/yyyy hh:nn:ss", Value);
}

std::string GetRawLockData(const std::string& Operation) {
  return Operation + kLineEnd + LockDateTimeText(Now()) + kLineEnd + GetWorkStationInfo() +
         kLineEnd + StartDirectory;
}

bool TryParseLockData(const std::string& Text, std::string& Operation, std::string& DateTime,
                      std::string& Station, std::string& StartDir) {
  const std::vector<std::string> lines = Split(Text, kLineEnd, false);
  if (lines.size() != 4) return false;
  Operation = lines[0];
  DateTime = lines[1];
  Station = lines[2];
  StartDir = lines[3];
  return true;
}

std::string ParseLockData(const std::string& Text) {
  std::string operation, dateTime, station, startDir;
  if (!TryParseLockData(Text, operation, dateTime, station, startDir)) {
    return "Дополнительная информация недоступна.";
  }
  return FormatLockData(operation, dateTime, station, startDir);
}

std::string FormatLockData(const std::string& Operation, const std::string& DateTime,
                           const std::string& Station, const std::string& /*StartDir*/) {
  const std::vector<std::string> items = Split(Station, ";", false);
  const std::string computer = items.size() >= 2 ? items[1] : Station;
  return Format("На рабочей станции \"%s\" %s была запущена операция \"%s\".", computer.c_str(),
                DateTime.c_str(), Operation.c_str());
}

void SaveLockErrorLog(const std::string& LockText) {
  LogMessage(Format("\r\n%s: Не удалось получить блокировку по причине\r\n%s",
                    LockDateTimeText(Now()).c_str(), LockText.c_str()));
}
