// The program log's state and operations.
#include "lib/log/log_print.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/dates/date_format.h"
#include "core/sys/files.h"
#include "core/sys/identity.h"
#include "core/sys/paths.h"
#include "core/text/strings.h"
#include "lib/log/log_format.h"
#include "lib/streams/file_stream.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "platform/os/lock.h"
#include "platform/os/process_info.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"

namespace {

// Read and write, others may read and write, open or create.
constexpr uint32_t kLogOpenMode = kStreamReadWrite | kStreamShareDenyNone | kStreamOpenOrCreate;

constexpr char kLogOpenFailure[] =
    "Программе не удаётся открыть лог-файл, возможно он захвачен другим процессом ОС.\r"
    "Если файл \"%s\" открыт, например для просмотра, в другом приложении - закройте его и "
    "повторите попытку запуска программы.\rИзвестно также, что работа некоторых антивирусных "
    "решений может стать причиной этой ошибки. В этом случае имеет смысл попробовать повторить "
    "запуск программы через некоторое время.\rЕсли указанное выше не помогло - пожалуйста, "
    "обратитесь к администратору.\r\rПодробно:\r\n";

struct OpenLog {
  Owned<tFileStream> stream;         // reads, trims, copies
  std::unique_ptr<os::File> append;  // O_APPEND: one write per entry
};

struct LogState {
  std::recursive_mutex lock;
  OpenLog log;
  std::string fileName;
  bool headerPending = false;
  bool headerWritten = false;
  int64_t runOffset = 0;
  bool flushState = true;
  bool writingLine = false;  // inside LogPrintLine
  int starts = 0;
  TLoggingProc previousProc = nullptr;
};

LogState& State() {
  static LogState* state = new LogState;  // used by destructors until the very end
  return *state;
}

void LogWriter(const std::string& text) { LogPrintLine(text); }

// Detaches the line writer while the log rewrites itself.
class DetachedWriter {
 public:
  DetachedWriter() : previous_(SetLoggingProc(nullptr)) {}
  ~DetachedWriter() { SetLoggingProc(previous_); }
  DetachedWriter(const DetachedWriter&) = delete;
  DetachedWriter& operator=(const DetachedWriter&) = delete;

 private:
  TLoggingProc previous_;
};

// Holds a lock byte of the log for a scope.
class LockedByte {
 public:
  LockedByte(int fd, uint64_t byte, os::LockKind kind) : fd_(fd), byte_(byte) {
    locked_ = os::LockRange(fd_, byte_, 1, kind, true) == 0;
  }
  ~LockedByte() {
    if (locked_) os::UnlockRange(fd_, byte_, 1);
  }
  LockedByte(const LockedByte&) = delete;
  LockedByte& operator=(const LockedByte&) = delete;

 private:
  int fd_;
  uint64_t byte_;
  bool locked_;
};

[[noreturn]] void RaiseOpenFailure(const std::string& fileName, const Exception& error) {
  std::unique_ptr<Exception> prefixed = error.Clone();
  prefixed->SetMessage(Format(kLogOpenFailure, fileName.c_str()) + error.Message());
  prefixed->Raise();
  __builtin_unreachable();  // Raise is noreturn in every class
}

OpenLog OpenOnce(const std::string& fileName) {
  OpenLog log;
  try {
    log.stream = MakeOwned<tFileStream>(fileName, kLogOpenMode);
  } catch (const Exception& e) {
    RaiseOpenFailure(fileName, e);
  }
  // Waits while a last user that found the log empty deletes it.
  os::LockRange(os::HandleFd(log.stream->Handle()), kLogUseLock, 1, os::LockKind::kShared, true);
  const int err = os::CurrentFileSystem()->Open(fileName, os::kOpenReadWrite | os::kOpenAppend,
                                                0644, &log.append);
  if (err != 0 && err != ENOENT) {
    EFOpenError error(_SFOpenError);
    error.SetSystemError(err);
    RaiseOpenFailure(fileName, error);
  }
  log.stream->Seek(0, soFromEnd);
  return log;
}

// The open log is still the file of that name (not one that its last user
// deleted while this process waited for the use lock).
bool StillNamed(const OpenLog& log, const std::string& fileName) {
  return log.append && OpenFileIsNamed(os::HandleFd(log.stream->Handle()), fileName) &&
         OpenFileIsNamed(log.append->Fd(), fileName);
}

OpenLog Open(const std::string& fileName) {
  // A deleted log is opened again; a few rounds settle any race with closing
  // processes.
  for (int attempt = 1;; ++attempt) {
    OpenLog log = OpenOnce(fileName);
    if (StillNamed(log, fileName)) return log;
    if (attempt == 5) {
      EFOpenError error(_SFOpenError);
      error.SetSystemError(ENOENT);
      RaiseOpenFailure(fileName, error);
    }
  }
}

// Holds the trim byte of the file that the log's name names now. A trim
// puts a new file in place of the log: a process whose open file is no
// longer the named one opens the log again and locks that.
class CurrentLogLock {
 public:
  CurrentLogLock(OpenLog& log, const std::string& fileName, os::LockKind kind) {
    for (;;) {
      lock_.emplace(log.append->Fd(), kLogTrimLock, kind);
      if (StillNamed(log, fileName)) return;
      lock_.reset();
      log = Open(fileName);
    }
  }

 private:
  std::optional<LockedByte> lock_;
};

os::File& FileOf(tFileStream& stream) { return *os::FileOfHandle(stream.Handle()); }

uint64_t LogSize(LogState& s) {
  uint64_t size = 0;
  s.log.append->Size(&size);
  return size;
}

// Appends `bytes` (whole lines) in one write, on a line of their own: a
// writer killed inside a long write leaves a line without its end, which a
// CR LF closes first, so the torn part reads as one damaged line and no
// record is glued onto it. The caller holds the trim byte; the append byte
// keeps other writers out between the look and the write. Gives the offset at
// which `bytes` landed; returns an errno value.
int AppendOnOwnLine(os::File& file, const std::string& bytes, uint64_t* at) {
  LockedByte append(file.Fd(), kLogAppendLock, os::LockKind::kExclusive);
  uint64_t size = 0;
  if (int err = file.Size(&size); err != 0) return err;
  char last = '\n';
  size_t done = 0;
  if (size > 0) {
    if (int err = file.PRead(size - 1, &last, 1, &done); err != 0) return err;
  }
  const std::string out = last == '\n' ? bytes : (last == '\r' ? "\n" : "\r\n") + bytes;
  if (int err = file.Write(out.data(), out.size(), &done); err != 0) return err;
  if (done != out.size()) return EIO;
  uint64_t end = 0;
  if (int err = file.Seek(0, SEEK_CUR, &end); err != 0) return err;
  *at = end - bytes.size();
  return 0;
}

// Appends `bytes` under the shared trim lock; returns the offset at which
// they landed. A failed write raises.
int64_t Append(LogState& s, const std::string& bytes) {
  CurrentLogLock trim(s.log, s.fileName, os::LockKind::kShared);
  uint64_t at = 0;
  if (AppendOnOwnLine(*s.log.append, bytes, &at) != 0) {
    s.log.stream->IOError(EStreamError(_SWriteError));
  }
  if (s.flushState) s.log.append->Sync();
  return static_cast<int64_t>(at);
}

// Position of the first message start at or after `from`: the byte after a
// "\r\n\r\n" that is not a line end or blank and has 6 bytes after it.
int32_t MessageStart(tFileStream& stream, int32_t from) {
  const int32_t size = stream.GetSize();
  for (int32_t at = from; at >= 0 && at < size;) {
    const int32_t found =
        stream.FindPos("\r\n\r\n", static_cast<uint32_t>(at), static_cast<uint32_t>(size - at));
    if (found < 0 || size - (found + 4) < 6) return -1;
    char next = 0;
    stream.SetPosition(found + 4);
    stream.ReadBuffer(&next, 1);
    if (next != '\n' && next != '\r' && next != ' ') return found + 4;
    at = found + 2;
  }
  return -1;
}

// Where a trim cuts when no message starts after `from`: at the start of the
// next line, so the kept part never begins with a torn line (or, the log
// being UTF-8, with half a character). Without a line end after `from`, the
// first byte at or after it that begins a UTF-8 character.
int32_t LineStart(tFileStream& stream, int32_t from) {
  const int32_t size = stream.GetSize();
  // From two bytes back, so a line end just before `from` or around it counts.
  const int32_t back = std::max(from - 2, 0);
  const int32_t eol =
      stream.FindPos("\r\n", static_cast<uint32_t>(back), static_cast<uint32_t>(size - back));
  if (eol >= 0) return eol + 2;
  for (int32_t at = from; at < size; ++at) {
    char c = 0;
    stream.SetPosition(at);
    stream.ReadBuffer(&c, 1);
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) return at;
  }
  return size;
}

std::string ReadAt(tFileStream& stream, int64_t offset, size_t n) {
  std::string out(n, '\0');
  size_t done = 0;
  FileOf(stream).PRead(static_cast<uint64_t>(offset), out.data(), n, &done);
  out.resize(done);
  return out;
}

// The first run start of the log at or after `from` (see FindLogStart).
bool FindStart(tFileStream& stream, uint32_t from, int32_t& pos, tSDateTime& start) {
  const int32_t size = stream.GetSize();
  if (from > static_cast<uint32_t>(size)) return false;
  const int32_t marker = stream.FindPos(LogStartMarker(), from, size - from);
  if (marker < 0) return false;
  const int32_t text = stream.FindPos(LogStartedText(), static_cast<uint32_t>(marker),
                                      static_cast<uint32_t>(size - marker));
  if (text < 0) return false;
  const size_t dateLen = sizeof kLogDateFormat - 1;
  const size_t timeLen = sizeof kLogTimeFormat - 1;
  const int64_t dateAt = text + static_cast<int64_t>(LogStartedText().size()) + 1;
  const std::string date = ReadAt(stream, dateAt, dateLen);
  const std::string time =
      ReadAt(stream, dateAt + static_cast<int64_t>(dateLen + LogDateTimeGlue().size()), timeLen);
  pos = marker;
  start.Date = DateStringToDate(kLogDateFormat, date);
  start.Time = TimeStringToTime(kLogTimeFormat, time);
  return true;
}

// Writes the trimmed log, `head` and then the bytes from `cut` on, into a
// copy beside it, makes the copy durable and renames it over the log. Runs
// under the exclusive trim lock, so no line arrives meanwhile; a process
// that dies at any point leaves either the whole old log or the whole new
// one (and maybe a stale copy, which the next trim overwrites).
void ReplaceLog(LogState& s, const std::string& head, int32_t cut) {
  os::FileSystem& fs = *os::CurrentFileSystem();
  tFileStream& log = *s.log.stream;
  const std::string copyName = s.fileName + kLogTrimCopySuffix;
  std::unique_ptr<os::File> copy;
  int err =
      fs.Open(copyName, os::kOpenReadWrite | os::kOpenCreate | os::kOpenTruncate, 0600, &copy);
  // Others who write the log keep the rights they had (where the file
  // system keeps rights at all).
  os::FileStat st;
  if (err == 0 && fs.Stat(s.fileName, &st) == 0) fs.Chmod(copyName, st.mode);
  if (err == 0) err = os::WriteAll(*copy, 0, head.data(), head.size());
  const int32_t size = log.GetSize();
  constexpr int32_t kBlock = 65536;
  for (int32_t from = cut; err == 0 && from < size; from += kBlock) {
    const std::string block = ReadAt(log, from, static_cast<size_t>(std::min(kBlock, size - from)));
    err = os::WriteAll(*copy, head.size() + static_cast<uint64_t>(from - cut), block.data(),
                       block.size());
  }
  if (err == 0) err = copy->Sync();
  if (err == 0) err = copy->Close();
  if (err == 0) err = fs.Rename(copyName, s.fileName, true);
  if (err != 0) {
    if (copy) fs.Unlink(copyName);
    EStreamError error(_SWriteError);
    error.SetSystemError(err);
    log.IOError(error);
  }
  // The rename survives a crash of the machine only once the folder is on disk.
  fs.SyncDir(ParentOf(s.fileName));
}

void CloseLog(LogState& s) {
  s.log.append.reset();
  s.log.stream.reset();
}

}  // namespace

void StartLogPrint(bool createLog) {
  LogState& s = State();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  if (s.starts++ > 0) return;
  if (createLog) CreateLogFile();
  s.previousProc = SetLoggingProc(&LogWriter);
}

void StopLogPrint() {
  LogState& s = State();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  if (s.starts == 0 || --s.starts > 0) return;
  SetLoggingProc(s.previousProc);
  if (!s.log.stream) return;
  if (s.headerWritten && !s.headerPending) {
    // The footer is a courtesy; the log closes anyway.
    LogFailureOf("Не удалось записать в протокол окончание работы", [&] {
      std::string footer;
      GetLogFileHeader(false, footer);
      Append(s, footer);
    });
  }
  const int fd = os::HandleFd(s.log.stream->Handle());
  const bool alone = os::LockRange(fd, kLogUseLock, 1, os::LockKind::kExclusive, false) == 0;
  const bool empty = LogSize(s) == 0;
  if (alone && empty) os::CurrentFileSystem()->Unlink(s.fileName);
  CloseLog(s);
  s.headerPending = false;
  s.headerWritten = false;
}

void CreateLogFile() {
  LogState& s = State();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  if (s.log.stream) return;
  std::string name = ProjectFileName();
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && name.find('/', dot) == std::string::npos) name.resize(dot);
  const std::string fileName = AddBackSlash(StartDirectory) + name + ".log";
  s.log = Open(fileName);
  s.fileName = fileName;
  s.headerPending = true;
  s.headerWritten = false;
}

std::string GetLogFileName() {
  LogState& s = State();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  return s.fileName;
}

void GetLogFileHeader(bool start, std::string& text) {
  if (!start) {
    text = FormatLogFinishFooter(TodayString(kLogDateFormat), CurrentTimeString(kLogTimeFormat),
                                 os::ProcessId(), os::ThreadId());
    return;
  }
  const TFileVersionInfo version = ProjectVersionInfo();
  LogRunInfo info;
  info.programPath = os::ProgramPath();
  info.versionLine = FormatLogVersionLine(version.Major, version.Minor, version.Release,
                                          version.Build, version.VersionSuffix, version.BuildDate);
  info.commandLine = MaskCommandLine(os::CommandLineArgs());
  info.date = DateToDateString(kLogDateFormat, StartRDate, false);
  info.time = TimeToTimeString(kLogTimeFormat, StartRTime);
  info.processId = os::ProcessId();
  info.threadId = os::ThreadId();
  text = FormatLogStartHeader(info);
}

bool GetLogHeaderPending() {
  LogState& s = State();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  return s.headerPending;
}

void SetLogHeaderPending(bool pending) {
  LogState& s = State();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  s.headerPending = pending;
}

bool GetFlushState() {
  LogState& s = State();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  return s.flushState;
}

void SetFlushState(bool on) {
  LogState& s = State();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  s.flushState = on;
  if (on && s.log.append) s.log.append->Sync();
}

void LogPrintLine(const std::string& text) {
  LogState& s = State();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  if (!s.log.stream) return;
  if (s.writingLine) {
    // The report of a line the log could not take: it goes where the log
    // cannot fail it again.
    DetachedWriter detached;
    LogMessage(text);
    return;
  }
  s.writingLine = true;
  // The logging procedure must not raise; a line that cannot be written is
  // lost, and reported.
  LogFailureOf("Не удалось записать строку в протокол", [&] {
    std::string entry;
    const bool withHeader = s.headerPending;
    if (withHeader) GetLogFileHeader(true, entry);
    std::string line = CrLf(ConvertMessageString(text));
    if (line.size() < 2 || line.compare(line.size() - 2, 2, "\r\n") != 0) line += "\r\n";
    entry += os::Cp1251ToUtf8(line);
    const int64_t at = Append(s, entry);
    if (withHeader) {
      s.headerPending = false;
      s.headerWritten = true;
      s.runOffset = at;
    }
  });
  s.writingLine = false;
}

bool FindLogStart(uint32_t from, int32_t& pos, tSDateTime& start) {
  LogState& s = State();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  if (!s.log.stream) return false;
  CurrentLogLock current(s.log, s.fileName, os::LockKind::kShared);
  return FindStart(*s.log.stream, from, pos, start);
}

bool FindLogOnDateTime(const tSDateTime& from, const tSDateTime& to, int32_t& startPos,
                       int32_t& endPos) {
  LogState& s = State();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  if (!s.log.stream) return false;
  CurrentLogLock current(s.log, s.fileName, os::LockKind::kShared);
  tFileStream& stream = *s.log.stream;
  const int32_t markerLen = static_cast<int32_t>(LogStartMarker().size());
  startPos = 0;
  endPos = 0;
  int32_t pos = 0;
  bool found = false;
  bool stop = false;
  tSDateTime run{};
  do {
    if (!FindStart(stream, static_cast<uint32_t>(pos), pos, run)) break;
    if (!found) {
      if (run.Date > from.Date ||
          (run.Date == from.Date && (from.Time == 0 || from.Time <= run.Time))) {
        found = true;
        startPos = endPos = pos;
      }
    }
    if (found) {
      stop = run.Date > to.Date || (run.Date == to.Date && to.Time > 0 && run.Time > to.Time);
      if (!stop) {
        endPos = pos;
        stop = run.Date == to.Date && to.Time > 0 && run.Time == to.Time;
      }
    }
    if (!stop) pos += markerLen;
  } while (!stop);
  if (!found) return false;
  const int32_t size = stream.GetSize();
  if (!stop) {
    endPos = size;
    return true;
  }
  const auto find = [&](const std::string& text, int32_t at) {
    return at > size
               ? -1
               : stream.FindPos(text, static_cast<uint32_t>(at), static_cast<uint32_t>(size - at));
  };
  const int32_t nextStart = find(LogStartMarker(), endPos + markerLen);
  const int32_t finish = find(LogFinishMarker(), endPos);
  const int32_t finishEnd =
      finish < 0 ? size : finish + static_cast<int32_t>(LogFinishMarker().size());
  if (nextStart < 0) {
    endPos = finishEnd;
  } else {
    endPos = finish < 0 || finish > nextStart ? nextStart : finishEnd;
  }
  return true;
}

void CopyPartLogFile(const std::string& fileName, int32_t startPos, int32_t endPos) {
  LogState& s = State();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  if (!s.log.stream) return;
  DetachedWriter detached;
  Owned<tFileStream> target = MakeOwned<tFileStream>(fileName, kLogOpenMode);
  // No other process trims the log while it is copied.
  CurrentLogLock trim(s.log, s.fileName, os::LockKind::kShared);
  tFileStream& log = *s.log.stream;
  const int32_t end = endPos == 0 ? log.GetSize() : endPos;
  log.SetPosition(startPos);
  if (end > startPos) target->CopyFrom(log, end - startPos);
  // The target holds exactly the part, whatever it held before.
  target->Truncate();
  target->Close();
  log.Seek(0, soFromEnd);
}

void CheckLogSize(uint32_t maxSize) {
  LogState& s = State();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  if (!s.log.stream) return;
  DetachedWriter detached;
  {
    CurrentLogLock trim(s.log, s.fileName, os::LockKind::kExclusive);
    tFileStream& log = *s.log.stream;
    const int32_t size = log.GetSize();
    if (static_cast<uint32_t>(size) <= maxSize) return;
    int32_t cut = MessageStart(log, size / 2);
    if (cut < 0) cut = LineStart(log, size / 2);
    std::string head;
    int64_t runOffset = s.runOffset - cut;
    if (s.headerWritten && s.runOffset < cut) {
      GetLogFileHeader(true, head);
      head += LogEllipsisLine();
      runOffset = 0;
    }
    ReplaceLog(s, head, cut);
    if (s.headerWritten) s.runOffset = runOffset;
  }
  // Our own files are the replaced ones now.
  s.log = Open(s.fileName);
}

void ChangeLogFileLocation(const std::string& fileName) {
  LogState& s = State();
  std::lock_guard<std::recursive_mutex> guard(s.lock);
  if (!s.log.stream) {
    s.log = Open(fileName);
    s.fileName = fileName;
    s.headerPending = true;
    s.headerWritten = false;
    return;
  }
  if (SameFile(s.fileName, fileName)) return;
  DetachedWriter detached;
  OpenLog moved = Open(fileName);
  uint64_t base = 0;
  {
    CurrentLogLock trim(moved, fileName, os::LockKind::kShared);
    // No other process trims the old log while it is read.
    CurrentLogLock oldTrim(s.log, s.fileName, os::LockKind::kShared);
    const std::string content =
        ReadAt(*s.log.stream, 0, static_cast<size_t>(s.log.stream->GetSize()));
    size_t done = 0;
    if (moved.append->Write(content.data(), content.size(), &done) != 0 || done != content.size()) {
      moved.stream->IOError(EStreamError(_SWriteError));
    }
    moved.append->Seek(0, SEEK_CUR, &base);
    base -= content.size();
  }
  const std::string oldName = s.fileName;
  // Other processes that still write the old log keep it: deleting it would
  // send their lines into a file without a name.
  const bool alone = os::LockRange(os::HandleFd(s.log.stream->Handle()), kLogUseLock, 1,
                                   os::LockKind::kExclusive, false) == 0;
  if (alone) os::CurrentFileSystem()->Unlink(oldName);
  CloseLog(s);
  s.log = std::move(moved);
  s.fileName = fileName;
  if (s.headerWritten) s.runOffset += static_cast<int64_t>(base);
}

bool AppendToClosedLog(const std::string& fileName, const std::string& utf8) {
  try {
    OpenLog log = Open(fileName);
    if (!utf8.empty()) {
      CurrentLogLock trim(log, fileName, os::LockKind::kShared);
      uint64_t at = 0;
      if (AppendOnOwnLine(*log.append, utf8, &at) != 0) return false;
      log.append->Sync();
    }
    uint64_t size = 0;
    log.append->Size(&size);
    const bool alone = os::LockRange(os::HandleFd(log.stream->Handle()), kLogUseLock, 1,
                                     os::LockKind::kExclusive, false) == 0;
    if (size == 0 && alone) os::CurrentFileSystem()->Unlink(fileName);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
