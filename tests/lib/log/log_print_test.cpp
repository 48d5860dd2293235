// The program log: runs, concurrent writers, trimming, searching and copying.
#include "lib/log/log_print.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/dates/sdate.h"
#include "lib/log/log_format.h"
#include "platform/os/codepage.h"
#include "platform/os/fault_fs.h"
#include "platform/os/file.h"
#include "platform/os/lock.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "tests/support/child_process.h"
#include "tests/support/log_runs.h"
#include "tests/support/signal_pipe.h"

namespace {

class LogPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kalo-log-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    path_ = dir_ + "/prog.log";
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }

  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  // Starts the log on path_ as a run would.
  void Open() {
    StartLogPrint(false);
    ChangeLogFileLocation(path_);
  }
  // A process that writes `lines` lines "proc <p> line <nnnnn><tail>" as a
  // run of its own, then ends.
  pid_t StartWriter(int p, int lines, const std::string& tail) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      Open();
      SetFlushState(false);
      for (int i = 0; i < lines; ++i)
        LogPrintLine(Format("proc %d line %05d%s", p, i, tail.c_str()));
      StopLogPrint();
      ::_exit(0);
    }
    return pid;
  }

  std::string dir_;
  std::string path_;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// Collects the processes of `pids` that have ended (each must have ended
// well; its entry becomes 0) and returns how many still run.
size_t StillRunning(std::vector<pid_t>& pids) {
  size_t running = 0;
  for (pid_t& pid : pids) {
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, WNOHANG) == pid) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      pid = 0;
    }
    running += pid > 0 ? 1 : 0;
  }
  return running;
}

// Reads "proc <p> line <nnnnn><tail>": true, with p and n, when the whole
// line has that shape.
bool ParseLine(const std::string& l, const std::string& tail, int& p, int& n) {
  int used = 0;
  if (std::sscanf(l.c_str(), "proc %1d line %5d%n", &p, &n, &used) != 2 || used != 17) return false;
  return l.substr(17) == tail;
}

TEST_F(LogPrintTest, RunWritesHeaderLinesAndFooter) {
  Open();
  std::string header;
  GetLogFileHeader(true, header);
  LogMessage("first line");  // through the run time's logging procedure
  LogPrintLine("second\rline\r\n");
  LogPrintLine("centred\r\x03title\x03");
  StopLogPrint();
  const std::string log = Read(path_);
  const std::string lines = "first line\r\nsecond\r\nline\r\ncentred\r\ntitle\r\n";
  ASSERT_GT(log.size(), header.size() + lines.size());
  EXPECT_EQ(log.substr(0, header.size()), header);
  EXPECT_EQ(log.substr(header.size(), lines.size()), lines);
  EXPECT_EQ(log.compare(header.size() + lines.size(), 2, "\r\n"), 0);
  EXPECT_EQ(
      log.compare(log.size() - LogFinishMarker().size(), std::string::npos, LogFinishMarker()), 0);
}

TEST_F(LogPrintTest, SilentRunLeavesNoTrace) {
  Open();
  StopLogPrint();
  EXPECT_NE(::access(path_.c_str(), F_OK), 0);  // the new empty log is gone

  Write(path_, "old run\r\n");
  Open();
  StopLogPrint();
  EXPECT_EQ(Read(path_), "old run\r\n");
}

TEST_F(LogPrintTest, EightProcessesAppendWithoutLosingOrTearingLines) {
  constexpr int kProcesses = 8;
  constexpr int kLines = 10000;
  const std::string tail = " " + std::string(40, 'x');
  std::vector<pid_t> pids;
  for (int p = 0; p < kProcesses; ++p) pids.push_back(StartWriter(p, kLines, tail));
  for (pid_t pid : pids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::vector<int> next(kProcesses, 0);
  int total = 0;
  for (const std::string& l : Lines(Read(path_))) {
    if (l.find("line") == std::string::npos) continue;
    int p = -1, n = -1;
    ASSERT_TRUE(ParseLine(l, tail, p, n) && p < kProcesses) << l;
    EXPECT_EQ(n, next[p]++);  // each process's lines in order
    ++total;
  }
  EXPECT_EQ(total, kProcesses * kLines);
  EXPECT_EQ(Read(path_).find(LogStartMarker()), 0u);
}

TEST_F(LogPrintTest, TrimmingWhileOthersWriteLosesNoLine) {
  std::vector<pid_t> pids;
  for (int p = 0; p < 4; ++p) pids.push_back(StartWriter(p, 3000, " tail"));
  Open();
  LogPrintLine("trimmer");
  // Trims as long as any writer runs, however the processes are scheduled.
  do {
    CheckLogSize(20000);
  } while (StillRunning(pids) > 0);
  CheckLogSize(20000);
  StopLogPrint();
  const std::string log = Read(path_);
  EXPECT_NE(log.find(LogEllipsisLine()), std::string::npos);  // the log was trimmed
  // Trimming drops the oldest lines only, and cuts between lines: what is
  // left of each writer is an unbroken run of whole lines up to its last.
  std::vector<int> last(4, -1);
  for (const std::string& l : Lines(log)) {
    if (l.find("line") == std::string::npos) continue;
    int p = -1, n = -1;
    ASSERT_TRUE(ParseLine(l, " tail", p, n) && p < 4) << l;
    if (last[p] >= 0) {
      EXPECT_EQ(n, last[p] + 1) << l;
    }
    last[p] = n;
  }
  for (int p = 0; p < 4; ++p) {
    if (last[p] >= 0) {
      EXPECT_EQ(last[p], 2999);  // a writer done early may be trimmed away whole
    }
  }
}

constexpr int kKilled = 250;

// The lines that `text` ends with CR LF; *whole is false when anything
// follows the last line end.
std::vector<std::string> WholeLines(const std::string& text, bool* whole) {
  std::vector<std::string> lines = Lines(text);
  *whole = text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// A trimming process killed just before any change of files or names that
// the trim makes leaves the log with every line whole, in order, each once,
// and without any line but those that the trim drops; the log never grows,
// and the next trim brings it within its limit.
TEST_F(LogPrintTest, TrimKilledAtAnyPointKeepsWholeLinesAndOnlyDropsOldOnes) {
  // Lines of varied length, every tenth the end of a message; far more than
  // one copy block, so a trim moves the kept part in several pieces.
  std::string text;
  for (int i = 0; i < 6000; ++i) {
    text += Format("entry %05d %s\r\n", i, std::string(7 + i * 7 % 61, 'a' + i % 26).c_str());
    if (i % 10 == 9) text += "\r\n";
  }
  constexpr uint32_t kMax = 200000;
  ASSERT_GT(text.size(), 2 * 65536 + kMax / 2);
  ASSERT_LT(text.size(), 2 * kMax);
  // The trim of a process that lives: how many changes it makes, and what it keeps.
  const auto trimIn = [&](uint64_t killAt) {
    Write(path_, text);
    const pid_t pid = ::fork();
    if (pid == 0) {
      os::FaultFileSystem faults;
      os::ScopedFileSystem scoped(&faults);
      Open();
      const uint64_t before = faults.ChangeCount();
      if (killAt > 0) faults.BeforeChange(killAt, [] { ::_exit(kKilled); });
      CheckLogSize(kMax);
      ::_exit(static_cast<int>(faults.ChangeCount() - before));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  const int changes = trimIn(0);
  ASSERT_GT(changes, 0);
  ASSERT_LT(changes, kKilled);
  const std::string trimmed = Read(path_);
  ASSERT_LT(trimmed.size(), text.size());
  bool whole = false;
  const std::vector<std::string> all = WholeLines(text, &whole);
  const std::vector<std::string> kept = WholeLines(trimmed, &whole);
  ASSERT_TRUE(whole);
  for (int n = 1; n <= changes; ++n) {
    ASSERT_EQ(trimIn(static_cast<uint64_t>(n)), kKilled) << n;
    const std::string left = Read(path_);
    EXPECT_LE(left.size(), text.size()) << n;
    const std::vector<std::string> lines = WholeLines(left, &whole);
    EXPECT_TRUE(whole) << n;
    // What is left is a tail of the old lines at least as long as the one
    // the trim keeps: no line torn, repeated or lost from that tail.
    ASSERT_GE(lines.size(), kept.size()) << n;
    EXPECT_TRUE(std::equal(lines.begin(), lines.end(), all.end() - lines.size())) << n;
    Open();
    CheckLogSize(kMax);
    StopLogPrint();
    EXPECT_LE(Read(path_).size(), kMax) << n;
    EXPECT_NE(::access((path_ + kLogTrimCopySuffix).c_str(), F_OK), 0) << n;  // no stale copy
  }
}

// A line or a footer that the log cannot take is reported on standard error
// (the log itself being what failed), and the log goes on.
// A log whose last line lost its end (a writer killed inside it): the next
// run starts on a line of its own and the torn part stays one line.
TEST_F(LogPrintTest, ALineWithoutItsEndIsClosedBeforeTheNextRecord) {
  for (const char* torn : {"torn", "torn\r"}) {
    SCOPED_TRACE(torn);
    Write(path_, torn);
    Open();
    LogPrintLine("next");
    StopLogPrint();
    const std::string log = Read(path_);
    EXPECT_EQ(log.compare(0, 6 + LogStartMarker().size(), "torn\r\n" + LogStartMarker()), 0);
    const std::vector<std::string> lines = Lines(log);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "next"), lines.end());
  }
}

// A real writer killed inside a long line leaves it torn: the next writer's
// records start on lines of their own and the torn part reads as one line.
TEST_F(LogPrintTest, AWriterKilledInsideALongLineLeavesOneDamagedLine) {
  constexpr size_t kLong = size_t{32} << 20;
  auto sizeOf = [this] {
    struct stat st {};
    return ::stat(path_.c_str(), &st) == 0 ? st.st_size : 0;
  };
  std::string log;
  // A kill may land after the write; a few tries give a torn one.
  for (int attempt = 0; attempt < 10 && (log.empty() || log.back() == '\n'); ++attempt) {
    ::unlink(path_.c_str());
    ChildProcess writer([&](ChildProcess& self) {
      Open();
      LogPrintLine("before");
      const std::string line(kLong, '@');
      self.Ready(static_cast<int32_t>(sizeOf()));
      LogPrintLine(line);
      self.AwaitRelease();
    });
    int32_t before = 0;
    ASSERT_TRUE(writer.WaitReady(&before));
    for (long spin = 0; spin < 100000000 && sizeOf() == before; ++spin) {
    }
    writer.Kill();
    writer.Join();
    log = Read(path_);
  }
  ASSERT_FALSE(log.empty());
  ASSERT_NE(log.back(), '\n') << "no kill landed inside the write";

  ChildProcess next([&] {
    Open();
    LogPrintLine("after");
    StopLogPrint();
  });
  ASSERT_EQ(next.Join(), 0);
  const std::string after = Read(path_);
  ASSERT_EQ(after.compare(0, log.size(), log), 0);  // what was there stays
  const std::vector<std::string> lines = Lines(after);
  size_t torn = 0;
  for (const std::string& l : lines) {
    if (l.find('@') == std::string::npos) continue;
    ++torn;
    EXPECT_EQ(l.find_first_not_of('@'), std::string::npos) << "glued onto the torn line";
    EXPECT_LT(l.size(), kLong);
  }
  EXPECT_EQ(torn, 1u);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "before"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "after"), lines.end());
  // The second run's header starts a line.
  const size_t second = after.find(LogStartMarker(), 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(after.compare(second - 2, 2, "\r\n"), 0);
}

TEST_F(LogPrintTest, AFailedWriteIsReportedNotSwallowed) {
  os::FaultFileSystem faults;
  os::ScopedFileSystem scoped(&faults);
  Open();
  LogPrintLine("first");
  faults.FailWrite(1, ENOSPC);
  ::testing::internal::CaptureStderr();
  LogMessage("lost");
  std::string reported = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(reported.find(os::Cp1251ToUtf8("Не удалось записать строку в протокол")),
            std::string::npos)
      << reported;
  LogPrintLine("second");
  faults.FailWrite(1, ENOSPC);
  ::testing::internal::CaptureStderr();
  StopLogPrint();
  reported = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(reported.find(os::Cp1251ToUtf8("Не удалось записать в протокол окончание работы")),
            std::string::npos)
      << reported;
  const std::string log = Read(path_);
  EXPECT_NE(log.find("first\r\nsecond\r\n"), std::string::npos);
  EXPECT_EQ(log.find("lost"), std::string::npos);
  EXPECT_EQ(log.find(LogFinishMarker()), std::string::npos);
}

// A trimming process killed at random moments while others write: every
// writer's lines stay whole and unbroken up to its last.
TEST_F(LogPrintTest, TrimsKilledAtRandomWhileOthersWrite) {
  constexpr int kWriters = 4;
  constexpr int kLines = 20000;
  constexpr uint32_t kMax = 300000;  // a trim copies several blocks
  const std::string tail = " " + std::string(100, 'x');
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE(seed);
  std::mt19937 random(seed);
  std::vector<pid_t> writers;
  for (int p = 0; p < kWriters; ++p) writers.push_back(StartWriter(p, kLines, tail));
  const auto startTrimmer = [&] {
    const pid_t pid = ::fork();
    if (pid == 0) {
      // Each change of a trim takes a moment, so that the kills fall inside
      // trims as often as between them.
      os::FaultFileSystem faults;
      os::ScopedFileSystem scoped(&faults);
      std::function<void()> pause = [&] {
        ::usleep(100 + random() % 200);
        faults.BeforeChange(1, pause);
      };
      faults.BeforeChange(1, pause);
      Open();
      for (;;) CheckLogSize(kMax);
    }
    return pid;
  };
  pid_t trimmer = startTrimmer();
  while (StillRunning(writers) > 0) {
    ::usleep(random() % 4000);
    ::kill(trimmer, SIGKILL);
    ::waitpid(trimmer, nullptr, 0);
    trimmer = startTrimmer();
  }
  ::kill(trimmer, SIGKILL);
  ::waitpid(trimmer, nullptr, 0);
  const std::string log = Read(path_);
  EXPECT_EQ(log.compare(log.size() - 2, 2, "\r\n"), 0);
  // Every line is a writer's line or one of a run's frame.
  const std::string frames[] = {os::Cp1251ToUtf8("Протокол выполнения "),
                                os::Cp1251ToUtf8("Версия программы: "),
                                os::Cp1251ToUtf8("Командная строка: "),
                                LogStartedText(),
                                os::Cp1251ToUtf8("Служебная информация: "),
                                os::Cp1251ToUtf8("Финиш "),
                                LogStartMarker().substr(0, LogStartMarker().size() - 2),
                                LogFinishMarker().substr(0, LogFinishMarker().size() - 2),
                                LogEllipsisLine().substr(0, LogEllipsisLine().size() - 2)};
  std::vector<int> last(kWriters, -1);
  int broken = 0;  // lines out of order, repeated, torn or foreign
  std::string firstBroken;
  const auto brokenLine = [&](const std::string& l) {
    if (broken++ == 0) firstBroken = l;
  };
  for (const std::string& l : Lines(log)) {
    int p = -1, n = -1;
    if (ParseLine(l, tail, p, n) && p < kWriters) {
      if (last[p] >= 0 && n != last[p] + 1) brokenLine(l);
      last[p] = n;
    } else if (!l.empty() &&
               std::none_of(std::begin(frames), std::end(frames),
                            [&](const std::string& f) { return l.rfind(f, 0) == 0; })) {
      brokenLine(l);
    }
  }
  EXPECT_EQ(broken, 0) << firstBroken;
  for (int p = 0; p < kWriters; ++p) {
    if (last[p] >= 0) {
      EXPECT_EQ(last[p], kLines - 1);  // a writer done early may be trimmed away whole
    }
  }
}

// A log that only ever grew by lines has no message start in its second
// half: the trim then cuts at the next line start, never inside a line or a
// character.
TEST_F(LogPrintTest, CheckLogSizeWithoutMessageStartCutsAtALineStart) {
  const std::string u8line = reinterpret_cast<const char*>(u8"строка\r\n");  // 14 bytes
  struct Case {
    std::string text;
    std::string kept;
  } cases[] = {
      // Half of 40 falls between the CR and the LF of the first line.
      {"0123456789012345678\r\nabcdefghijklmnopq\r\n", "abcdefghijklmnopq\r\n"},
      {"0123456789012345678\r\n0123456789012345678\r\n", "0123456789012345678\r\n"},
      // Half of 42 falls inside a two-byte letter of the second line.
      {u8line + u8line + u8line, u8line},
      // No line end after the half: the cut moves to the next letter.
      {"0123456789\r\n" + std::string(reinterpret_cast<const char*>(u8"ааааааааа")),
       reinterpret_cast<const char*>(u8"ааааааа")},
  };
  for (const Case& c : cases) {
    Write(path_, c.text);
    Open();
    CheckLogSize(10);
    StopLogPrint();
    EXPECT_EQ(Read(path_), c.kept) << c.text;
  }
}

// A process that opens the log while its last user deletes it (the log was
// empty) ends up writing a log that has the name, not the deleted file.
TEST_F(LogPrintTest, OpeningWhileTheLastUserDeletesTheLog) {
  std::unique_ptr<os::File> last;
  ASSERT_EQ(os::DefaultFileSystem()->Open(path_, os::kOpenReadWrite | os::kOpenCreate, 0644, &last),
            0);
  ASSERT_EQ(os::LockRange(last->Fd(), kLogUseLock, 1, os::LockKind::kExclusive, false), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    last.reset();  // the inherited descriptor would hold the lock in the child too
    StartLogPrint(false);
    ChangeLogFileLocation(path_);  // waits for the use lock
    LogPrintLine("written after the wait");
    StopLogPrint();
    ::_exit(0);
  }
  // Let the child reach the wait for the lock (it gets there or opens later;
  // either way the log must end up under its name).
  for (int i = 0; i < 500 && Read("/proc/locks").find("->") == std::string::npos; ++i) {
    ::usleep(2000);
  }
  ASSERT_EQ(os::DefaultFileSystem()->Unlink(path_), 0);
  last.reset();
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_NE(Read(path_).find("written after the wait\r\n"), std::string::npos);
}

// Moving the log while another process still writes the old one keeps the
// old file for that process.
TEST_F(LogPrintTest, MovingKeepsTheOldLogOfOtherWriters) {
  Signal opened, moved;
  const pid_t pid = ::fork();
  if (pid == 0) {
    StartLogPrint(false);
    ChangeLogFileLocation(path_);
    LogPrintLine("other before");
    opened.Post();
    moved.Await();
    LogPrintLine("other after");
    StopLogPrint();
    ::_exit(0);
  }
  opened.Await();
  Open();
  LogPrintLine("mine");
  const std::string target = dir_ + "/moved.log";
  ChangeLogFileLocation(target);
  moved.Post();
  int status = 0;
  ::waitpid(pid, &status, 0);
  StopLogPrint();
  EXPECT_NE(Read(target).find("other before\r\n"), std::string::npos);
  EXPECT_NE(Read(target).find("mine\r\n"), std::string::npos);
  EXPECT_NE(Read(path_).find("other after\r\n"), std::string::npos);
}

// 20 messages of 50 bytes, each ending in an empty line.
std::string Messages(char firstOfEleventh) {
  std::string text;
  for (int i = 0; i < 20; ++i) {
    std::string m = Format("entry %02d ", i);
    if (i == 11) m[0] = firstOfEleventh;
    text += m + std::string(46 - m.size(), '.') + "\r\n\r\n";
  }
  return text;
}

TEST_F(LogPrintTest, CheckLogSizeCutsAtAMessageStart) {
  struct Case {
    char firstOfEleventh;
    uint32_t maxSize;
    size_t wantCut;  // 0: unchanged
  } cases[] = {
      {'e', 1000, 0},
      {'e', 999, 550},  // the first message start after byte 500
      {' ', 999, 600},  // a blank after the empty line is no message start
  };
  for (const Case& c : cases) {
    const std::string text = Messages(c.firstOfEleventh);
    ASSERT_EQ(text.size(), 1000u);
    Write(path_, text);
    Open();
    CheckLogSize(c.maxSize);
    StopLogPrint();
    EXPECT_EQ(Read(path_), text.substr(c.wantCut)) << c.maxSize << c.firstOfEleventh;
  }
}

TEST_F(LogPrintTest, CheckLogSizeKeepsTheCurrentRunsHeader) {
  Write(path_, Messages('e'));
  Open();
  std::string header;
  GetLogFileHeader(true, header);
  for (int i = 0; i < 40; ++i) LogPrintLine(Format("line %02d of this run", i));
  const std::string before = Read(path_);
  CheckLogSize(1000);
  const std::string after = Read(path_);
  EXPECT_EQ(after.substr(0, header.size() + LogEllipsisLine().size()), header + LogEllipsisLine());
  const size_t kept = after.size() - header.size() - LogEllipsisLine().size();
  EXPECT_EQ(after.substr(after.size() - kept), before.substr(before.size() - kept));
  // The log goes on at its end.
  LogPrintLine("after the trim");
  StopLogPrint();
  EXPECT_NE(Read(path_).find("line 39 of this run\r\nafter the trim\r\n"), std::string::npos);
}

TEST_F(LogPrintTest, CheckLogSizeWhenTheNewHeadIsLongerThanTheCut) {
  Open();
  std::string header;
  GetLogFileHeader(true, header);
  LogPrintLine("one");
  LogPrintLine("two");
  // The cut falls right after the header, which comes back with the
  // ellipsis line in front of the kept lines: the copy must not run over
  // what it has not read yet.
  CheckLogSize(100);
  const std::string after = Read(path_);
  StopLogPrint();
  EXPECT_EQ(after, header + LogEllipsisLine() + "one\r\ntwo\r\n");
}

// A log of three runs; the second has no footer.
struct ThreeRuns {
  std::string text;
  size_t run2 = 0, run3 = 0, run1FinishEnd = 0;
};

ThreeRuns MakeThreeRuns() {
  const auto header = &TestLogStartHeader;
  ThreeRuns r;
  r.text = header("05/03/2020", "09:00:00") + "a\r\n" +
           FormatLogFinishFooter("05/03/2020", "09:30:00", 1, 1);
  r.run1FinishEnd = r.text.size();
  r.text += "stray line\r\n";
  r.run2 = r.text.size();
  r.text += header("06/03/2020", "10:00:00") + "b\r\n";
  r.run3 = r.text.size();
  r.text += header("07/03/2020", "11:00:00") + "c\r\n" +
            FormatLogFinishFooter("07/03/2020", "11:30:00", 1, 1);
  return r;
}

tSDateTime At(int d, int m, int y, int32_t time) { return tSDateTime{DMYtoDate(d, m, y), time}; }

TEST_F(LogPrintTest, FindLogStartReadsTheRunsStart) {
  const ThreeRuns runs = MakeThreeRuns();
  Write(path_, runs.text);
  Open();
  int32_t pos = -1;
  tSDateTime start{};
  ASSERT_TRUE(FindLogStart(1, pos, start));
  EXPECT_EQ(pos, static_cast<int32_t>(runs.run2));
  EXPECT_EQ(start.Date, DMYtoDate(6, 3, 2020));
  EXPECT_EQ(start.Time, 10 * 3600);
  EXPECT_FALSE(FindLogStart(static_cast<uint32_t>(runs.run3 + 1), pos, start));
  StopLogPrint();
}

TEST_F(LogPrintTest, FindLogOnDateTime) {
  const ThreeRuns runs = MakeThreeRuns();
  Write(path_, runs.text);
  Open();
  struct Case {
    tSDateTime from, to;
    bool found;
    size_t start, end;
  } cases[] = {
      {At(8, 3, 2020, 0), At(9, 3, 2020, 0), false, 0, 0},
      {At(5, 3, 2020, 0), At(5, 3, 2020, 0), true, 0, runs.run1FinishEnd},  // ends at the footer
      {At(6, 3, 2020, 0), At(6, 3, 2020, 0), true, runs.run2, runs.run3},   // no footer: next start
      {At(5, 3, 2020, 9 * 3600 + 1), At(31, 3, 2020, 0), true, runs.run2, runs.text.size()},
      {At(1, 3, 2020, 0), At(6, 3, 2020, 10 * 3600), true, 0, runs.run3},  // a run starting at To
  };
  for (const Case& c : cases) {
    int32_t startPos = -1, endPos = -1;
    EXPECT_EQ(FindLogOnDateTime(c.from, c.to, startPos, endPos), c.found);
    if (c.found) {
      EXPECT_EQ(startPos, static_cast<int32_t>(c.start));
      EXPECT_EQ(endPos, static_cast<int32_t>(c.end));
    }
  }
  // The copy holds exactly the part, whatever the target held before.
  const std::string target = dir_ + "/part.log";
  Write(target, std::string(5000, '#'));
  CopyPartLogFile(target, static_cast<int32_t>(runs.run2), static_cast<int32_t>(runs.run3));
  EXPECT_EQ(Read(target), runs.text.substr(runs.run2, runs.run3 - runs.run2));
  CopyPartLogFile(target, static_cast<int32_t>(runs.run3), 0);
  EXPECT_EQ(Read(target), runs.text.substr(runs.run3));
  StopLogPrint();
}

TEST_F(LogPrintTest, ChangeLogFileLocationMovesTheLog) {
  Open();
  LogPrintLine("before");
  const std::string moved = dir_ + "/moved.log";
  Write(moved, "earlier\r\n");
  ChangeLogFileLocation(moved);
  LogPrintLine("after");
  EXPECT_EQ(GetLogFileName(), moved);
  EXPECT_NE(::access(path_.c_str(), F_OK), 0);
  StopLogPrint();
  const std::string log = Read(moved);
  EXPECT_EQ(log.rfind("earlier\r\n", 0), 0u);
  EXPECT_NE(log.find("before\r\nafter\r\n"), std::string::npos);
}

}  // namespace
