// Gathering the program's logs and settings files into one 7z archive for
// the support service. The run: the files of the masks are copied into a
// temporary folder (keeping their sub-folders), the archive is made of that
// folder and of the program log, the user is told where it is; the
// temporary folder goes in every case. `TQRNLogCollector` fills in the
// folders, the program log, the packing with its progress window and the
// final message; the main program derives its own collector with its masks
// and further files and answers "HMPMAE9B" with it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rtl/date_time.h"
#include "platform/rtl/object.h"

class TSevenZipOutArchive;

inline constexpr char _SLogCollectStarted[] = "[%s] Запущен сбор логов.";
inline constexpr char _SLogFileAdded[] = "Добавлен файл \"%s\".";
inline constexpr char _SLogFileNotAdded[] = "Не удаётся добавить файл \"%s\", ошибка %d.";
inline constexpr char _SLogFileNotMasked[] =
    "Файл \"%s\" не добавлен: не удаётся скрыть пароли и секретные ключи в его копии.";
inline constexpr char _SLogArchiving[] = "[%s] Архивация в \"%s\"...";
inline constexpr char _SLogArchived[] = "успешно.";

class TAbstractLogCollector : public TObject {
  KALO_CLASS(TAbstractLogCollector, TObject)
 public:
  std::string LogFileName;  // the program log, archived from where it is
  std::string SourceDir;    // whose files the masks name; with "/"
  std::string CollectDir;   // the temporary folder of the copies; with "/"
  std::string ArchiveDir;   // with "/"
  std::string ArchiveFileName;
  TDateTime StartTime = 0;

  // Copies, archives and tells; CollectDir is deleted afterwards also when
  // a step fails (the failure passes on).
  void Execute();
  // Every mask of GetFileMasks in order, then CollectExternalFiles.
  void CollectFiles();
  // Mask is relative to SourceDir and may name a sub-folder ("a/*.ini"),
  // which the copies keep under CollectDir; names match it without regard
  // to case, as the masks were always written. A mask whose extension has no
  // wildcard takes only files of exactly that extension (any letter case):
  // "*.log" takes no ".logx". The program log is never copied (it goes into
  // the archive as it is). Folders are not taken.
  void AddFilesByMask(const std::string& Mask);
  // Copies Source over Target and logs it; a failure is logged with the
  // system's error code and the file skipped. The copy of a settings file,
  // a text or a parameter store ("*.db") has its secrets masked
  // (lib/log/secret_mask.h); a copy that cannot be masked is removed and
  // the file reported as not added.
  void TryAddFile(const std::string& Source, const std::string& Target);
  // Makes ArchiveDir and ArchiveFileName ("%sLogs%s.7z") and writes every
  // file below CollectDir and the program log under its own name.
  void CreateArchive();
  // StartTime as "yyyymmddhhnnss".
  std::string StartDateTimeString() const;

  virtual void PrintToLog(const std::string& Text) = 0;
  virtual Owned<TSevenZipOutArchive> CreateArchiveInterface() = 0;
  virtual void ShowFinalMessage() = 0;
  virtual std::vector<std::string> GetFileMasks() = 0;
  // Further files of the main program; none here.
  virtual void CollectExternalFiles() {}
  // Reads the pending files into Archive (reporting each to OnArchiveStep)
  // and writes it into ArchiveFileName.
  virtual void DoCreateArchive(TSevenZipOutArchive* Archive);

 protected:
  // StartTime := now. The run's first log line comes from the collector's
  // creator (NewLogCollector), once the object is complete.
  TAbstractLogCollector();

  // Called with (files read, files to read) while DoCreateArchive reads.
  std::function<void(size_t, size_t)> OnArchiveStep;

 private:
  template <class T>
  friend Owned<TAbstractLogCollector> NewLogCollector();
  void Started();
  // Name in the archive and file read into it.
  std::vector<std::pair<std::string, std::string>> pending_;
};

// The class of a collector: its creator.
using TLogCollectorClass = Owned<TAbstractLogCollector> (*)();

template <class T>
Owned<TAbstractLogCollector> NewLogCollector() {
  Owned<TAbstractLogCollector> collector(new T());
  collector->Started();
  return collector;
}

// Creates a collector of the class, runs it and frees it.
void ExecuteLogsCollector(TLogCollectorClass Class);

// The main program's collector class: its answer to the application event
// "HMPMAE9B" (data: TEvent_GetLogCollectorClass). No answer breaks the
// contract.
inline constexpr std::string_view kEvGetLogCollectorClass = "HMPMAE9B";
struct TEvent_GetLogCollectorClass {
  TLogCollectorClass Class = nullptr;
};
TLogCollectorClass GetLogCollectorClass();
