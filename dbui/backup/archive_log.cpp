#include "dbui/backup/archive_log.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/settings/ks_settings.h"
#include "dbui/settings/workstation_info.h"
#include "lib/log/log_print.h"
#include "platform/classes/handle_stream.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"

namespace {

constexpr char kRotatePrevious[] = "archiver.log_rotate.previous";
constexpr char kRotatePeriod[] = "archiver.log_rotate.period";
constexpr char kRotateOldCount[] = "archiver.log_rotate.old_count";
constexpr char kLongDate[] = "dd.mm.yyyy";
constexpr char kLongTime[] = "hh:nn:ss";
constexpr char kEntryTime[] = "dd/mm/yyyy hh:nn:ss";

// One backup log per process.
struct LogState {
  std::unique_ptr<TFileStream> file;
  TLoggingProc previous = nullptr;
  bool mirroring = false;
};
LogState& State() {
  static LogState state;
  return state;
}

void WriteUtf8(const std::string& Bytes) {
  TFileStream* file = State().file.get();
  file->Seek(0, soEnd);
  file->WriteBuffer(Bytes.data(), int32_t(Bytes.size()));
  if (FileFlush(file->Handle()) != 0) throw EArchiveLogCannotWrite("");
}

// The log is UTF-8 throughout, as its header and the program log are; Text
// is the program's own (code page 1251).
void WriteText(const std::string& Text) { WriteUtf8(os::Cp1251ToUtf8(Text)); }

// Passes the text on to the program log, then appends it here.
void MirrorLine(const std::string& Text) {
  LogState& s = State();
  SetLoggingProc(s.previous);
  LogMessage(Text);
  SetLoggingProc(&MirrorLine);
  if (!s.file) return;
  const bool ended = !Text.empty() && (Text.back() == '\n' || Text.back() == '\r');
  LogFailureOf("Запись в протокол резервного копирования",
               [&] { WriteText(ended ? Text : Text + "\r\n"); });
}

void WriteOpeningLines() {
  std::string header;
  GetLogFileHeader(true, header);
  const TDateTime now = Now();
  // The header is UTF-8 already.
  WriteUtf8(header);
  WriteText(Format("\r\nПротокол открыт %s в %s, рабочая станция\r\n%s\r\n",
                   FormatDateTime(kLongDate, now).c_str(), FormatDateTime(kLongTime, now).c_str(),
                   GetWorkStationInfo().c_str()));
}

std::vector<std::string> RotatedFiles(const std::string& Folder) {
  std::vector<os::DirEntry> entries;
  std::vector<std::string> names;
  if (os::CurrentFileSystem()->ListDir(Folder, &entries) != 0) return names;
  for (const os::DirEntry& e : entries)
    if (e.type == os::FileType::kFile && MatchesFileMask(e.name, "archiver_*.log"))
      names.push_back(e.name);
  std::sort(names.begin(), names.end());
  return names;
}

// Appends the whole log to the rotated file of the day (kept when it
// exists already); false when that failed.
bool CopyToRotated(const std::string& Rotated) {
  TFileStream* log = State().file.get();
  std::string bytes(size_t(log->Size()), '\0');
  log->SetPosition(0);
  if (!bytes.empty()) log->ReadBuffer(bytes.data(), int32_t(bytes.size()));
  std::unique_ptr<os::File> out;
  os::FileSystem* fs = os::CurrentFileSystem();
  if (fs->Open(Rotated, os::kOpenWrite | os::kOpenCreate | os::kOpenAppend, 0644, &out) != 0)
    return false;
  size_t done = 0;
  const bool written = out->Write(bytes.data(), bytes.size(), &done) == 0 && done == bytes.size() &&
                       out->Sync() == 0;
  return out->Close() == 0 && written;
}

void Rotate(TMeridDB_Connection* Connection, const std::string& Folder) {
  const TDateTime now = Now();
  TDateTime previous = 0;
  if (!TryReadDateTimeSettingFromDB(Connection, kRotatePrevious, previous)) {
    WriteDateTimeSettingToDB(Connection, kRotatePrevious, now);
    return;
  }
  int32_t period = 30, oldCount = 0;
  TryReadIntegerSettingFromDB(Connection, kRotatePeriod, period);
  TryReadIntegerSettingFromDB(Connection, kRotateOldCount, oldCount);
  if (std::floor(now - previous + 1e-9) < period) return;
  const std::string rotated = Folder + "archiver_" + FormatDateTime("yyyymmdd", now) + ".log";
  // Nothing of the log is lost: it is emptied only once its copy is safe.
  if (!CopyToRotated(rotated)) {
    LogMessage(
        Format("Не удалось скопировать протокол резервного копирования в %s.", rotated.c_str()));
    return;
  }
  WriteDateTimeSettingToDB(Connection, kRotatePrevious, now);
  State().file->SetSize(0);
  WriteOpeningLines();
  if (oldCount <= 0) return;
  std::vector<std::string> names = RotatedFiles(Folder);
  for (size_t i = 0; i + size_t(oldCount) < names.size(); ++i)
    os::CurrentFileSystem()->Unlink(Folder + names[i]);
}

}  // namespace

std::string ArchiveLogFileName(TMeridDB_Connection* Connection) {
  return ExtractFilePath(Connection->DBDName()) + "LOGS/archiver.log";
}

bool IsArchiveLogOpen() { return State().file != nullptr; }

void OpenArchiveLog(TMeridDB_Connection* Connection) {
  Contract(!IsArchiveLogOpen(), "Протокол резервного копирования уже открыт");
  const std::string name = ArchiveLogFileName(Connection);
  try {
    SCreateDirE(ExtractFilePath(name));
    std::unique_ptr<os::File> created;
    if (!SFileExistsE(name))
      os::CurrentFileSystem()->Open(name, os::kOpenWrite | os::kOpenCreate, 0644, &created);
    created.reset();
    State().file = std::make_unique<TFileStream>(name, fmOpenReadWrite | fmShareDenyWrite);
  } catch (Exception& e) {
    LogException(e);
    throw EArchiveLogCannotOpen(Format(
        "Процесс резервного копирования не может быть начат, т. к. файл\r\n\"%s\" недоступен для "
        "записи.\r\n\r\nВозможно, резервное копирование в данный момент запущено с другой рабочей "
        "станции.",
        name.c_str()));
  }
  try {
    WriteOpeningLines();
    Rotate(Connection, ExtractFilePath(name));
  } catch (...) {
    State().file.reset();
    throw;
  }
  State().previous = SetLoggingProc(&MirrorLine);
}

void CloseArchiveLog(TMeridDB_Connection*) {
  Contract(IsArchiveLogOpen(), "Протокол резервного копирования не открыт");
  LogState& s = State();
  SetLoggingProc(s.previous);
  s.previous = nullptr;
  std::unique_ptr<TFileStream> file;
  const TDateTime now = Now();
  try {
    WriteText(Format("\r\nПротокол закрыт %s в %s.\r\n", FormatDateTime(kLongDate, now).c_str(),
                     FormatDateTime(kLongTime, now).c_str()));
  } catch (...) {
    s.file.reset();
    throw;
  }
  file = std::move(s.file);
  file->Close();
}

void WriteStartArchivation(const std::string& ArchiveFileName, TDateTime Time, int64_t VolumeSize,
                           uint8_t Method) {
  LogMessage(Format("\r\nРезервное копирование запущено %s со следующими параметрами:",
                    FormatDateTime(kEntryTime, Time).c_str()));
  LogMessage(Format("  Имя файла архива: %s", ArchiveFileName.c_str()));
  LogMessage(Format("  Размер тома: %lld", static_cast<long long>(VolumeSize)));
  LogMessage(Format("  Уровень сжатия: %d", int(Method)));
  LogMessage("");
}

void WriteFinishArchivation(TDateTime Time, const std::string& Errors, const std::string& Result,
                            const std::string& ResultFileName) {
  LogMessage(Format("\r\nРезервное копирование завершено %s со следующими результатами:",
                    FormatDateTime(kEntryTime, Time).c_str()));
  LogMessage(Format("Имя файла: %s", ResultFileName.c_str()));
  LogMessage(Errors);
  LogMessage(Result);
  LogMessage("");
}
