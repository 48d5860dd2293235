// Starting programs with posix_spawn and opening documents with xdg-open.
#include "platform/os/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "platform/os/codepage.h"

extern char** environ;

namespace os {
namespace {

// posix_spawn file actions with their release bound to scope.
class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

}  // namespace

int SpawnProcess(const std::vector<std::string>& argv, const SpawnOptions& options, pid_t* pid) {
  if (argv.empty() || argv[0].empty()) return EINVAL;
  std::vector<std::string> args;
  args.reserve(argv.size());
  for (const std::string& a : argv) args.push_back(Cp1251ToUtf8(a));
  std::vector<char*> raw;
  for (std::string& a : args) raw.push_back(a.data());
  raw.push_back(nullptr);

  FileActions actions;
  int err = 0;
  const int targets[] = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
  const int sources[] = {options.stdinFd, options.stdoutFd, options.stderrFd};
  for (int i = 0; i < 3 && err == 0; ++i) {
    // dup2 in the child also clears close-on-exec on the copy.
    if (sources[i] >= 0)
      err = posix_spawn_file_actions_adddup2(actions.get(), sources[i], targets[i]);
  }
  std::string dir = Cp1251ToUtf8(options.workDir);
  if (err == 0 && !dir.empty()) {
    err = posix_spawn_file_actions_addchdir_np(actions.get(), dir.c_str());
  }
  if (err == 0) err = posix_spawnp(pid, raw[0], actions.get(), nullptr, raw.data(), environ);
  return err;
}

bool FindProgram(const std::string& name) {
  const std::string file = Cp1251ToUtf8(name);
  if (file.empty()) return false;
  if (file.find('/') != std::string::npos) return access(file.c_str(), X_OK) == 0;
  const char* path = getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  size_t at = 0;
  while (at <= dirs.size()) {
    size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = end > at ? dirs.substr(at, end - at) : ".";
    if (access((dir + "/" + file).c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

int CreateChannel(int fds[2]) {
  return socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0 ? 0 : errno;
}

int ChannelWrite(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<size_t>(n);
  }
  return 0;
}

long ChannelRead(int fd, char* buffer, size_t size) {
  while (true) {
    const ssize_t n = recv(fd, buffer, size, 0);
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) return -errno;
  }
}

void CloseChannel(int fd) {
  if (fd >= 0) close(fd);
}

int WaitProcess(pid_t pid, int* exitCode) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return errno;
  }
  if (WIFEXITED(status)) {
    *exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    *exitCode = 128 + WTERMSIG(status);
  } else {
    *exitCode = -1;
  }
  return 0;
}

int OpenDocument(const std::string& path) {
  pid_t pid = 0;
  // A name that begins with "-" would read as an option of xdg-open.
  std::string arg = !path.empty() && path[0] == '-' ? "./" + path : path;
  int err = SpawnProcess({"xdg-open", arg}, SpawnOptions{}, &pid);
  if (err != 0) return err;
  // xdg-open ends quickly after handing the document over; reap it so that
  // no zombie stays behind.
  std::thread([pid] {
    int code = 0;
    WaitProcess(pid, &code);
  }).detach();
  return 0;
}

std::string FileUri(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char c : Cp1251ToUtf8(path)) {
    // ASCII only, whatever the process's locale takes for a letter.
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (plain || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

int ShowInFileManager(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  // The address holds no comma (it is escaped), so dbus-send reads it as one
  // item of the array.
  const std::vector<std::string> argv = {"dbus-send",
                                         "--session",
                                         "--print-reply",
                                         "--reply-timeout=5000",
                                         "--dest=org.freedesktop.FileManager1",
                                         "--type=method_call",
                                         "/org/freedesktop/FileManager1",
                                         "org.freedesktop.FileManager1.ShowItems",
                                         "array:string:" + FileUri(path),
                                         "string:"};
  const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
  SpawnOptions options;
  options.stdoutFd = quiet;
  options.stderrFd = quiet;
  pid_t pid = 0;
  const int err = SpawnProcess(argv, options, &pid);
  if (quiet >= 0) close(quiet);
  if (err != 0) return OpenDocument(folder);
  std::thread([pid, folder] {
    int code = 0;
    if (WaitProcess(pid, &code) != 0 || code != 0) OpenDocument(folder);
  }).detach();
  return 0;
}

}  // namespace os
