#include "dbui/backup/archive_options.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <memory>

#include "core/sys/files.h"
#include "core/sys/guid_string.h"
#include "core/sys/identity.h"
#include "core/sys/paths.h"
#include "core/text/strings.h"
#include "dblayer/startup/subd.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/settings/ks_settings.h"
#include "dbui/settings/workstation_info.h"
#include "descriptions/schema/schema_def.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "platform/os/volume.h"
#include "platform/rtl/format.h"
#include "platform/rtl/number_text.h"
#include "uiframework/datasets/db_transactions.h"

namespace {

constexpr char kDefaultPath[] = "archiver.default_path";
constexpr char kFileNameTemplate[] = "archiver.file_name_template";
constexpr char kMethod[] = "archiver.method";
constexpr char kVolumeSize[] = "archiver.volume_size";
constexpr char kPreviousStarted[] = "archiver.previous.started";
constexpr char kPreviousStation[] = "archiver.previous.station_info";
constexpr char kPreviousSuccess[] = "archiver.previous.is_success";
constexpr char kPreviousFinished[] = "archiver.previous.finished";
constexpr char kSuccessFileName[] = "archiver.success.file_name";
constexpr char kSuccessStation[] = "archiver.success.station_info";
constexpr char kCannotStartTime[] = "archiver.cannot_start.date_time";
constexpr char kCannotStartError[] = "archiver.cannot_start.error";
constexpr char kCannotStartStation[] = "archiver.cannot_start.station_info";
constexpr char kMinimumPeriod[] = "archiver.period.minimum_recommended";
constexpr char kMaximumPeriod[] = "archiver.period.maximum_recommended";
constexpr char kMinimumFreeSpace[] = "archiver.free_space.minimum_recommended";

constexpr char kDefaultTemplate[] = "[schema]_[datetime]";
constexpr uint8_t kDefaultMethod = 2;

int32_t IntegerSetting(TMeridDB_Connection* Connection, const char* Key, int32_t Default) {
  int32_t value = Default;
  return TryReadIntegerSettingFromDB(Connection, Key, value) ? value : Default;
}

// Replaces every `Placeholder` (any case) in `Text`.
std::string ReplaceText(const std::string& Text, const std::string& Placeholder,
                        const std::string& Value) {
  const std::string upper = os::UpperCase1251(Text), key = os::UpperCase1251(Placeholder);
  std::string out;
  size_t from = 0;
  for (size_t at; (at = upper.find(key, from)) != std::string::npos; from = at + key.size())
    out += Text.substr(from, at - from) + Value;
  return out + Text.substr(from);
}

std::string DatabaseName(TMeridDB_Connection* Connection) {
  if (Connection->DBMS() != nullptr) return Connection->DBMS()->Schema()->GetDataBaseName();
  std::string name = ExtractFileName(Connection->DBDName());
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// Whole hours from Start to Now, rounded down.
int64_t HoursBetween(TDateTime Start, TDateTime Now) {
  return int64_t(std::floor((Now - Start) * 24 + 1e-9));
}

bool LastSuccessfulStart(TMeridDB_Connection* Connection, TDateTime& Started) {
  return IsBooleanSettingTrue(Connection, kPreviousSuccess) &&
         TryReadDateTimeSettingFromDB(Connection, kPreviousStarted, Started);
}

void InSettingsTransaction(TMeridDB_Connection* Connection, const std::function<void()>& Work) {
  InTransaction(Connection, {kSettingsTable}, Work);
}

}  // namespace

std::string GetDefaultArchiveFileNameTemplate(TMeridDB_Connection* Connection) {
  const std::string text = ReadStringSettingFromDB(Connection, kFileNameTemplate);
  return text.empty() ? kDefaultTemplate : text;
}

std::string GetDefaultArchiveName(TMeridDB_Connection* Connection, TDateTime Time) {
  std::string name = GetDefaultArchiveFileNameTemplate(Connection);
  name = ReplaceText(name, "[schema]", DatabaseName(Connection));
  name = ReplaceText(name, "[datetime]", FormatDateTime("yyyymmddhhnnss", Time));
  name = ReplaceText(name, "[date]", FormatDateTime("yyyymmdd", Time));
  name += kArchiveExtension;
  // Without a default folder the copy goes to the start directory (the
  // user's data root), never to wherever the program was started from.
  const std::string folder = GetDefaultArchivePath(Connection);
  return AddBackSlash(folder.empty() ? StartDirectory : folder) + name;
}

std::string GetDefaultArchivePath(TMeridDB_Connection* Connection) {
  return ReadStringSettingFromDB(Connection, kDefaultPath);
}

void SetDefaultArchivePath(TMeridDB_Connection* Connection, const std::string& Path) {
  WriteStringSettingToDB(Connection, kDefaultPath, Path);
}

std::string GetPreviousArchiveName(TMeridDB_Connection* Connection) {
  const std::string name = ReadStringSettingFromDB(Connection, kSuccessFileName);
  return !name.empty() && SFileExistsE(name) ? name : GetDefaultArchivePath(Connection);
}

uint8_t GetDefaultCompressionMethod(TMeridDB_Connection* Connection) {
  const int32_t method = IntegerSetting(Connection, kMethod, kDefaultMethod);
  return method >= 0 && method <= 3 ? uint8_t(method) : kDefaultMethod;
}

void SetDefaultCompressionMethod(TMeridDB_Connection* Connection, uint8_t Method) {
  WriteIntegerSettingToDB(Connection, kMethod, Method);
}

std::string GetDefaultVolumeSize(TMeridDB_Connection* Connection) {
  return ReadStringSettingFromDB(Connection, kVolumeSize);
}

void SetDefaultVolumeSize(TMeridDB_Connection* Connection, const std::string& Text) {
  WriteStringSettingToDB(Connection, kVolumeSize, Text);
}

void SaveSettingsBeforeStart(TMeridDB_Connection* Connection, TDateTime Time) {
  InSettingsTransaction(Connection, [&] {
    WriteDateTimeSettingToDB(Connection, kPreviousStarted, Time);
    WriteStringSettingToDB(Connection, kPreviousStation, GetWorkStationInfo());
    DeleteSettingFromDB(Connection, kPreviousSuccess);
    DeleteSettingFromDB(Connection, kPreviousFinished);
  });
}

void SaveSettingsAfterFinish(TMeridDB_Connection* Connection, TDateTime Time, bool Success,
                             const std::string& FileName) {
  InSettingsTransaction(Connection, [&] {
    WriteBooleanSettingToDB(Connection, kPreviousSuccess, Success);
    WriteDateTimeSettingToDB(Connection, kPreviousFinished, Time);
    if (!Success) return;
    WriteStringSettingToDB(Connection, kSuccessFileName, FileName);
    WriteStringSettingToDB(Connection, kSuccessStation, GetWorkStationInfo());
  });
}

void WriteCannotStartArchivation(TMeridDB_Connection* Connection, TDateTime Time,
                                 const std::string& Error) {
  InSettingsTransaction(Connection, [&] {
    WriteDateTimeSettingToDB(Connection, kCannotStartTime, Time);
    WriteStringSettingToDB(Connection, kCannotStartError, Error);
    WriteStringSettingToDB(Connection, kCannotStartStation, GetWorkStationInfo());
  });
}

bool WasArchiveRecentlyCreated(TMeridDB_Connection* Connection, TDateTime Now) {
  TDateTime started = 0;
  return LastSuccessfulStart(Connection, started) &&
         HoursBetween(started, Now) <= IntegerSetting(Connection, kMinimumPeriod, 8);
}

bool IsArchivationNeededNow(TMeridDB_Connection* Connection, TDateTime Now) {
  TDateTime started = 0;
  return !LastSuccessfulStart(Connection, started) ||
         HoursBetween(started, Now) > IntegerSetting(Connection, kMaximumPeriod, 24);
}

TArchivationSettingsCheckStatus GetArchivationSettingsCheckStatus(TMeridDB_Connection* Connection) {
  const std::string folder = GetDefaultArchivePath(Connection);
  if (folder.empty()) return ascNoDefaultDir;
  if (!PathExists(folder) || !IsDirectoryAccessibleForWrite(folder)) return ascInvalidDefaultDir;
  os::VolumeInfo volume;
  const uint64_t minimum = uint64_t(std::max(IntegerSetting(Connection, kMinimumFreeSpace, 10), 0))
                           << 30;
  // A failed query counts as no free space.
  if (os::QueryVolume(folder, &volume) != 0 || volume.freeBytes <= minimum) return ascNoFreeSpace;
  return ascNormal;
}

int64_t ParseVolumeSize(const std::string& Text) {
  const std::string text = TrimmedText(Text);
  if (text.empty()) return 0;
  const bool unit =
      text.size() >= 2 && (!std::isdigit(static_cast<unsigned char>(text[text.size() - 1])) ||
                           !std::isdigit(static_cast<unsigned char>(text[text.size() - 2])));
  const double number = StrToFloat(unit ? text.substr(0, text.size() - 2) : text);
  const std::string suffix =
      os::UpperCase1251(text.size() >= 2 ? text.substr(text.size() - 2) : text);
  double factor = 0;
  if (suffix == "KB")
    factor = 1024.0;
  else if (suffix == "MB")
    factor = 1024.0 * 1024;
  else if (suffix == "GB")
    factor = 1024.0 * 1024 * 1024;
  else
    throw EWrongVolumeSize("Неправильно задан размер тома");
  const double bytes = std::round(number * factor);
  if (!(bytes >= 0) || bytes > 9.0e18) throw EWrongVolumeSize("Неправильно задан размер тома");
  const int64_t size = int64_t(bytes);
  if (size != 0 && size < 65536) throw EWrongVolumeSize("Размер тома должен быть больше 64Kb");
  return size;
}

bool IsDirectoryAccessibleForWrite(const std::string& Folder) {
  const std::string name = AddBackSlash(Folder) + CreateGUIDString();
  std::unique_ptr<os::File> file;
  if (os::CurrentFileSystem()->Open(name, os::kOpenReadWrite | os::kOpenCreate | os::kOpenExclusive,
                                    0600, &file) != 0)
    return false;
  file->Close();
  os::CurrentFileSystem()->Unlink(name);
  return true;
}

void CheckTargetDirectoryAccess(const std::string& Folder) {
  if (!IsDirectoryAccessibleForWrite(Folder))
    throw EArchiverTargetInaccessible(
        Format("Каталог \"%s\" не существует или недоступен для записи.", Folder.c_str()));
}

TNewArchiveFileNameCheckStatus GetNewArchiveFileNameCheckStatus(const std::string& Name) {
  if (TrimSp(Name).empty()) return afncEmpty;
  const std::string path = ExtractFilePath(Name), file = ExtractFileName(Name);
  const size_t dot = file.rfind('.');
  const std::string withExtension =
      path + (dot == std::string::npos ? file : file.substr(0, dot)) + kArchiveExtension;
  if (SFileExistsE(Name) || SFileExistsE(withExtension)) return afncAlreadyExists;
  return PathExists(Name) ? afncIsDirectory : afncNormal;
}
