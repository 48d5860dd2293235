// The backup log "LOGS/archiver.log" beside the database's description,
// shared by every station: held open for the length of a backup with write
// access denied to others, so that it also keeps two stations from backing
// up one database at once. While open it mirrors every line of the program
// log. It is rotated by age into "archiver_yyyymmdd.log" beside it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/rtl/date_time.h"
#include "platform/rtl/exception.h"

class TMeridDB_Connection;

class EArchiveLog : public Exception {
  KALO_EXCEPTION(EArchiveLog, Exception)
 public:
  using Exception::Exception;
};
class EArchiveLogCannotOpen : public EArchiveLog {
  KALO_EXCEPTION(EArchiveLogCannotOpen, EArchiveLog)
 public:
  using EArchiveLog::EArchiveLog;
};
class EArchiveLogCannotWrite : public EArchiveLog {
  KALO_EXCEPTION(EArchiveLogCannotWrite, EArchiveLog)
 public:
  using EArchiveLog::EArchiveLog;
};

// The folder of the connection's description + "LOGS/archiver.log".
std::string ArchiveLogFileName(TMeridDB_Connection* Connection);
// Opens the log (folder made, file created when missing), writes the opening
// lines, rotates when due and starts mirroring the program log. Must not be
// open. EArchiveLogCannotOpen when the file is held by another station.
void OpenArchiveLog(TMeridDB_Connection* Connection);
// Stops the mirror, writes the closing line and closes. Must be open.
void CloseArchiveLog(TMeridDB_Connection* Connection);
bool IsArchiveLogOpen();
// The start and end entries, written to the program log line by line (and
// so into the open backup log).
void WriteStartArchivation(const std::string& ArchiveFileName, TDateTime Time, int64_t VolumeSize,
                           uint8_t Method);
void WriteFinishArchivation(TDateTime Time, const std::string& Errors, const std::string& Result,
                            const std::string& ResultFileName);
