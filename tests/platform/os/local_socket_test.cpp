#include "platform/os/local_socket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

// The run-time folder inside the test's own folder while it lives.
class LocalSocketTest : public ::testing::Test {
 protected:
  LocalSocketTest() {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    saved_ = old != nullptr ? old : "";
    mkdir((dir_ / "run").c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
  }
  ~LocalSocketTest() override {
    if (saved_.empty())
      unsetenv("XDG_RUNTIME_DIR");
    else
      setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
  }
  TempDir dir_;
  std::string saved_;
};

TEST_F(LocalSocketTest, NamesStayInsideTheRunTimeFolder) {
  EXPECT_EQ(os::LocalSocketPath("kalo-signer-12"), dir_ / "run/kalo/kalo-signer-12");
  for (const char* bad : {"", "../x", "a/b", "a b", "x.y", "\xC0"}) {
    EXPECT_EQ(os::LocalSocketPath(bad), "") << bad;
  }
}

TEST_F(LocalSocketTest, SendsEveryByteAndReportsAMissingReader) {
  const std::string path = os::LocalSocketPath("reader");
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  // Bigger than a socket buffer, so the sender must loop while a second
  // process sends and this one reads.
  std::string bytes(300000, 'x');
  bytes.back() = '\0';
  const pid_t child = fork();
  if (child == 0) _exit(os::SendToLocalSocket(path, bytes) == 0 ? 0 : 1);
  const int fd = accept(listener, nullptr, nullptr);
  std::string received;
  char buffer[65536];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) received.append(buffer, n);
  close(fd);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(received, bytes);
  close(listener);

  EXPECT_NE(os::SendToLocalSocket(os::LocalSocketPath("nobody"), "text"), 0);
  EXPECT_EQ(os::SendToLocalSocket(std::string(200, 'a'), "text"), ENAMETOOLONG);
}

}  // namespace
