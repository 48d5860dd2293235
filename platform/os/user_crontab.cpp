#include "platform/os/user_crontab.h"

#include <cerrno>

#include "platform/os/environment.h"
#include "platform/os/process.h"

namespace os {
namespace {

std::string CrontabProgram() {
  const std::string setting = EnvironmentVariable("KALO_CRONTAB");
  return setting.empty() ? "crontab" : setting;
}

// Runs the crontab program with one argument, feeding input and collecting
// its output; the exit code in *exitCode.
int RunCrontab(const std::string& argument, const std::string& input, std::string* output,
               int* exitCode) {
  int in[2], out[2];
  if (int err = CreateChannel(in)) return err;
  if (int err = CreateChannel(out)) {
    CloseChannel(in[0]);
    CloseChannel(in[1]);
    return err;
  }
  SpawnOptions options;
  options.stdinFd = in[1];
  options.stdoutFd = out[1];
  pid_t pid = -1;
  const int err = SpawnProcess({CrontabProgram(), argument}, options, &pid);
  CloseChannel(in[1]);
  CloseChannel(out[1]);
  if (err == 0) {
    ChannelWrite(in[0], input);
    CloseChannel(in[0]);
    char buffer[4096];
    for (long n; (n = ChannelRead(out[0], buffer, sizeof buffer)) > 0;)
      if (output != nullptr) output->append(buffer, static_cast<size_t>(n));
    WaitProcess(pid, exitCode);
  } else {
    CloseChannel(in[0]);
  }
  CloseChannel(out[0]);
  return err;
}

}  // namespace

int ReadUserCrontab(std::string* text) {
  text->clear();
  int code = -1;
  if (int err = RunCrontab("-l", "", text, &code)) return err;
  // crontab -l ends with 1 for a user without a table: an empty table.
  if (code == 1) text->clear();
  return code == 0 || code == 1 ? 0 : EIO;
}

int WriteUserCrontab(const std::string& text) {
  int code = -1;
  if (int err = RunCrontab("-", text, nullptr, &code)) return err;
  return code == 0 ? 0 : EIO;
}

}  // namespace os
