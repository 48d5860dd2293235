// Layout of the program log file, shared by the code that writes it and the
// code that searches and trims it.
//
// The file is UTF-8 text with CR LF line ends, appended to by every run of
// the program. Each run that writes at least one line leaves:
//
//   start header   the start marker line, an empty line, then
//                  "Протокол выполнения <program path>"
//                  [version line "Версия программы: a.b.c.d<suffix> от <build date>"]
//                  "Командная строка: <command line, secret values masked>"
//                  "Запуск произведен <date dd/mm/yyyy> в <time hh:mm:ss>"
//                  "Служебная информация: процесс $<pid %8.8X> нить $<tid %8.8X>"
//                  and an empty line
//   its lines      as written
//   finish footer  an empty line, "Финиш <date> в <time>", the service line,
//                  an empty line and the finish marker line
//
// The markers are nineteen "--" groups separated by blanks, a blank, the
// words and " -- --" (80 characters with CR LF; more bytes in UTF-8). When
// the log is trimmed while the current run's header would be cut away, the
// file starts with that header again followed by the ellipsis line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/lock.h"

// Lock bytes of the log file, below the share-mode area and far beyond any
// text (platform/os/lock.h). Every process that writes the log holds the
// trim byte shared around each append (and around reading a part of the
// log); a trim holds it exclusively while it rewrites the file. Every
// process that has the log open holds the use byte shared; a process that
// gets it exclusively is the log's last user and may delete an empty log.
// An append also holds the append byte exclusively (inside the trim byte)
// from the look at the file's last byte to the end of its write, so that it
// can close a line that a killed writer left torn before it writes its own.
inline constexpr uint64_t kLogTrimLock = os::kShareLockBase - 0x200;
inline constexpr uint64_t kLogUseLock = os::kShareLockBase - 0x1FF;
inline constexpr uint64_t kLogAppendLock = os::kShareLockBase - 0x1FE;
// A trim writes the shortened log to the log's name + this suffix and
// renames it over the log (lib/log/log_print.h).
inline constexpr char kLogTrimCopySuffix[] = ".trim";

// Date and time formats of the header (core/dates letter formats): 10 and 8
// characters, which the search for runs reads back by position.
inline constexpr char kLogDateFormat[] = "dd/mm/yyyy";
inline constexpr char kLogTimeFormat[] = "hh:nn:ss";

// The marker lines and texts in the file's encoding (UTF-8).
const std::string& LogStartMarker();
const std::string& LogFinishMarker();
const std::string& LogEllipsisLine();
// "Запуск произведен" in UTF-8: the date follows after one blank.
const std::string& LogStartedText();
// " в " in UTF-8: between the date and the time.
const std::string& LogDateTimeGlue();

// What the start header records. Texts are UTF-8.
struct LogRunInfo {
  std::string programPath;
  std::string versionLine;  // from FormatLogVersionLine, may be empty
  std::string commandLine;  // from MaskCommandLine
  std::string date;         // kLogDateFormat
  std::string time;         // kLogTimeFormat
  uint32_t processId = 0;
  uint32_t threadId = 0;
};

// "Версия программы: %d.%d.%d.%d%s от %s\r\n" in UTF-8 (suffix and date in
// code page 1251), or "" when the numbers are all 0 and the date is empty.
std::string FormatLogVersionLine(int major, int minor, int release, int build,
                                 const std::string& suffix, const std::string& buildDate);
std::string FormatLogStartHeader(const LogRunInfo& info);
// The footer with the finish date and time and the ids of the finishing
// thread.
std::string FormatLogFinishFooter(const std::string& date, const std::string& time,
                                  uint32_t processId, uint32_t threadId);

// The arguments joined by blanks (an argument with a blank or a quote is put
// in double quotes), with the value of every option whose name contains
// "pass", "pwd", "psw", "key" or "secret" (any case) replaced by "***": the
// part after "=" or ":" in "-name=value", "--name:value", "/name=value" and
// "name=value", or the next argument after a bare "-name".
std::string MaskCommandLine(const std::vector<std::string>& args);
