// The options of database backups, kept in the database's SETTINGS under
// keys beginning with "archiver.": the defaults of a new backup (folder,
// name template, method, volume size), the record of the last backup's
// start and end and of a failed start, whether a backup is due or was made
// recently, and the checks of a target folder and of a new file name.
#pragma once

#include <cstdint>
#include <string>

#include "core/exceptions/exceptions.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/exception.h"

class TMeridDB_Connection;

inline constexpr char kArchiveExtension[] = ".mdba";

enum TArchivationSettingsCheckStatus : uint8_t {
  ascNormal,
  ascNoDefaultDir,
  ascInvalidDefaultDir,
  ascNoFreeSpace
};
enum TNewArchiveFileNameCheckStatus : uint8_t {
  afncNormal,
  afncEmpty,
  afncAlreadyExists,
  afncIsDirectory
};

class EWrongVolumeSize : public EError {
  KALO_EXCEPTION(EWrongVolumeSize, EError)
 public:
  using EError::EError;
};
class EArchiverTargetInaccessible : public Exception {
  KALO_EXCEPTION(EArchiverTargetInaccessible, Exception)
 public:
  using Exception::Exception;
};

// "archiver.file_name_template", or "[schema]_[datetime]" when empty.
std::string GetDefaultArchiveFileNameTemplate(TMeridDB_Connection* Connection);
// The template with "[schema]" (the database name), "[date]" (yyyymmdd) and
// "[datetime]" (yyyymmddhhnnss) put in (any case), ".mdba" after it, and the
// default folder in front, the start directory when none is set.
std::string GetDefaultArchiveName(TMeridDB_Connection* Connection, TDateTime Time);
std::string GetDefaultArchivePath(TMeridDB_Connection* Connection);
void SetDefaultArchivePath(TMeridDB_Connection* Connection, const std::string& Path);
// "archiver.success.file_name" when that file exists, else the default folder.
std::string GetPreviousArchiveName(TMeridDB_Connection* Connection);
// 0 to 3; any other or no value gives 2.
uint8_t GetDefaultCompressionMethod(TMeridDB_Connection* Connection);
void SetDefaultCompressionMethod(TMeridDB_Connection* Connection, uint8_t Method);
std::string GetDefaultVolumeSize(TMeridDB_Connection* Connection);
void SetDefaultVolumeSize(TMeridDB_Connection* Connection, const std::string& Text);

// Each in one transaction over SETTINGS; a failure rolls it back and passes on.
void SaveSettingsBeforeStart(TMeridDB_Connection* Connection, TDateTime Time);
void SaveSettingsAfterFinish(TMeridDB_Connection* Connection, TDateTime Time, bool Success,
                             const std::string& FileName);
void WriteCannotStartArchivation(TMeridDB_Connection* Connection, TDateTime Time,
                                 const std::string& Error);

// The last backup succeeded and started at most "archiver.period.
// minimum_recommended" (8) whole hours before Now.
bool WasArchiveRecentlyCreated(TMeridDB_Connection* Connection, TDateTime Now = ::Now());
// No successful last backup, or more than "archiver.period.
// maximum_recommended" (24) whole hours since its start.
bool IsArchivationNeededNow(TMeridDB_Connection* Connection, TDateTime Now = ::Now());
// The default folder: set, existing and writable, with more free space than
// "archiver.free_space.minimum_recommended" (10) gigabytes.
TArchivationSettingsCheckStatus GetArchivationSettingsCheckStatus(TMeridDB_Connection* Connection);

// Bytes of a volume size typed as a number and "KB", "MB" or "GB" (any
// case; "." or "," as the decimal separator whatever the locale, blanks
// around ignored); 0 for an empty text. A bad number raises EConvertError,
// another unit "Неправильно задан размер тома" and a size from 1 to 65535
// bytes "Размер тома должен быть больше 64Kb" (both EWrongVolumeSize).
int64_t ParseVolumeSize(const std::string& Text);

// Whether a new file can be created in Folder: one named by a new GUID is
// created exclusively and removed at once.
bool IsDirectoryAccessibleForWrite(const std::string& Folder);
// EArchiverTargetInaccessible "Каталог \"%s\" не существует или недоступен
// для записи." when Folder is not writable.
void CheckTargetDirectoryAccess(const std::string& Folder);
TNewArchiveFileNameCheckStatus GetNewArchiveFileNameCheckStatus(const std::string& Name);
