// Running other programs through posix_spawn.
#include "core/sys/exec.h"

#include <thread>

#include "core/exceptions/exceptions.h"
#include "core/options/options.h"
#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "platform/os/process.h"
#include "platform/rtl/format.h"

namespace {

[[noreturn]] void RaiseCannotExecute(const std::string& commandLine) {
  throw EError(Format("Невозможно выполнить команду\r\n\"%s\".", commandLine.c_str()));
}

void ReapInBackground(pid_t pid) {
  std::thread([pid] {
    int code = 0;
    os::WaitProcess(pid, &code);
  }).detach();
}

// Closes a handle when the scope ends.
class HandleGuard {
 public:
  explicit HandleGuard(os::FileHandle handle) : handle_(handle) {}
  ~HandleGuard() {
    if (handle_ != os::kInvalidHandle) os::CloseFileHandle(handle_);
  }
  HandleGuard(const HandleGuard&) = delete;
  HandleGuard& operator=(const HandleGuard&) = delete;
  os::FileHandle get() const { return handle_; }

 private:
  os::FileHandle handle_;
};

}  // namespace

void ExecProgramEx(const std::string& commandLine, const std::string& dir, os::FileHandle stdIn,
                   TProcessInformation& processInfo, bool /*hide*/, os::FileHandle stdOut,
                   os::FileHandle stdErr) {
  std::vector<std::string> argv;
  try {
    argv = StringToArgV(commandLine);
  } catch (const EStrToArgs&) {
    RaiseCannotExecute(commandLine);
  }
  os::SpawnOptions options;
  options.workDir = dir;
  options.stdinFd = stdIn != os::kInvalidHandle ? os::HandleFd(stdIn) : -1;
  options.stdoutFd = stdOut != os::kInvalidHandle ? os::HandleFd(stdOut) : -1;
  options.stderrFd = stdErr != os::kInvalidHandle ? os::HandleFd(stdErr) : -1;
  pid_t pid = 0;
  if (argv.empty() || os::SpawnProcess(argv, options, &pid) != 0) RaiseCannotExecute(commandLine);
  processInfo.ProcessId = pid;
}

bool ExecProgram(const std::string& command, const std::string& outFile, bool hide, bool wait) {
  TProcessInformation info;
  if (outFile.empty()) {
    ExecProgramEx(command, std::string(), os::kInvalidHandle, info, hide, os::kInvalidHandle,
                  os::kInvalidHandle);
  } else {
    const std::string inName = GetTempFileName(std::string(), "exe");
    HandleGuard in(inName.empty() ? os::kInvalidHandle : wFileOpen(inName, 0x42));
    // Open or create, read and write, shared; emptied so that the file holds
    // this run's output only.
    HandleGuard out(wFileOpen(outFile, 0x342));
    if (out.get() != os::kInvalidHandle) os::HandleTruncate(out.get(), 0);
    if (in.get() == os::kInvalidHandle || out.get() == os::kInvalidHandle) {
      if (!inName.empty()) SDeleteFile(inName);
      RaiseCannotExecute(command);
    }
    try {
      ExecProgramEx(command, std::string(), in.get(), info, hide, out.get(), out.get());
    } catch (...) {
      SDeleteFile(inName);
      throw;
    }
    // The program holds its own descriptors; the name is no longer needed.
    SDeleteFile(inName);
  }
  if (!wait) {
    ReapInBackground(info.ProcessId);
    return true;
  }
  int exitCode = -1;
  return os::WaitProcess(info.ProcessId, &exitCode) == 0 && exitCode == 0;
}

void StartProgram(const std::vector<std::string>& Args, const std::string& dir) {
  os::SpawnOptions options;
  options.workDir = dir;
  pid_t pid = 0;
  if (Args.empty() || os::SpawnProcess(Args, options, &pid) != 0)
    RaiseCannotExecute(Args.empty() ? std::string() : Args.front());
  ReapInBackground(pid);
}
