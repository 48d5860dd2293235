// A local HTTP, HTTPS or FTP server for the transfer client's tests: the
// script transfer_servers.py run by the system's interpreter on a free
// loopback port, serving a folder of the test. It is terminated when the
// object dies.
#pragma once

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "kalo_test_paths.h"
#include "platform/os/process.h"

class TransferServer {
 public:
  // argv after the script: the mode and its arguments (see the script).
  explicit TransferServer(const std::vector<std::string>& args) {
    int fds[2];
    if (os::CreateChannel(fds) != 0) return;
    std::vector<std::string> argv{KALO_SYSTEM_PYTHON3, KALO_TRANSFER_SERVERS};
    argv.insert(argv.end(), args.begin(), args.end());
    os::SpawnOptions options;
    options.stdoutFd = fds[1];
    if (os::SpawnProcess(argv, options, &pid_) != 0) pid_ = -1;
    os::CloseChannel(fds[1]);
    std::string line;
    pollfd p{fds[0], POLLIN, 0};
    // The interpreter starts in well under this; a script that fails ends
    // the pipe instead.
    while (pid_ > 0 && line.find('\n') == std::string::npos && poll(&p, 1, 20000) == 1) {
      char buffer[64];
      long n = os::ChannelRead(fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      line.append(buffer, static_cast<size_t>(n));
    }
    os::CloseChannel(fds[0]);
    port_ = std::atoi(line.c_str());
  }
  ~TransferServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int code = 0;
    os::WaitProcess(pid_, &code);
  }
  TransferServer(const TransferServer&) = delete;
  TransferServer& operator=(const TransferServer&) = delete;

  // 0 when the server did not start.
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};
