/*
 * Both ends of the system report are here. In the menu's process DoActionExecute runs MakeReport,
 * which names the target file, starts a second process with a temporary path on its command line,
 * polls it until it ends and then moves the temporary file into the report folder.
 * WriteSystemReport is the work of that second process: it collects the text in a TReportText and
 * writes it in one go. The two sides meet only in that file: the exit status is not used, and a
 * non-empty temporary file counts as the result.
 */
#include "app/menus/system_info_menu.h"

#include <signal.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <sys/wait.h>

#include <QtGlobal>
#include <cerrno>
#include <fstream>
#include <sstream>

#include "app/common/form_helpers.h"
#include "app/workspace/app_module.h"
#include "core/sys/files.h"
#include "core/sys/identity.h"
#include "core/sys/message_box.h"
#include "core/sys/paths.h"
#include "guestdomain/common/program_settings.h"
#include "lib/progress/progress.h"
#include "platform/classes/custom_connection.h"
#include "platform/os/codepage.h"
#include "platform/os/host.h"
#include "platform/os/process.h"
#include "platform/os/process_info.h"
#include "platform/os/ticks.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "platform/widgets/forms.h"
#include "uiframework/forms/shell/progress_forms.h"

std::string SystemReportProgram;

namespace {

// The wait loop sleeps this long between rounds, so a cancel or the end of the process is noticed
// up to about 0.3 seconds late.
constexpr unsigned kPollMs = 300;

// A report line: into the program's log, and into a box of Kind unless the
// line is for the log only (Kind 0).
void Report(const std::string& Text, int Kind = 0) {
  LogMessage(Format("\r\n%s: Сбор сведений о системе: %s",
                    FormatDateTime("dd/mm/yyyy hh:nn:ss", Now()).c_str(), Text.c_str()));
  if (Kind != 0) MessageBox(os::AnsiToOem(Text), Kind | kMbOk);
}

// The parameter is unsigned because a plain char may be signed; a byte such as 0xC0 would then be
// negative and miss the upper range.
bool IsNameByte(unsigned char c) {
  // Letters of code page 1251 besides the Latin ones: А..я, Ё and ё.
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
         c == '-' || c >= 0xC0 || c == 0xA8 || c == 0xB8;
}

// The command as the log shows it: every argument in double quotes but the
// internal switch.
std::string CommandText(const std::vector<std::string>& Args) {
  // This text is for reading only: SpawnProcess gets the argument list itself, so the quotes added
  // here do not reach the new process.
  std::string text;
  for (const std::string& arg : Args) {
    if (!text.empty()) text += ' ';
    text += arg == kSystemReportArgument ? arg : "\"" + arg + "\"";
  }
  return text;
}

// The progress window of Progress is put at the main form's corner.
void PlaceProgressWindow(tProgress* Progress) {
  // CreateProgressWindow hands back a tProgress, not a form, so the form is found by walking the
  // open ones and comparing the Progress pointer. Without a match nothing is moved.
  for (int i = 0; i < Screen()->FormCount(); ++i) {
    auto* window = As<TFormProgress>(Screen()->Forms(i));
    if (window != nullptr && window->Progress == Progress) PlaceFormAtMainFormCorner(window);
  }
}

// The system's own texts, with a heading of ours (written in UTF-8).
class TReportText {
 public:
  void Heading(const char* Text) {
    // The stream position is 0 until the first output, which keeps a blank line off the top and
    // puts one before each later heading.
    out_ << (out_.tellp() > 0 ? "\n" : "") << "[" << os::Cp1251ToUtf8(Text) << "]\n";
  }
  void Line(const char* Name, const std::string& Value) {
    // Only Name is converted; Value goes in with the bytes it came with.
    out_ << os::Cp1251ToUtf8(Name) << ": " << Value << "\n";
  }
  // An empty Prefixes copies the whole file. A file that cannot be opened adds no lines and raises
  // no error, so the report goes on without it.
  void FileLines(const char* Path, const std::vector<std::string>& Prefixes = {}) {
    std::ifstream in(Path);
    std::string line;
    while (std::getline(in, line)) {
      bool wanted = Prefixes.empty();
      // With a start position of 0, rfind can match only at the beginning of the line; a prefix
      // found further on does not count.
      for (const std::string& prefix : Prefixes)
        if (line.rfind(prefix, 0) == 0) wanted = true;
      if (wanted) out_ << line << "\n";
    }
  }
  std::string Text() const { return out_.str(); }

 private:
  std::ostringstream out_;
};

// The shift divides by 1048576 and drops the remainder: 1572864 bytes give "1 MB".
std::string Megabytes(unsigned long long Bytes) { return std::to_string(Bytes >> 20) + " MB"; }

}  // namespace

std::string SystemReportNamePart(const std::string& Text) {
  std::string part;
  // Bytes that do not fit are dropped, not replaced: "../PC 1" becomes "PC1", and a text without
  // one allowed byte gives an empty part.
  for (char c : Text)
    if (IsNameByte(static_cast<unsigned char>(c))) part += c;
  return part;
}

std::string SystemReportFileName(const std::string& Folder, const std::string& OwnerId,
                                 const std::string& ComputerName) {
  // The stamp stops at the minute, so two reports for one owner and computer within a minute get
  // the same name; MakeReport lets the newer one replace the older. Folder must already end in a
  // separator.
  return Format("%s%s_%s_%s.txt", Folder.c_str(), FormatDateTime("yyyymmddhhnn", Now()).c_str(),
                SystemReportNamePart(OwnerId).c_str(), SystemReportNamePart(ComputerName).c_str());
}

// A source that cannot be read just leaves its lines out; the result depends on the output stream
// alone.
int WriteSystemReport(const std::string& File, const std::string& DataRoot) {
  TReportText report;
  report.Heading("Операционная система");
  report.FileLines("/etc/os-release");
  report.Heading("Ядро");
  utsname names{};
  if (uname(&names) == 0) {
    report.Line("Система", names.sysname);
    report.Line("Версия", std::string(names.release) + " " + names.version);
    report.Line("Архитектура", names.machine);
    report.Line("Имя компьютера", names.nodename);
  }
  report.Heading("Процессор");
  report.FileLines("/proc/cpuinfo", {"model name", "cpu cores", "processor"});
  report.Heading("Память");
  report.FileLines("/proc/meminfo", {"MemTotal", "MemAvailable", "SwapTotal", "SwapFree"});
  report.Heading("Диски");
  struct statvfs disk {};
  report.Line("Каталог данных", DataRoot);
  if (statvfs(DataRoot.c_str(), &disk) == 0) {
    // Block counts are in units of f_frsize. The cast widens them before the multiplication, which
    // could overflow where the count type has 32 bits: 2097152 blocks of 4096 bytes are 8589934592
    // bytes, shown as "8192 MB".
    report.Line("Всего", Megabytes(static_cast<unsigned long long>(disk.f_blocks) * disk.f_frsize));
    // f_bavail leaves out blocks reserved for privileged users, so this is the room an ordinary
    // user can still fill.
    report.Line("Свободно",
                Megabytes(static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize));
  }
  // Keeps the mounts whose device is a path under /dev/ and drops virtual ones such as proc and
  // sysfs.
  report.FileLines("/proc/mounts", {"/dev/"});
  report.Heading("Библиотеки");
  report.Line("Qt", qVersion());
  std::ofstream out(File, std::ios::binary | std::ios::trunc);
  out << report.Text();
  // Closing flushes the buffer, so a full disk may show only at this point; the stream is
  // therefore tested after it.
  out.close();
  return out ? 0 : 1;
}

// folder_ ends in a separator, so that SystemReportFileName can append the name directly;
// SCreateDir gets it with the separator removed.
TSystemInfoMenu::TSystemInfoMenu(TComponent* AOwner)
    : TMenuWithConnection(AOwner, KaloAppModule(), kSystemInfoMenuLayout,
                          std::string("\r") + kSystemInfoAction + "\r", "TSystemInfoMenu"),
      folder_(AddBackSlash(AddBackSlash(StartDirectory) + "DATA_SYSTEM")) {}

bool TSystemInfoMenu::DoActionExecute(const std::string& Name) {
  if (Name != kSystemInfoAction) return TMenuWithConnection::DoActionExecute(Name);
  MakeReport();
  // True means that the action was recognised, not that a report was made; MakeReport tells the
  // user of a failure itself.
  return true;
}

bool TSystemInfoMenu::DoActionUpdate(const std::string& Name) {
  if (Name != kSystemInfoAction) return TMenuWithConnection::DoActionUpdate(Name);
  // A connection is required because the report's name takes the owner id from that connection's
  // settings.
  TCustomConnection* connection = get_Connection();
  return connection != nullptr && connection->Connected();
}

void TSystemInfoMenu::MakeReport() {
  Report(_SSystemInfoRunning);
  if (!SCreateDir(DeleteBackSlash(folder_))) {
    Report(Format(_SSystemInfoFolderFailed, folder_.c_str()), kMbKindError);
    return;
  }
  const std::string file =
      SystemReportFileName(folder_, GetProgramSettings(get_Connection()).OwnerId, os::HostName());
  // The temporary file has the final name but lives in the TEMP directory, so that an unfinished
  // or cancelled report stays out of the report folder.
  const std::string temp = AddBackSlash(GetLocalDir("TEMP")) + ExtractFileName(file);
  // A leftover of this name would otherwise pass the size test below as the result of this run.
  SDeleteFile(temp);
  const std::vector<std::string> command = {
      SystemReportProgram.empty() ? os::ProgramPath() : SystemReportProgram, kSystemReportArgument,
      temp, DeleteBackSlash(StartDirectory)};
  Report(Format(_SSystemInfoCommandLine, CommandText(command).c_str()));
  tStandardProgressParams params;
  StandardProgressParams(params);
  params.Caption = _SSystemInfoCaption;
  params.Marquee = true;
  Owned<tProgress> progress = CreateProgressWindow(params);
  if (progress) {
    progress->SetAskBeforeCancel(false);
    progress->UpdateText(_SSystemInfoWaiting);
    progress->Show();
    PlaceProgressWindow(progress.get());
  }
  pid_t pid = 0;
  if (os::SpawnProcess(command, os::SpawnOptions{}, &pid) != 0) {
    progress.reset();
    Report(Format(_SSystemInfoStartFailed, CommandText(command).c_str()), kMbKindError);
    return;
  }
  for (;;) {
    // This loop holds the thread, so pending messages are handled here to let the progress window
    // repaint and take a cancel.
    Application()->ProcessMessages();
    int status = 0;
    // With WNOHANG the call returns 0 while the process runs and its pid once it has ended. An
    // interrupted call is tried again; any other error, such as ECHILD when the process has
    // already been collected, ends the wait, and the file then decides the outcome.
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == pid || (ended < 0 && errno != EINTR)) break;
    if (progress && !progress->DoUpdate(false)) {
      ::kill(pid, SIGTERM);
      int code = 0;
      // The wait comes before the delete, because a process that is still running could create the
      // file again.
      os::WaitProcess(pid, &code);
      progress.reset();
      SDeleteFile(temp);
      Report(_SSystemInfoCancelled);
      return;
    }
    os::SleepMs(kPollMs);
  }
  progress.reset();
  // An earlier report of the same minute gives way only to a new one, and
  // only the new one counts as this run's success.
  bool moved = false;
  // An empty file means that the process produced nothing, so an earlier report stays where it is.
  if (FileGetSize(temp) > 0) {
    SDeleteFile(file);
    RenameFileE(temp, file);
    moved = true;
  }
  // After a move nothing is left under this name; after a failed run this clears away an empty
  // file.
  SDeleteFile(temp);
  bool exists = false;
  if (moved && SFileExists(file, exists) && exists) {
    Report(Format(_SSystemInfoDone, folder_.c_str()), kMbKindInformation);
  } else {
    Report(_SSystemInfoFailed, kMbKindWarning);
  }
}

namespace {
// The comma expression runs RegisterClass during static initialization and yields true; the
// constant exists for that effect only.
const bool kRegistered = (RegisterClass(TSystemInfoMenu::StaticClass()), true);
}  // namespace
