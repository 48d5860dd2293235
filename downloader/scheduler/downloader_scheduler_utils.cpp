#include "downloader/scheduler/downloader_scheduler_utils.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

#include "core/sys/message_box.h"
#include "lib/log/log_print.h"
#include "platform/os/codepage.h"
#include "platform/os/environment.h"
#include "platform/os/host.h"
#include "platform/os/user_crontab.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"

namespace {

// The table as lines without their "\n". Joining ends every line with one:
// the table's bytes come back, except that a last line without its newline
// gets one (cron ignores such a line, and our entry must not join it).
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::string MarkerLine(const std::string& TaskName) {
  return kTaskMarkerPrefix + os::Cp1251ToUtf8(SanitizeTaskName(TaskName));
}

// The task name of a marker line, "" for any other line.
std::string MarkedName(const std::string& line) {
  const std::string prefix = kTaskMarkerPrefix;
  return line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : "";
}

// cron hands the command to sh: every path goes in single quotes.
std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ReadTable() {
  std::string text;
  if (const int err = os::ReadUserCrontab(&text)) {
    if (err == ENOENT) {
      LogPrintLine(SysErrorMessage(err));
      throw Exception(_SSchedulerMissing);
    }
    throw Exception(SysErrorMessage(err));
  }
  return text;
}

void WriteTable(const std::string& text) {
  if (const int err = os::WriteUserCrontab(text)) {
    if (err == ENOENT) {
      LogPrintLine(SysErrorMessage(err));
      throw Exception(_SSchedulerMissing);
    }
    throw Exception(SysErrorMessage(err));
  }
}

// Drops the marker of TaskName and the command line after it.
bool RemoveEntry(std::vector<std::string>& lines, const std::string& TaskName) {
  const std::string marker = MarkerLine(TaskName);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != marker) continue;
    lines.erase(lines.begin() + i, lines.begin() + std::min(i + 2, lines.size()));
    return true;
  }
  return false;
}

// A foreign line in the table's UTF-8 as our text; one that 1251 cannot
// hold is compared and named as it stands.
std::string TableText(const std::string& utf8) {
  std::string text;
  return os::TryUtf8ToCp1251(utf8, &text) ? text : utf8;
}

// The command of a schedule line ("" for comments, blank lines and
// variable settings).
std::string CommandOf(const std::string& line) {
  size_t pos = line.find_first_not_of(" \t");
  if (pos == std::string::npos || line[pos] == '#') return "";
  const int fields = line[pos] == '@' ? 1 : 5;
  for (int i = 0; i < fields; ++i) {
    pos = line.find_first_of(" \t", pos);
    if (pos == std::string::npos) return "";
    pos = line.find_first_not_of(" \t", pos);
    if (pos == std::string::npos) return "";
  }
  return line.substr(pos);
}

// Whether a word of the command is a path whose file name is FileName.
bool StartsProgramNamed(const std::string& command, const std::string& FileName) {
  std::string word;
  auto matches = [&] {
    return !word.empty() && AnsiSameText(std::filesystem::path(word).filename().string(), FileName);
  };
  for (char c : command) {
    if (c == '\'' || c == '"') continue;
    if (c == ' ' || c == '\t' || c == ';' || c == '&' || c == '|') {
      if (matches()) return true;
      word.clear();
    } else {
      word += c;
    }
  }
  return matches();
}

}  // namespace

std::string SanitizeTaskName(const std::string& Name) {
  std::string sanitized = Name;
  for (char& c : sanitized)
    if (std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos) c = '_';
  return sanitized;
}

std::string OldUserTaskName() {
  return Format(kOldUserTaskNameFormat, os::Utf8ToCp1251(os::HostName()).c_str(),
                os::Utf8ToCp1251(os::UserName()).c_str());
}

void RegisterDownloaderTask(const std::string& ProgramFile) {
  DeleteDownloaderTask(OldUserTaskName());
  std::vector<std::string> lines = SplitLines(ReadTable());
  RemoveEntry(lines, kDownloaderTaskName);
  int hour, minute, second, msec;
  DecodeTime(Now(), hour, minute, second, msec);
  const std::string program = os::Cp1251ToUtf8(ProgramFile);
  const std::string folder = std::filesystem::path(program).parent_path().string() + "/";
  lines.push_back(MarkerLine(kDownloaderTaskName));
  lines.push_back(std::to_string(minute) + " * * * * cd " + ShellQuoted(folder) + " && " +
                  ShellQuoted(program) + " /D");
  WriteTable(JoinLines(lines));
  MessageBox(os::AnsiToOem(_STaskRegistered), kMbKindInformation | kMbOk);
  WarnForeignTask(ProgramFile);
}

void DeleteDownloaderTask(const std::string& TaskName) {
  std::vector<std::string> lines = SplitLines(ReadTable());
  if (RemoveEntry(lines, TaskName)) WriteTable(JoinLines(lines));
}

bool WarnForeignTask(const std::string& ProgramFile) {
  const std::string fileName = std::filesystem::path(ProgramFile).filename().string();
  const std::string own[] = {MarkerLine(kDownloaderTaskName), MarkerLine(OldUserTaskName())};
  std::string marked;
  bool ownEntry = false;
  for (const std::string& line : SplitLines(ReadTable())) {
    if (!MarkedName(line).empty()) {
      marked = MarkedName(line);
      ownEntry = line == own[0] || line == own[1];
      continue;
    }
    const std::string command = CommandOf(line);
    const bool found = !ownEntry && StartsProgramNamed(TableText(command), fileName);
    const std::string name = marked.empty() ? line : marked;
    marked.clear();
    ownEntry = false;
    if (!found) continue;
    MessageBox(os::AnsiToOem(Format(_SForeignTaskFound, TableText(name).c_str())),
               kMbKindWarning | kMbOk);
    return true;
  }
  return false;
}
