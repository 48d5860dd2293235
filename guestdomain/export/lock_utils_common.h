// The lock files through which the export, the packager and the outside
// signer and web sender keep out of each other's way, and the signer's
// settings file that names the shared export lock.
//
// Holding a lock file open for reading and writing while others may only read
// is the lock (the share mode of platform/os/lock.h, which every program of
// the system and the signer's stand-in honour; it is an open-file lock, so
// closing another descriptor of the file in the same process keeps it). The
// content says who holds, or last held, the lock: four lines joined by CR LF
//
//   <operation>            "Экспорт", "Упаковка посылок" or the signer's "Подписывание"
//   dd/mm/yyyy hh:nn:ss    local time when the lock was taken
//   <station>              GetWorkStationInfo(): "program;computer;address;..."
//   <start directory>      the holder's data root
//
// and an empty file means that the last holder ended normally. A holder that
// fails leaves its record behind for the next taker to report.
//
// "signer.ini" (section "general") lies in the start directory (the data
// root): "lock_file" is the full name of the shared lock file or "no" (also
// when missing) for no lock; "sign_mode" is "auto" or "manual" (default).
#pragma once

#include <string>

#include "platform/os/handle.h"
#include "platform/rtl/date_time.h"

inline constexpr char kExportOperation[] = "Экспорт";
inline constexpr char kPackagerOperation[] = "Упаковка посылок";
inline constexpr char kSignerOperation[] = "Подписывание";
inline constexpr char kNoLockFile[] = "no";

// AddBackSlash(StartDirectory) + "signer.ini", fixed at the first call.
std::string SignerIniFileName();
// "lock_file" of the signer's settings, read at the first call and kept;
// "no" when missing.
std::string ReadIniExportLockFileName();
bool IsExportLockEnabled();
// Whether "sign_mode" is "auto" (any case); the writer stores "auto" or
// "manual" and raises EOSError when the file cannot be written.
bool ReadIniAutoSignFlag();
void WriteIniAutoSignFlag(bool Value);
// Forgets the names and settings kept so far, so that the next call reads
// them again (a test, or a start directory that changed).
void ForgetSignerSettings();

// Creates the file's folder and opens the file (creating it) for reading and
// writing while others may only read. False, with Handle invalid, when that
// fails (another holder, no rights).
bool TryGetFileLockForWrite(const std::string& FileName, os::FileHandle& Handle);
// Replaces the file's content with Text and syncs it; EOSError on failure.
void WriteLockFileData(os::FileHandle Handle, const std::string& Text);
// Empties the file and syncs it; EOSError on failure.
void ClearLockFile(os::FileHandle Handle);
// The whole content of an existing file, opened so that others may read and
// write it; true only when it is not empty and was read completely.
bool TryReadLockFileData(const std::string& FileName, std::string& Text);
// Empties the file when asked, then closes the handle in every case.
void UnLockExport(os::FileHandle Handle, bool Clear);
// The file exists and cannot be taken for writing now.
bool IsLockFileHeld(const std::string& FileName);

// The lock record of Operation for now and this station.
std::string GetRawLockData(const std::string& Operation);
// True only for exactly four CR LF separated lines.
bool TryParseLockData(const std::string& Text, std::string& Operation, std::string& DateTime,
                      std::string& Station, std::string& StartDir);
// The sentence of FormatLockData, or "Дополнительная информация недоступна."
// for a text that is no lock record.
std::string ParseLockData(const std::string& Text);
// "На рабочей станции "<computer>" <date-time> была запущена операция
// "<operation>".", the computer being the second ";" item of Station (or the
// whole of it when it has fewer).
std::string FormatLockData(const std::string& Operation, const std::string& DateTime,
                           const std::string& Station, const std::string& StartDir);
// Writes the refused lock's record to the program log.
void SaveLockErrorLog(const std::string& LockText);

// "dd/mm/yyyy hh:nn:ss" whatever the locale.
std::string LockDateTimeText(TDateTime Value);
