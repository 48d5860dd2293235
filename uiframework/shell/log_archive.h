// Packing the program log, whole or the runs of a period, into a 7z
// archive: the checks of the archive parameters that the dialog applies
// before it closes, and the writing after it. The dialog itself is in the
// forms library (uiframework/forms/shell/log_archive_dialog.h).
#pragma once

#include <string>

#include "core/dates/sdate.h"

inline constexpr char _SBadFileName[] = "Некорректное имя файла.";
inline constexpr char _SBadLogPeriod[] =
    "Дата/время начала периода не может быть больше даты/времени конца периода.";
inline constexpr char _SArchiveExists[] = "Файл \"%s\" уже существует. Переписать?";
inline constexpr char _SNoLogRecordsForPeriod[] =
    "В файле протокола отсутствуют записи за указаный период времени.";
inline constexpr char _SArchiveDone[] = "Архивация успешно завершена.";

struct TLogArchiveParams {
  std::string ArchiveName;
  bool WholeFile = false;
  tSDateTime From;  // time in seconds
  tSDateTime To;
};

// The archive's file: a relative name lies in the program's local folder.
std::string LogArchiveFileName(const std::string& ArchiveName);
// Raises EAbortValidation with _SBadFileName or _SBadLogPeriod (the period
// only when the whole file is not chosen); for an existing archive asks
// _SArchiveExists, and No raises the silent EAbortValidation (no message).
// Yes keeps the file: it is replaced only by a whole new archive.
void ValidateLogArchiveParams(const TLogArchiveParams& Params);
// Copies the log's part (or all of it) into a temporary file of the
// per-user temp folder, packs it under the log's file name into the 7z
// archive and tells the user it is done. The temporary file is removed in
// any case. A period without runs raises EError _SNoLogRecordsForPeriod;
// archive errors raise ESevenZipArchivatorError.
void WriteLogArchive(const TLogArchiveParams& Params);
